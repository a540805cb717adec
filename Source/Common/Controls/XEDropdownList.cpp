/*
 * Draws an enumerated value as a framed text box and lets the user change it through a popup menu.
 * Items sit in a vector, and the current one is found as m_iValue minus m_iMin, so every path
 * checks that index against the item count before using it. Drawing asks Showing for the text and
 * font that suit the box's width. A press builds a fresh menu and only reports the chosen value to
 * the listener, and the box changes once SetIntValue is called. The free functions at the top hold
 * the frame, placement, colour and coordinate rules that other dropdown controls can use too.
 */
#include "Source/Common/Controls/XEDropdownList.h"

#include <algorithm>
#include <vector>

#include "Source/Common/FontManager/FontManager.h"
#include "framework/CLumDrawContext.h"
#include "framework/LumCtrlHelpers.h"
#include "framework/LumMenu.h"
#include "framework/LumWindowLayer.h"

// Frames are stacked downwards in the strip, each as high as the control: for a box 20 high, frame
// 2 starts at row 40. A strip with its own disabled frame is passed on as enabled, so that picture
// is not dimmed a second time.
void XEDropdownDrawFrame(CLumDrawContext* ctx, const tagLumRect& rc, CLumBmp* strip, int frame, bool enabled,
                         float disabledAlpha, bool disabledFrame) {
  if (!strip) return;
  const int W = rc.right - rc.left, H = rc.bottom - rc.top;
  LumCtrlDrawField(ctx, rc.left, rc.top, W, H, strip, 0, frame * H, enabled || disabledFrame, disabledAlpha);
}

// Centred text 9 high in a box 15 high with offset 0 starts at (15 - 9) / 2 = 3. For bottom
// alignment the offset lifts the text instead of lowering it. The final clamp keeps text taller
// than the box starting at its top edge.
int XEDropdownTextTop(int vAlign, int vOffset, int boxHeight, int textHeight) {
  int y;
  switch (vAlign) {
    case 0: y = vOffset; break;
    case 1: y = (boxHeight - textHeight) / 2 + vOffset; break;
    case 2: y = boxHeight - textHeight - vOffset; break;
    default: y = 0; break;
  }
  return std::max(y, 0);
}

unsigned int XEDimmed(unsigned int colour, bool enabled, float disabledAlpha) {
  return LumCtrlTextColour(colour, enabled, disabledAlpha);
}

// Window coordinates, not the screen's: the menu converts to the screen itself.
tagLumPoint XEControlToWindow(CLumControl* control, int x, int y) {
  const tagLumRect& rc = control->GetRect();
  tagLumPoint pt{rc.left + x, rc.top + y};
  // The control's rectangle is relative to its layer, so the layer's origin has to be added: x 5
  // in a control at 20 on a layer at 100 gives 125.
  if (CLumWindowLayer* layer = control->GetLayer()) {
    pt.x += layer->GetRect().left;
    pt.y += layer->GetRect().top;
  }
  return pt;
}

XEDropdownList::XEDropdownList() {
  m_iValue = kInvalidValue;
  m_iMin = m_iMax = -1;
}

// A null record returns 0 and leaves the control untouched. The enable list is dropped here, so
// SetEnableParameterList has to come after Create. The cast is needed because the base takes a
// non-const record.
int XEDropdownList::Create(const SXEDropdownListParam* param, int id, int userValue) {
  if (!param) return 0;
  const int result = CLumCtrlTextSwitch::Create(const_cast<SXEDropdownListParam*>(param), id, userValue);
  m_iArrowWidth = param->arrowWidth;
  m_bTakeFocusOnPress = 1;
  m_bSpaceKey = 0;
  m_pEnableList = nullptr;
  m_iEnableCount = 0;
  return result;
}

// A null `text` makes the box show the caption, and a null caption becomes an empty string. Each
// call puts the minimum back to 0, so values count from 0 after adding.
void XEDropdownList::AddItem(const char* caption, const char* text, bool redraw) {
  const std::string c = caption ? caption : "";
  m_items.push_back({c, text ? std::string(text) : c});
  m_iMin = 0;
  m_iMax = GetItemCount() - 1;
  if (redraw) SetDirty();
}

// The range keeps its old limits until the next AddItem; meanwhile the item count of 0 makes every
// index check fail.
void XEDropdownList::DeleteAllItems() {
  m_items.clear();
  m_iValue = -1;
  SetDirty();
}

