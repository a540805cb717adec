// A small open/save dialog drawn by us: the entries of one folder that the dialog accepts, with a scroll
// bar when they do not fit, a field for a typed name or path (a folder goes there, a file is taken), the
// type popup as a line that a click (or Ctrl+Left/Right) changes, and Cancel and Open/Save buttons. Keys:
// Up/Down select, Return takes the typed path or opens the selected folder or accepts, Backspace edits the
// field (open, when it is empty: goes to the parent folder), Escape cancels; a double click opens or
// accepts the entry; the wheel and the scroll bar move the list.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "compat/x11/X11Session.h"

namespace compat::x11 {

namespace {

constexpr int kWidth = 500, kHeight = 420, kMargin = 12, kRowHeight = 18, kRows = 14;
constexpr int kListTop = 58, kListHeight = kRows * kRowHeight, kFieldTop = kListTop + kListHeight + 10;
constexpr int kFieldHeight = 24, kTypeTop = kFieldTop + kFieldHeight + 8, kButtonTop = kHeight - kMargin - 26;
constexpr int kBarWidth = 14, kBarLeft = kWidth - kMargin - kBarWidth;

struct Entry {
  std::string name;
  bool folder = false;
};

std::string Join(const std::string& folder, const std::string& name) {
  std::string path = folder;
  if (path.empty() || path.back() != '/') path += '/';
  return path += name;
}

std::string Parent(const std::string& folder) {
  const size_t slash = folder.find_last_of('/');
  return slash == 0 || slash == std::string::npos ? "/" : folder.substr(0, slash);
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A typed path: absolute, from the home folder ("~/"), or from `folder`; "." and ".." resolved.
std::string Resolve(const std::string& folder, const std::string& typed) {
  std::string path;
  if (typed[0] == '/') path = typed;
  else if (typed == "~" || typed.rfind("~/", 0) == 0) path = std::string(std::getenv("HOME") ? std::getenv("HOME") : "/") + typed.substr(1);
  else path = Join(folder, typed);
  std::vector<std::string> parts;
  size_t at = 0;
  while (at <= path.size()) {
    const size_t slash = std::min(path.find('/', at), path.size());
    const std::string part = path.substr(at, slash - at);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    at = slash + 1;
  }
  std::string out;
  for (const std::string& part : parts) out += "/" + part;
  return out.empty() ? "/" : out;
}

// Where the next dialog starts: where the last one ended, else the home folder.
std::string& LastFolder() {
  static std::string folder;
  return folder;
}

std::string StartFolder() {
  if (IsFolder(LastFolder())) return LastFolder();
  const char* home = std::getenv("HOME");
  if (home && IsFolder(home)) return home;
  return std::string(1, '/');
}

class FileDialogWindow : public WindowModal {
 public:
  FileDialogWindow(Session& s, const FileDialogRequest& r) : WindowModal(s), request(r) {
    name = request.save ? request.saveName : "";
    popupIndex = request.popupIndex;
    Enter(StartFolder());
    cancel = PushButton{"Cancel", kWidth - kMargin - 2 * 96 - 10, kButtonTop, 96, 26};
    accept = PushButton{request.save ? "Save" : "Open", kWidth - kMargin - 96, kButtonTop, 96, 26};
    Open(kWidth, kHeight, !request.title.empty() ? request.title : accept.title);
  }

  void Handle(const InputEvent& e) override {
    switch (e.kind) {
      case InputEvent::kExpose:
        Draw();
        return;
      case InputEvent::kClose:
        done = true;
        return;
      case InputEvent::kButtonDown:
        Click(e.x, e.y, e.clickCount);
        break;
      case InputEvent::kMotion:
        // Dragging on the scroll bar moves the list along.
        if (!e.buttons || !Scrolls() || e.x < kBarLeft - kBarWidth || e.y < kListTop || e.y >= kListTop + kListHeight) return;
        Click(kBarLeft, e.y, 1);
        break;
      case InputEvent::kWheel:
        if (Scrolls()) scroll = std::clamp(scroll - 3 * e.wheelDelta, 0, int(entries.size()) - kRows);
        break;
      case InputEvent::kKeyDown:
        Key(e.charCode, e.modifiers);
        break;
      default:
        return;
    }
    if (!done) Draw();
  }

  FileDialogResult result;

 private:
  void Enter(const std::string& path) {
    folder = path;
    entries.clear();
    if (folder != "/") entries.push_back({"..", true});
    if (DIR* dir = opendir(folder.c_str())) {
      std::vector<Entry> found;
      while (dirent* d = readdir(dir)) {
        const std::string n = d->d_name;
        if (n.empty() || n[0] == '.') continue;
        const std::string full = Join(folder, n);
        const bool isFolder = IsFolder(full);
        if (request.accepts && !request.accepts(request.acceptsContext, full, isFolder)) continue;
        found.push_back({n, isFolder});
      }
      closedir(dir);
      std::sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) {
        return a.folder != b.folder ? a.folder : a.name < b.name;
      });
      entries.insert(entries.end(), found.begin(), found.end());
    }
    // Open starts on the first entry; save on none, so that Return saves the name.
    selected = request.save || entries.empty() ? -1 : entries.size() > 1 && entries[0].name == ".." ? 1 : 0;
    scroll = 0;
  }

