#pragma once
// What the X11 backends share: the connection, the X window of every toolbox window, the input
// dispatcher and the modal surfaces we draw ourselves (popup menus, alerts, file dialogs). Event-loop
// thread only, except Wake.
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "compat/toolbox/ToolboxBackend.h"
#include "compat/window/StandardLook.h"
#include "compat/window/WindowToolbox.h"
#include "compat/x11/X11Display.h"

namespace compat::x11 {

// A window of ours that runs modally: while it is the top one, it gets every event of its own windows
// and other windows get no input (they still redraw).
class Modal {
 public:
  virtual ~Modal() = default;
  virtual bool Owns(NativeWindow window) const = 0;
  virtual void Handle(const InputEvent& event) = 0;
  // Ends it as nobody answered: an alert with its default button; a dialog or a menu cancelled, as left.
  virtual void EndWithDefault() { done = true; }
  bool done = false;
};

// An offscreen picture of one of our own windows, drawn with the platform's drawing calls (DejaVu text)
// in top-down coordinates, then shown with one blit.
class Canvas {
 public:
  Canvas(int width, int height);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  int Width() const { return width_; }
  int Height() const { return height_; }
  void Fill(int x, int y, int w, int h, uint32_t rgb);
  void Frame(int x, int y, int w, int h, uint32_t rgb);
  // UTF-8 text with its baseline at y.
  void Text(int x, int baseline, const std::string& utf8, double size, bool bold, uint32_t rgb);
  // A generous estimate of the width of the text, for layout.
  static int TextWidth(const std::string& utf8, double size);
  void Present(Display& display, NativeWindow window, int x, int y, int w, int h);
  void Present(Display& display, NativeWindow window) { Present(display, window, 0, 0, width_, height_); }

 private:
  int width_, height_;
  CGrafPtr port_ = nullptr;
  std::unique_ptr<look::Painter> painter_;
};

class Session;

// The menu bar: a band across the top of the main window, inside it (compat/x11/X11MenuBar.cpp).
class MenuBarStrip {
 public:
  static constexpr int kHeight = 22;

  MenuBarStrip(Session& session, MenuRef root);
  ~MenuBarStrip();
  MenuBarStrip(const MenuBarStrip&) = delete;
  MenuBarStrip& operator=(const MenuBarStrip&) = delete;
  NativeWindow Native() const { return native_; }
  NativeWindow Parent() const { return parent_; }
  void Handle(const InputEvent& event);
  // Stands at the top of `parent` (the main window; 0: none, and no bar shown), `width` pixels wide.
  void Follow(NativeWindow parent, int width);

 private:
  struct Title {
    std::string text;
    MenuRef menu;
    int x, width;
  };
  void Draw();
  Session& session_;
  MenuRef root_;
  NativeWindow native_ = 0, parent_ = 0;
  int titlesWidth_ = 1;
  std::unique_ptr<Canvas> canvas_;
  std::vector<Title> titles_;
};

// A modal in one window of its own, drawn on a canvas of the window's size.
class WindowModal : public Modal {
 public:
  explicit WindowModal(Session& s) : session(s) {}
  ~WindowModal() override;
  bool Owns(NativeWindow window) const override { return window == native; }

 protected:
  // Shows the window over the window it belongs to (Session::PlaceOverOwner) with the keyboard focus: a
  // dialog the window manager frames, gives the focus and keeps with that window; done at once when it cannot.
  void Open(int width, int height, const std::string& title);
  void Present();

  Session& session;
  NativeWindow native = 0;
  std::unique_ptr<Canvas> canvas;
};

class Session {
 public:
  explicit Session(std::unique_ptr<Display> display);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  Display& display() { return *display_; }

  // Event loop.
  void WaitForWork(uint64_t virtualMicros);
  void Wake();
  void PollInput();
  // Another connection (a plug-in's copy of these backends) whose input wakes the resting loop as input.
  void WatchInput(int fd, bool watch);
  // Compositing windows draw the views marked for display.
  void RenderViews();
  // Runs the event loop until the modal is done; its windows get the input meanwhile.
  void RunModal(Modal& modal);
  // True while a modal (a popup menu, an alert, a file dialog) has the input.
  bool InModal() const { return !modals_.empty(); }
  // An event read outside the dispatcher (mouse tracking) that belongs to the loop.
  void Defer(const InputEvent& event) { deferred_.push_back(event); }

  // Windows.
  void WindowChanged(WindowRef window);
  void WindowDisposed(WindowRef window);
  // Copies the rectangle (port coordinates) of the window's port to its X window.
  void Present(WindowRef window, const Rect& area);
  void SetCursor(PointerShape shape);
  NativeWindow NativeOf(WindowRef window) const;
  // The X window that shows the window's port: its own, or in the window holding the menu bar the child below
  // the bar's band. What others put in the window (a plug-in's view) belongs there.
  NativeWindow PortWindowOf(WindowRef window) const;
  WindowRef WindowOf(NativeWindow native) const;
  // The next window created becomes a child of this (foreign) X window.
  void AdoptNextWindowInto(NativeWindow parent) { adoptParent_ = parent; }