bool XEDropdownList::GetItemText(std::string& caption, int index) const {
  if (index < 0 || index >= GetItemCount()) {
    caption.clear();
    return false;
  }
  caption = m_items[size_t(index)].caption;
  return true;
}

// The value is stored first and then judged as an index. With a minimum of 0 and five items, 4 is
// kept, while 7 becomes index -1 and SetSelectedItemIndex replaces it with kInvalidValue.
void XEDropdownList::SetIntValue(int value, bool redraw) {
  m_iValue = value;
  const long index = long(value) - m_iMin;
  SetSelectedItemIndex(index >= 0 && index < GetItemCount() ? int(index) : -1, redraw);
}

// Only an index out of range alters m_iValue; a valid one leaves it as it is, which is why
// SetIntValue stores the value beforehand.
void XEDropdownList::SetSelectedItemIndex(int index, bool redraw) {
  if (index < 0 || index >= GetItemCount()) m_iValue = kInvalidValue;
  if (redraw) SetDirty();
}

// Only the pointer is kept, so the array must stay alive while the control uses it, and
// SetEnableIndex writes straight into it.
void XEDropdownList::SetEnableParameterList(bool* flags, int count) {
  m_pEnableList = flags;
  m_iEnableCount = count;
}

void XEDropdownList::SetEnableIndex(int index, bool enabled) {
  if (m_pEnableList && index >= 0 && index < m_iEnableCount) m_pEnableList[index] = enabled;
}

namespace {
// The brief forms the instrument's own screens use, for names a narrow box cannot hold whole, the longer first.
constexpr struct {
  const char* name;
  const char* brief;
} kBriefForms[] = {{"Global Channel", "Gch"}, {"Mono Legato", "Legato"}, {"Mono Legato", "Leg."},
                   {"Program", "Prog"},       {"Linear", "Lin"},         {"Exponential", "Exp"},
                   {"Curve4", "Crv4"},        {"Curve5", "Crv5"}};

// The unsigned cast matters where char is signed: bytes from 128 up would turn negative and be
// blanked as control characters.
std::string Printable(std::string text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = ' ';
  return text;
}

tagLumBmpFontInfo* Registered(const char* name) {
  return FontManager::mInstance ? FontManager::mInstance->GetBmpFontInfo(name) : nullptr;
}
}  // namespace

// The field's frame takes its last column and a column of its face stays beside the last letter: a name that
// would reach the frame ("Linear" in 40 pixels, its "r" against the edge) takes its brief form.
int XEDropdownList::TextRoom() const { return GetWidth() - m_iArrowWidth - m_iHOffset - 2; }

XEDropdownList::Shown XEDropdownList::Showing() const {
  const long index = long(m_iValue) - m_iMin;
  if (m_iValue == kInvalidValue || index < 0 || index >= GetItemCount()) return {{}, m_pFont};
  const stItem& item = m_items[size_t(index)];
  const std::string text = Printable(item.text);
  if (!m_pFont) return {text, m_pFont};
  // Too wide: the whole name, the menu's entry when it is the shorter one, the name's brief forms, the first that
  // fits in the plain face, else in its condensed twin; never a name cut short.
  std::vector<std::string> forms = {text};
  if (std::string caption = Printable(item.caption); caption.size() < text.size()) forms.push_back(caption);
  for (const auto& f : kBriefForms)
    if (text == f.name) forms.push_back(f.brief);
  tagLumBmpFontInfo* narrow =
      m_pFont == Registered(FontManager::FontName_Geneva9) ? Registered(FontManager::FontName_Geneva9_Narrow) : nullptr;
  // The face is the outer loop, so a short form in the plain face wins over the whole name in the
  // condensed one. `narrow` is null for fonts other than Geneva9, and that pass then finds
  // nothing. If no form fits, the whole text is returned in the control's own font.
  for (tagLumBmpFontInfo* font : {m_pFont, narrow})
    for (const std::string& form : forms)
      if (font && LumGetBmpTextWidth(font, form.c_str()) <= TextRoom()) return {form, font};
  return {text, m_pFont};
}

std::string XEDropdownList::ShownText() const { return Showing().text; }

