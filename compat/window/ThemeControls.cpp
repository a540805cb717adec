// Popup buttons, sliders, check boxes, tab controls and user panes: their records, their look and their
// answer to the mouse.
#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "compat/toolbox/CFUtil.h"
#include "compat/window/StandardLook.h"
#include "compat/window/WindowState.h"

using namespace compat::window_internal;
namespace look = compat::look;

namespace {

constexpr OSType kPopup = MakeOSType("popb"), kSlider = MakeOSType("sldr"), kCheckBox = MakeOSType("chbx"),
                 kTabs = MakeOSType("tabs"), kPane = MakeOSType("upan");

// Geometry of the look: popups keep room for their arrow on the right; slider tracks stop short of the
// ends so the thumb stays inside; tabs are their text plus padding, side by side from the left.
constexpr int kPopupTextInset = 6, kPopupArrowRoom = 20, kSliderInset = 6, kCheckBoxSize = 14, kTabHeight = 24,
              kTabPadding = 12, kFirstTab = 8;

struct Box {
  int x, w;
};

// Drawing and clicking both take the field from here, so the menu opens where the field is seen. A
// popup 120 wide with a 40 wide title has a field of 80.
Box PopupField(int x, int w, int titleWidth) { return Box{x + titleWidth, w - titleWidth}; }

// Maps a value to the x of the thumb's middle. With x 0, w 112 and limits 0 to 50, the span is 100
// and value 25 lands at 6 + 25 * 100 / 50 = 56. An empty range or a control too narrow for a track
// parks the thumb at the left end.
int SliderThumbCentre(int x, int w, SInt32 value, SInt32 minimum, SInt32 maximum) {
  const int left = x + kSliderInset, span = w - 2 * kSliderInset;
  if (maximum <= minimum || span <= 0) return left;
  return left + int((long long)(value - minimum) * span / ((long long)maximum - minimum));
}

bool IsThemeKind(OSType kind);

struct Tab {
  std::string name;
  bool enabled = true;
};

// What a control of these kinds keeps beyond the toolbox's record.
struct Extra {
  // Owned by the control: disposed of when another menu replaces it or the control goes.
  MenuRef menu = nullptr;     // popup
  int titleWidth = 0;         // popup
  ControlActionUPP action = nullptr;  // slider, while the mouse holds it
  bool autoToggle = true;     // check box
  std::vector<Tab> tabs;      // tab control
  // The pane or tab control this one sits in, not owned; ThemeControlGone clears it when that
  // container goes.
  ControlRef embedder = nullptr;
};

// Map entries keep their address when others are added, so an Extra reference survives new
// controls. It ends when its own control's entry is erased.
std::unordered_map<ControlRef, Extra>& Extras() {
  static std::unordered_map<ControlRef, Extra> extras;
  return extras;
}

// Looks up without inserting, unlike operator[], so asking about an unknown or null control leaves
// the map as it was.
Extra* ExtraOf(ControlRef c) {
  auto it = c ? Extras().find(c) : Extras().end();
  return it == Extras().end() ? nullptr : &it->second;
}

OSStatus Add(WindowRef window, const Rect* bounds, OSType kind, ControlRef* out) {
  if (!bounds) return paramErr;
  const OSStatus status = compat::AddToolboxControl(window, bounds, kind, out);
  // Makes the default record at once; without one, DrawThemeControl and PressThemeControl ignore
  // the control.
  if (status == noErr) Extras()[*out];
  return status;
}

void Changed(ControlRef c) {
  if (compat::TheWindowLayerHooks().controlChanged) compat::TheWindowLayerHooks().controlChanged(c);
}

std::string SelectedText(ControlRef c, const Extra& e) {
  CFStringRef text = nullptr;
  std::string out;
  // Items count from 1, so value 0 means no choice and yields an empty string, as does an item
  // whose text can't be copied.
  if (e.menu && c->value >= 1 && CopyMenuItemTextAsCFString(e.menu, MenuItemIndex(c->value), &text) == noErr) {
    compat::CFStringToUtf8(text, out);
    CFRelease(text);
  }
  return out;
}

// Places text of the standard size near the middle of a row: a height of 24 puts the baseline 16
// below y.
int Baseline(int y, int h) { return y + (h + 9) / 2; }

void DrawPopup(look::Painter& p, ControlRef c, const Extra& e, int x, int y, int w, int h) {
  p.Fill(x, y, w, h, look::kPanel);
  const uint32_t ink = c->enabled ? look::kText : look::kDimText;
  if (!c->text.empty())
    p.ClippedText(x, Baseline(y, h), c->text, look::kTextSize, false, ink, x, y, e.titleWidth, h);
  const Box f = PopupField(x, w, e.titleWidth);
  p.Fill(f.x, y, f.w, h, c->enabled ? look::kField : look::kPanel);
  p.Frame(f.x, y, f.w, h, look::kPanelEdge);
  // The clip starts inside the frame and ends short of the arrow, so a long item name is cut off
  // before it.
  p.ClippedText(f.x + kPopupTextInset, Baseline(y, h), SelectedText(c, e), look::kTextSize, false, ink, f.x + 1,
                y + 1, f.w - kPopupArrowRoom, h - 2);
  const int ax = f.x + f.w - kPopupArrowRoom + 6, ay = y + h / 2 - 2;
  // Four rows 7, 5, 3 and 1 pixels wide, each starting one pixel further right, form a triangle
  // pointing down.
  for (int row = 0; row < 4; ++row) p.Fill(ax + row, ay + row, 7 - 2 * row, 1, ink);
}

void DrawSlider(look::Painter& p, ControlRef c, int x, int y, int w, int h) {
  p.Fill(x, y, w, h, look::kPanel);
  const int trackY = y + h / 2 - 2, left = x + kSliderInset, span = w - 2 * kSliderInset;
  const int centre = SliderThumbCentre(x, w, c->value, c->minimum, c->maximum);
  p.Fill(left, trackY, span, 4, look::kField);
  p.Fill(left, trackY, centre - left, 4, c->enabled ? look::kHighlight : look::kDimText);
  // The thumb reaches 4 pixels to either side of its centre, less than the inset of 6, so it stays
  // inside the control at both limits.
  p.Fill(centre - 4, y + 2, 9, h - 4, c->enabled ? look::kButton : look::kPanel);
  p.Frame(centre - 4, y + 2, 9, h - 4, look::kPanelEdge);
}

void DrawCheckBox(look::Painter& p, ControlRef c, int x, int y, int w, int h) {
  p.Fill(x, y, w, h, look::kPanel);
  const int by = y + (h - kCheckBoxSize) / 2;
  p.Fill(x, by, kCheckBoxSize, kCheckBoxSize, look::kField);
  p.Frame(x, by, kCheckBoxSize, kCheckBoxSize, look::kPanelEdge);
  if (c->value) p.Fill(x + 3, by + 3, kCheckBoxSize - 6, kCheckBoxSize - 6, look::kHighlight);
  p.ClippedText(x + kCheckBoxSize + 6, Baseline(y, h), c->text, look::kTextSize, false,
                c->enabled ? look::kText : look::kDimText, x, y, w, h);
}

// Needs a painter because tab widths depend on the measured names. DrawTabs and ClickTabs share it
// so that presses match what is drawn. A name 30 wide makes a tab of 54; the first starts at x + 8
// and the next at x + 61.
std::vector<Box> TabBoxes(look::Painter& p, const Extra& e, int x) {
  std::vector<Box> boxes;
  int left = x + kFirstTab;
  for (const Tab& t : e.tabs) {
    const int w = p.TextWidth(t.name, look::kTextSize, false) + 2 * kTabPadding;
    boxes.push_back(Box{left, w});
    left += w - 1;  // neighbours share an edge
  }
  return boxes;
}

void DrawTabs(look::Painter& p, ControlRef c, const Extra& e, int x, int y, int w, int h) {
  // The frame's top line falls on the bottom row of the tabs, 23 below y, so the strip and the
  // frame join without a gap. The added 1 in the height keeps the lower edge on the control's last
  // row.
  p.Frame(x, y + kTabHeight - 1, w, h - kTabHeight + 1, look::kPanelEdge);
  const std::vector<Box> boxes = TabBoxes(p, e, x);
  for (size_t i = 0; i < boxes.size(); ++i) {
    const Box& b = boxes[i];
    const bool selected = c->value == int(i) + 1;
    p.Fill(b.x, y, b.w, kTabHeight, selected ? look::kHighlight : look::kButton);
    p.Frame(b.x, y, b.w, kTabHeight, look::kPanelEdge);
    // The selected tab keeps its highlight ink even when it or the whole control is disabled.
    const uint32_t ink = selected ? look::kHighlightText : c->enabled && e.tabs[i].enabled ? look::kText : look::kDimText;
    p.Text(b.x + kTabPadding, Baseline(y, kTabHeight), e.tabs[i].name, look::kTextSize, false, ink);
  }
}

bool IsThemeKind(OSType kind) {
  return kind == kPopup || kind == kSlider || kind == kCheckBox || kind == kTabs || kind == kPane;
}

bool Inside(const Rect& r, Point p) { return p.h >= r.left && p.h < r.right && p.v >= r.top && p.v < r.bottom; }

// Callers set the new value first, so whoever handles the hit reads the value after the change.
void SendHit(ControlRef c) { compat::headless::ClickControl(c); }

// The slider's value for a point of the window's content.
SInt32 SliderValueAt(ControlRef c, int h) {
  const int left = c->bounds.left + kSliderInset, span = c->bounds.right - c->bounds.left - 2 * kSliderInset;
  if (span <= 0 || c->maximum <= c->minimum) return c->minimum;
  const long long range = (long long)c->maximum - c->minimum;
  // A mouse dragged past either end of the track counts as being at that end.
  const long long offset = std::clamp<long long>(h - left, 0, span);
  // The inverse of SliderThumbCentre, with half a span added to round to the nearest value. On a
  // span of 100 with limits 0 to 10, offset 37 gives (370 + 50) / 100 = 4 and offset 34 gives 3.
  return SInt32(c->minimum + (offset * range + span / 2) / span);
}

void TrackSlider(ControlRef c, Point local) {
  Extra* e = ExtraOf(c);
  auto move = [&](int h) {
    const SInt32 v = SliderValueAt(c, h);
    // Movement within the same step stops here, so the action runs just when the value changes,
    // and after it is stored.
    if (v == c->value) return;
    SetControl32BitValue(c, v);
    if (e && e->action) e->action(c, kControlIndicatorPart);
  };
  // The press itself moves the thumb to the mouse, before any drag.
  move(local.h);
  for (;;) {
    Point where{};
    MouseTrackingResult result = 0;
    TrackMouseLocationWithOptions(GetWindowPort(c->owner), 0, kEventDurationForever, &where, nullptr, &result);
    // The release point counts as a last move, so the final value matches where the button came
    // up.
    if (result == kMouseTrackingMouseDragged || result == kMouseTrackingMouseMoved || result == kMouseTrackingMouseUp)
      move(where.h);
    if (result == kMouseTrackingMouseUp || result == kMouseTrackingUserCancelled) break;
  }
  // One hit closes the tracking, however many times the action ran on the way.
  SendHit(c);
}

void ClickPopup(ControlRef c, Extra& e) {
  const Box f = PopupField(c->bounds.left, c->bounds.right - c->bounds.left, e.titleWidth);
  // The menu wants a screen position, so the window's origin is added to the control's. Passing
  // the current value lets the menu open with that item over the field.
  const long choice = PopUpMenuSelect(e.menu, short(c->owner->bounds.top + c->bounds.top),
                                      short(c->owner->bounds.left + f.x), short(c->value));
  const int item = int(choice & 0xFFFF);
  // The result holds the menu's ID in its high word and the item in its low word: 8519683 is menu
  // 130, item 3. Zero means nothing was picked, and an ID other than this menu's, such as a
  // submenu's, leaves the value alone.
  if (!choice || SInt16(choice >> 16) != GetMenuID(e.menu) || item < 1 || item > CountMenuItems(e.menu)) return;
  SetControl32BitValue(c, item);
  SendHit(c);
}

void ClickTabs(ControlRef c, Extra& e, Point local) {
  look::Painter painter(GetWindowPort(c->owner));
  const std::vector<Box> boxes = TabBoxes(painter, e, c->bounds.left);
  if (local.v >= c->bounds.top + kTabHeight) return;
  // Neighbouring boxes overlap by one pixel, and the first enabled tab containing the point takes
  // the press.
  for (size_t i = 0; i < boxes.size(); ++i)
    if (local.h >= boxes[i].x && local.h < boxes[i].x + boxes[i].w && e.tabs[i].enabled) {
      SetControl32BitValue(c, int(i) + 1);
      SendHit(c);
      return;
    }
}

}  // namespace

