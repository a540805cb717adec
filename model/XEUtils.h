#pragma once
// Static helpers shared by the pages, browsers and dialogs: small questions about the connected
// instrument's model, answered through IRemoteSynth. Every index that reaches a table is checked.
#include <string>
#include <vector>

#include "platform/MIDIPorts.h"
#include "remote/RemoteTypes.h"

class CLumPopupMenu;
class CLumWindow;

namespace Q52230 {
class IRemoteSynth;
class ISection;
}  // namespace Q52230

class XEUtils {
 public:
  using IRemoteSynth = Q52230::IRemoteSynth;
  using ISection = Q52230::ISection;
  using eBankID = Q52230::eBankID;
  using eMode = Q52230::eMode;
  using SSoundIndex = Q52230::SSoundIndex;

  static constexpr int kTempo_Min = 4000;  // hundredths of a beat per minute
  static constexpr int kTempo_Max = 30000;

  // Caption of message boxes; set by the editor window.
  static std::string mProductName;

  // Bank and program numbers.
  static int Index2eBankID(int i);
  static eBankID ConvertFromParamBank(eBankID b) { return b; }
  static eBankID ConvertToParamBank(eBankID b) { return b; }
  static SSoundIndex BankProg2SoundIndex(eBankID bank, int prog, eMode mode = Q52230::eModeProgPlay, bool flag = false);
  static bool SoundIndex2BankProg(const SSoundIndex& s, eBankID* bank, int* prog, eMode mode);
  static bool Int2BankProg(int n, eBankID* bank, int* prog, eMode mode);
  static int GetBankCount(IRemoteSynth* synth, eMode mode);
  static std::string GetProgramBankString(eBankID b);
  static std::string GetCombiBankString(eBankID b);
  static std::string GetBankName(IRemoteSynth* synth, eMode mode, eBankID bank);
  static bool IsGMBank(IRemoteSynth* synth, eMode mode, eBankID bank);
  static std::string GetProgNumberAsString(IRemoteSynth* synth, eMode mode, eBankID bank, int prog);
  static std::string GetBankProgNumberAsString(IRemoteSynth* synth, eMode mode, eBankID bank, int prog);
  // -1 for a text that does not begin with a number.
  static int GetProgramNumberByString(IRemoteSynth* synth, eMode mode, eBankID bank, const std::string& text);

  // Sound names.
  static std::string GetProgramName(IRemoteSynth* synth, eMode mode, eBankID bank, int prog, bool withNumber,
                                    bool stripStar);
  static std::string GetCurrentProgramName(IRemoteSynth* synth, eMode mode, bool stripStar);

  // Categories.
  static int GetCategory(IRemoteSynth* synth, eMode mode, eBankID bank, int prog);
  static int GetSubCategory(IRemoteSynth* synth, eMode mode, eBankID bank, int prog);
  static int GetCurSoundCategory(IRemoteSynth* synth, int mode);
  static bool SetCurSoundCategory(IRemoteSynth* synth, int mode, int value);
  static int GetCurSoundSubCategory(IRemoteSynth* synth, int mode);
  static bool SetCurSoundSubCategory(IRemoteSynth* synth, int mode, int value);
  static bool GetCategoryName(std::string& out, IRemoteSynth* synth, int mode, int category, bool trim);
  static bool GetSubCategoryName(std::string& out, IRemoteSynth* synth, int mode, int category, int subCategory,
                                 bool trim);

  // Tempo and switches; the play section of the sound mode comes back through `section`.
  static int GetTempoParamId(IRemoteSynth* synth, ISection** section = nullptr);
  static int GetTempo(IRemoteSynth* synth, int& unused);
  static void SetTempo(IRemoteSynth* synth, int tempo);
  static bool IsClockExternal(IRemoteSynth* synth);
  static int GetArpeggiatorSWId(IRemoteSynth* synth, ISection** section = nullptr);
  static int GetDrumTrackSWId(IRemoteSynth* synth, ISection** section = nullptr);
  static bool GetDrumTrackEnable(IRemoteSynth* synth, ISection** section = nullptr);

  // Knob and switch assignments.
  static int GetCurKnobAssign(IRemoteSynth* synth, int mode, int knob);
  static int GetKnobAssign(IRemoteSynth* synth, int mode, unsigned char bank, unsigned char prog, int knob);
  static std::string GetSWAssign(IRemoteSynth* synth, eMode mode, eBankID bank, unsigned char prog, int sw);
  static void GetHiLevelOtherKnobValue(IRemoteSynth* synth, int* a, int* b, int* c, int* d);
  static void GetHiLevelOtherKnobPid(IRemoteSynth* synth, int pid, int* a, int* b, int* c, int* d);

  // Names from the global array sections and the macro-knob assign list.
  static std::string GetDrumKitName(IRemoteSynth* synth, int index);
  static std::string GetArpeggioPatternName(IRemoteSynth* synth, int index);
  static std::string GetHiLevelPresetName(IRemoteSynth* synth, int index);
  static std::string GetHiLevelPresetName2(IRemoteSynth* synth, int n);
  static std::string GetHiLevelPidName(IRemoteSynth* synth, int index);

  // Notes and MIDI ports.
  static const std::vector<std::string>& GetKeyNoteString();
  static std::string GetKeyNoteString(int n);
  static int GetKeyNoteCount() { return 128; }
  static int SearchKeyNoteNo(const char* text);
  // The chosen item's command id; 0 when the menu was dismissed.
  static int TrackPopupMenu(CLumPopupMenu* menu, int x, int y, CLumWindow* window);
  static int GetMIDIInEntrySize(IRemoteSynth* synth);
  static int GetMIDIOutEntrySize(IRemoteSynth* synth);
  static std::string GetMIDIInName(IRemoteSynth* synth, int i);
  static std::string GetMIDIOutName(IRemoteSynth* synth, int i);
  static std::string GetMIDIPortName(const std::vector<MIDIDevKey>& keys, const MIDIDevKey& key);
};
