#pragma once
// The sound browsers' common page: a list of every sound of the instrument's sound mode, filtered by bank
// and category, OK and Cancel. Picking a sound auditions it at once; OK keeps it, Cancel (or Escape)
// brings back the sound that was current before. The filters and the auditioned sound live in the shared
// BlueBrowserData, so every open browser shows the same.
#include <string>

#include "Source/Common/Layers/framework/CTabPageLayer.h"
#include "model/Sound.h"

class BlueBrowserData;
class CLumCtrlListItem;
class CLumCtrlSwitch;
class CTRZCtrlList;
class CTRZCtrlScrollBar;

class BlueBrowserBase : public CTabPageLayer {
 public:
  enum ControlId { kIdCategory = 1001, kIdBank = 1002, kIdList = 1005, kIdScrollBar = 1006, kIdSoundLabel = 1007,
                   kIdCategoryLabel = 1008, kIdOK = 1013, kIdCancel = 1014 };
  static constexpr int kEscape = 27;

  BlueBrowserBase(IRemoteSynth* synth, BlueBrowserData* data, const std::string& caption);

  // Auditions the sound, shows it in every browser, then gives the instrument time to switch.
  void RequestSetCurrentSound(const Q52230::SSoundIndex& sound);
  void InitSoundListControl();
  void CreateOKSwitch();
  void CreateCancelSwitch();

  virtual void UpdateBrowser(bool) {}
  virtual void OnUpdateSelection();
  virtual void OnOK();
  virtual void OnCancel();
  virtual void OnCategoryChanged(int category);
  virtual void OnBankChanged(int bank);
  virtual void UpdateCategorySwitch() {}
  virtual void UpdateBankSwitch() {}

  int OnDestroy() override;
  void OnIdle(int ms) override;
  void OnLumCtrlIntValueChanged(CLumControl* control, int value) override;
  int OnLumCtrlMouseLButtonDown(CLumControl* control, int x, int y, int modifiers) override;
  int OnLumCtrlMouseMButtonDoubleClick(CLumControl*, int, int, int) override { return 0; }
  int OnLumCtrlKeyDown(CLumControl* control, int key, int, int) override;
  int OnLumCtrlEvent(CLumControl* control, int code, int index, void* data) override;
  // A click inside a browser does not end the audition it runs.
  int PreMouseLButtonDown(CLumMouse* mouse, int x, int y, int modifiers) override;

  // The category of a stored sound (0..17, from its record's byte; -1 outside programs and combinations).
  static int GetCategory(int mode, const Q52230::ISound* sound, int* subCategory = nullptr);
  // Names as the model gives them, without their trailing blanks.
  static std::string Trimmed(std::string s);
  CTRZCtrlList* GetList() const { return mList; }
  BlueBrowserData* GetData() const { return mData; }

 protected:
  // The list rebuild asked for by UpdateBrowser, done at the next idle tick: the selection survives it.
  void RebuildList();
  // The item whose key is `key` selected and scrolled into view; false when no item has it.
  bool SelectKey(int key);
  void EnableAll(bool on);
  // A control of the browser: added, reporting to the page, shown. Null stays null.
  CLumControl* AddOwn(CLumControl* control);
  // The "CATEGORY" and "BANK" captions above the filters, on `make` over the page's background.
  void CreateFilterCaptions(const class XEControlCreater& make);

  bool mUpdateRequested = false;
  int mRows, mColumns;
  CTRZCtrlList* mList = nullptr;
  CTRZCtrlScrollBar* mScrollBar = nullptr;
  CLumCtrlSwitch* mOK = nullptr;
  CLumCtrlSwitch* mCancel = nullptr;
  CLumCtrlListItem* mSelectedItem = nullptr;
  BlueBrowserData* mData;
};