  void OpenEntry(int index) {
    const Entry& e = entries[size_t(index)];
    if (e.folder) {
      Enter(e.name == ".." ? Parent(folder) : Join(folder, e.name));
    } else if (request.save) {
      name = e.name;
      Accept();
    } else {
      Accept();
    }
  }

  // A typed name with a folder in it: a folder goes there; in a save, "folder/name" saves there.
  bool TakeTypedPath() {
    const std::string& typed = request.save ? name : path;
    if (typed.empty() || (request.save && typed.find('/') == std::string::npos && typed != "~" && typed != ".."))
      return false;
    const std::string full = Resolve(folder, typed);
    if (IsFolder(full)) {
      Enter(full);
      (request.save ? name : path).clear();
      return true;
    }
    if (request.save) {
      const size_t slash = full.rfind('/');
      const std::string in = slash == 0 ? "/" : full.substr(0, slash);
      if (typed.back() == '/') return true;  // no such folder: the field stays for a fix
      if (!IsFolder(in)) {
        // A name in a folder that is not there: the owner is handed it and says which folder is missing.
        result.paths = {in};
        result.saveName = full.substr(slash + 1);
        result.accepted = true;
        result.popupIndex = PickedType();
        done = true;
        return true;
      }
      Enter(in);
      name = full.substr(slash + 1);
      return false;
    }
    if (IsFile(full)) {
      result.paths = {full};
      result.accepted = true;
      result.popupIndex = PickedType();
      LastFolder() = Parent(full);
      done = true;
    }
    return true;
  }

  void Accept() {
    if (TakeTypedPath()) return;
    if (request.save) {
      if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return;
      result.paths = {folder};
      result.saveName = name;
    } else {
      if (selected < 0 || entries[size_t(selected)].folder) return;
      result.paths = {Join(folder, entries[size_t(selected)].name)};
    }
    result.accepted = true;
    result.popupIndex = PickedType();
    LastFolder() = folder;
    done = true;
  }

  bool Scrolls() const { return int(entries.size()) > kRows; }

  void Select(int index) {
    if (entries.empty()) return;
    selected = std::clamp(index, 0, int(entries.size()) - 1);
    if (selected < scroll) scroll = selected;
    if (selected >= scroll + kRows) scroll = selected - kRows + 1;
    if (request.save && !entries[size_t(selected)].folder) name = entries[size_t(selected)].name;
  }

  void CycleType(int step) {
    const int n = int(request.popupTypes.size());
    if (n <= 0) return;
    popupIndex = ((popupIndex < 0 ? 0 : popupIndex) + step + n) % n;
    // The owner hears the choice at once: the list follows it, and a save dialog shows the name it proposes.
    if (request.selectType) request.selectType(request.acceptsContext, popupIndex);
    if (request.save && request.saveNameNow) name = request.saveNameNow(request.acceptsContext);
    const std::string was = selected >= 0 ? entries[size_t(selected)].name : "";
    const int keep = request.save ? -1 : selected;
    Enter(folder);
    // The entry that was selected stays so while the new type lists it.
    for (size_t i = 0; keep >= 0 && i < entries.size(); ++i)
      if (entries[i].name == was) Select(int(i));
  }

  // The type the owner has not heard of yet (-1 when none): one told as it was picked is not told again.
  int PickedType() const { return !request.selectType && popupIndex != request.popupIndex ? popupIndex : -1; }

  void Click(int x, int y, int clickCount) {
    if (cancel.Contains(x, y)) {
      done = true;
    } else if (accept.Contains(x, y)) {
      if (!request.save && selected >= 0 && entries[size_t(selected)].folder)
        OpenEntry(selected);
      else
        Accept();
    } else if (y >= kTypeTop && y < kTypeTop + kRowHeight && !request.popupTypes.empty()) {
      CycleType(1);
    } else if (Scrolls() && x >= kBarLeft && x < kBarLeft + kBarWidth && y >= kListTop && y < kListTop + kListHeight) {
      // The thumb's middle goes where the bar was clicked.
      const int hidden = int(entries.size()) - kRows;
      scroll = std::clamp(int(std::lround(double(y - kListTop) / kListHeight * entries.size() - kRows / 2.0)), 0, hidden);
    } else if (x >= kMargin && x < kWidth - kMargin && y >= kListTop && y < kListTop + kListHeight) {
      const int index = scroll + (y - kListTop) / kRowHeight;
      if (index < int(entries.size())) {
        Select(index);
        if (clickCount >= 2) OpenEntry(index);
      }
    }
  }

