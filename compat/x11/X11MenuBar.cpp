// The menu bar on X11, where no desktop offers a global one: a small window of our own with the root menu's
// titles, on top of the main window's left edge and belonging to it (at the screen's top-left while there is
// none); a press on a title drops its menu, and a choice sends the item's command as a menu choice.
#include <algorithm>

#include "compat/window/WindowState.h"
#include "compat/x11/X11Session.h"

namespace compat::x11 {

namespace {

constexpr int kHeight = 22, kPadding = 10, kFontSize = 12;

}  // namespace

MenuBarStrip::MenuBarStrip(Session& session, MenuRef root) : session_(session), root_(root) {
  int x = 0;
  for (const window_internal::MenuEntry& e : window_internal::MenuEntries(root)) {
    const int w = Canvas::TextWidth(e.text, kFontSize) + 2 * kPadding;
    titles_.push_back(Title{e.text, e.subMenu, x, w});
    x += w;
  }
  Display& d = session_.display();
  const int width = std::max(x, 1);
  native_ = d.CreateTopLevel(0, 0, width, kHeight, titles_.empty() ? std::string() : titles_[0].text);
  canvas_ = std::make_unique<Canvas>(width, kHeight);
  if (native_) d.Show(native_);
}

MenuBarStrip::~MenuBarStrip() {
  if (native_) session_.display().Destroy(native_);
}

void MenuBarStrip::Follow(NativeWindow owner, int x, int y) {
  Display& d = session_.display();
  if (!native_) return;
  d.SetTransientFor(native_, owner);
  d.MoveResizeTopLevel(native_, owner ? x : 0, owner ? std::max(0, y - kHeight) : 0, canvas_->Width(), kHeight);
  d.Raise(native_);
  d.Flush();
}

void MenuBarStrip::Draw() {
  using namespace colours;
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
