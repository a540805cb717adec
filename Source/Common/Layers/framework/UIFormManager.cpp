/*
 * Finds compiled-in forms and turns their items into controls or text drawing records.
 * GetItemClassInt maps an item's class name to a number, which CreateControl tries first in the
 * selector table and then in its switch. The manager object holds no data of its own: the form
 * table is global, and the static instance and count only track how many users there are, so each
 * Initialize needs its Uninitialize.
 */
#include <cstring>
#include <map>
#include <string>
#include <string_view>

#include "Source/Common/Controls/XEControlCreater.h"
#include "Source/Common/FontManager/FontManager.h"
#include "Source/Common/Layers/graphs/GraphManagerMakers.h"
#include "Source/Common/Layers/framework/UIFormInfo.h"
#include "framework/ResourceManager.h"

UIFormManager* UIFormManager::sm_pInstance = nullptr;
int UIFormManager::sm_iReferences = 0;

bool UIFormManager::Initialize() {
  // Only the call that creates the instance registers the makers. After the count has fallen to
  // zero, the next Initialize creates and registers again.
  if (!sm_pInstance) {
    sm_pInstance = new UIFormManager();
    RegisterGraphManagerMakers();
  }
  ++sm_iReferences;
  return sm_pInstance != nullptr;
}

void UIFormManager::Uninitialize() {
  // A surplus call is ignored, so the count can't go below zero. After two Initialize calls, the
  // first Uninitialize leaves the instance in place and the second deletes it.
  if (sm_iReferences == 0) return;
  if (--sm_iReferences == 0) {
    delete sm_pInstance;
    sm_pInstance = nullptr;
  }
}

namespace {
bool IsLayer(const UI_FORMINFO& f) { return f.className && std::strcmp(f.className, "Layer") == 0; }
}  // namespace

const UI_FORMINFO* UIFormManager::GetLayerFormInfoByIndex(int index) const {
  // Null means either an index out of range or a record that is no "Layer", so a loop up to
  // GetLayerFormInfoCount still has to check each result.
  if (index < 0 || index >= g_uiFormInfoBlock.count) return nullptr;
  const UI_FORMINFO& f = g_uiFormInfoBlock.forms[index];
  return IsLayer(f) ? &f : nullptr;
}

const UI_FORMINFO* UIFormManager::GetLayerFormInfoById(int id) const {
  for (int i = 0; i < g_uiFormInfoBlock.count; ++i) {
    const UI_FORMINFO& f = g_uiFormInfoBlock.forms[i];
    // In a form's record `kind` is the form's id. The table is searched in order, so the first of
    // two forms with one id is returned.
    if (f.kind == id && IsLayer(f)) return &f;
  }
  return nullptr;
}

// ---- items ------------------------------------------------------------------------------------------------

int UI_FORM_Utils::GetItemClassInt(const char* className) {
  // These numbers must equal the kFormClass enumerators, which count up from 11: one inserted in
  // the middle of the enum shifts those after it and the entries here must follow. Names are
  // matched with their case, so "paramselL" and "paramsell" differ.
  static const std::map<std::string, int> kClasses = {
      {"text", 0},         {"checkbox", 11},    {"edittext", 12},    {"activetext", 13},   {"popupmenu", 14},
      {"valuebar", 15},    {"valuebar2", 16},   {"knob", 17},        {"push", 18},         {"keytrk", 19},
      {"velozone", 20},    {"velozonedr", 21},  {"bmp", 22},         {"mltsndsel", 23},    {"sndsel", 24},
      {"drmsndsel", 25},   {"drmpatsel", 26},   {"drmpatselL", 27},  {"exctrlsel", 28},    {"paramsel", 29},
      {"paramselSS", 30},  {"paramselS", 31},   {"paramselM", 32},   {"paramselML", 33},   {"paramselL", 34},
      {"paramselLL", 35},  {"paramselLLL", 36}, {"paramselAMS", 37}, {"paramselEasyEditPID", 38},
      {"progselect", 39},  {"progselectL", 40}, {"oscimg", 41},      {"arpptsw", 42},      {"arpassign", 43},
  };
  if (!className) return -1;
  const auto it = kClasses.find(className);
  return it == kClasses.end() ? -1 : it->second;
}

int UI_FORM_Utils::GetItemClassInt(const UI_FORMINFO* item) { return item ? GetItemClassInt(item->className) : -1; }

// The limits fall and the first one exceeded decides: 114 fails the test for 2 and gives 4, while
// 31 to 39 give 9.
int UI_FORM_Utils::DropdownStyleForWidth(int w) {
  if (w > 153) return 0;
  if (w > 127) return 1;
  if (w > 114) return 2;
  if (w > 95) return 4;
  if (w > 79) return 5;
  if (w > 64) return 6;
  if (w > 39) return 7;
  if (w >= 31) return 9;
  return -1;
}

