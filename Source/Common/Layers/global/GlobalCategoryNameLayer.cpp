/*
 * Shows two groups of text fields, main names and the sub names of the selected main entry, each
 * linked to a run of consecutive parameter ids. Changing the type or clicking a main field moves
 * the start of a run, relinks the existing fields to it and synchronises them, so no controls are
 * created after OnCreate. Because links move, the handlers identify a field by its linked
 * parameter and not by its control id. The sub box's title is read from the main fields, so these
 * must be filled before it is rebuilt.
 */
#include "Source/Common/Layers/global/GlobalCategoryNameLayer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <typeinfo>

#include "Source/Common/Controls/XEDropdownList.h"
#include "Source/Common/Controls/XEStaticText.h"
#include "Source/Common/Layers/framework/PageBox.h"
#include "framework/CLumCtrlCharEditText.h"

// Expands to 18 starting ids spaced 8 apart, one block of 8 sub names per category: entry 3 is top
// + 24.
#define ZEMRA_SUB_IDS(top)                                                                                      \
  {top, top + 8, top + 16, top + 24, top + 32, top + 40, top + 48, top + 56, top + 64, top + 72, top + 80, top + 88, \
   top + 96, top + 104, top + 112, top + 120, top + 128, top + 136}
// These ids have the top bit set and are negative as int. Range checks still work because the ids
// of a run keep their order after the conversion.
const int GlobalCategoryNameLayer::kSubIds_PROG[18] = ZEMRA_SUB_IDS(int(0x90000020u));
const int GlobalCategoryNameLayer::kSubIds_COMBI[18] = ZEMRA_SUB_IDS(int(0x90000120u));
#undef ZEMRA_SUB_IDS

namespace {

std::string TwoDigits(int n) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", n);
  return text;
}

}  // namespace

GlobalCategoryNameLayer::GlobalCategoryNameLayer(IRemoteSynth* synth) : GlobalPageLayerBase(synth, kDumpSwitchId) {}

int GlobalCategoryNameLayer::OnCreate() {
  CreateEditControls();
  return GlobalPageLayerBase::OnCreate();
}

int GlobalCategoryNameLayer::GetMainCatIdTop(int type) const {
  // A type outside 0 and 1 is clamped, so negative values mean programs and larger ones
  // combinations.
  return std::clamp(type, 0, 1) == 0 ? int(0x90000000u) : int(0x90000100u);
}

int GlobalCategoryNameLayer::GetSubCatIdTop(int type, int category) const {
  // The clamp keeps the table index valid: category 20 is read as 17. For type 1 and category 2
  // the result is 0x90000120 + 16 = 0x90000130.
  const int c = std::clamp(category, 0, kCategories - 1);
  return std::clamp(type, 0, 1) == 0 ? kSubIds_PROG[c] : kSubIds_COMBI[c];
}

std::string GlobalCategoryNameLayer::GetSectionLabel() const { return m_type == kProgram ? "Program" : "Combination"; }

void GlobalCategoryNameLayer::GetSectionLabel2(std::string& out) {
  std::string name;
  if (CLumCtrlCharEditText* field = m_pMain[m_iSelected]) {
    const char* text = static_cast<const char*>(field->GetPtrValue());
    // The length is capped at kNameLength, so the read stops there even if no terminator was
    // found. A null text gives an empty name.
    name.assign(text ? text : "", text ? strnlen(text, kNameLength) : 0);
  }
  // Drops trailing blanks: in "Bass  " the last other character is at 3, so erasing starts at 4.
  // For a blank or empty name the search gives npos, which wraps to 0 when 1 is added, and the
  // whole name goes.
  name.erase(name.find_last_not_of(' ') + 1);
  out = "Sub Category of [" + TwoDigits(m_iSelected) + ": " + name + "]";
}

