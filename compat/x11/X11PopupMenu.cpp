// Popup menus drawn by us in override-redirect windows, with the pointer grabbed while they are open.
// Press-drag-release chooses; a click that opens the menu leaves it open for a second click. Arrow
// keys move, Return chooses, Escape dismisses; submenus open beside their item.
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "compat/window/WindowState.h"
#include "compat/x11/X11Session.h"

namespace compat::x11 {

namespace {

constexpr int kRowHeight = 20, kSeparatorHeight = 9, kPadding = 4, kTextLeft = 22, kFontSize = 12;
// Pointer travel, on either axis, from the point the menu was opened at: a distance of 4 still
// counts as a click, 5 makes it a drag.
constexpr int kClickSlop = 4;

// One open menu window. `entries` and `tops` run in parallel, so an index into one is the row
// number used by the other and by `highlight`, where -1 means no row is lit.
struct Panel {
  MenuRef menu = nullptr;
  std::vector<window_internal::MenuEntry> entries;
  std::vector<int> tops;  // of each row, in the panel
  int x = 0, y = 0, width = 0, height = 0;  // on the screen
  NativeWindow native = 0;
  std::unique_ptr<Canvas> canvas;
  int highlight = -1;

  int RowHeight(size_t i) const { return entries[i].separator ? kSeparatorHeight : kRowHeight; }
  bool Contains(int rootX, int rootY) const {
    return rootX >= x && rootX < x + width && rootY >= y && rootY < y + height;
  }
  // Looks at the height only, so callers first find the panel with Contains. With a normal row, a
  // separator and a normal row, `tops` is 4, 24, 33: an offset of 30 gives row 1, and the padding
  // above or below the rows gives -1.
  int RowAt(int rootY) const {
    for (size_t i = 0; i < entries.size(); ++i)
      if (rootY - y >= tops[i] && rootY - y < tops[i] + RowHeight(i)) return int(i);
    return -1;
  }
  bool Choosable(int row) const { return row >= 0 && size_t(row) < entries.size() && entries[size_t(row)].enabled; }
};

// The open panels form a stack: the first is the menu asked for, each later one is the submenu of
// a row in the panel before it, and keys go to the last. Pointer and key events change the stack
// or the highlight until `done` is set; `choice` stays 0 unless Choose ran.
class PopupMenu : public Modal {
 public:
  PopupMenu(Session& s, MenuRef menu, int rootX, int rootY, short popUpItem) : session(s) {
    Open(menu, rootX, rootY, popUpItem);
    startX = rootX;
    startY = rootY;
    Display& d = session.display();
    if (!panels.empty()) {
      // The X server refuses a pointer grab or the input focus for a window that is not viewable
      // yet, so the wait comes first.
      d.WaitMapped(panels[0]->native, 1000);
      d.GrabPointer(panels[0]->native);
      d.SetInputFocus(panels[0]->native);
    }
    // Open adds no panel for an empty menu or when the window can't be made. Track and Key use the
    // last panel unchecked, so the modal loop must not start then.
    if (panels.empty()) done = true;
  }

  ~PopupMenu() override {
    session.display().UngrabPointer();
    while (!panels.empty()) Close();
  }

  bool Owns(NativeWindow w) const override {
    return std::any_of(panels.begin(), panels.end(), [w](const auto& p) { return p->native == w; });
  }

  void Handle(const InputEvent& e) override {
    switch (e.kind) {
      case InputEvent::kExpose:
        for (auto& p : panels)
          if (p->native == e.window) Draw(*p);
        break;
      case InputEvent::kMotion:
        // Once set, this stays set: dragging away and back still counts as a drag, and the release
        // then chooses.
        if (std::abs(e.rootX - startX) > kClickSlop || std::abs(e.rootY - startY) > kClickSlop) moved = true;
        Track(e.rootX, e.rootY);
        break;
      case InputEvent::kButtonDown:
        if (PanelAt(e.rootX, e.rootY) < 0) done = true;
        pressedInside = !done;
        break;
      case InputEvent::kButtonUp: {
        if (!moved && !pressedInside) break;  // the release of the click that opened the menu
        const int p = PanelAt(e.rootX, e.rootY);
        if (p < 0) {
          done = true;  // let go outside: nothing chosen
          break;
        }
        const Panel& panel = *panels[size_t(p)];
        const int row = panel.RowAt(e.rootY);
        // A release on a separator, a disabled row or a row with a submenu chooses nothing and
        // leaves the menu open.
        if (panel.Choosable(row) && !panel.entries[size_t(row)].subMenu) Choose(size_t(p), row);
        break;
      }
      case InputEvent::kKeyDown:
        Key(e.charCode);
        break;
      default:
        break;
    }
  }