namespace compat::window_internal {

bool IsThemeControl(ControlRef c) { return c && IsThemeKind(c->kind); }

// A control is shown when it and the containers around it are visible, so hiding a pane hides its
// contents without touching their own flags. The depth limit ends the walk even if embeddings form
// a loop.
bool ShownInWindow(ControlRef c) {
  for (int depth = 0; c && depth < 16; ++depth) {
    if (!c->visible) return false;
    const Extra* e = ExtraOf(c);
    c = e ? e->embedder : nullptr;
  }
  return true;
}

void DrawThemeControl(look::Painter& p, ControlRef c) {
  const Extra* e = ExtraOf(c);
  const Rect& b = c->bounds;
  const int x = b.left, y = b.top, w = b.right - b.left, h = b.bottom - b.top;
  // A pane has no look of its own. A standard control may have a record too, just for its
  // embedder, but matches none of the kinds below.
  if (!e || w <= 0 || h <= 0 || c->kind == kPane) return;
  if (c->kind == kPopup) DrawPopup(p, c, *e, x, y, w, h);
  if (c->kind == kSlider) DrawSlider(p, c, x, y, w, h);
  if (c->kind == kCheckBox) DrawCheckBox(p, c, x, y, w, h);
  if (c->kind == kTabs) DrawTabs(p, c, *e, x, y, w, h);
}

// Returns true when the press is used up, even if it changed nothing. A pane returns false, so it
// doesn't take presses meant for the controls it holds.
bool PressThemeControl(ControlRef c, Point local) {
  Extra* e = ExtraOf(c);
  if (!e || !IsThemeKind(c->kind) || c->kind == kPane || !Inside(c->bounds, local)) return false;
  if (!c->enabled) return true;  // a disabled control swallows the press
  if (c->kind == kPopup) ClickPopup(c, *e);
  if (c->kind == kSlider) TrackSlider(c, local);
  if (c->kind == kTabs) ClickTabs(c, *e, local);
  if (c->kind == kCheckBox) {
    // Without auto toggle the hit goes out with the old value, and changing it is left to the
    // handler.
    if (e->autoToggle) SetControl32BitValue(c, c->value ? 0 : 1);
    SendHit(c);
  }
  return true;
}

void ThemeControlGone(ControlRef c) {
  auto it = Extras().find(c);
  if (it == Extras().end()) return;
  if (it->second.menu) DisposeMenu(it->second.menu);
  Extras().erase(it);
  // Controls embedded in the one that went stay alive; a leftover pointer would make ShownInWindow
  // read a control that is gone. From here on they count as outermost.
  for (auto& [other, extra] : Extras())
    if (extra.embedder == c) extra.embedder = nullptr;
}

}  // namespace compat::window_internal

