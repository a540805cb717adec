// The headless backend: waits on a condition variable, and answers modals from the test's script.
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
#include "compat/toolbox/Headless.h"
#include "compat/toolbox/ToolboxBackend.h"

namespace compat {
namespace {

struct ScriptEntry {
  enum Kind { Alert, Open, Save, Cancel } kind;
  std::string text;  // alert text, or the path / folder
  std::string name;  // save name
  int answer = 0;    // alert button, or popup index
};

struct Script {
  std::mutex lock;
  std::deque<ScriptEntry> entries;
  headless::UnscriptedModalHandler onUnscripted;
  std::vector<std::string> log;
};

Script& TheScript() {
  static Script* script = compat::Lasting(new Script);
  return *script;
}

void Unscripted(const std::string& what) {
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
    TheScript().log.push_back(shown);
    if (TheScript().entries.empty()) {
      problem = "no script entry for " + shown;
    } else {
      problem = accept(TheScript().entries.front());
      if (problem.empty()) {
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
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

class HeadlessBackend : public ToolboxBackend {
 public:
  // A loop with nothing scheduled still wakes now and then; it costs nothing and bounds the arithmetic.
  static constexpr uint64_t kLongestWait = 60ull * 1000000;

  const char* Name() const override { return "headless"; }

  void WaitForWork(uint64_t virtualMicros) override {
    virtualMicros = std::min<uint64_t>(virtualMicros, kLongestWait);
    std::unique_lock<std::mutex> guard(lock);
    auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(RealMicros(virtualMicros));
    while (wakes == seen) {
      if (cond.wait_until(guard, until) == std::cv_status::timeout) break;
    }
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
    ScriptEntry entry;
    bool ok = TakeEntry(shown, [&](const ScriptEntry& e) -> std::string {
      if (e.kind != ScriptEntry::Alert) return "the script expected a file dialog but the code showed " + shown;
      std::string all = alert.caption + "\n" + alert.message;
      if (all.find(e.text) == std::string::npos)
        return "the script expected an alert showing \"" + e.text + "\" but the code showed " + shown;
      if (e.answer < 1 || size_t(e.answer) > alert.buttons.size())
        return "the script answers button " + std::to_string(e.answer) + " of " + shown;
      return {};
    }, entry);
    if (ok) return entry.answer;
    return alert.cancelButton > 0 ? alert.cancelButton : 1;
  }

  FileDialogResult RunFileDialog(const FileDialogRequest& dialog) override {
    std::string shown = std::string(dialog.save ? "save" : "open") + " dialog: " + dialog.title + " | " +
                        dialog.message;
    if (dialog.save) shown += " (name \"" + dialog.saveName + "\")";
    if (!dialog.popupTypes.empty()) {
      shown += " [";
      for (size_t i = 0; i < dialog.popupTypes.size(); ++i)
        shown += (i ? ", " : "") + std::string(int(i) == dialog.popupIndex ? "*" : "") + dialog.popupTypes[i];
      shown += "]";
    }
    FileDialogResult result;
    ScriptEntry entry;
    bool ok = TakeEntry(shown, [&](const ScriptEntry& e) -> std::string {
      if (e.kind == ScriptEntry::Alert) return "the script expected an alert but the code showed " + shown;
      if (e.kind == ScriptEntry::Open && dialog.save) return "the script expected an open dialog but the code showed " + shown;
      if (e.kind == ScriptEntry::Save && !dialog.save) return "the script expected a save dialog but the code showed " + shown;
      if (e.answer >= int(dialog.popupTypes.size())) return "the script picks a type the " + shown + " does not offer";
      return {};
    }, entry);
    if (!ok || entry.kind == ScriptEntry::Cancel) return result;
    result.popupIndex = entry.answer;
    // A type picked in the popup changes the listing before the file is chosen, as on a screen.
    if (entry.answer >= 0 && dialog.selectType) {
      dialog.selectType(dialog.acceptsContext, entry.answer);
      result.popupIndex = -1;
    }
    if (entry.kind == ScriptEntry::Open) {
      if (dialog.accepts && !dialog.accepts(dialog.acceptsContext, entry.text, IsFolder(entry.text))) {
        Unscripted("the script chooses " + entry.text + " but the " + shown + " does not list it");
        return result;
      }
      result.paths.push_back(entry.text);
    } else {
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
  kept->push_back(std::move(backend));
  return kept->back().get();
}

std::atomic<ToolboxBackend*>& BackendSlot() {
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
  if (backend) BackendSlot().store(Keep(std::move(backend)), std::memory_order_release);
}

void InstallHeadlessToolboxBackend() { InstallToolboxBackend(std::make_unique<HeadlessBackend>()); }

namespace headless {

void ExpectAlert(const std::string& text, int button) { Push({ScriptEntry::Alert, text, "", button}); }
void ExpectOpenFile(const std::string& path, int popupIndex) { Push({ScriptEntry::Open, path, "", popupIndex}); }
void ExpectSaveFile(const std::string& folder, const std::string& name, int popupIndex) {
  Push({ScriptEntry::Save, folder, name, popupIndex});
}
void ExpectFileDialogCancel() { Push({ScriptEntry::Cancel, "", "", -1}); }

size_t PendingScriptEntries() {
  std::lock_guard<std::mutex> guard(TheScript().lock);
  return TheScript().entries.size();
}

void ClearScript() {
  std::lock_guard<std::mutex> guard(TheScript().lock);
  TheScript().entries.clear();
  TheScript().log.clear();
}

void SetUnscriptedModalHandler(UnscriptedModalHandler handler) {
  std::lock_guard<std::mutex> guard(TheScript().lock);
  TheScript().onUnscripted = std::move(handler);
}

void ReportUnscriptedModal(const std::string& what) { Unscripted(what); }

const std::vector<std::string>& ModalLog() { return TheScript().log; }

}  // namespace headless
}  // namespace compat
