#pragma once
// The base of the edit pages in the main window's tab controls: a tab page fixed to one mode, with the
// editor's sub-level tab strip, the utility-menu hook, selector clicks that ask the main window for a
// browser, an immediate resynchronisation on bank-list changes, and its control groups drawn on a refresh.
// TrackShiftedEditTabPageLayer adds the two blocks of eight tracks that the track-shift switch swaps.
#include <list>
#include <string>

#include "Source/Common/Layers/framework/CTabPageLayer.h"
#include "Source/Common/Layers/framework/MenuItemInfo.h"

class XEControlContainer;
class XEControlCreater;

// The main window as the pages see it when a click asks for an edit page and its sub-level tab in a mode.
class IEditPageSelector {
 public:
  virtual ~IEditPageSelector() = default;
  virtual void SelectEditTabPage(int mode, int page, int sublevelTab) = 0;
};

class EditTabPageLayerBase : public CTabPageLayer {
 public:
  EditTabPageLayerBase(IRemoteSynth* synth, Q52230::eMode mode);

  // The page's utility-menu entries; the main window's pages find theirs in one table (PageMenus.cpp).
  virtual void GetMenuItemInfoList(std::list<MenuItemInfo>& list);
  void OnRemoteSynthBankListChanged(IRemoteSynth* synth, Q52230::eMode mode, const Q52230::SSoundIndex& sound) override;
  // Both return true, whether or not the strip could be made (a missing image leaves it empty).
  virtual bool CreateSublevelTab(const std::string& image, int y, int tabWidth);
  virtual bool CreateSublevelTabWithPageSelect(const std::string& image, int y, int tabWidth, int tabsPerPage);
  void SetActiveSublevelTabIndex(int index, bool redraw);
  // The active sub-level tab's index; -1 without a strip.
  int GetActiveSublevelTabIndex() const;
  // Builds `page` (owned by the strip from here on) from form `formId` bound in `mode`, on this page's window
  // and `background` (empty: the framework's default), and adds it to the sub-level tab strip. Null (and
  // `page` deleted) when there is no strip or no such form.
  CTabPageLayer* AddSublevelFormPage(CTabPageLayer* page, int formId, int mode, const std::string& background);

  void OnRefresh() override;
  int OnLumCtrlMouseLButtonDown(CLumControl* control, int x, int y, int modifiers) override;

  // Where the page's requests for another edit page go (the main window gives itself); null: nowhere.
  void SetEditPageSelector(IEditPageSelector* selector) { m_selector = selector; }
  IEditPageSelector* GetEditPageSelector() const { return m_selector; }

 protected:
  // A framed box drawn under its controls at a refresh (the page owns it); `creater` is set to place controls
  // inside it: box-relative positions, the box's image behind them.
  XEControlContainer* AddBox(int id, int x, int y, int width, int height, const std::string& image,
                             XEControlCreater* creater);
  // Puts a made control on the page (and in `box`), shown, with the page as its listener; when `paramId` is
  // not -1 binds it in `mode` and shows the parameter at once. Null stays null.
  CLumControl* Place(CLumControl* control, XEControlContainer* box, int mode = -1, int paramId = -1);

 private:
  bool MakeSublevelTab(const struct stTabControlCreateParam& param);

  IEditPageSelector* m_selector = nullptr;
};

class TrackShiftedEditTabPageLayer : public EditTabPageLayerBase {
 public:
  using EditTabPageLayerBase::EditTabPageLayerBase;
  // Shows block 0 (tracks 1 to 8) or 1 (tracks 9 to 16) and hides the other; any other value hides both.
  void TrackShift(int block);

  std::list<XEControlContainer*> m_trackContainers[2];
  std::list<CLumControl*> m_trackControls[2];
};