OSStatus CreatePopupButtonControl(WindowRef window, const Rect* bounds, CFStringRef title, SInt16 menuID, Boolean,
                                  SInt16 titleWidth, SInt16, UInt8, ControlRef* out) {
  const OSStatus status = Add(window, bounds, kPopup, out);
  if (status != noErr) return status;
  Extra& e = Extras()[*out];
  CreateNewMenu(menuID, 0, &e.menu);
  if (title) compat::CFStringToUtf8(title, (*out)->text);
  // With no title the field takes the full width, whatever width was passed; a negative width
  // counts as 0.
  e.titleWidth = (*out)->text.empty() ? 0 : std::max<int>(0, titleWidth);
  Changed(*out);
  return noErr;
}

MenuRef GetControlPopupMenuHandle(ControlRef control) {
  const Extra* e = ExtraOf(control);
  return e && control->kind == kPopup ? e->menu : nullptr;
}

void SetControlPopupMenuHandle(ControlRef control, MenuRef menu) {
  Extra* e = ExtraOf(control);
  // Setting the menu it already has must do nothing, or the code below would dispose of the menu
  // and then keep it.
  if (!e || control->kind != kPopup || e->menu == menu) return;
  if (e->menu) DisposeMenu(e->menu);
  e->menu = menu;
  Changed(control);
}