void XEDropdownList::BuildPopupMenu(CLumPopupMenu& menu) const {
  menu.Create(0, 0);
  for (int i = 0; i < GetItemCount(); ++i) {
    // Ids start at 1 so that a result below 1 can mean that nothing was chosen.
    menu.InsertItem(i, i + 1, m_items[size_t(i)].caption.c_str(), 0);
    if (m_pEnableList && i < m_iEnableCount) menu.EnableItem(i, m_pEnableList[i]);
  }
  const long current = long(m_iValue) - m_iMin;
  if (m_iValue != kInvalidValue && current >= 0 && current < GetItemCount()) menu.CheckItem(int(current), true);
}

int XEDropdownList::OnLumMouseLButtonDown(CLumMouse*, int, int, int) {
  if (m_bTakeFocusOnPress)
    SetFocus(0);
  else
    ReleaseFocus();
  CLumPopupMenu menu;
  BuildPopupMenu(menu);
  const long current = long(m_iValue) - m_iMin;
  // The current entry opens at the box's bottom-left corner (entries count from 1; 0 opens at the top).
  const int align = m_iValue != kInvalidValue && current >= 0 && current < GetItemCount() ? int(current) + 1 : 0;
  const tagLumPoint at = XEControlToWindow(this, 0, GetHeight());
  const int id = menu.TrackPopupById(at.x, at.y, m_pLayer ? m_pLayer->GetParentWindow() : nullptr, align);
  menu.Destroy();
  if (id >= 1) {
    // Undoes the id offset and adds the minimum: the third entry has id 3 and gives value 2 when
    // the minimum is 0. m_iValue is left alone, so without a listener the choice has no lasting
    // effect.
    const int value = id - 1 + m_iMin;
    SetDirty();
    if (m_pListener) m_pListener->OnLumCtrlIntValueChanged(this, value);
  }
  return 1;
}

void XEDropdownList::Draw(CLumDrawContext* ctx) {
  if (!ctx || !m_bVisible) return;
  const int L = m_rc.left, T = m_rc.top, W = GetWidth(), H = GetHeight();
  if (m_pBackImage)
    ctx->CopyBmp(L, T, W, H, m_pBackImage, m_iBackX, m_iBackY);
  else
    ctx->ClearRect(L, T, W, H);
  int frame = m_uPressed && !m_bSingleFrame ? 1 : 0;
  // The disabled frame follows all the normal ones, which come two per state, or one with
  // m_bSingleFrame. With m_iStates at 1 it is frame 2, or frame 1 for single frames.
  if (!m_bEnabled && m_bDisabledFrame) frame = m_iStates * (m_bSingleFrame ? 1 : 2);
  XEDropdownDrawFrame(ctx, m_rc, m_pImage, frame, m_bEnabled, m_fDisabledAlpha, m_bDisabledFrame);
  DrawText(ctx);
  if (IsFocused()) DrawFocus(ctx);
}

void XEDropdownList::DrawText(CLumDrawContext* ctx) {
  const Shown shown = Showing();
  const std::string& text = shown.text;
  tagLumBmpFontInfo* font = shown.font;
  if (!ctx || !font || text.empty()) return;
  const int W = GetWidth(), avail = W - m_iArrowWidth, margin = m_iHOffset;
  const int tw = LumGetBmpTextWidth(font, text.c_str());
  int x;
  switch (m_iHAlign) {
    case 0: x = margin; break;
    case 1: {
      // With a width of 80, an arrow of 10, a margin of 4 and text 30 wide, free is 70 - 8 - 30 =
      // 32 and the text starts at 4 + 16 = 20.
      const int free = avail - 2 * margin - tw;
      x = free > 0 ? margin + free / 2 : margin;
      break;
    }
    case 2: x = avail - margin - tw; break;
    default: x = 0; break;
  }
  // Right-aligned text wider than its room would start left of the box, so it starts at the margin
  // instead.
  if (x < 0) x = margin;
  const int width = m_iHAlign == 2 ? avail - margin - x : avail - x;
  const int y = XEDropdownTextTop(m_iVAlign, m_iVOffset, GetHeight(), font->textHeight);
  ctx->DrawBmpTextProportional(m_rc.left + x, m_rc.top + y, text.c_str(), width, font,
                               XEDimmed(m_uColour, m_bEnabled, m_fDisabledAlpha), false);
}