  long choice = 0;

 private:
  void Open(MenuRef menu, int x, int y, short popUpItem) {
    auto p = std::make_unique<Panel>();
    p->menu = menu;
    p->entries = window_internal::MenuEntries(menu);
    if (p->entries.empty()) return;
    int top = kPadding, widest = 0;
    bool anySub = false;
    for (size_t i = 0; i < p->entries.size(); ++i) {
      // An item's text may break into lines (a list item's second line); a menu row shows them side by side.
      for (char& c : p->entries[i].text)
        if (c == '\r' || c == '\n') c = ' ';
      p->tops.push_back(top);
      top += p->RowHeight(i);
      widest = std::max(widest, Canvas::TextWidth(p->entries[i].text, kFontSize));
      anySub = anySub || p->entries[i].subMenu;
    }
    p->height = top + kPadding;
    // The wider right margin leaves room for the ">" of submenu rows. With a widest text of 100
    // the panel is 138 wide, or 150 if a row has a submenu.
    p->width = std::max(80, kTextLeft + widest + (anySub ? 28 : 16));
    // The item asked for sits under the pointer.
    if (popUpItem >= 1 && size_t(popUpItem) <= p->entries.size()) y -= p->tops[size_t(popUpItem - 1)];
    Display& d = session.display();
    // The inner max keeps the upper bound from falling below 0 when the panel is larger than the
    // screen, as std::clamp needs ordered bounds. On a screen 1000 high, a panel of 200 asked for
    // at 900 lands at 800.
    p->x = std::clamp(x, 0, std::max(0, d.ScreenWidth() - p->width));
    p->y = std::clamp(y, 0, std::max(0, d.ScreenHeight() - p->height));
    p->native = d.CreatePopup(p->x, p->y, p->width, p->height);
    if (!p->native) return;
    p->canvas = std::make_unique<Canvas>(p->width, p->height);
    // `popUpItem` counts from 1 and rows from 0; 0 asks for no item. Set before Draw so that the
    // first picture shows it lit.
    if (popUpItem >= 1 && p->Choosable(popUpItem - 1)) p->highlight = popUpItem - 1;
    d.Show(p->native);
    Draw(*p);
    panels.push_back(std::move(p));
  }

  void Close() {
    session.display().Destroy(panels.back()->native);
    panels.pop_back();
  }

  void Draw(Panel& p) {
    using namespace colours;
    Canvas& c = *p.canvas;
    c.Fill(0, 0, p.width, p.height, kPanel);
    c.Frame(0, 0, p.width, p.height, kPanelEdge);
    for (size_t i = 0; i < p.entries.size(); ++i) {
      const window_internal::MenuEntry& e = p.entries[i];
      const int top = p.tops[i];
      if (e.separator) {
        c.Fill(6, top + kSeparatorHeight / 2, p.width - 12, 1, kPanelEdge);
        continue;
      }
      const bool lit = int(i) == p.highlight;
      if (lit) c.Fill(2, top, p.width - 4, kRowHeight, kHighlight);
      const uint32_t ink = !e.enabled ? kDimText : lit ? kHighlightText : kText;
      const int baseline = top + kRowHeight - 6;
      if (e.checked) c.Fill(9, top + kRowHeight / 2 - 3, 6, 6, ink);
      c.Text(kTextLeft, baseline, e.text, kFontSize, false, ink);
      if (e.subMenu) c.Text(p.width - 16, baseline, ">", kFontSize, true, ink);
    }
    c.Present(session.display(), p.native);
  }

