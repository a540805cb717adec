#pragma once
// The tone-adjust section base shared by programs, combination timbres and multi tracks: it
// replaces each slot's descriptors by the templates of the slot's assign, limits the multisample
// and drum-kit selects by the slots that bound them, resets slot values and writes them. A
// concrete section supplies where its slots live (GetToneAdjustSysExPId), the program it is
// evaluated against (GetProgEditSection, GetProgOscBank, GetResetValue, GetOSCMode) and the rules
// that follow a change (OnParamChangedForToneAdjust).
#include <memory>

#include "model/EnumConverters.h"
#include "model/SectionImpl.h"
#include "model/StringConverter.h"
#include "model/ToneAdjustUtil.h"

namespace Q52230 {

class CExBank;
class CExBankList;
class CAcccessorS16ExBankSampleNumForToneAdjust;
class CAccessorSI16ExBankForToneAdjust;

// The bank index of an expansion bank the instrument does not hold: its multisamples have generic
// names and their highest index is 999.
constexpr int kToneAdjustAbsentBank = -2;

// Names of the multisamples (or drum kits) a Select, Min # or Max # value stands for.
class CStringConverterContForToneAdjustMSDKNum : public CStringConverterCont {
 public:
  explicit CStringConverterContForToneAdjustMSDKNum(int osc);
  void Init(IStringConverter* drumKitNames, CExBankList* banks);
  // bank: -1 drum kits, 0 to 3 the built-in banks, 4 and up expansion banks, kToneAdjustAbsentBank.
  void Setup(int min, int max, bool select, int bank);

  std::string Format(int value) const override;
  int Parse(const char* text) const override;
  std::pair<int, int> Range() const override { return {minValue, maxValue}; }

 private:
  std::string Name(int value) const;

  int minValue = 0;
  int maxValue = 0;
  uint32_t selectFlag = 0;
  int8_t bank = 0;
  int osc;
  IStringConverter* drumKitNames = nullptr;
  CExBankList* banks = nullptr;
};

class CToneAdjustSectionImpl : public CSectionImplBaseT<CToneAdjustSectionImpl, ISection> {
 protected:
  using Base = CSectionImplBaseT<CToneAdjustSectionImpl, ISection>;

 public:
  CToneAdjustSectionImpl();
  ~CToneAdjustSectionImpl() override;

  bool Init(IHostProxy* host, const TABLEDESC& table, eMode mode, int pidBase, void* data, unsigned size,
            const void* initData);

  // ---- Hooks a concrete tone adjust overrides ----------------------------------------------------
  virtual void OnParamChanged(int pid, eChgSource source);
  // After a write with flag bit 0 or a received value; the base only notifies.
  virtual void OnParamChangedForToneAdjust(int pid, int newValue, int oldValue, eChgSource source);
  virtual bool PrepareParamDesc(unsigned index, PARAMDESC* out) const;
  // The id of sub-id 0..39 of this block; -1 in the base, which owns no block.
  virtual int GetToneAdjustSysExPId(int subId) const;
  virtual int GetTimbre() const { return 0; }
  // The program edit section (an ISoundSection) the rules read the program from; null in the base.
  virtual ISection* GetProgEditSection() const { return nullptr; }
  // "[OSCn][Trig1] MS_Bank" of the program (0x0301, 0x1301 for osc 1) as a bank index
  // (kToneAdjustAbsentBank for an expansion bank not held); 0 without a section.
  virtual int GetProgOscBank(int osc) const;
  virtual int GetResetValue(int assign);
  virtual void ResetToneAdjsutValue(int assignPid, int assign, unsigned flags, bool resetValue, bool metaSwitch);
  // A switch slot's reset value kept aside while its switch is off: only the current program's tone
  // adjust keeps one (the process-wide buffer is the program's), so the base keeps nothing.
  virtual void KeepSwitchValueAside(int slot, int value);
  int GetOSCMode() const override { return 0; }

  // ---- Reads that apply the run-time ranges --------------------------------------------------------
  int GetParamI(int pid) const override;
  std::string GetParamS(int pid) const override;

  // ---- Slots ---------------------------------------------------------------------------------------
  bool IsAssignParamId(int pid) const;
  bool IsSwitchOnParamId(int pid) const;
  bool IsSwitchOnValueParamId(int pid) const;
  bool IsKnobValueParamId(int pid) const;
  int GetToneAdjustAssign(int pid) const;
  int GetToneAdjustAssignedIndex(int assign) const;