OSStatus CreateSliderControl(WindowRef window, const Rect* bounds, SInt32 value, SInt32 minimum, SInt32 maximum,
                             ControlSliderOrientation, UInt16, Boolean liveTracking, ControlActionUPP action,
                             ControlRef* out) {
  const OSStatus status = Add(window, bounds, kSlider, out);
  if (status != noErr) return status;
  (*out)->minimum = minimum;
  (*out)->maximum = maximum;
  // Without live tracking the action is dropped, and the owner hears just the hit at the end.
  Extras()[*out].action = liveTracking ? action : nullptr;
  // The limits are stored first, so the value is set against the final range.
  SetControl32BitValue(*out, value);
  return noErr;
}

void SetControlAction(ControlRef control, ControlActionUPP action) {
  if (Extra* e = ExtraOf(control)) e->action = action;
}

OSStatus CreateCheckBoxControl(WindowRef window, const Rect* bounds, CFStringRef title, SInt32 initialValue,
                               Boolean autoToggle, ControlRef* out) {
  const OSStatus status = Add(window, bounds, kCheckBox, out);
  if (status != noErr) return status;
  if (title) compat::CFStringToUtf8(title, (*out)->text);
  Extras()[*out].autoToggle = autoToggle;
  (*out)->maximum = 1;
  // Any nonzero start value becomes 1, the same value a click sets.
  SetControl32BitValue(*out, initialValue ? 1 : 0);
  return noErr;
}

