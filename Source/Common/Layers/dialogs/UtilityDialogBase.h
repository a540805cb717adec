#pragma once
// What the copy, swap, initialise, rotate and reset dialogs share: the OK and Cancel switches, the way
// their lists, number fields and check boxes are built and report, and the OK sequence (an optional
// question, switches disabled and detached, the write-protect check, the editor command, its error box,
// the close). Each dialog adds its own controls, its update rules and its command's arguments.
#include <string>
#include <vector>

#include "Source/Common/Layers/framework/CTabPageLayer.h"

class CLumCtrlCharEditText;
class XEDropdownList;

// The editor command a dialog's OK runs and what it says when that is refused or fails.
struct UtilityCommand {
  int code;
  // 0 none, kProtectBySoundMode, or the global write-protect flag to read.
  int protect;
  const char* protectedText;
  const char* errorText;
  // The kit copy and the copy from song hand the command a status word (and do not read it).
  bool passesStatus;
};

class UtilityDialogBase : public CTabPageLayer {
 public:
  enum : int { kIdOK = 1010, kIdCancel = 1011 };
  static constexpr int kProtectBySoundMode = 1;
  static constexpr int kProtectPrograms = int(0x80000205u), kProtectCombinations = int(0x80000206u),
                       kProtectDrumKits = int(0x80000207u), kProtectArpPatterns = int(0x80000208u),
                       kProtectSongs = int(0x80000209u);

  UtilityDialogBase(IRemoteSynth* synth, int arg, const std::string& title, const UtilityCommand& command);

  int OnCreate() override;
  int OnDestroy() override;
  int OnLumCtrlMouseLButtonDown(CLumControl* control, int x, int y, int modifiers) override;
  // No control of a dialog is bound to a parameter: what a control reports is the dialog's own business.
  void OnLumCtrlIntValueChanged(CLumControl*, int) override {}
  void OnLumCtrlPtrValueChanged(CLumControl*, void*) override {}

  void OnOK();
  void CreateOKSwitch();
  void CreateCancelSwitch();
  int GetArg() const { return mArg; }
  const UtilityCommand& GetCommand() const { return mCommand; }

  // The leading decimal number of typed text, 0 when it has none (large numbers saturate).
  static int LeadingNumber(const char* text);
  // A check box reports a press as its value with bit 31 set; the new value is the other state. Other
  // reports change nothing. True when the box changed.
  static bool Toggle(CLumControl* box, int reported);
  // Keeps a first..last range ordered: a new first value is at most `last`, a new last value at least `first`.
  static int KeepOrdered(bool isFirst, int value, int first, int last);
  // The global flag that protects the memory of a sound mode; 0 for a mode with none.
  static int ProtectFlagOfSoundMode(int soundMode);

 protected:
  // The dialog's own controls, then the update helpers that make them agree.
  virtual void BuildControls() = 0;
  virtual void UpdateAll() {}
  // A question before anything happens; false ends the dialog without a command.
  virtual bool Confirm() { return true; }
  virtual void GetArguments(int (&a)[4]) = 0;

  // Controls as the dialogs make them: added, shown, the page their listener, then range and value.
  XEDropdownList* AddList(int x, int y, int style, int id, const std::vector<std::string>& items, int value);
  CLumCtrlCharEditText* AddNumberField(int x, int y, int width, int height, int length, int id, int min, int max,
                                       int value);
  CLumControl* AddCheckBox(int x, int y, int id);
  CLumControl* AddLabel(int x, int y, const char* text, int width = 100);
  // Puts `text` in a number field (or a label).
  static void ShowText(CLumControl* field, const std::string& text);
  // The number field `id` shows the sound it chooses in a sound mode's bank: its number and name.
  void ShowSound(int id, int mode, int bank);
  // Replaces a list's items, keeping nothing of the old ones.
  static void SetItems(XEDropdownList* list, const std::vector<std::string>& items);
  // The value of control `id`; 0 for a missing control or a list without a valid choice.
  int ValueOf(int id);
  XEDropdownList* ListOf(int id);
  bool SoundModeIsProgram() const;
  // Shows a stop box with the product's name as caption.
  void Alert(const char* text);

  int mArg;
  UtilityCommand mCommand;
  CLumControl* mOKSwitch = nullptr;
  CLumControl* mCancelSwitch = nullptr;
};

// One number field (id 1012) that names what its value stands for; OK sends the value.
class SingleFieldDialog : public UtilityDialogBase {
 public:
  enum : int { kIdField = 1012 };
  void OnLumCtrlIntValueChanged(CLumControl* control, int value) override;
  void OnLumCtrlPtrValueChanged(CLumControl* control, void* pointer) override;
  void UpdateSourceSound();

 protected:
  using UtilityDialogBase::UtilityDialogBase;
  virtual std::string FieldText(int value) = 0;
  // The value typed text stands for, within the field's range.
  virtual int TypedValue(const char* text) = 0;
  void UpdateAll() override { UpdateSourceSound(); }
  void GetArguments(int (&a)[4]) override { a[0] = ValueOf(kIdField); }
};

// The source-sound selector: a type list ("Program", "Combination", "Song"), a bank list and a number
// field that shows the chosen sound's number and name.
namespace soundselect {

enum : int { kProgram = 0, kCombination = 1, kSong = 2 };
// The sound mode a source type stands for: 2, 0, 4.
int ModeOfType(int type);
// The type a dialog starts with in a sound mode.
int TypeOfSoundMode(int soundMode);
const std::vector<std::string>& TypeItems();
// The bank names of a sound mode, in bank order.
std::vector<std::string> BankNames(Q52230::IRemoteSynth* synth, int mode);
// "005 Name": the number as three digits (one higher in the preset GM banks of programs, bank index 6 on),
// a space and the sound's name.
std::string NumberText(Q52230::IRemoteSynth* synth, int mode, int bank, int number);
// The stored number for typed text: 0..127 below bank index 6, else 1..128 stored one lower.
int TypedNumber(const char* text, int bankIndex);
// "Timbre 1" .. "Timbre 16" or "Track 1" .. "Track 16".
std::vector<std::string> TimbreItems(bool tracks);

}  // namespace soundselect
