/*
 * Makes the controls of a dialog page and fills in its texts. Each Add function builds its control
 * over the page's own background, puts it on the page and shows it; a failed creation returns null
 * and adds nothing. Switches and fields report to the page as their listener, labels do not.
 */
#include "Source/Common/Layers/framework/DialogParts.h"

#include <algorithm>
#include <cstring>

#include "Source/Common/Controls/XEControlCreater.h"
#include "Source/Common/Layers/framework/XELayerBase.h"
#include "framework/CLumDrawContext.h"
#include "framework/CLumCtrlCharEditText.h"
#include "framework/CLumCtrlSwitch.h"
#include "model/XEUtils.h"

namespace dialogparts {

namespace {
XEControlCreater CreaterOf(XELayerBase* page) {
  XEControlCreater creater;
  creater.m_pBackImage = page->GetBackground();
  return creater;
}
}  // namespace

CLumControl* AddSwitch(XELayerBase* page, const char* image, int x, int y, int id) {
  CLumCtrlSwitch* s = CreaterOf(page).CreateSwitch(x, y, image, 2, id, 0);
  if (!s) return nullptr;
  page->AddControl(s, true);
  s->m_pListener = page;
  s->Show(false);
  s->Disable(false);
  s->Enable(false);
  s->SetIntValue(1, false);
  return s;
}

// A label takes the room its text needs, up to `width`: a wider box would reach over the field after it.
CLumControl* AddLabel(XELayerBase* page, int x, int y, int width, const char* text) {
  // Without the font the text cannot be measured and the label keeps the full `width`; a 70 px
  // text in a 120 px label gets 70.
  if (tagLumBmpFontInfo* font = XEControlCreater::Font("FontGeneva10"))
    width = std::min(width, LumGetBmpTextWidth(font, text));
  CLumControl* c = CreaterOf(page).CreateStaticText(x, y, width, 13, text, "FontGeneva10", kLabelColour, 0, 0, -1,
                                                    page->GetBackground());
  if (c) page->AddControl(c, true), c->Show(false);
  return c;
}

CLumCtrlCharEditText* AddField(XELayerBase* page, int x, int y, int id, int length, int width, int height) {
  CLumCtrlCharEditText* c = CreaterOf(page).CreateTextEdit(x, y, width, height, length, id, false, 0, 0);
  if (!c) return nullptr;
  page->AddControl(c, true);
  c->m_pListener = page;
  c->Show(false);
  return c;
}

std::string CutName(const char* text) {
  // The length search stops at 24 bytes, so a full 24-byte name needs no terminator; null gives an
  // empty string.
  std::string name = text ? std::string(text, strnlen(text, 24)) : std::string();
  return name;
}

void SetName(CLumControl* field, const std::string& name) {
  if (!field) return;
  // A local copy gives the setter a writable buffer.
  std::string cut = CutName(name.c_str());
  field->SetPtrValue(cut.data(), true);
}

void DisableNow(CLumControl* control) {
  if (control) control->Disable(true);
}

// The fallback keeps the caption from being empty while no product name is set.
std::string ProductName() { return XEUtils::mProductName.empty() ? "Zemra Plug-In Editor" : XEUtils::mProductName; }

}  // namespace dialogparts