void GlobalCategoryNameLayer::CreateEditControls() {
  const int mode = GetTargetMode();
  PageBox::Title(this, 9, 5, 0, "Category Name");

  PageBox modeBox(this, "Container_Base", 9, 25, 0, 32);
  modeBox.Label(10, 9, "Mode", 60, PageBox::kParamLabel);
  CLumControl* list = modeBox.factory.CreateDropdownList(70, 11, 0, kTypeId);
  if (list) list->m_pListener = this;
  modeBox.Add(list, mode, kTypeId);

  // Fills columns from top to bottom: with 6 rows, field 7 lands in the second column at x = 260,
  // y = 27 + 24 = 51. The field pointers are stored for later relinking.
  const auto fields = [&](PageBox& box, int count, int rows, int top, CLumCtrlCharEditText** out) {
    for (int i = 0; i < count; ++i) {
      const int x = 260 * (i / rows), y = 27 + 24 * (i % rows);
      box.Label(50 + x, y, TwoDigits(i).c_str(), 12, PageBox::kValueLabel);
      out[i] = box.factory.CreateTextEdit(70 + x, y, 154, 13, kNameLength, top + i, false, 0, 0);
      if (out[i]) out[i]->m_pListener = this;
      box.Add(out[i], mode, top + i);
    }
  };
  PageBox mainBox(this, "Container_Base", 9, 58, 0, 190);
  m_pMainLabel = mainBox.Label(10, 7, GetSectionLabel().c_str(), 70, PageBox::kParamLabel);
  fields(mainBox, kCategories, 6, m_iMainIdTop, m_pMain);

  PageBox subBox(this, "Container_Base", 9, 249, 0, 145);
  std::string title;
  // Needs m_pMain to be filled already, which is why the main box is built first.
  GetSectionLabel2(title);
  m_pSubLabel = subBox.Label(10, 7, title.c_str(), 244, PageBox::kParamLabel);
  fields(subBox, kSubCategories, 4, m_iSubIdTop, m_pSub);
}

void GlobalCategoryNameLayer::ChangeNewMainCategory() {
  for (int c = 0; c < kCategories; ++c) {
    if (!m_pMain[c]) continue;
    // Relinking comes before synchronising, so the field shows the name at its new id.
    RelinkControlWithParam(m_pMain[c], GetTargetMode(), m_iMainIdTop + c);
    XESynthLayer::SynchronizeControlWithParam(m_pMain[c], true);
  }
  if (m_pMainLabel) {
    std::string text = GetSectionLabel();
    m_pMainLabel->SetPtrValue(text.data(), true);
  }
}

void GlobalCategoryNameLayer::ChangeNewSubCategory() {
  for (int s = 0; s < kSubCategories; ++s) {
    if (!m_pSub[s]) continue;
    RelinkControlWithParam(m_pSub[s], GetTargetMode(), m_iSubIdTop + s);
    XESynthLayer::SynchronizeControlWithParam(m_pSub[s], true);
  }
  if (m_pSubLabel) {
    std::string text;
    // Rebuilt along with the fields, since the title carries the number and name of the selected
    // category.
    GetSectionLabel2(text);
    m_pSubLabel->SetPtrValue(text.data(), true);
  }
}

void GlobalCategoryNameLayer::OnLumCtrlIntValueChanged(CLumControl* control, int value) {
  if (control->m_iId == kTypeId) {
    // Any value other than 1 means programs. The selection returns to 0, and the main fields are
    // refilled before the sub box because its title reads the selected main field.
    m_type = value == 1 ? kCombination : kProgram;
    m_iSelected = 0;
    m_iMainIdTop = GetMainCatIdTop(m_type);
    m_iSubIdTop = GetSubCatIdTop(m_type, 0);
    ChangeNewMainCategory();
    ChangeNewSubCategory();
  }
  GlobalPageLayerBase::OnLumCtrlIntValueChanged(control, value);
}

int GlobalCategoryNameLayer::OnLumCtrlMouseLButtonDown(CLumControl* control, int x, int y, int modifiers) {
  if (typeid(*control) == typeid(CLumCtrlCharEditText)) {
    const int id = GetParameterIdByControl(control).paramId;
    // A click on a sub name falls outside this range and leaves the selection alone. With programs
    // shown, id 0x90000005 selects category 5 and moves the sub names to 0x90000048.
    if (id >= m_iMainIdTop && id < m_iMainIdTop + kCategories) {
      m_iSelected = id - m_iMainIdTop;
      m_iSubIdTop = GetSubCatIdTop(m_type, m_iSelected);
      ChangeNewSubCategory();
    }
  }
  return EditTabPageLayerBase::OnLumCtrlMouseLButtonDown(control, x, y, modifiers);
}

void GlobalCategoryNameLayer::OnLumCtrlPtrValueChanged(CLumControl* control, void* value) {
  if (typeid(*control) != typeid(CLumCtrlCharEditText)) return;
  const char* typed = value ? static_cast<const char*>(value) : "";
  // Cuts the text to 24 characters and puts the result back into the field, so the field and the
  // stored name agree.
  std::string text(typed, strnlen(typed, kNameLength));
  control->SetPtrValue(text.data(), true);
  const int id = GetParameterIdByControl(control).paramId;
  // A field without a linked parameter has nowhere to store its text.
  if (id == -1) return;
  PutParamString(GetTargetMode(), id, text.c_str());
  // The sub-category box's title names the selected category: a new name shows there at once.
  if (id == m_iMainIdTop + m_iSelected) ChangeNewSubCategory();
}
