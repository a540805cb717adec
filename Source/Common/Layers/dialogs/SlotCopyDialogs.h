#pragma once
// Copy an insert effect, a master or total effect, the arpeggiator or the drum track of any program,
// combination or song into the current sound, and swap two effect slots of the current sound.
#include "Source/Common/Layers/dialogs/UtilityDialogBase.h"

// The four copies: the source-sound selector (type, bank, number) over a source and a destination.
class SourceSoundCopyDialog : public UtilityDialogBase {
 public:
  enum ControlId { kIdType = 1012, kIdBank = 1013, kIdNumber = 1014, kIdSource = 1015, kIdDestination = 1016 };

  void OnLumCtrlIntValueChanged(CLumControl* control, int value) override;
  void OnLumCtrlPtrValueChanged(CLumControl* control, void* pointer) override;
  void UpdateSourceSound();
  virtual void UpdateBankList() = 0;

 protected:
  using UtilityDialogBase::UtilityDialogBase;
  // "From", the type list by the sound mode, the bank list (`banks` at `bank`) and the number field.
  void AddSourceSelector(const std::vector<std::string>& banks, int bank);
  // The list the type's sounds are chosen from; a song has one blank entry and no choice.
  void FillBanks(int type);
  void ShowSongBank();
  // Refills the bank list only when the type differs from the one it was last filled for (or is a song).
  void FillBanksOnTypeChange();
  int Type() { return ValueOf(kIdType); }
  // What a type change updates beyond the selector, and what the source control's report does.
  virtual void UpdateForType() {}
  virtual void OnSourceReported(CLumControl* source, int value) = 0;
  // type, bank, number and the source/destination pair.
  void GetArguments(int (&a)[4]) override;

  XEDropdownList* mTypeList = nullptr;
  XEDropdownList* mBankList = nullptr;
  XEDropdownList* mDestinationList = nullptr;
  int mBankType = -1;
  // The bank list is rebuilt only on a type change; a bank choice asks for that too.
  bool mBanksPerType = false;
};

// The effect copies: the destination slot is chosen only for a single source slot.
class EffectCopyDialog : public SourceSoundCopyDialog {
 public:
  void UpdateDestnationFX();

 protected:
  using SourceSoundCopyDialog::SourceSoundCopyDialog;
  void OnSourceReported(CLumControl* source, int value) override;
};

class CopyIFXBrowserLayer : public EffectCopyDialog {
 public:
  CopyIFXBrowserLayer(IRemoteSynth* synth, int arg, const std::string& title);
  void UpdateBankList() override;

 protected:
  void BuildControls() override;
  void UpdateAll() override;
};

class CopyMFXBrowserLayer : public EffectCopyDialog {
 public:
  CopyMFXBrowserLayer(IRemoteSynth* synth, int arg, const std::string& title);
  // A bank chosen before a type change stays where the new type has it.
  void UpdateBankList() override;

 protected:
  void BuildControls() override;
  void UpdateAll() override;
};

class CopyARPBrowserLayer : public SourceSoundCopyDialog {
 public:
  CopyARPBrowserLayer(IRemoteSynth* synth, int arg, const std::string& title);
  void UpdateBankList() override;
  void UpdateSourceARP();
  void UpdateDestnationARP();

 protected:
  void BuildControls() override;
  void UpdateAll() override;
  void UpdateForType() override;
  void OnSourceReported(CLumControl* source, int value) override;

 private:
  XEDropdownList* mSourceList = nullptr;
};

class CopyDrumTrkBrowserLayer : public SourceSoundCopyDialog {
 public:
  CopyDrumTrkBrowserLayer(IRemoteSynth* synth, int arg, const std::string& title);
  void UpdateBankList() override;
  void UpdateProgramToo();

 protected:
  void BuildControls() override;
  void UpdateAll() override;
  void UpdateForType() override { UpdateProgramToo(); }
  void OnSourceReported(CLumControl* source, int value) override { Toggle(source, value); }
  void GetArguments(int (&a)[4]) override;

 private:
  CLumControl* mProgramToo = nullptr;
};

// Two lists of the current sound's slots.
class SlotSwapDialog : public UtilityDialogBase {
 public:
  enum ControlId { kIdFirst = 1012, kIdSecond = 1013 };
  void OnLumCtrlIntValueChanged(CLumControl* control, int value) override;

 protected:
  SlotSwapDialog(IRemoteSynth* synth, int arg, const std::string& title, const UtilityCommand& command,
                 std::vector<std::string> slots);
  void BuildControls() override;
  void GetArguments(int (&a)[4]) override;

 private:
  std::vector<std::string> mSlots;
};

class SwapIFXBrowserLayer : public SlotSwapDialog {
 public:
  SwapIFXBrowserLayer(IRemoteSynth* synth, int arg, const std::string& title);
};

class SwapMFXBrowserLayer : public SlotSwapDialog {
 public:
  SwapMFXBrowserLayer(IRemoteSynth* synth, int arg, const std::string& title);
};