bool UI_FORM_Utils::SelectorKindAndStyle(int cls, int* kind, int* style) {
  struct Sel {
    int cls, kind, style;
  };
  // Each row is class, selector kind, style; "paramselL" (34), for example, gives kind 11 and
  // style 7. Without a matching row the outputs are left untouched.
  static constexpr Sel kSelectors[] = {
      {kFormClassMltSndSel, 3, 10},  {kFormClassSndSel, 4, 4},        {kFormClassDrmSndSel, 7, 10},
      {kFormClassDrmPatSel, 8, 4},   {kFormClassDrmPatSelL, 8, 10},   {kFormClassParamSel, 11, 3},
      {kFormClassParamSelSS, 11, 0}, {kFormClassParamSelS, 11, 1},    {kFormClassParamSelM, 11, 5},
      {kFormClassParamSelML, 11, 6}, {kFormClassParamSelL, 11, 7},    {kFormClassParamSelLL, 11, 10},
      {kFormClassParamSelLLL, 11, 11}, {kFormClassParamSelAMS, 12, 3}, {kFormClassParamSelEasyEditPID, 13, 13},
      {kFormClassProgSelect, 5, 7},  {kFormClassProgSelectL, 5, 10},
  };
  for (const Sel& s : kSelectors)
    if (s.cls == cls) {
      *kind = s.kind;
      *style = s.style;
      return true;
    }
  return false;
}

int UI_FORM_Utils::LabelStyleForFont(const char* font) {
  if (font && std::strcmp(font, FontManager::FontName_ArialB12) == 0) return 1;
  if (font && std::strcmp(font, FontManager::FontName_HelvB11) == 0) return 2;
  return 0;
}

CLumControl* UI_FORM_Utils::CreateControl(XEControlCreater* f, const UI_FORMINFO* item, CLumBmp*) {
  if (!f || !item) return nullptr;
  const int cls = GetItemClassInt(item);
  const int x = item->x, y = item->y, w = item->width, h = item->height, id = item->paramId;
  int kind = 0, style = 0;
  // Selectors go first and need no case below. The item's width and height are not passed on for
  // them; the style from the table is.
  if (SelectorKindAndStyle(cls, &kind, &style)) return f->CreateSoundSelector(x, y, kind, style, id, 0);
  switch (cls) {
    case kFormClassText:
      return f->CreateLabel(x, y, item->text, w, h, LabelStyleForFont(item->fontOrImage), 0, 1, id, nullptr);
    case kFormClassCheckbox: return f->CreateCheckBox(x, y, id, 0);
    case kFormClassEditText: return f->CreateTextEdit(x, y, w, h, id, false);
    case kFormClassActiveText: return f->CreateTextEdit(x, y, w, h, 16, id, true, 0, 0);
    case kFormClassPopupMenu:
      style = DropdownStyleForWidth(w);
      return style < 0 ? nullptr : f->CreateDropdownList(x, y, style, id);
    case kFormClassValueBar: return f->CreateHorizontalValueBar(x, y, w, 0, 100, 0, id, false);
    case kFormClassValueBar2: return f->CreateHorizontalValueBar(x, y, w, 0, 100, 0, id, true);
    case kFormClassKnob: return f->CreateKnob(x, y, 0, 100, 0, false, 3, id);
    case kFormClassPush: return f->CreateSwitch(x, y, item->fontOrImage, 2, id, 0);
    case kFormClassKeyTrk: return f->CreateKeyTrkGraph(x, y, w, id);
    case kFormClassVeloZone: return f->CreateVeloZoneGraph(x, y, id, true);
    case kFormClassVeloZoneDr: return f->CreateVeloZoneGraph(x, y, id, false);
    case kFormClassBmp: {
      XEStaticBmp* bmp = f->CreateStaticBmp(x, y, w, h, item->fontOrImage, id);
      // A group's box shows its whole frame at the group's size; pictures stay parts of their images.
      if (bmp && std::string_view(item->fontOrImage).starts_with("Container_"))
        bmp->SetFrameEdge(XEStaticBmp::kBoxEdge);
      return bmp;
    }
    case kFormClassOscImg: return f->CreateOscImage(x, y, id);
    case kFormClassArpPtSw: return f->CreateArpPat(x, y, id);
    case kFormClassArpAssign: return f->CreateArpAssign(x, y, id);
    default: return nullptr;  // exctrlsel and unknown names
  }
}

stTextDrawInfo UI_FORM_Utils::CreateDrawTextInfo(const UI_FORMINFO* item) {
  stTextDrawInfo info;
  if (!item) return info;
  info.kind = item->kind;
  info.x = item->x;
  info.y = item->y;
  info.width = item->width;
  info.text = item->text ? item->text : "";
  const char* name = item->fontOrImage ? item->fontOrImage : "";
  if (FontManager::mInstance) info.font = FontManager::mInstance->GetBmpFontInfo(name);
  // One field names either a font or an image. The font is looked up first and the image is loaded
  // only when there is none, so at most one of the two pointers is set.
  if (!info.font && ResourceManager::GetInstance()) info.image = ResourceManager::GetInstance()->LoadImage(name);
  return info;
}
