#pragma once
// The category name page: the 18 category names of programs or combinations and the 8 sub-category names of
// the selected category, as text fields bound to the global section's names. Clicking a category's field
// selects it; renaming it rebuilds the sub-category box's title at once. With the dump switch.
#include <string>

#include "Source/Common/Layers/global/GlobalPageLayerBase.h"

class CLumCtrlCharEditText;
class XEStaticText;

class GlobalCategoryNameLayer : public GlobalPageLayerBase {
 public:
  enum eCAT_TYPE { kProgram = 0, kCombination = 1 };
  static constexpr int kTypeId = int(0x88000000u);
  static constexpr int kCategories = 18, kSubCategories = 8, kNameLength = 24;
  static const int kSubIds_PROG[18];
  static const int kSubIds_COMBI[18];

  explicit GlobalCategoryNameLayer(IRemoteSynth* synth);
  int OnCreate() override;
  void OnLumCtrlIntValueChanged(CLumControl* control, int value) override;
  void OnLumCtrlPtrValueChanged(CLumControl* control, void* value) override;
  int OnLumCtrlMouseLButtonDown(CLumControl* control, int x, int y, int modifiers) override;

  virtual void CreateEditControls();
  virtual void ChangeNewMainCategory();
  virtual void ChangeNewSubCategory();
  virtual int GetMainCatIdTop(int type) const;
  virtual int GetSubCatIdTop(int type, int category) const;
  virtual std::string GetSectionLabel() const;
  virtual void GetSectionLabel2(std::string& out);

  int GetSelectedCategory() const { return m_iSelected; }
  int GetSubIdTop() const { return m_iSubIdTop; }
  XEStaticText* GetMainLabel() const { return m_pMainLabel; }
  XEStaticText* GetSubLabel() const { return m_pSubLabel; }

 private:
  eCAT_TYPE m_type = kProgram;
  int m_iMainIdTop = int(0x90000000u);
  int m_iSubIdTop = int(0x90000020u);
  int m_iSelected = 0;
  CLumCtrlCharEditText* m_pMain[kCategories] = {};
  CLumCtrlCharEditText* m_pSub[kSubCategories] = {};
  XEStaticText* m_pMainLabel = nullptr;
  XEStaticText* m_pSubLabel = nullptr;
};
