#pragma once
// One Xlib connection and what the toolbox needs of it: top-level, child and override-redirect windows,
// blits of 32-bit 0xAARRGGBB buffers, cursors, pointer queries and grabs, and the X events turned into
// the toolbox's terms (points, buttons, platform modifier word, character and virtual key codes). No X11
// type leaves this folder: windows are plain XIDs.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace compat::x11 {

using NativeWindow = unsigned long;

// Platform modifier word bits (the toolbox's cmdKey, shiftKey, alphaLock, optionKey, controlKey).
enum : uint32_t {
  kModCommand = 1u << 8,
  kModShift = 1u << 9,
  kModCapsLock = 1u << 10,
  kModOption = 1u << 11,
  kModControl = 1u << 12,
};

enum class PointerShape { kArrow, kIBeam, kCross, kPlus, kWatch, kClosedHand, kOpenHand, kPointingHand, kResizeLeftRight };

struct InputEvent {
  enum Kind {
    kNone,
    kExpose,      // x, y, width, height: the area to draw again
    kButtonDown,  // button 1 left, 2 right, 3 middle; clickCount counts quick presses at one place
    kButtonUp,
    kMotion,      // dragged when buttons != 0
    kWheel,       // wheelDelta: +1 up / -1 down
    kKeyDown,
    kKeyUp,
    kFocusIn,
    kFocusOut,
    kEnter,
    kLeave,
    kConfigure,   // x, y, width, height: new geometry in the parent
    kClose,       // the window manager asks the window to close
    kDragMove,    // another application drags files over the window: rootX, rootY, paths
    kDragLeave,
    kDragDrop,    // ... and drops them there
  } kind = kNone;
  NativeWindow window = 0;
  int x = 0, y = 0;          // in the window
  int rootX = 0, rootY = 0;  // on the screen
  int width = 0, height = 0;
  int button = 0;
  int clickCount = 0;
  int wheelDelta = 0;
  uint32_t buttons = 0;    // buttons held: bit 0 left, bit 1 right, bit 2 middle
  uint32_t modifiers = 0;  // platform modifier word
  uint8_t charCode = 0;    // the toolbox's character code of a key (0 when none)
  uint32_t keyCode = 0;    // the toolbox's virtual key code
  bool modifierKey = false;  // a key event of Shift, Control, Alt or Super: `modifiers` is the state after it
  uint32_t time = 0;       // server milliseconds
  std::vector<std::string> paths;  // the files of a drag from another application
};

struct PointerState {
  int rootX = 0, rootY = 0;
  uint32_t buttons = 0;
  uint32_t modifiers = 0;
  NativeWindow child = 0;  // our deepest window under the pointer, 0 when none
};

class Display {
 public:
  // Null when no display can be opened (`name` null: $DISPLAY).
  static std::unique_ptr<Display> Open(const char* name = nullptr);
  ~Display();
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  // The connection's file descriptor, for the event loop's wait.
  int Fd() const;
  int ScreenWidth() const;
  int ScreenHeight() const;
  NativeWindow Root() const;

  // A window for the window manager, named by WM_NAME and WM_CLASS (the program's name), of a fixed size.
  NativeWindow CreateTopLevel(int x, int y, int width, int height, const std::string& title);
  // Moves and sizes a top-level window, and tells the window manager that this is its one size.
  void MoveResizeTopLevel(NativeWindow window, int x, int y, int width, int height);
  // A window inside `parent`, which may belong to another client (a host's window).
  NativeWindow CreateChild(NativeWindow parent, int x, int y, int width, int height);
  // An override-redirect window (menus, alerts drawn by us): no decoration, placed where asked.
  NativeWindow CreatePopup(int x, int y, int width, int height);
  void Destroy(NativeWindow window);
  void Show(NativeWindow window);
  void Hide(NativeWindow window);
  void SetTitle(NativeWindow window, const std::string& title);
  // Tells the window manager that the window belongs to `owner` (0: to none): kept above it, with it.
  void SetTransientFor(NativeWindow window, NativeWindow owner);
  NativeWindow TransientFor(NativeWindow window);
  // Tells the window manager, before the window is shown, that it is a dialog (_NET_WM_WINDOW_TYPE).
  void SetDialogType(NativeWindow window);
  // The top-level window (the window manager's client, not its frame) that holds `window`, which may be
  // another client's; 0 when it is gone.
  NativeWindow TopLevelOf(NativeWindow window);
  // The application's icon (_NET_WM_ICON) on every top-level window, made now or later: straight-alpha
  // 0xAARRGGBB pixels, rows top-down; empty pixels take it away.
  void SetIcon(const std::vector<uint32_t>& pixels, int width, int height);
  // The window's icon as the server holds it (the first size given); false when it has none.
  bool Icon(NativeWindow window, std::vector<uint32_t>* pixels, int* width, int* height);
  // Asks the window manager to offer moving the window, or not (its other functions stay).
  void SetMovable(NativeWindow window, bool movable);
  // The functions the window asks of the window manager (the Motif hints); -1 when it asks nothing.
  long WindowManagerFunctions(NativeWindow window);
  void MoveResize(NativeWindow window, int x, int y, int width, int height);
  // Moves a window (which may be another client's) into `parent`, at the place it had in its old one.
  void Reparent(NativeWindow window, NativeWindow parent);
  void Raise(NativeWindow window);
  void SetCursor(NativeWindow window, PointerShape shape);
  void SetInputFocus(NativeWindow window);
  // The window's position on the screen and its size; false when it is gone.
  bool Geometry(NativeWindow window, int* rootX, int* rootY, int* width, int* height);
  bool IsOurs(NativeWindow window) const;
  // The windows directly inside this one, bottom first; empty when it is gone.
  std::vector<NativeWindow> Children(NativeWindow window);

