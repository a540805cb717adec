// The headless backend: waits on a condition variable, and answers modals from the test's script.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <vector>

#include "compat/Clock.h"
#include "compat/Lasting.h"
#include "compat/toolbox/Dialogs.h"
#include "compat/toolbox/EventLoop.h"
#include "compat/toolbox/Headless.h"
#include "compat/toolbox/ToolboxBackend.h"

namespace compat {
namespace {

struct ScriptEntry {
  enum Kind { Alert, AlertLeftOpen, Open, Save, Cancel, Look } kind;
  std::string text;  // alert text, or the path / folder (Look: the folders, one a line)
  std::string name;  // save name
  // Buttons count from 1 and popup entries from 0; a negative popup index leaves the popup as it
  // is.
  int answer = 0;    // alert button, or popup index
};

struct Script {
  std::mutex lock;
  std::deque<ScriptEntry> entries;
  headless::UnscriptedModalHandler onUnscripted;
  headless::AlertTeller teller;
  std::vector<std::string> log;
};

Script& TheScript() {
  static Script* script = compat::Lasting(new Script);
  return *script;
}

void Unscripted(const std::string& what) {
  // The handler is copied under the lock and called after its release. The mutex is not recursive,
  // so a handler that calls ClearScript or adds an entry would otherwise block on itself.
  headless::UnscriptedModalHandler handler;
  {
    std::lock_guard<std::mutex> guard(TheScript().lock);
    handler = TheScript().onUnscripted;
  }
  if (handler) return handler(what);
  std::fprintf(stderr, "UNSCRIPTED MODAL: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

// Takes the next entry when `accept` says it fits; else reports `shown` and returns false.
template <typename Accept>
bool TakeEntry(const std::string& shown, Accept accept, ScriptEntry& out) {
  std::string problem;
  {
    std::lock_guard<std::mutex> guard(TheScript().lock);
    // Logged before the match is tried, so a modal that fails to match still shows up in the log.
    TheScript().log.push_back(shown);
    if (TheScript().entries.empty()) {
      problem = "no script entry for " + shown;
    } else {
      // `accept` returns an empty string for a fit and otherwise the complaint. It runs with the
      // script locked, so it must not call anything here that takes that lock.
      problem = accept(TheScript().entries.front());
      if (problem.empty()) {
        // Only a fitting entry leaves the queue; after a mismatch it stays in front and the next
        // modal is held against it again.
        out = TheScript().entries.front();
        TheScript().entries.pop_front();
      }
    }
  }
  if (problem.empty()) return true;
  Unscripted(problem);
  return false;
}

bool IsFolder(const std::string& path) {
  struct stat st;
  // stat follows symbolic links, so a link to a folder counts as a folder; a path that cannot be
  // examined does not.
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// What the dialog would list in `folder`, as a screen shows it: sorted, folders with a '/', hidden names left out.
std::string Listing(const FileDialogRequest& dialog, const std::string& folder) {
  std::vector<std::string> names;
  // A folder that cannot be opened lists like an empty one: the line ends after the colon.
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* d = readdir(dir)) {
      const std::string name = d->d_name, full = folder + "/" + name;
      // The leading dot also drops the "." and ".." entries that readdir reports.
      if (name.empty() || name[0] == '.') continue;
      const bool isFolder = IsFolder(full);
      if (!dialog.accepts || dialog.accepts(dialog.acceptsContext, full, isFolder)) names.push_back(name + (isFolder ? "/" : ""));
    }
    closedir(dir);
  }
  // readdir promises no order, so sorting keeps the log line repeatable. The comparison is by
  // bytes and includes the added '/': "sub-a" comes before the folder "sub/".
  std::sort(names.begin(), names.end());
  std::string out = "lists " + folder + ":";
  for (const std::string& n : names) out += " " + n;
  return out;
}

// Atomic so that any thread can read it without taking the script's lock.
std::atomic<int> g_alertsLeftOpen{0};

class HeadlessBackend : public ToolboxBackend {
 public:
  // A loop with nothing scheduled still wakes now and then; it costs nothing and bounds the arithmetic.
  static constexpr uint64_t kLongestWait = 60ull * 1000000;

  const char* Name() const override { return "headless"; }

  void WaitForWork(uint64_t virtualMicros) override {
    // Capped before the conversion, so a caller may pass a huge value to mean "no deadline"
    // without overflowing the time arithmetic.
    virtualMicros = std::min<uint64_t>(virtualMicros, kLongestWait);
    std::unique_lock<std::mutex> guard(lock);
    auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(RealMicros(virtualMicros));
    // Comparing counters keeps a Wake that came before the wait: with wakes 5 and seen 4 the loop
    // is skipped and the call returns at once. A spurious wake-up finds them equal and waits on
    // towards the same deadline.
    while (wakes == seen) {
      if (cond.wait_until(guard, until) == std::cv_status::timeout) break;
    }
    // Catching up in one step merges several wakes into one return, so the caller has to look for
    // all its pending work, not for one item per wake.
    seen = wakes;
  }

  void Wake() override {
    std::lock_guard<std::mutex> guard(lock);
    ++wakes;
    cond.notify_all();
  }

  int RunAlert(const AlertRequest& alert) override {
    static const char* const kKinds[] = {"stop", "note", "caution", "plain"};
    const char* kind = alert.alertType >= 0 && alert.alertType <= 3 ? kKinds[alert.alertType] : "?";
    std::string shown = std::string("alert (") + kind + "): " + alert.caption + " | " + alert.message + " [";
    for (size_t i = 0; i < alert.buttons.size(); ++i) shown += (i ? ", " : "") + alert.buttons[i];
    shown += "]";
    // The answer when no script entry decides: the cancel button if there is one, else button 1.
    const int taken = alert.cancelButton > 0 ? alert.cancelButton : 1;
    headless::AlertTeller teller;
    {
      std::lock_guard<std::mutex> guard(TheScript().lock);
      // The teller steps in only when the queue is empty. An alert that meets a waiting entry that
      // does not fit still goes to the unscripted-modal handler.
      if (TheScript().entries.empty()) teller = TheScript().teller;
      // This path bypasses TakeEntry, which does the logging otherwise.
      if (teller) TheScript().log.push_back(shown);
    }
    if (teller) {
      // Button numbers start at 1, hence the -1 for the index; a number beyond the list gives an
      // empty answer text.
      teller(alert.caption, alert.message, size_t(taken) <= alert.buttons.size() ? alert.buttons[size_t(taken - 1)] : "");
      return taken;
    }
    ScriptEntry entry;
    bool ok = TakeEntry(shown, [&](const ScriptEntry& e) -> std::string {
      if (e.kind != ScriptEntry::Alert && e.kind != ScriptEntry::AlertLeftOpen)
        return "the script expected a file dialog but the code showed " + shown;
      std::string all = alert.caption + "\n" + alert.message;
      // An empty expected text is found at position 0 and so matches any alert. The newline
      // between caption and message keeps a one-line text from matching across the two.
      if (all.find(e.text) == std::string::npos)
        return "the script expected an alert showing \"" + e.text + "\" but the code showed " + shown;
      // With two buttons, answers 1 and 2 pass, while 0 and 3 are reported. An alert left open
      // carries answer 0 and is exempt, since its button is chosen later.
      if (e.kind == ScriptEntry::Alert && (e.answer < 1 || size_t(e.answer) > alert.buttons.size()))
        return "the script answers button " + std::to_string(e.answer) + " of " + shown;
      return {};
    }, entry);
    if (!ok) return taken;
    if (entry.kind == ScriptEntry::Alert) return entry.answer;
    // Up, with the loop running under it as under a real one, until a close leaves nobody to answer it.
    ++g_alertsLeftOpen;
    // No script lock is held here, so code run by the nested loop can show and log further modals.
    PumpEventsUntil([] { return NobodyToAsk(); }, UINT32_MAX);
    const int button = alert.DefaultItem();
    {
      std::lock_guard<std::mutex> guard(TheScript().lock);
      TheScript().log.push_back("answered with its default: " +
                                 (size_t(button) <= alert.buttons.size() ? alert.buttons[size_t(button - 1)] : ""));
    }
    // Lowered only after the answer is logged, so whoever waits for the count to fall finds the
    // log line already written.
    --g_alertsLeftOpen;
    return button;
  }

  FileDialogResult RunFileDialog(const FileDialogRequest& dialog) override {
    std::string shown = std::string(dialog.save ? "save" : "open") + " dialog: " + dialog.title + " | " +
                        dialog.message;
    if (dialog.save) shown += " (name \"" + dialog.saveName + "\")";
    if (!dialog.popupTypes.empty()) {
      shown += " [";
      // A '*' marks the type the dialog has selected as it opens.
      for (size_t i = 0; i < dialog.popupTypes.size(); ++i)
        shown += (i ? ", " : "") + std::string(int(i) == dialog.popupIndex ? "*" : "") + dialog.popupTypes[i];
      shown += "]";
    }
    FileDialogResult result;
    ScriptEntry entry;
    // Cancel and Look entries fit both kinds of dialog; Open and Save entries fit only their own.
    bool ok = TakeEntry(shown, [&](const ScriptEntry& e) -> std::string {
      if (e.kind == ScriptEntry::Alert) return "the script expected an alert but the code showed " + shown;
      if (e.kind == ScriptEntry::Open && dialog.save) return "the script expected an open dialog but the code showed " + shown;
      if (e.kind == ScriptEntry::Save && !dialog.save) return "the script expected a save dialog but the code showed " + shown;
      // The size is cast to int so that -1, meaning no pick, compares as smaller. With three types
      // 0 to 2 pass; without a popup only a negative index does.
      if (e.answer >= int(dialog.popupTypes.size())) return "the script picks a type the " + shown + " does not offer";
      return {};
    }, entry);
    // The untouched result reads as a cancelled dialog, because `accepted` is set only at the very
    // end.
    if (!ok || entry.kind == ScriptEntry::Cancel) return result;
    result.popupIndex = entry.answer;
    // A type picked in the popup changes the listing before the file is chosen, as on a screen.
    if (entry.answer >= 0 && dialog.selectType) {
      dialog.selectType(dialog.acceptsContext, entry.answer);
      // The callback has already been told of the type, so the result does not report the pick
      // again.
      result.popupIndex = -1;
    }
    if (entry.kind == ScriptEntry::Look) {
      for (size_t at = 0; at < entry.text.size();) {
        // Without a further newline find returns npos, and min turns that into the end of the
        // text. For "/a" and "/b" joined, the first pass takes 0 to 2, the second 3 to 5, and `at`
        // becomes 6, which ends the loop.
        const size_t end = std::min(entry.text.find('\n', at), entry.text.size());
        // Built before the lock is taken, because listing calls the dialog's own filter.
        const std::string line = Listing(dialog, entry.text.substr(at, end - at));
        std::lock_guard<std::mutex> guard(TheScript().lock);
        TheScript().log.push_back(line);
        at = end + 1;
      }
      // A fresh result drops the popup index set above, so looking around ends exactly like a
      // cancel.
      return FileDialogResult{};
    }
    if (entry.kind == ScriptEntry::Open) {
      // Checked after the type was picked, so the filter judges the path by the new type.
      if (dialog.accepts && !dialog.accepts(dialog.acceptsContext, entry.text, IsFolder(entry.text))) {
        Unscripted("the script chooses " + entry.text + " but the " + shown + " does not list it");
        return result;
      }
      result.paths.push_back(entry.text);
    } else {
      // For a save the path is the destination folder; the file name travels separately in
      // saveName.
      result.paths.push_back(entry.text);
      result.saveName = entry.name;
    }
    result.accepted = true;
    return result;
  }

 private:
  std::mutex lock;
  std::condition_variable cond;
  uint64_t wakes = 0;
  uint64_t seen = 0;
};

// Every backend ever installed stays alive: a loop running on the loop thread and the threads that wake it
// may still hold the one they found when a window's opening installs another.
ToolboxBackend* Keep(std::unique_ptr<ToolboxBackend> backend) {
  static auto* lock = compat::Lasting(new std::mutex);
  static auto* kept = compat::Lasting(new std::vector<std::unique_ptr<ToolboxBackend>>);
  std::lock_guard<std::mutex> guard(*lock);
  // Growing the vector moves the owning pointers but not the backends they own, so raw pointers
  // handed out earlier stay valid.
  kept->push_back(std::move(backend));
  return kept->back().get();
}

std::atomic<ToolboxBackend*>& BackendSlot() {
  // The first use puts a headless backend in the slot, so there is one to return even before
  // anything is installed.
  static auto* slot = compat::Lasting(new std::atomic<ToolboxBackend*>(Keep(std::make_unique<HeadlessBackend>())));
  return *slot;
}

void Push(ScriptEntry entry) {
  std::lock_guard<std::mutex> guard(TheScript().lock);
  TheScript().entries.push_back(std::move(entry));
}

}  // namespace

ToolboxBackend& CurrentToolboxBackend() { return *BackendSlot().load(std::memory_order_acquire); }

void InstallToolboxBackend(std::unique_ptr<ToolboxBackend> backend) {
  // Null is ignored and the current backend stays. The release store pairs with the acquire load
  // in CurrentToolboxBackend, so a thread that gets the new pointer also sees the finished object
  // behind it.
  if (backend) BackendSlot().store(Keep(std::move(backend)), std::memory_order_release);
}

void InstallHeadlessToolboxBackend() { InstallToolboxBackend(std::make_unique<HeadlessBackend>()); }

namespace headless {

void ExpectAlert(const std::string& text, int button) { Push({ScriptEntry::Alert, text, "", button}); }
void ExpectAlertLeftOpen(const std::string& text) { Push({ScriptEntry::AlertLeftOpen, text, "", 0}); }
int AlertsLeftOpen() { return g_alertsLeftOpen.load(); }
void ExpectOpenFile(const std::string& path, int popupIndex) { Push({ScriptEntry::Open, path, "", popupIndex}); }
void ExpectSaveFile(const std::string& folder, const std::string& name, int popupIndex) {
  Push({ScriptEntry::Save, folder, name, popupIndex});
}
void ExpectFileDialogCancel() { Push({ScriptEntry::Cancel, "", "", -1}); }
void ExpectFileDialogLook(const std::vector<std::string>& folders, int popupIndex) {
  std::string lines;
  // Joined with newlines, which RunFileDialog splits again; a folder name must therefore not
  // contain one.
  for (const std::string& f : folders) lines += (lines.empty() ? "" : "\n") + f;
  Push({ScriptEntry::Look, lines, "", popupIndex});
}

size_t PendingScriptEntries() {
  std::lock_guard<std::mutex> guard(TheScript().lock);
  return TheScript().entries.size();
}

void ClearScript() {
  std::lock_guard<std::mutex> guard(TheScript().lock);
  // Clears the queue and the log but keeps the handler and the teller, which have their own
  // setters.
  TheScript().entries.clear();
  TheScript().log.clear();
}

void SetUnscriptedModalHandler(UnscriptedModalHandler handler) {
  std::lock_guard<std::mutex> guard(TheScript().lock);
  TheScript().onUnscripted = std::move(handler);
}

void SetAlertTeller(AlertTeller teller) {
  std::lock_guard<std::mutex> guard(TheScript().lock);
  TheScript().teller = std::move(teller);
}

AlertTeller AlertTellerOnStderr(const std::string& program) {
  // Captures the name by value, since the returned function outlives the argument.
  return [program](const std::string& caption, const std::string& message, const std::string& answer) {
    // An alert without a message is told by its caption, and line breaks become spaces to keep the
    // report on one line.
    std::string text = message.empty() ? caption : message;
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::fprintf(stderr, "%s: %s%s\n", program.c_str(), text.c_str(),
                 answer.empty() ? "" : (" (no display to ask on: answered " + answer + ")").c_str());
  };
}

void ReportUnscriptedModal(const std::string& what) { Unscripted(what); }

// Returns the live log, not a copy: later modals extend it and ClearScript empties it.
const std::vector<std::string>& ModalLog() { return TheScript().log; }

}  // namespace headless
}  // namespace compat
