#pragma once
// The write dialog: stores the sound being edited (program, combination or multi) into a slot of the
// instrument, with a new category, sub-category and name. They reach the edit buffer only after the user
// confirmed, and go back to what they were when the write fails, so image and instrument agree.
#include <string>

#include "Source/Common/Layers/framework/CTabPageLayer.h"

class CLumCtrlCharEditText;
class XEDropdownList;

class WriteBrowser : public CTabPageLayer {
 public:
  enum ControlId { kIdCategory = 0, kIdSubCategory = 1, kIdName = 2, kIdBank = 3, kIdNumber = 4, kIdSave = 1010,
                   kIdCancel = 1011 };
  static constexpr int kNameLength = 24;

  WriteBrowser(IRemoteSynth* synth, int unused, const std::string& title);

  int OnCreate() override;
  int OnDestroy() override;
  void OnLumCtrlIntValueChanged(CLumControl* control, int value) override;
  void OnLumCtrlPtrValueChanged(CLumControl* control, void* pointer) override;
  int OnLumCtrlMouseLButtonDown(CLumControl* control, int x, int y, int modifiers) override;
  int OnLumCtrlMouseLButtonDoubleClick(CLumControl*, int, int, int) override { return 0; }

  void UpdateDestinationSound();
  void UpdateSubCategory();
  void OnSave();
  void OnCancel() { EndModal(); }
  void CreateSaveSwitch();
  void CreateCancelSwitch();

  // The alert text of a failed write's status word.
  static const char* FailureText(uint32_t status);
  // A typed name cut to 24 characters.
  static std::string CutName(const char* text);

 private:
  int mUnused;
  CLumControl* mSaveSwitch = nullptr;
  CLumControl* mCancelSwitch = nullptr;
  bool mBankEnabled[17] = {};
  int mSoundMode = 2;
};