  // Copies the rectangle (x, y, width, height) of a 32-bit buffer of `bufferWidth` x `bufferHeight`
  // pixels, `stride` bytes per row, to the same place in the window.
  void Blit(NativeWindow window, const uint32_t* pixels, int bufferWidth, int bufferHeight, size_t stride, int x,
            int y, int width, int height);

  PointerState QueryPointer();
  bool GrabPointer(NativeWindow window);
  void UngrabPointer();

  // Sends what is queued to the server.
  void Flush();
  // Waits until the server has carried out everything sent so far (before another client looks).
  void Sync();
  // True when an event is ready; reads what the socket holds without blocking.
  bool Pending();
  // The next event in the toolbox's terms; false when none is queued. Events that carry nothing for the
  // toolbox are dropped.
  bool NextEvent(InputEvent* event);
  // Waits until an event arrives, `wakeFd` becomes readable (-1: none) or `timeoutMicros` passes.
  bool WaitForEvent(int64_t timeoutMicros, int wakeFd = -1);
  // The same, also woken when one of `others` can be read; `othersReady` tells whether one could.
  bool WaitForEvent(int64_t timeoutMicros, int wakeFd, const std::vector<int>& others, bool* othersReady);

  // Drops from other applications (XDND): every window of ours takes lists of files. The toolbox answers
  // each kDragMove with whether it would take the drop, and a kDragDrop with whether it did.
  void AnswerDrag(bool accept);
  void FinishDrop(bool accepted);

  // The clipboard (the CLIPBOARD selection). Offering bytes under target names makes us its owner (an
  // empty offer gives it up); other applications then read them while our events are read.
  void OfferClipboard(const std::map<std::string, std::string>& targets);
  // What is offered now, by us or another application; empty when nothing is or the owner does not
  // answer within `timeoutMs` of real time.
  std::vector<std::string> ClipboardTargets(int timeoutMs);
  bool ReadClipboard(const std::string& target, std::string* bytes, int timeoutMs);

  // Test drivers: another application dragging a text/uri-list from this connection onto `target` and
  // dropping it at a screen point; true when the target took the drop. Runs its own loop until the
  // target has finished, at most `timeoutMs` of real time. `accepting` (optional) is what the target's
  // status said before the drop.
  bool DragUrisTo(NativeWindow target, int rootX, int rootY, const std::string& uriList, int timeoutMs,
                  bool* accepting = nullptr);
  // Test drivers: the window's pixels as 0x00RRGGBB words (row-major), and pointer input as a user would
  // make it (XTest), in screen points.
  bool ReadPixels(NativeWindow window, int x, int y, int width, int height, std::vector<uint32_t>* out);
  bool FakeMotion(int rootX, int rootY);
  bool FakeButton(int button, bool press);
  bool FakeKey(uint32_t keysym, bool press);
  // Waits until the window is mapped and viewable; false after `timeoutMs` of real time.
  bool WaitMapped(NativeWindow window, int timeoutMs);
  // Test drivers: what the window manager is told of a window (false and "" when it is gone), and the window
  // that has the keyboard focus.
  bool OverrideRedirect(NativeWindow window);
  std::string WindowType(NativeWindow window);
  NativeWindow FocusedWindow();

 // The Xlib side, for the files of this folder only.
  struct Impl;

 private:
  explicit Display(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> m;
};

}  // namespace compat::x11
