#pragma once
// The compiled-in page forms: each form is a record of class "Layer" whose children are its items (labels,
// bitmaps and controls with class name, text, font or image, kind, parameter id and rectangle). The tables
// are generated at build time from the readable descriptions in forms/ (see forms/README.md).
#include <string>

class CLumBmp;
class CLumControl;
class XEControlCreater;
struct tagLumBmpFontInfo;

struct UI_FORMINFO {
  const char* className;
  const char* text;
  const char* fontOrImage;
  int kind;     // a form: its id; an item: its item kind
  int paramId;  // -1 none; graph items: a pseudo id from 0x12400
  int x, y;
  int width, height;
  int childCount;
  const UI_FORMINFO* children;
};

struct UI_FORMINFOBLOCK {
  int count;
  const UI_FORMINFO* forms;
};

extern const UI_FORMINFOBLOCK g_uiFormInfoBlock;

// Item kinds.
enum : int {
  kFormKindHeading = 1120,
  kFormKindLabel = 1121,
  kFormKindSelector = 1122,
  kFormKindSwitch = 1123,
  kFormKindValue = 1124,
  kFormKindEdit = 1125,
  kFormKindContainer = 1126,
  kFormKindContainer2 = 1127,
  kFormKindNoListener = 1128,
  kFormKindBindProgPlay = 1024,
  kFormKindBindProgEdit = 1041,
};

// Item classes (GetItemClassInt).
enum : int {
  kFormClassText = 0, kFormClassCheckbox = 11, kFormClassEditText, kFormClassActiveText, kFormClassPopupMenu,
  kFormClassValueBar, kFormClassValueBar2, kFormClassKnob, kFormClassPush, kFormClassKeyTrk, kFormClassVeloZone,
  kFormClassVeloZoneDr, kFormClassBmp, kFormClassMltSndSel, kFormClassSndSel, kFormClassDrmSndSel,
  kFormClassDrmPatSel, kFormClassDrmPatSelL, kFormClassExCtrlSel, kFormClassParamSel, kFormClassParamSelSS,
  kFormClassParamSelS, kFormClassParamSelM, kFormClassParamSelML, kFormClassParamSelL, kFormClassParamSelLL,
  kFormClassParamSelLLL, kFormClassParamSelAMS, kFormClassParamSelEasyEditPID, kFormClassProgSelect,
  kFormClassProgSelectL, kFormClassOscImg, kFormClassArpPtSw, kFormClassArpAssign
};

struct stTextDrawInfo {
  int kind = 0;
  int x = 0, y = 0, width = 0;
  std::string text;
  tagLumBmpFontInfo* font = nullptr;
  CLumBmp* image = nullptr;
};

// Process-wide, counted by references.
class UIFormManager {
 public:
  static bool Initialize();
  static void Uninitialize();
  static UIFormManager* GetInstance() { return sm_pInstance; }

  int GetLayerFormInfoCount() const { return g_uiFormInfoBlock.count; }
  const UI_FORMINFO* GetLayerFormInfoByIndex(int index) const;
  const UI_FORMINFO* GetLayerFormInfoById(int id) const;

 private:
  static UIFormManager* sm_pInstance;
  static int sm_iReferences;
};

class UI_FORM_Utils {
 public:
  // -1 for an unknown class name.
  static int GetItemClassInt(const UI_FORMINFO* item);
  static int GetItemClassInt(const char* className);
  static bool IsControlClass(int classNumber) { return classNumber >= 11; }
  // The drop-down style a popup item's width gives; -1 below 31 pixels (no control).
  static int DropdownStyleForWidth(int width);
  // (selector kind, factory style) of a selector class; false for other classes.
  static bool SelectorKindAndStyle(int classNumber, int* kind, int* style);
  // The label style a text item's font gives.
  static int LabelStyleForFont(const char* font);
  // Null for a class that makes no control (exctrlsel, unknown names, too narrow popups).
  static CLumControl* CreateControl(XEControlCreater* factory, const UI_FORMINFO* item, CLumBmp* unused);
  static stTextDrawInfo CreateDrawTextInfo(const UI_FORMINFO* item);
};