OSStatus CreateTabsControl(WindowRef window, const Rect* bounds, ControlTabSize, ControlTabDirection, UInt16 numTabs,
                           const ControlTabEntry* tabArray, ControlRef* out) {
  // Checked before the control is made, so a bad call leaves nothing behind. A null array is fine
  // when there are no tabs.
  if (numTabs && !tabArray) return paramErr;
  const OSStatus status = Add(window, bounds, kTabs, out);
  if (status != noErr) return status;
  Extra& e = Extras()[*out];
  for (UInt16 i = 0; i < numTabs; ++i) {
    Tab t;
    if (tabArray[i].name) compat::CFStringToUtf8(tabArray[i].name, t.name);
    t.enabled = tabArray[i].enabled;
    // A tab without a name is still added, since a tab's place in this list plus 1 is the
    // control's value.
    e.tabs.push_back(t);
  }
  (*out)->minimum = numTabs ? 1 : 0;
  (*out)->maximum = numTabs;
  SetControl32BitValue(*out, 1);
  return noErr;
}

OSStatus CreateUserPaneControl(WindowRef window, const Rect* bounds, UInt32, ControlRef* out) {
  return Add(window, bounds, kPane, out);
}

OSStatus EmbedControl(ControlRef control, ControlRef container) {
  // Only panes and tab controls can hold others, and both controls must belong to the same window.
  if (!control || !container || (container->kind != kPane && container->kind != kTabs) || container == control || control->owner != container->owner) return paramErr;
  // Standard controls (texts, buttons) go into panes too.
  Extras()[control].embedder = container;
  Changed(control);
  return noErr;
}
