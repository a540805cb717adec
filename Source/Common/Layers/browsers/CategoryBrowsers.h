#pragma once
// The red browsers of effect types, multisamples and drum samples. Their parameters' values are ordered by
// category, so a category is a run of values whose length a fixed table gives; a selector above the list
// ("ALL" or one category) narrows the list to one run.
#include <string>
#include <vector>

#include "Source/Common/Layers/browsers/ListBrowser.h"
#include "style/PanelStyle.h"

class XEDropdownList;

constexpr unsigned kRedLabelColour = panelstyle::ArgbOf(panelstyle::kSchemeRedText);
// A selector row of the red browsers: a "FontGeneva10" label at (x + 3, 6) over a drop-down at (x, 19) of
// "ALL" and `names`, valued -1 ("ALL") up to the last name's index, starting at "ALL"; the page listens.
// `narrow` takes the 105-px drop-down, two of which stand side by side in a browser.
XEDropdownList* AddRedSelector(XELayerBase* page, int x, const char* label, const std::vector<std::string>& names,
                               int id, bool narrow = false);

class CategoryBrowserBase : public RedBrowserBase {
 public:
  CategoryBrowserBase(IRemoteSynth* synth, Q52230::eMode mode, int paramId, const std::string& title)
      : RedBrowserBase(synth, mode, paramId, title, true) {}

  void DoIt(int value) override { PutParamValue(GetTargetMode(), m_iParamId, value); }
  void Undo() override {}

  // The chosen category; -1 for "ALL" and when the browser has no selector.
  int GetSelectedCategory() const;
  XEDropdownList* GetCategorySelector() const { return m_pCategory; }

 protected:
  // The label and the selector ("ALL", then the names) above the list.
  void CreateCategorySelector(const char* const* names, int count);

 private:
  XEDropdownList* m_pCategory = nullptr;
};

class EffectBrowser : public CategoryBrowserBase {
 public:
  static constexpr int kCategories = 10;
  static const int numCategoryItems[kCategories];
  static const char* const sTheFxCatList[kCategories];

  EffectBrowser(IRemoteSynth* synth, Q52230::eMode mode, int paramId, const std::string& title)
      : CategoryBrowserBase(synth, mode, paramId, title) {}
  int OnCreate() override;
  void InitListControl() override;
};

class MultisampleBrowser : public CategoryBrowserBase {
 public:
  static constexpr int kCategories = 16;
  static const int mscatnumitems_mono[kCategories];
  static const int mscatnumitems_stereo[kCategories + 1];
  static const char* const mscatlist[kCategories];

  // `drumKits`: the program plays drum kits, so its oscillator's list is one of kits, without categories.
  MultisampleBrowser(IRemoteSynth* synth, Q52230::eMode mode, int paramId, const std::string& title, bool drumKits);
  int OnCreate() override;
  void InitListControl() override;

  bool isCategoryMenuAvailable() const;
  // The category of a value of sample kind 0 (mono) or 1 (stereo); -1 beyond the table or for another kind.
  static int getMultisampleCategory(int kind, int value);
  bool IsDrumKits() const { return m_bDrumKits; }

 private:
  bool m_bDrumKits;
  int m_iKind;  // the parameter before the browsed one: 0 mono, 1 stereo, others another source
};

class DrumSampleBrowser : public CategoryBrowserBase {
 public:
  static constexpr int kCategories = 17;
  static const int dscatnumitems_mono[kCategories];
  static const int dscatnumitems_stereo[kCategories];
  static const char* const dscatlist[kCategories];

  DrumSampleBrowser(IRemoteSynth* synth, Q52230::eMode mode, int paramId, const std::string& title);
  int OnCreate() override;
  void InitListControl() override;
  int GetAuditionContex() override { return Q52230::AUDCTX_DRUMKIT; }

  bool isCategoryMenuAvailable() const;
  static int getDrumsampleCategory(int kind, int value);

 private:
  int m_iKind;
};
