#pragma once
// The modal pick lists: one parameter's values as a scrolling list. Selecting a line writes the value at
// once (the first selection starts an audition, so the instrument plays it); OK keeps it, Cancel or Escape
// ends the audition and so restores what was there. RedBrowserBase and ParamBrowserBase share the whole
// mechanism and differ in their images; each browser supplies its list and its audition context.
#include <climits>
#include <functional>
#include <string>

#include "Source/Common/Layers/framework/CTabPageLayer.h"

class CLumCtrlListItem;
class CTRZCtrlList;
class CTRZCtrlScrollBar;

class ListBrowserBase : public CTabPageLayer {
 public:
  enum ControlId { kIdOK = 0, kIdCancel = 1, kIdList = 2, kIdScrollBar = 3, kIdCategory = 4 };
  // What a disabled item carries: no value of any parameter.
  static constexpr int kNoValue = INT_MIN;

  // skin 1 red, 2 parameter.
  ListBrowserBase(int skin, IRemoteSynth* synth, Q52230::eMode mode, int paramId, const std::string& title,
                  bool categoryRow);

  virtual void InitListControl() = 0;
  virtual int GetAuditionContex() { return Q52230::AUDCTX_SOUNDPARAM; }
  virtual void OnItemSelected(CLumCtrlListItem* item);
  virtual void DoOK();
  virtual void DoCancel();
  virtual void DoIt(int value) = 0;
  virtual void Undo() = 0;
  int OnLumCtrlEvent(CLumControl* control, int kind, int param, void* data) override;
  int OnLumCtrlKeyDown(CLumControl* control, int key, int, int) override;
  using CLumKeyListener::OnLumKeyChar;
  int OnLumKeyChar(CLumKey* key, int c, int second) override;

  int OnCreate() override;
  int OnDestroy() override;
  void OnIdle(int ms) override;
  void OnLumCtrlIntValueChanged(CLumControl* control, int value) override;
  int OnLumCtrlMouseLButtonDown(CLumControl* control, int x, int y, int modifiers) override;
  int PreMouseLButtonDown(CLumMouse* mouse, int x, int y, int modifiers) override;
  int PreMouseWheelMoved(CLumMouse* mouse, int x, int y, int axis, int delta, int modifiers) override;

  void RequestInitListControl() { m_bReinitRequested = 1; }
  void OnOK();
  void OnCancel();

  int GetParamId() const { return m_iParamId; }
  int GetStartValue() const { return m_iStartValue; }
  CTRZCtrlList* GetList() const { return m_pList; }
  // The value the selected item carries; false when nothing is selected.
  bool GetSelectedValue(int* value) const;
  int IsOKDone() const { return m_bOKDone; }
  int IsCancelDone() const { return m_bCancelDone; }

 protected:
  // The convention of most lists: every value of the parameter with its converter's text; `replaceColon`
  // turns the first ':' into two spaces.
  void FillWithAllValues(bool replaceColon) {
    FillWithValues(replaceColon, [](int) { return true; });
  }
  // The same with only the values `keep` accepts.
  void FillWithValues(bool replaceColon, const std::function<bool(int)>& keep);
  // The pieces of a list: a value's text by the parameter's converter, an item (a disabled one carries
  // kNoValue), and the scroll range and top line once the items stand.
  static std::string ValueCaption(const PARAMDESC& desc, int value, bool replaceColon);
  CLumCtrlListItem* AddValueItem(const std::string& caption, int value, bool enabled = true);
  void FinishList();
  // Selects the item carrying `value` (none when no item does) and scrolls it into view, `lead` lines of
  // the list shown below it.
  bool SelectValue(int value, int lead);

  int m_bOKDone = 0;
  int m_bCancelDone = 0;
  bool m_bCategoryRow;
  int m_iParamId;
  int m_iStartValue;
  int m_iRows = 23;
  int m_iColumns = 1;
  CTRZCtrlList* m_pList = nullptr;
  CTRZCtrlScrollBar* m_pScrollBar = nullptr;
  CLumControl* m_pOKSwitch = nullptr;
  CLumControl* m_pCancelSwitch = nullptr;
  int m_bReinitRequested = 0;

 private:
  void SyncScrollBar();
  int m_iSkin;
};

class RedBrowserBase : public ListBrowserBase {
 public:
  RedBrowserBase(IRemoteSynth* synth, Q52230::eMode mode, int paramId, const std::string& title, bool categoryRow)
      : ListBrowserBase(1, synth, mode, paramId, title, categoryRow) {}
};

class ParamBrowserBase : public ListBrowserBase {
 public:
  ParamBrowserBase(IRemoteSynth* synth, Q52230::eMode mode, int paramId, const std::string& title, bool categoryRow)
      : ListBrowserBase(2, synth, mode, paramId, title, categoryRow) {}
};

// ---- the plain members: every value of the parameter -------------------------------------------------------

#define ZEMRA_LIST_BROWSER(Name, Base, Context, ReplaceColon)                                                  \
  class Name : public Base {                                                                                   \
   public:                                                                                                     \
    Name(IRemoteSynth* synth, Q52230::eMode mode, int paramId, const std::string& title)                      \
        : Base(synth, mode, paramId, title, false) {}                                                          \
    void InitListControl() override { FillWithAllValues(ReplaceColon); }                                       \
    int GetAuditionContex() override { return Context; }                                                       \
    void DoIt(int value) override { PutParamValue(GetTargetMode(), m_iParamId, value); }                       \
    void Undo() override {}                                                                                    \
  };

ZEMRA_LIST_BROWSER(ParamBrowser, ParamBrowserBase, Q52230::AUDCTX_SOUNDPARAM, false)
ZEMRA_LIST_BROWSER(DrumKitBrowser, RedBrowserBase, Q52230::AUDCTX_DRUMKIT, true)
ZEMRA_LIST_BROWSER(DrumPatternBrowser, RedBrowserBase, Q52230::AUDCTX_SOUNDPARAM, true)
ZEMRA_LIST_BROWSER(ArpeggioPatternBrowser, RedBrowserBase, Q52230::AUDCTX_SOUNDPARAM, true)
// Browsers whose own lists (categories, filters) belong to their own dialogs; until then they list every
// value of the parameter as the plain members do.
#undef ZEMRA_LIST_BROWSER

class GlobalParamBrowser : public ParamBrowser {
 public:
  GlobalParamBrowser(IRemoteSynth* synth, int paramId, const std::string& title)
      : ParamBrowser(synth, Q52230::eModeGlobal, paramId, title) {}
  int GetAuditionContex() override { return Q52230::AUDCTX_NONE; }
};

class GlobalArpParamBrowser : public ParamBrowser {
 public:
  GlobalArpParamBrowser(IRemoteSynth* synth, int paramId, const std::string& title)
      : ParamBrowser(synth, Q52230::eModeGlobal, paramId, title) {}
  int GetAuditionContex() override { return Q52230::AUDCTX_ARPPATTERN; }
};