  // Coordinates: toolbox screen points follow each window's bounds; X root points are where the server
  // shows them. They agree for our top-level windows and differ where a host moved its window.
  Point ToGlobal(const InputEvent& event) const;
  void GlobalToRoot(Point global, int* rootX, int* rootY);
  // The menu bar follows the root menu, in the main window; its X window is 0 while there is no bar or no
  // window shown.
  void MenuBarChanged(MenuRef root);
  NativeWindow MenuBarWindow() const { return menuBar_ ? menuBar_->Native() : 0; }
  // Every top-level window of ours shows the application's icon (CurrentApplicationIcon).
  void ApplicationIconChanged();
  // The X window of the oldest top-level window shown: the application's main window, which holds the menu bar
  // and which the dialogs belong to. 0 when there is none.
  NativeWindow MainWindow() const;
  // The window our dialogs belong to and stand over: the main window, or in a host the host's top-level window
  // that holds our window; 0 when there is none.
  NativeWindow OwnerWindow();
  // Where a window of `width` x `height` stands over the owner: centred across it, a third of the way down
  // (over the screen while there is no owner), and on the screen.
  void PlaceOverOwner(int width, int height, int* x, int* y);

  // The toolbox window the user touched last (its X window keeps the keyboard focus after a modal).
  NativeWindow LastInputWindow() const { return lastInput_; }

 private:
  struct Shown {
    NativeWindow native = 0;
    bool child = false;
    bool mapped = false;
    Rect applied{0, 0, 0, 0};
    std::string title;
    bool movable = true;
    // The window that holds the menu bar is `band` pixels taller at its top than its port, which `content`
    // shows below the bar; once made, `content` stays with the window.
    NativeWindow content = 0;
    int band = 0;
  };
  static NativeWindow PortWindow(const Shown& s) { return s.content ? s.content : s.native; }
  void Dispatch(const InputEvent& event);
  void Deliver(WindowRef window, const InputEvent& event);
  void FollowConfigure(WindowRef window);
  void IncomingDrag(WindowRef window, const InputEvent& event);
  void FollowMain();
  void SetBand(WindowRef window, Shown& shown, int band);

  std::unique_ptr<Display> display_;
  int wakeFd_ = -1;
  std::vector<int> watched_;
  std::unordered_map<WindowRef, Shown> windows_;
  std::unordered_map<NativeWindow, WindowRef> byNative_;
  NativeWindow adoptParent_ = 0;
  NativeWindow lastInput_ = 0;
  PointerShape cursor_ = PointerShape::kArrow;
  std::vector<Modal*> modals_;
  std::deque<InputEvent> deferred_;
  std::set<uint32_t> keysDown_;
  DragRef incoming_ = nullptr;  // another application's drag over one of our windows
  std::unique_ptr<MenuBarStrip> menuBar_;
  std::vector<WindowRef> topLevels_;  // oldest first
};

// The clipboard target names a scrap flavour travels under: all are offered, and read in this order.
std::vector<std::string> ClipboardTargetsOf(ScrapFlavorType type);
// What a copy offers other applications: each flavour's bytes under every name of it, text as Latin-1 under
// X's oldest name.
std::map<std::string, std::string> ClipboardOffer(const std::map<ScrapFlavorType, std::vector<UInt8>>& flavours);

// Null until InstallX11Backend.
Session* TheSession();

// Native handles of hosts become windows through the host-window seam.
void InstallHostWindowAdopter();

// The modal surfaces.
long RunPopupMenu(Session& session, MenuRef menu, Point topLeft, short popUpItem);
int RunAlertWindow(Session& session, const AlertRequest& alert);
FileDialogResult RunFileDialogWindow(Session& session, const FileDialogRequest& dialog);

// Character codes of the keys our own windows answer.
enum : uint8_t { kCharEnter = 0x03, kCharBackspace = 0x08, kCharTab = 0x09, kCharReturn = 0x0D, kCharEscape = 0x1B,
                 kCharLeft = 0x1C, kCharRight = 0x1D, kCharUp = 0x1E, kCharDown = 0x1F, kCharSpace = 0x20 };

// A push button of our own windows.
struct PushButton {
  std::string title;
  int x = 0, y = 0, width = 0, height = 0;
  bool Contains(int px, int py) const { return px >= x && px < x + width && py >= y && py < y + height; }
  // The default button is filled; the focused one has a light ring; a pressed one is lit.
  void Draw(Canvas& canvas, bool isDefault, bool focused, bool pressed) const;
};

// Colours of everything we draw: the look of the platform layer's own windows.
namespace colours = compat::look;

}  // namespace compat::x11
