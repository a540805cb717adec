// The menu bar on X11, where no desktop offers a global one: a band across the top of the main window, inside
// it, with the root menu's titles. Being part of that window it moves with it and never stands over another
// window (a dialog or the settings); while no window is shown there is no bar. A press on a title drops its
// menu, and a choice sends the item's command as a menu choice.
#include <algorithm>

#include "compat/window/WindowState.h"
#include "compat/x11/X11Session.h"

namespace compat::x11 {

namespace {

constexpr int kPadding = 10, kFontSize = 12;

}  // namespace

MenuBarStrip::MenuBarStrip(Session& session, MenuRef root) : session_(session), root_(root) {
  int x = 0;
  for (const window_internal::MenuEntry& e : window_internal::MenuEntries(root)) {
    const int w = Canvas::TextWidth(e.text, kFontSize) + 2 * kPadding;
    titles_.push_back(Title{e.text, e.subMenu, x, w});
    x += w;
  }
  titlesWidth_ = std::max(x, 1);
}

MenuBarStrip::~MenuBarStrip() { Follow(0, 0); }

void MenuBarStrip::Follow(NativeWindow parent, int width) {
  Display& d = session_.display();
  width = std::max(width, titlesWidth_);
  if (parent == parent_ && (!native_ || width == canvas_->Width())) return;
  if (native_ && parent != parent_) {
    d.Destroy(native_);
    native_ = 0;
  }
  parent_ = parent;
  if (!parent_) return;
  if (!native_) {
    native_ = d.CreateChild(parent_, 0, 0, width, kHeight);
    if (!native_) return;
    d.Show(native_);
  } else {
    d.MoveResize(native_, 0, 0, width, kHeight);
  }
  canvas_ = std::make_unique<Canvas>(width, kHeight);
  Draw();
}

void MenuBarStrip::Draw() {
  using namespace colours;
  if (!native_) return;
  canvas_->Fill(0, 0, canvas_->Width(), kHeight, kPanel);
  for (const Title& t : titles_)
    canvas_->Text(t.x + kPadding, kHeight / 2 + 5, t.text, kFontSize, &t == &titles_[0], t.menu ? kText : kDimText);
  canvas_->Present(session_.display(), native_);
}

void MenuBarStrip::Handle(const InputEvent& e) {
  if (e.kind == InputEvent::kExpose) return Draw();
  if (e.kind != InputEvent::kButtonDown || e.button != 1) return;
  for (const Title& t : titles_) {
    if (e.x < t.x || e.x >= t.x + t.width || !t.menu) continue;
    // The menu drops below the title, where the server shows the bar.
    const long choice = RunPopupMenu(session_, t.menu, Point{short(e.rootY - e.y + kHeight), short(e.rootX - e.x + t.x)}, 0);
    if (MenuRef chosen = choice ? GetMenuHandle(MenuID(choice >> 16)) : nullptr)
      SendMenuItemCommand(chosen, MenuItemIndex(choice & 0xFFFF));
    return;
  }
}

}  // namespace compat::x11
