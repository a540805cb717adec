#include "compat/x11/X11Backend.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "compat/Clock.h"
#include "compat/toolbox/Dialogs.h"
#include "compat/toolbox/EventLoop.h"
#include "compat/toolbox/ToolboxBackend.h"
#include "compat/toolbox/WindowRecords.h"
#include "compat/window/HeadlessWindows.h"
#include "compat/window/HostWindow.h"
#include "compat/window/WindowBackend.h"
#include "compat/window/WindowState.h"
#include "compat/x11/X11Session.h"
#include "compat/x11/TransferText.h"

namespace compat::x11 {

namespace {

Session* g_session = nullptr;  // from InstallX11Backend to UninstallX11Backend (or the end of the process)

// Another application answers a clipboard request within this (real) time, or is taken to offer nothing.
constexpr int kClipboardWaitMs = 2000;
// The flavours with names of their own on the X clipboard.
constexpr ScrapFlavorType kScrapTypes[] = {MakeOSType("utf8"), MakeOSType("TEXT")};

// Text as X's oldest form, ISO Latin-1.
constexpr const char* kLatin1Target = "STRING";

// A loop with nothing scheduled still wakes now and then.
constexpr uint64_t kLongestWait = 60ull * 1000000;
// A wait longer than this is a loop's at rest (ticks half a second apart), not one ticking at its pace.
constexpr uint64_t kWatchAfterMicros = 50000;

bool IsInput(InputEvent::Kind kind) {
  switch (kind) {
    case InputEvent::kButtonDown:
    case InputEvent::kButtonUp:
    case InputEvent::kMotion:
    case InputEvent::kWheel:
    case InputEvent::kKeyDown:
    case InputEvent::kKeyUp:
    case InputEvent::kClose:
      return true;
    default:
      return false;
  }
}

PointerShape ShapeOf(ThemeCursor cursor) {
  switch (cursor) {
    case kThemeIBeamCursor: return PointerShape::kIBeam;
    case kThemeCrossCursor: return PointerShape::kCross;
    case kThemePlusCursor: return PointerShape::kPlus;
    case kThemeWatchCursor:
    case kThemeSpinningCursor: return PointerShape::kWatch;
    case kThemeClosedHandCursor: return PointerShape::kClosedHand;
    case kThemeOpenHandCursor: return PointerShape::kOpenHand;
    case kThemePointingHandCursor:
    case kThemeCountingUpHandCursor:
    case kThemeCountingDownHandCursor:
    case kThemeCountingUpAndDownHandCursor: return PointerShape::kPointingHand;
    case kThemeResizeLeftCursor:
    case kThemeResizeRightCursor:
    case kThemeResizeLeftRightCursor: return PointerShape::kResizeLeftRight;
    default: return PointerShape::kArrow;
  }
}

bool SameRect(const Rect& a, const Rect& b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

OSStatus SendClose(WindowRef window) {
  EventRef event = nullptr;
  if (CreateEvent(nullptr, kEventClassWindow, kEventWindowClose, GetCurrentEventTime(), 0, &event) != noErr)
    return eventInternalErr;
  SetEventParameter(event, kEventParamDirectObject, typeWindowRef, sizeof window, &window);
  OSStatus status = SendEventToEventTarget(event, GetWindowEventTarget(window));
  ReleaseEvent(event);
  return status;
}

class X11ToolboxBackend : public ToolboxBackend {
 public:
  explicit X11ToolboxBackend(Session& s) : session(s) {}
  const char* Name() const override { return "x11"; }
  void WaitForWork(uint64_t virtualMicros) override { session.WaitForWork(virtualMicros); }
  void Wake() override { session.Wake(); }
  void PollInput() override { session.PollInput(); }
  int RunAlert(const AlertRequest& alert) override { return RunAlertWindow(session, alert); }
  FileDialogResult RunFileDialog(const FileDialogRequest& dialog) override {
    return RunFileDialogWindow(session, dialog);
  }

 private:
  Session& session;
};

class X11WindowBackend : public WindowBackend {
 public:
  explicit X11WindowBackend(Session& s) : session(s) {}
  const char* Name() const override { return "x11"; }
  void WindowChanged(WindowRef window) override { session.WindowChanged(window); }
  void WindowDisposed(WindowRef window) override { session.WindowDisposed(window); }
  void PortFlushed(WindowRef window, const Rect& area) override { session.Present(window, area); }
  void CursorChanged(ThemeCursor cursor) override { session.SetCursor(ShapeOf(cursor)); }
  void MenuBarChanged(MenuRef root) override { session.MenuBarChanged(root); }
  void ApplicationIconChanged() override { session.ApplicationIconChanged(); }
  bool HasClipboard() const override { return true; }
  void ScrapOffer(const std::map<ScrapFlavorType, std::vector<UInt8>>& flavours) override {
    session.display().OfferClipboard(ClipboardOffer(flavours));
  }
  std::vector<ScrapFlavorType> ScrapTypes() override {
    std::vector<ScrapFlavorType> types;
    const std::vector<std::string> offered = session.display().ClipboardTargets(kClipboardWaitMs);
    // Text is there when any of its forms is.
    for (ScrapFlavorType type : kScrapTypes) {
      const std::vector<std::string> names = ClipboardTargetsOf(type);
      if (std::find_first_of(offered.begin(), offered.end(), names.begin(), names.end()) != offered.end())
        types.push_back(type);
    }
    // Our own flavours travel under names that carry their code.
    const std::string prefix = "application/x-zemra-";
    for (const std::string& name : offered)
      if (name.compare(0, prefix.size(), prefix) == 0 && name.size() == prefix.size() + 8)
        types.push_back(ScrapFlavorType(std::strtoul(name.c_str() + prefix.size(), nullptr, 16)));
    return types;
  }
  // The first form the owner gives, in our order of preference; Latin-1 text arrives as UTF-8.
  bool ScrapRead(ScrapFlavorType type, std::vector<UInt8>* bytes) override {
    std::string data;
    for (const std::string& name : ClipboardTargetsOf(type)) {
      if (!session.display().ReadClipboard(name, &data, kClipboardWaitMs)) continue;
      if (name == kLatin1Target) data = Latin1ToUtf8(data);
      if (bytes) bytes->assign(data.begin(), data.end());
      return true;
    }
    return false;
  }
  Rect ScreenBounds() const override {
    Display& d = session.display();
    return Rect{0, 0, short(d.ScreenHeight()), short(d.ScreenWidth())};
  }
  long PopUpMenuSelect(MenuRef menu, Point topLeft, short popUpItem) override {
    return RunPopupMenu(session, menu, topLeft, popUpItem);
  }

  // The pointer's way until the button is released; nothing when it is already up.
  std::vector<DragStep> TrackDrag(DragRef, Point start) override {
    Display& d = session.display();
    d.Sync();
    if (!d.Pending() && d.QueryPointer().buttons == 0) return {};
    std::vector<DragStep> steps{{start, SInt16(GetCurrentKeyModifiers())}};
    for (;;) {
      InputEvent e;
      while (d.NextEvent(&e)) {
        if (e.kind == InputEvent::kMotion || e.kind == InputEvent::kButtonUp) {
          steps.push_back({session.ToGlobal(e), SInt16(e.modifiers)});
          if (e.kind == InputEvent::kButtonUp) return steps;
        } else {
          session.Defer(e);
        }
      }
      d.WaitForEvent(int64_t(kLongestWait));
    }
  }

  // The next movement or the release; a release that happened before the wait is reported at once. While
  // it waits the loop's timers run and the views they mark are shown, as the platform's tracking does: an
  // editor's idle timer shows a dragged control at its new value.
  TrackingStep TrackMouse(EventTimeout timeout) override {
    Display& d = session.display();
    const bool forever = timeout < 0;
    const uint64_t until = forever ? 0 : NowMicros() + uint64_t(timeout * 1e6);
    for (bool checkedRelease = false;;) {
      InputEvent e;
      while (d.NextEvent(&e)) {
        if (e.kind == InputEvent::kMotion)
          return {e.buttons ? kMouseTrackingMouseDragged : kMouseTrackingMouseMoved, session.ToGlobal(e), e.modifiers};
        if (e.kind == InputEvent::kButtonUp) return {kMouseTrackingMouseUp, session.ToGlobal(e), e.modifiers};
        session.Defer(e);
      }
      if (!checkedRelease) {
        checkedRelease = true;
        d.Sync();  // every event the server made so far is now queued
        if (!d.Pending() && d.QueryPointer().buttons == 0) return Here(kMouseTrackingMouseUp);
        continue;
      }
      const uint64_t nextTimer = FireDueTimers();
      session.RenderViews();
      checkedRelease = false;  // a timer may have run a loop of its own that took the release
      const uint64_t now = NowMicros();
      if (!forever && now >= until) return Here(kMouseTrackingTimedOut);
      const uint64_t wait = std::min({forever ? kLongestWait : until - now, kLongestWait, nextTimer});
      d.WaitForEvent(int64_t(RealMicros(wait)));
    }
  }

 private:
  TrackingStep Here(MouseTrackingResult result) {
    Point where{};
    GetGlobalMouse(&where);
    return {result, where, GetCurrentKeyModifiers()};
  }
  Session& session;
};

}  // namespace

Session* TheSession() { return g_session; }

Session::Session(std::unique_ptr<Display> display)
    : display_(std::move(display)), wakeFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
  ApplicationIconChanged();
}

void Session::ApplicationIconChanged() {
  const ApplicationIcon& icon = CurrentApplicationIcon();
  display_->SetIcon(icon.pixels, icon.width, icon.height);
}

Session::~Session() {
  menuBar_.reset();
  if (incoming_) DisposeDrag(incoming_);  // a drag whose leave never came
  if (wakeFd_ >= 0) close(wakeFd_);
}

// ---- event loop ----------------------------------------------------------------------------------------------

// The watched connections count only while the loop rests: ticking anyway, it reads them soon enough, and
// watching them then would spin until it does.
void Session::WaitForWork(uint64_t virtualMicros) {
  if (!deferred_.empty()) return;
  bool watchedReady = false;
  display_->WaitForEvent(int64_t(RealMicros(std::min(virtualMicros, kLongestWait))), wakeFd_,
                         virtualMicros > kWatchAfterMicros ? watched_ : std::vector<int>{}, &watchedReady);
  if (watchedReady) NoteUserActivity();
  uint64_t count = 0;
  while (read(wakeFd_, &count, sizeof count) == ssize_t(sizeof count)) {
  }
}

void Session::WatchInput(int fd, bool watch) {
  auto it = std::find(watched_.begin(), watched_.end(), fd);
  if (watch && it == watched_.end()) watched_.push_back(fd);
  if (!watch && it != watched_.end()) watched_.erase(it);
}

void Session::Wake() {
  const uint64_t one = 1;
  [[maybe_unused]] ssize_t n = write(wakeFd_, &one, sizeof one);
}

void Session::PollInput() {
  while (!deferred_.empty()) {
    InputEvent e = deferred_.front();
    deferred_.pop_front();
    Dispatch(e);
  }
  InputEvent e;
  while (display_->NextEvent(&e)) Dispatch(e);
  RenderViews();
}

// Compositing windows draw the views marked for display once the input is handled, as the platform's loop
// does; each draw reaches the X window through the port's flush.
void Session::RenderViews() {
  std::vector<WindowRef> compositing;
  for (const auto& [w, shown] : windows_) {
    WindowAttributes attributes = 0;
    if (shown.mapped && GetWindowAttributes(w, &attributes) == noErr && (attributes & kWindowCompositingAttribute))
      compositing.push_back(w);
  }
  for (WindowRef w : compositing)
    if (windows_.count(w)) HIViewRender(HIViewGetRoot(w));
}

void Session::RunModal(Modal& modal) {
  modals_.push_back(&modal);
  PumpEventsUntil([&] { return modal.done || NobodyToAsk(); }, UINT32_MAX);
  modals_.erase(std::find(modals_.begin(), modals_.end(), &modal));
  // A close left nobody to answer it.
  if (!modal.done) modal.EndWithDefault();
  if (lastInput_) display_->SetInputFocus(lastInput_);
}

void Session::Dispatch(const InputEvent& e) {
  if (e.kind == InputEvent::kKeyUp) keysDown_.erase(e.keyCode);
  if (!modals_.empty()) {
    Modal* top = modals_.back();
    if (top->Owns(e.window)) return top->Handle(e);
    if (IsInput(e.kind)) return;
  }
  if (menuBar_ && e.window == menuBar_->Native()) {
    // Keys typed with the pointer over the bar go to the window it stands in.
    if (e.kind == InputEvent::kKeyDown || e.kind == InputEvent::kKeyUp)
      if (WindowRef w = WindowOf(menuBar_->Parent())) return Deliver(w, e);
    return menuBar_->Handle(e);
  }
  if (WindowRef w = WindowOf(e.window)) Deliver(w, e);
}

void Session::MenuBarChanged(MenuRef root) {
  menuBar_.reset();
  if (root) menuBar_ = std::make_unique<MenuBarStrip>(*this, root);
  FollowMain();
}

// The bar stands in the main window, in a band above its port; a window that held it before gives its band back.
void Session::FollowMain() {
  const NativeWindow main = menuBar_ ? MainWindow() : 0;
  for (auto& [w, shown] : windows_)
    if (shown.band && shown.native != main) SetBand(w, shown, 0);
  if (!menuBar_) return;
  const WindowRef w = WindowOf(main);
  if (w) SetBand(w, windows_[w], MenuBarStrip::kHeight);
  menuBar_->Follow(main, w ? w->bounds.right - w->bounds.left : 0);
}

// The toolbox's bounds stay those of the port: the X window grows upwards by the band, and the port is shown in
// a child below it. Whatever was in the window moves into that child with the port.
void Session::SetBand(WindowRef w, Shown& s, int band) {
  if (s.child || (s.band == band && (s.content || !band))) return;
  const Rect& b = w->bounds;
  const int width = b.right - b.left, height = b.bottom - b.top;
  if (band && !s.content) {
    s.content = display_->CreateChild(s.native, 0, 0, width, height);
    if (!s.content) return;
    for (NativeWindow c : display_->Children(s.native))
      if (c != s.content && !(menuBar_ && c == menuBar_->Native())) display_->Reparent(c, s.content);
    byNative_[s.content] = w;
    display_->Show(s.content);
    if (lastInput_ == s.native) lastInput_ = s.content;
  }
  s.band = band;
  display_->MoveResizeTopLevel(s.native, b.left, b.top - band, width, height + band);
  display_->MoveResize(s.content, 0, band, width, height);
  Present(w, Rect{0, 0, short(height), short(width)});
}

NativeWindow Session::MainWindow() const {
  for (WindowRef w : topLevels_)
    if (auto it = windows_.find(w); it != windows_.end() && it->second.mapped) return it->second.native;
  return 0;
}

NativeWindow Session::OwnerWindow() {
  for (const auto& [w, shown] : windows_)
    if (shown.child) return display_->TopLevelOf(shown.native);
  return MainWindow();
}

void Session::PlaceOverOwner(int width, int height, int* x, int* y) {
  const int screenWidth = display_->ScreenWidth(), screenHeight = display_->ScreenHeight();
  int left = 0, top = 0, ownerWidth = screenWidth, ownerHeight = screenHeight;
  if (NativeWindow owner = OwnerWindow(); !owner || !display_->Geometry(owner, &left, &top, &ownerWidth, &ownerHeight))
    left = top = 0, ownerWidth = screenWidth, ownerHeight = screenHeight;
  *x = std::clamp(left + (ownerWidth - width) / 2, 0, std::max(0, screenWidth - width));
  *y = std::clamp(top + std::max(0, (ownerHeight - height) / 3), 0, std::max(0, screenHeight - height));
}

void Session::Deliver(WindowRef w, const InputEvent& e) {
  const Point where = ToGlobal(e);
  switch (e.kind) {
    case InputEvent::kExpose:
      // The window holding the bar is covered by it and the port's window; only those draw.
      if (auto it = windows_.find(w); it != windows_.end() && it->second.content && e.window == it->second.native)
        break;
      Present(w, Rect{short(e.y), short(e.x), short(e.y + e.height), short(e.x + e.width)});
      break;
    case InputEvent::kButtonDown: {
      lastInput_ = e.window;
      display_->SetInputFocus(e.window);
      // The server says this window is the one under the pointer; the toolbox's order follows.
      WindowRef hit = nullptr;
      FindWindow(where, &hit);
      if (hit != w) BringToFront(w);
      headless::MouseDown(where, EventMouseButton(e.button), e.modifiers, UInt32(e.clickCount));
      break;
    }
    case InputEvent::kButtonUp:
      headless::MouseUp(where, EventMouseButton(e.button), e.modifiers);
      break;
    case InputEvent::kMotion:
      headless::MouseMove(where, e.modifiers);
      break;
    case InputEvent::kWheel:
      headless::MouseWheel(where, 1, e.wheelDelta, e.modifiers);
      break;
    case InputEvent::kKeyDown: {
      if (e.modifierKey) {
        headless::ModifiersChanged(e.modifiers);
        break;
      }
      const bool repeat = !keysDown_.insert(e.keyCode).second;
      const char c = char(e.charCode);
      (repeat ? headless::KeyRepeat : headless::KeyDown)(c, e.keyCode, e.modifiers);
      break;
    }
    case InputEvent::kKeyUp:
      if (e.modifierKey)
        headless::ModifiersChanged(e.modifiers);
      else
        headless::KeyUp(char(e.charCode), e.keyCode, e.modifiers);
      break;
    case InputEvent::kFocusIn:
      SetUserFocusWindow(w);
      break;
    case InputEvent::kFocusOut:
      if (GetUserFocusWindow() == w) SetUserFocusWindow(nullptr);
      break;
    case InputEvent::kConfigure:
      FollowConfigure(w);
      break;
    case InputEvent::kClose:
      SendClose(w);
      break;
    case InputEvent::kDragMove:
    case InputEvent::kDragLeave:
    case InputEvent::kDragDrop:
      IncomingDrag(w, e);
      break;
    default:
      break;
  }
}

// Files dragged from another application: each file becomes an 'hfs ' flavour of its own item, as the
// window's drop handlers take files.
void Session::IncomingDrag(WindowRef w, const InputEvent& e) {
  if (e.kind == InputEvent::kDragLeave) {
    headless::LeaveIncomingDrag(incoming_);
  } else {
    if (!incoming_ && NewDrag(&incoming_) == noErr) {
      DragItemRef item = 0;
      for (const std::string& path : e.paths) {
        HFSFlavor file{};
        std::snprintf(file.fileSpec.path, sizeof file.fileSpec.path, "%s", path.c_str());
        AddDragItemFlavor(incoming_, ++item, MakeOSType("hfs "), &file, sizeof file, 0);
      }
    }
    // The server's point, in the toolbox's screen points of this window.
    int x = 0, y = 0;
    display_->Geometry(PortWindowOf(w), &x, &y, nullptr, nullptr);
    const Point where{short(w->bounds.top + e.rootY - y), short(w->bounds.left + e.rootX - x)};
    const bool takes = headless::MoveIncomingDrag(incoming_, where, 0) && !e.paths.empty();
    if (e.kind == InputEvent::kDragMove) return display_->AnswerDrag(takes);
    display_->FinishDrop(takes && headless::DropIncomingDrag(incoming_) != kDragActionNothing);
  }
  if (incoming_) DisposeDrag(incoming_);
  incoming_ = nullptr;
}

// ---- clipboard -----------------------------------------------------------------------------------------------

std::vector<std::string> ClipboardTargetsOf(ScrapFlavorType type) {
  if (type == MakeOSType("utf8") || type == MakeOSType("TEXT"))
    return {"UTF8_STRING", "text/plain;charset=utf-8", kLatin1Target};
  char code[16];
  std::snprintf(code, sizeof code, "%08X", unsigned(type));
  return {std::string("application/x-zemra-") + code};
}

std::map<std::string, std::string> ClipboardOffer(const std::map<ScrapFlavorType, std::vector<UInt8>>& flavours) {
  std::map<std::string, std::string> targets;
  for (const auto& [type, bytes] : flavours)
    for (const std::string& name : ClipboardTargetsOf(type)) {
      const std::string text(bytes.begin(), bytes.end());
      targets[name] = name == kLatin1Target ? Utf8ToLatin1(text) : text;
    }
  return targets;
}

// A window manager moved or sized a top-level window: the toolbox's bounds follow.
void Session::FollowConfigure(WindowRef w) {
  auto it = windows_.find(w);
  if (it == windows_.end() || it->second.child) return;
  int x = 0, y = 0, width = 0, height = 0;
  if (!display_->Geometry(it->second.native, &x, &y, &width, &height)) return;
  Rect now{short(y + it->second.band), short(x), short(y + height), short(x + width)};
  if (SameRect(now, w->bounds)) return;
  it->second.applied = now;
  if (x != w->bounds.left || y != w->bounds.top) MoveWindow(w, short(x), short(y), false);
  if (it->second.native == MainWindow()) FollowMain();
  if (width != w->bounds.right - w->bounds.left || height != w->bounds.bottom - w->bounds.top)
    SizeWindow(w, short(width), short(height), true);
}

// ---- windows -------------------------------------------------------------------------------------------------

void Session::WindowChanged(WindowRef w) {
  Shown& s = windows_[w];
  const Rect& b = w->bounds;
  const int width = b.right - b.left, height = b.bottom - b.top;
  if (!s.native) {
    s.child = adoptParent_ != 0;
    s.native = s.child ? display_->CreateChild(adoptParent_, 0, 0, width, height)
                       : display_->CreateTopLevel(b.left, b.top, width, height, w->title);
    adoptParent_ = 0;
    if (!s.native) {
      windows_.erase(w);
      return;
    }
    byNative_[s.native] = w;
    s.applied = b;
    s.title = w->title;
    display_->SetCursor(s.native, cursor_);
    if (!s.child) topLevels_.push_back(w);
  }
  if (!SameRect(s.applied, b)) {
    s.applied = b;
    if (s.child) {
      display_->MoveResize(s.native, 0, 0, width, height);
    } else {
      display_->MoveResizeTopLevel(s.native, b.left, b.top - s.band, width, height + s.band);
      if (s.content) display_->MoveResize(s.content, 0, s.band, width, height);
    }
    if (!s.child && s.native == MainWindow()) FollowMain();
  }
  if (!s.child && s.movable != IsWindowUserMovable(w)) {
    s.movable = IsWindowUserMovable(w);
    display_->SetMovable(s.native, s.movable);
  }
  if (!s.child && s.title != w->title) {
    s.title = w->title;
    display_->SetTitle(s.native, s.title);
  }
  const bool show = w->visible && !IsWindowCollapsed(w);
  if (show != s.mapped) {
    s.mapped = show;
    if (show) {
      // The oldest window shown is the main one the bar stands on; a later one (the settings) belongs to it. In
      // a host, whose window holds ours, every window of ours (a progress window) belongs to the host's and
      // stands over it: the toolbox knows nothing of where the host put its window.
      const NativeWindow owner = s.child ? 0 : OwnerWindow();
      if (owner && owner != s.native) {
        display_->SetTransientFor(s.native, owner);
        if (!display_->IsOurs(owner)) {
          int x = 0, y = 0;
          PlaceOverOwner(width, height, &x, &y);
          MoveWindow(w, short(x), short(y), false);
        }
      }
      if (!s.child && (w->windowClass == kMovableModalWindowClass || w->windowClass == kAlertWindowClass))
        display_->SetDialogType(s.native);
      display_->Show(s.native);  // the server's expose then draws it
      if (!s.child) FollowMain();
      // A modal window of ours takes the keyboard, as its toolbox window became the active one.
      if (!s.child && (w->windowClass == kMovableModalWindowClass || w->windowClass == kAlertWindowClass) &&
          display_->WaitMapped(s.native, 1000))
        display_->SetInputFocus(s.native);
    } else {
      display_->Hide(s.native);
      if (!s.child) FollowMain();
    }
  }
}

void Session::WindowDisposed(WindowRef w) {
  auto it = windows_.find(w);
  if (it == windows_.end()) return;
  if (lastInput_ == it->second.native || lastInput_ == it->second.content) lastInput_ = 0;
  byNative_.erase(it->second.native);
  const bool wasMain = it->second.native == MainWindow();
  topLevels_.erase(std::remove(topLevels_.begin(), topLevels_.end(), w), topLevels_.end());
  // The bar leaves the window before the server takes it down with it.
  if (menuBar_ && menuBar_->Parent() == it->second.native) menuBar_->Follow(0, 0);
  if (it->second.content) {
    byNative_.erase(it->second.content);
    display_->Destroy(it->second.content);
  }
  display_->Destroy(it->second.native);
  // A host asks the server for its window's children after the editor closed: the destroy must have
  // been carried out by then, not only sent.
  if (it->second.child) display_->Sync();
  windows_.erase(it);
  if (wasMain) FollowMain();
}

void Session::Present(WindowRef w, const Rect& area) {
  auto it = windows_.find(w);
  CGrafPtr port = GetWindowPort(w);
  if (it == windows_.end() || !it->second.mapped || !port) return;
  PixMapHandle pm = GetGWorldPixMap(port);
  Rect bounds;
  GetPortBounds(port, &bounds);
  display_->Blit(PortWindow(it->second), reinterpret_cast<const uint32_t*>(GetPixBaseAddr(pm)),
                 bounds.right - bounds.left, bounds.bottom - bounds.top, size_t((*pm)->rowBytes & 0x3FFF),
                 area.left, area.top, area.right - area.left, area.bottom - area.top);
}

void Session::SetCursor(PointerShape shape) {
  cursor_ = shape;
  for (const auto& [w, s] : windows_) display_->SetCursor(s.native, shape);
}

NativeWindow Session::NativeOf(WindowRef w) const {
  auto it = windows_.find(w);
  return it == windows_.end() ? 0 : it->second.native;
}

NativeWindow Session::PortWindowOf(WindowRef w) const {
  auto it = windows_.find(w);
  return it == windows_.end() ? 0 : PortWindow(it->second);
}

WindowRef Session::WindowOf(NativeWindow native) const {
  auto it = byNative_.find(native);
  return it == byNative_.end() ? nullptr : it->second;
}

// ---- coordinates ---------------------------------------------------------------------------------------------

Point Session::ToGlobal(const InputEvent& e) const {
  if (WindowRef w = WindowOf(e.window)) return Point{short(w->bounds.top + e.y), short(w->bounds.left + e.x)};
  return Point{short(e.rootY), short(e.rootX)};
}

void Session::GlobalToRoot(Point global, int* rootX, int* rootY) {
  int dx = 0, dy = 0;
  if (WindowRef w = WindowOf(lastInput_)) {
    int x = 0, y = 0;
    if (display_->Geometry(PortWindowOf(w), &x, &y, nullptr, nullptr)) {
      dx = x - w->bounds.left;
      dy = y - w->bounds.top;
    }
  }
  *rootX = global.h + dx;
  *rootY = global.v + dy;
}

// ---- installation --------------------------------------------------------------------------------------------

bool InstallX11Backend(const char* name) {
  if (g_session) return true;
  std::unique_ptr<Display> display = Display::Open(name);
  if (!display) return false;
  g_session = new Session(std::move(display));
  InstallToolboxBackend(std::make_unique<X11ToolboxBackend>(*g_session));
  InstallWindowBackend(std::make_unique<X11WindowBackend>(*g_session));
  InstallHostWindowAdopter();
  return true;
}

void UninstallX11Backend() {
  if (!g_session) return;
  InstallHeadlessToolboxBackend();
  InstallHeadlessWindowBackend();
  SetHostWindowAdopter({nullptr, nullptr});
  delete g_session;
  g_session = nullptr;
}

bool InstallBackendForEnvironment() {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display || std::getenv("ZEMRA_TEST")) return false;
  return InstallX11Backend(display);
}

bool InstallBackendForHostWindow(void* handle) {
  if (g_session) return true;
  if (!handle || window_internal::IsLiveWindow(static_cast<WindowRef>(handle))) return false;
  return InstallBackendForEnvironment();
}

Display* CurrentDisplay() { return g_session ? &g_session->display() : nullptr; }
void WatchInput(int fd, bool watch) {
  if (g_session && fd >= 0) g_session->WatchInput(fd, watch);
}
NativeWindow NativeWindowOf(WindowRef window) { return g_session ? g_session->NativeOf(window) : 0; }
NativeWindow PortWindowOf(WindowRef window) { return g_session ? g_session->PortWindowOf(window) : 0; }
WindowRef WindowOfNative(NativeWindow native) { return g_session ? g_session->WindowOf(native) : nullptr; }

}  // namespace compat::x11