  int PanelAt(int rootX, int rootY) const {
    // Newest first: a submenu overlaps its parent, and the one on top must get the pointer.
    for (size_t i = panels.size(); i-- > 0;)
      if (panels[i]->Contains(rootX, rootY)) return int(i);
    return -1;
  }

  void Track(int rootX, int rootY) {
    const int p = PanelAt(rootX, rootY);
    if (p < 0) {
      Panel& last = *panels.back();
      // Only the last panel loses its light; the parents keep showing which row each open submenu
      // came from.
      if (last.highlight >= 0) {
        last.highlight = -1;
        Draw(last);
      }
      return;
    }
    Highlight(size_t(p), panels[size_t(p)]->RowAt(rootY));
  }

  // Lights a row of a panel; panels opened from other rows close and a submenu of this row opens.
  void Highlight(size_t p, int row) {
    Panel& panel = *panels[p];
    if (!panel.Choosable(row)) row = -1;
    // The pointer is still on the row whose submenu is open, so closing and reopening it on every
    // motion is avoided.
    if (row == panel.highlight && panels.size() > p + 1) return;
    while (panels.size() > p + 1) Close();
    if (row != panel.highlight) {
      panel.highlight = row;
      Draw(panel);
    }
    if (row >= 0 && panel.entries[size_t(row)].subMenu)
      Open(panel.entries[size_t(row)].subMenu, panel.x + panel.width - 2, panel.y + panel.tops[size_t(row)], 0);
  }

  void Key(uint8_t c) {
    Panel& last = *panels.back();
    const int n = int(last.entries.size());
    switch (c) {
      case kCharUp:
      case kCharDown: {
        const int step = c == kCharDown ? 1 : -1;
        int row = last.highlight;
        for (int tries = 0; tries < n; ++tries) {
          // Wraps at both ends: with 5 rows, Down from 4 gives 0 and Up from 0 gives 4. The loop
          // takes at most n steps, so it ends even when no row can be chosen.
          row = row < 0 ? (step > 0 ? 0 : n - 1) : (row + step + n) % n;
          if (last.Choosable(row)) break;
        }
        if (last.Choosable(row)) {
          last.highlight = row;
          Draw(last);
        }
        break;
      }
      case kCharRight:
        if (last.Choosable(last.highlight) && last.entries[size_t(last.highlight)].subMenu) {
          const int row = last.highlight;
          last.highlight = -1;
          Highlight(panels.size() - 1, row);
        }
        break;
      case kCharLeft:
        // The first panel stays open; only Escape closes the whole menu from the keyboard without
        // a choice.
        if (panels.size() > 1) Close();
        break;
      case kCharReturn:
      case kCharEnter:
      case kCharSpace:
        if (last.Choosable(last.highlight) && !last.entries[size_t(last.highlight)].subMenu)
          Choose(panels.size() - 1, last.highlight);
        break;
      case kCharEscape:
        done = true;
        break;
      default:
        break;
    }
  }

  void Choose(size_t p, int row) {
    // Menu ID in the high 16 bits, item number from 1 in the low 16: row 2 of menu 129 gives
    // 0x00810003. The UInt16 cast keeps a negative ID from spreading its sign into higher bits,
    // and row + 1 keeps a choice distinct from 0.
    choice = (long(UInt16(GetMenuID(panels[p]->menu))) << 16) | long(row + 1);
    done = true;
  }

  Session& session;
  // Panels are held by pointer, so a reference to one stays valid when opening a submenu makes the
  // vector grow.
  std::vector<std::unique_ptr<Panel>> panels;
  int startX = 0, startY = 0;
  bool moved = false;
  bool pressedInside = false;
};

}  // namespace

// Blocks until the menu is done; returns 0 when it was dismissed or could not open, else the
// packed menu ID and item number from Choose.
long RunPopupMenu(Session& session, MenuRef menu, Point topLeft, short popUpItem) {
  int rootX = 0, rootY = 0;
  session.GlobalToRoot(topLeft, &rootX, &rootY);
  PopupMenu popup(session, menu, rootX, rootY, popUpItem);
  if (!popup.done) session.RunModal(popup);
  return popup.choice;
}

}  // namespace compat::x11