  void Key(uint8_t c, uint32_t modifiers) {
    const bool command = (modifiers & cmdKey) != 0;
    switch (c) {
      case kCharUp: Select(selected - 1); break;
      case kCharDown: Select(selected + 1); break;
      case kCharLeft:
      case kCharRight:
        if (command) CycleType(c == kCharRight ? 1 : -1);
        break;
      case kCharReturn:
      case kCharEnter:
        if (!request.save && !path.empty())
          TakeTypedPath();
        else if (selected >= 0 && entries[size_t(selected)].folder)
          OpenEntry(selected);
        else
          Accept();
        break;
      case kCharEscape: done = true; break;
      case kCharBackspace:
        if (!request.save && path.empty())
          Enter(Parent(folder));
        else if (!(request.save ? name : path).empty())
          (request.save ? name : path).pop_back();
        break;
      default:
        if (c >= 0x20 && c < 0x7F && !command) {
          (request.save ? name : path) += char(c);
          if (request.save) selected = -1;
        }
        break;
    }
  }

  void Draw() {
    using namespace colours;
    Canvas& c = *canvas;
    c.Fill(0, 0, kWidth, kHeight, kPanel);
    const std::string heading = !request.message.empty() ? request.message : request.save ? "Save as:" : "Open:";
    c.Text(kMargin, 24, heading, 13, true, kText);
    c.Text(kMargin, 46, folder, 11, false, kDimText);
    c.Fill(kMargin, kListTop, kWidth - 2 * kMargin, kListHeight, kField);
    const int rowWidth = kWidth - 2 * kMargin - (Scrolls() ? kBarWidth : 0);
    for (int row = 0; row < kRows && scroll + row < int(entries.size()); ++row) {
      const int index = scroll + row;
      const Entry& e = entries[size_t(index)];
      const int top = kListTop + row * kRowHeight;
      const bool lit = index == selected;
      if (lit) c.Fill(kMargin, top, rowWidth, kRowHeight, kHighlight);
      c.Text(kMargin + 6, top + kRowHeight - 5, e.folder ? Join(e.name, "") : e.name, 12, e.folder,
             lit ? kHighlightText : kText);
    }
    if (Scrolls()) {
      const int n = int(entries.size());
      const int thumb = std::max(16, kListHeight * kRows / n), travel = kListHeight - thumb;
      const int thumbTop = kListTop + travel * scroll / (n - kRows);
      c.Fill(kBarLeft, kListTop, kBarWidth, kListHeight, kPanel);
      c.Fill(kBarLeft + 2, thumbTop + 2, kBarWidth - 4, thumb - 4, kDimText);
    }
    c.Frame(kMargin, kListTop, kWidth - 2 * kMargin, kListHeight, kPanelEdge);
    c.Text(kMargin, kFieldTop + 17, request.save ? "Name:" : "Path:", 12, false, kText);
    c.Fill(70, kFieldTop, kWidth - 70 - kMargin, kFieldHeight, kField);
    c.Frame(70, kFieldTop, kWidth - 70 - kMargin, kFieldHeight, kText);
    c.Text(76, kFieldTop + 17, (request.save ? name : path) + "|", 12, false, kText);
    if (!request.popupTypes.empty()) {
      const int index = std::clamp(popupIndex, 0, int(request.popupTypes.size()) - 1);
      c.Text(kMargin, kTypeTop + 14, "Type: " + request.popupTypes[size_t(index)] + "  (click to change)", 12, false,
             kText);
    }
    cancel.Draw(c, false, false, false);
    accept.Draw(c, true, false, false);
    Present();
  }

  FileDialogRequest request;
  std::string folder, name, path;  // path: what is typed in an open dialog
  std::vector<Entry> entries;
  int selected = -1, scroll = 0, popupIndex = -1;
  PushButton cancel, accept;
};

}  // namespace

FileDialogResult RunFileDialogWindow(Session& session, const FileDialogRequest& dialog) {
  FileDialogWindow window(session, dialog);
  if (!window.done) session.RunModal(window);
  return window.result;
}

}  // namespace compat::x11