  // ---- Multisample ranges (select assign 40 for OSC1, 60 for OSC2) ---------------------------------
  // Slots store sample numbers; bounds, like the values descriptors show, are positions in the
  // oscillator bank's list (the same thing in the built-in banks).
  int GetBankForToneAdjust(int selectAssign, int osc) const;
  int GetMSIndexByBank(int selectAssign, int osc, int number) const;
  // The other way: the sample number at a list position of the oscillator's bank.
  int GetMSNumberByIndex(int selectAssign, int osc, int index) const;
  int GetMinForToneAdjustMSDK(int selectAssign) const;
  int GetMaxForToneAdjustMSDK(int selectAssign, int oscMode, int osc) const;
  int GetNumOfBankMSForToneAdjust(int selectAssign, int oscMode, int osc) const;

  void UpdateRelatedParams(int pid, int assign);
  void UpdateMinMaxForToneAdjustRelated(int assign);
  int PutParamIExForToneAdjustValue(int pid, int value, unsigned flags, int assignPid, eChgSource source);
  // The write of every flavour: values through PutParamIExForToneAdjustValue, the rest plainly, then
  // (flag bit 0) OnParamChangedForToneAdjust with the stored old and new bits.
  int PutToneAdjustParam(int pid, int value, unsigned flags, eChgSource source);
  // A slot's assign (sub-id of `pid`) changed from oldAssign: its rows' properties, the bounds the old
  // assign held, and the value the new one starts from (not sent).
  void OnToneAdjustAssignChanged(int pid, int oldAssign);
  void OnRcvMIDIParam(int pid, int value, eChgSource source);

 protected:
  // Sub-id 0..39 of an id of this block, else -1.
  int SubIdOf(int pid) const;
  // The stored bits of a sub-id, read through the table's own row (no template, no range).
  int RawAt(int subId) const;
  // Stores the bits of an id of this block as they are (no template, no range, not sent), then runs
  // OnParamChangedForToneAdjust as a write with flag bit 0 does.
  void PutRawAndNotify(int pid, int raw, eChgSource source);
  int AssignOfSlot(int slot) const;
  // Where an id of this block stands: its sub-id, its slot, the slot's assign sub-id and assign.
  struct SlotOfParam {
    int subId;
    int slot;
    int assignSub;
    int assign;
  };
  // False for an id outside the block.
  bool FindSlotOfParam(int pid, SlotOfParam* out) const;
  // The value a slot stands for: a switch slot's value while its switch is on, a knob slot's value.
  bool SlotValue(int slot, int* value) const;
  bool IsDrumMode(int oscMode) const { return oscMode == 2 || oscMode == 3; }
  // A program edit parameter through the sub-section that owns it; 0 without one.
  int ProgEditValue(int pid) const;
  ISection* ProgEditSectionOf(int pid) const;

  CExBankList* exBanks = nullptr;

 private:
  const PARAMDESC* TableRow(int subId) const;
  const PARAMDESC* ValueTemplate(int assign) const;
  void PrepareMultisample(int assign, PARAMDESC* out) const;
  // The value a multisample row reads after its run-time range is applied.
  int Corrected(int assign, const PARAMDESC& d, int value) const;
  // A bank as stored (built-in 0 to 3, else an expansion id) as a bank index.
  int BankIndexOfValue(int value) const;
  int HighestIndexOfBank(int bank) const;
  // The option bank whose sample numbers the oscillator's values are; null for built-in banks and kits.
  CExBank* ExBankForToneAdjust(int selectAssign, int osc) const;

  std::unique_ptr<CStringConverterContForToneAdjustMSDKNum> nameConverters[2];
  mutable CStringConverterEnumBankList bankConverter;
  // The section's own reader of sample numbers, set to the bank each time a descriptor is
  // prepared, so that one section's bank never changes how another reads its slots.
  std::unique_ptr<CAcccessorS16ExBankSampleNumForToneAdjust> sampleAccessor;
  // Banks likewise: the template's list reader knows only the built-in banks, and the template's
  // accessors are shared by every section, which must not keep one section's bank list.
  std::unique_ptr<CAccessorSI16ExBankForToneAdjust> bankAccessor;
};

}  // namespace Q52230
