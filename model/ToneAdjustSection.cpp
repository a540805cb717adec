/*
 * Runs the slots of a tone adjust block, where each slot's assign decides what its value means.
 * Preparing a descriptor picks a template row by the assign and, for multisample assigns, sets
 * limits, accessor and names from the bank in force. Reads correct the stored value against that
 * descriptor, and writes store it and then report the old and new raw values to a hook that
 * subclasses extend. Subclasses also supply the ids of the block and the program that the slots
 * adjust. Init must run before descriptors are prepared, as it connects the bank lists and builds
 * the accessors.
 */
#include "model/ToneAdjustSection.h"

#include <cstdlib>
#include <cstring>

#include "model/Accessor.h"
#include "model/ExBank.h"
#include "model/StringUtils.h"
#include "model/Tables.h"
#include "model/data/Catalogue.h"
#include "remote/IRemoteSynth.h"

namespace Q52230 {
namespace {

using U = CToneAdjustUtil;

// Highest multisample index of the built-in banks 0 to 3; 999 for a missing expansion bank.
constexpr int kHighestBuiltIn[NUM_OF_DEFAULTBANKS] = {int(ulMultiSampleSize) - 1, int(ulStereoMultiSampleSize) - 1,
                                                      int(ulXLMultiSampleSize) - 1, int(ulXLStereoMultiSampleSize) - 1};
constexpr int kHighestUnknownBank = 999;
constexpr int kHighestDrumKit = 56;
// Indexed by oscillator, 0 or 1.
constexpr int kProgOscBankPid[2] = {0x0301, 0x1301};

// Offset of an assign within its oscillator's multisample group (Select 0, MS Bank 1, Min # 2, Max # 3).
int GroupPart(int assign) { return assign - U::SelectAssignOf(assign); }

const PARAMDESC* TemplateRow(const TABLEDESC& table, unsigned index, unsigned char pmid) {
  return CParamTable::GetInstance(table, pmid)->GetAt(index);
}

// Keeps what ties a row to its record while the rest comes from a template.
void ApplyTemplate(const PARAMDESC& row, PARAMDESC* out) {
  // The template replaces everything else, flags included, so flags that depend on the assign have
  // to be added after this call.
  const int32_t pid = out->pid;
  const uint32_t offset = out->offset;
  void* data = out->data;
  *out = row;
  out->pid = pid;
  out->offset = offset;
  out->data = data;
}

}  // namespace

// ---- Names of multisamples and drum kits -----------------------------------------------------------

CStringConverterContForToneAdjustMSDKNum::CStringConverterContForToneAdjustMSDKNum(int osc)
    : CStringConverterCont(0, 0, 0, "TEST"), osc(osc) {}

// Both pointers are borrowed and may be null; Name then falls back to numbered names.
void CStringConverterContForToneAdjustMSDKNum::Init(IStringConverter* kits, CExBankList* list) {
  drumKitNames = kits;
  banks = list;
}

void CStringConverterContForToneAdjustMSDKNum::Setup(int min, int max, bool select, int b) {
  minValue = min;
  maxValue = max;
  selectFlag = select ? 1 : 0;
  // The bank is kept in eight bits, so it is clamped first; a larger index would otherwise wrap to
  // a negative one.
  bank = static_cast<int8_t>(b < kToneAdjustAbsentBank ? kToneAdjustAbsentBank : (b > 127 ? 127 : b));
}

std::string CStringConverterContForToneAdjustMSDKNum::Name(int value) const {
  // Values come from dumps and files: each table is indexed only inside its size.
  const unsigned v = static_cast<unsigned>(value);
  // Bank -1 stands for drum kits, 0 to 3 for the built-in tables, and anything else is looked up
  // in the expansion list. A negative value becomes a huge unsigned one and so fails each size
  // check.
  switch (bank) {
    case -1:
      if (drumKitNames) return shorttext(drumKitNames->Format(value));
      return formatstring("%03d:DrumKit%03d", value, value);
    case 0:
      return formatstring("%04d:%s", value, v < ulMultiSampleSize ? extractchunkname(aoMultiSampleInfo[v].name).c_str() : "");
    case 1:
      return formatstring("%03d:%s", value,
                          v < ulStereoMultiSampleSize ? extractchunkname(SAMPLENAMES_MS_Q52230_STEREO[v].name).c_str() : "");
    case 2:
      return formatstring("%04d:%s", value,
                          v < ulXLMultiSampleSize ? extractchunkname(aoXLMultiSampleInfo[v].name).c_str() : "");
    case 3:
      return formatstring("%03d:%s", value,
                          v < ulXLStereoMultiSampleSize ? extractchunkname(SAMPLENAMES_MS_Q52230_XLSTEREO[v].name).c_str()
                                                        : "");
    default: {
      CExBank* exBank = banks ? banks->GetExBankFromBankIndex(bank - NUM_OF_DEFAULTBANKS) : nullptr;
      CStringConverterEnumExBankSampleName* names = exBank ? exBank->GetNameConverter() : nullptr;
      if (names && v < names->count()) return shorttext(names->Format(value));
      // Used while the bank or this name is not known: 12 gives "0012:Multisample0012".
      return formatstring("%04d:Multisample%04d", value, value);
    }
  }
}

std::string CStringConverterContForToneAdjustMSDKNum::Format(int value) const {
  // In a select row the minimum is an extra position below the first sample and means the
  // program's own choice.
  std::string text = value < 0 || (selectFlag && value == minValue) ? "PROG" : Name(value);
  // Just the first colon, the one after the number, becomes a blank; a colon inside the name
  // stays.
  if (size_t colon = text.find(':'); colon != std::string::npos) text[colon] = ' ';
  return makemultisz(text.c_str(), nullptr);
}

int CStringConverterContForToneAdjustMSDKNum::Parse(const char* text) const {
  // Reads back what Format shows: "0012 Multisample0012" gives 12, as the conversion stops at the
  // blank. "PROG" in upper or lower case gives the minimum in a select row and -1 elsewhere. Text
  // without a leading number gives 0.
  if (!text) return minValue;
  while (*text == ' ') ++text;
  if (strncasecmp(text, "PROG", 4) == 0) return selectFlag ? minValue : -1;
  return static_cast<int>(std::strtol(text, nullptr, 10));
}

// ---- Section -------------------------------------------------------------------------------------

CToneAdjustSectionImpl::CToneAdjustSectionImpl() {
  // One converter per oscillator, because Setup stores the limits and the bank inside the
  // converter.
  nameConverters[0] = std::make_unique<CStringConverterContForToneAdjustMSDKNum>(0);
  nameConverters[1] = std::make_unique<CStringConverterContForToneAdjustMSDKNum>(1);
}

CToneAdjustSectionImpl::~CToneAdjustSectionImpl() {
  nameConverters[0].reset();
  nameConverters[1].reset();
  sampleAccessor.reset();
  bankAccessor.reset();
}

bool CToneAdjustSectionImpl::Init(IHostProxy* h, const TABLEDESC& t, eMode m, int base, void* d, unsigned n,
                                  const void* initial) {
  Base::Init(h, t, m, base, d, n, initial);
  // A host that is not a remote synth leaves the bank list and kit names null, and the section
  // then works with the built-in banks alone.
  auto* synth = dynamic_cast<IRemoteSynth*>(h);
  CExBankManager* manager = synth ? synth->GetExBankManager() : nullptr;
  exBanks = manager ? manager->GetMSBankList() : nullptr;
  IStringConverter* kits = synth ? synth->GetDrumKitName() : nullptr;
  for (auto& names : nameConverters) names->Init(kits, exBanks);
  bankConverter.Init(exBanks);
  const unsigned char pmid = h ? h->GetPMID() : 0;
  // Rows 2 and 3 are the select and bank rows of an oscillator group, the same ones ValueTemplate
  // reaches for assigns 40 and 41. The accessors take over their bit ranges so that they address
  // the same field as the template.
  const PARAMDESC* select = TemplateRow(TABLEDESC_TONEADJUST_PCMOSC_VALUE_TEMPLATE, 2, pmid);
  const PARAMDESC* bank = TemplateRow(TABLEDESC_TONEADJUST_PCMOSC_VALUE_TEMPLATE, 3, pmid);
  if (select) {
    sampleAccessor = std::make_unique<CAcccessorS16ExBankSampleNumForToneAdjust>(pmid, select->firstBit, select->lastBit);
    sampleAccessor->InitBankList(exBanks);
  }
  if (bank) {
    bankAccessor = std::make_unique<CAccessorSI16ExBankForToneAdjust>(pmid, bank->firstBit, bank->lastBit);
    bankAccessor->InitBankList(exBanks);
  }
  return true;
}

// Without a block of its own the section recognises no pid as a slot parameter, and reads and
// writes fall through to the base class.
int CToneAdjustSectionImpl::GetToneAdjustSysExPId(int) const { return -1; }

int CToneAdjustSectionImpl::SubIdOf(int pid) const {
  const int first = GetToneAdjustSysExPId(0);
  // Sub-ids run from 0 to kLastSubId. With a block at 0x1C00, pid 0x1C05 is sub-id 5; a pid
  // outside the block gives -1.
  if (first < 0 || pid < first || pid > first + U::kLastSubId) return -1;
  return pid - first;
}

// The fixed row of the table, without the template that the current assign would lay over it.
const PARAMDESC* CToneAdjustSectionImpl::TableRow(int subId) const {
  if (!table || subId < 0 || subId > U::kLastSubId) return nullptr;
  const int index = GetIndexByParamID(GetToneAdjustSysExPId(subId));
  return index < 0 ? nullptr : table->GetAt(static_cast<unsigned>(index));
}

int CToneAdjustSectionImpl::RawAt(int subId) const {
  // Reads through the fixed table row and not through a prepared descriptor, because
  // PrepareParamDesc itself calls this to learn the assign and would recurse. A missing row or
  // record reads as 0.
  const PARAMDESC* row = TableRow(subId);
  const auto* field = row ? dynamic_cast<const IAccessorI*>(row->accessor) : nullptr;
  return field && data ? field->GetRaw(data, row->offset) : 0;
}

// Stores the value as it is, with no limit, list conversion or sending.
void CToneAdjustSectionImpl::PutRawAndNotify(int pid, int raw, eChgSource source) {
  const int s = SubIdOf(pid);
  const PARAMDESC* row = TableRow(s);
  const auto* field = row ? dynamic_cast<const IAccessorI*>(row->accessor) : nullptr;
  if (!field || !data) return;
  int old = 0;
  {
    CLumAutoLock hold(StateLock());
    old = field->GetRaw(data, row->offset);
    field->PutRaw(data, row->offset, raw);
  }
  // Called after the lock is released, so that the hook and its listeners don't run inside it. The
  // new value is read back, since the field may hold fewer bits than were passed.
  OnParamChangedForToneAdjust(pid, RawAt(s), old, source);
}

int CToneAdjustSectionImpl::AssignOfSlot(int slot) const { return RawAt(U::GetAssignSId(slot)); }

bool CToneAdjustSectionImpl::FindSlotOfParam(int pid, SlotOfParam* out) const {
  const int s = SubIdOf(pid);
  // On false `out` is left untouched.
  if (s < 0) return false;
  const int slot = U::GetAssignIndexFromSubId(s);
  *out = {s, slot, U::GetAssignSId(slot), AssignOfSlot(slot)};
  return true;
}

bool CToneAdjustSectionImpl::SlotValue(int slot, int* value) const {
  const int s = U::GetAssignSId(slot);
  if (s < 0) return false;
  // A switch slot that is off has no say: the result is false, `value` is untouched and callers
  // fall back to the program or the bank. The value is raw, so for samples it is a number and not
  // a list position.
  if (U::IsSwitchSlot(s)) {
    if (RawAt(s + 1) != 1) return false;
    *value = RawAt(s + 2);
  } else {
    *value = RawAt(s + 1);
  }
  return true;
}

bool CToneAdjustSectionImpl::IsAssignParamId(int pid) const {
  const int s = SubIdOf(pid);
  return s >= 0 && U::GetAssignSId(U::GetAssignIndexFromSubId(s)) == s;
}

bool CToneAdjustSectionImpl::IsSwitchOnParamId(int pid) const {
  const int s = SubIdOf(pid);
  // A switch slot takes three sub-ids from a multiple of three: with its assign at 3, the switch
  // is at 4 and the value at 5.
  return s >= 0 && U::IsSwitchSlot(s) && s % 3 == 1;
}

bool CToneAdjustSectionImpl::IsSwitchOnValueParamId(int pid) const {
  const int s = SubIdOf(pid);
  return s >= 0 && U::IsSwitchSlot(s) && s % 3 == 2;
}

bool CToneAdjustSectionImpl::IsKnobValueParamId(int pid) const {
  const int s = SubIdOf(pid);
  // A knob slot takes two sub-ids, the assign on the even one and the value on the odd one.
  return s >= 0 && !U::IsSwitchSlot(s) && s % 2 == 1;
}

int CToneAdjustSectionImpl::GetToneAdjustAssign(int pid) const {
  const int s = SubIdOf(pid);
  return s < 0 ? 0 : AssignOfSlot(U::GetAssignIndexFromSubId(s));
}

int CToneAdjustSectionImpl::GetToneAdjustAssignedIndex(int assign) const {
  // When several slots share an assign, the lowest slot wins.
  for (int slot = 0; slot < U::kSlots; ++slot)
    if (AssignOfSlot(slot) == assign) return slot;
  return -1;
}

// ---- The program the slots adjust ------------------------------------------------------------------

ISection* CToneAdjustSectionImpl::ProgEditSectionOf(int pid) const {
  ISection* edit = GetProgEditSection();
  // A whole sound is searched for the sub-section that owns the id, null if none does; a plain
  // section is returned as it is.
  if (auto* sound = dynamic_cast<ISoundSection*>(edit)) {
    ISection* owner = nullptr;
    return sound->FindSectionByPID(pid, &owner) ? owner : nullptr;
  }
  return edit;
}

int CToneAdjustSectionImpl::ProgEditValue(int pid) const {
  const ISection* owner = ProgEditSectionOf(pid);
  return owner ? owner->GetParamI(pid) : 0;
}

int CToneAdjustSectionImpl::GetProgOscBank(int osc) const {
  // The row's own reading turns an expansion id it does not know into bank 0 (ROM mono), whose
  // 541 multisamples would then bound the slots: the stored id decides.
  const int pid = kProgOscBankPid[osc ? 1 : 0];
  const ISection* owner = GetProgEditSection() ? ProgEditSectionOf(pid) : nullptr;
  PARAMDESC d;
  if (!owner || !owner->GetParamDesc(pid, &d)) return 0;
  const IAccessorI* field = sectiondetail::IntAccessor(d);
  return field && d.data ? BankIndexOfValue(field->GetRaw(d.data, d.offset)) : 0;
}

int CToneAdjustSectionImpl::BankIndexOfValue(int value) const {
  // Built-in banks and negative values pass unchanged. An expansion id becomes its place in the
  // list after the built-in banks: with four of those, list position 2 becomes 6. An id that is
  // not in the list becomes the absent bank, so it can't be taken for a real one.
  if (value < NUM_OF_DEFAULTBANKS || !exBanks) return value;
  const int position = exBanks->GetBankIndexFromExId(value);
  return position < 0 ? kToneAdjustAbsentBank : NUM_OF_DEFAULTBANKS + position;
}

int CToneAdjustSectionImpl::HighestIndexOfBank(int bank) const {
  if (bank >= 0 && bank < NUM_OF_DEFAULTBANKS) return kHighestBuiltIn[bank];
  CExBank* exBank = exBanks && bank >= NUM_OF_DEFAULTBANKS ? exBanks->GetExBankFromBankIndex(bank - NUM_OF_DEFAULTBANKS) : nullptr;
  // The count the instrument announced bounds the bank even while its names have not all arrived.
  if (!exBank || exBank->GetSampleCount() <= 0) return kHighestUnknownBank;
  // The count is one more than the highest index: 128 samples give 127.
  return exBank->GetSampleCount() - 1;
}

int CToneAdjustSectionImpl::GetBankForToneAdjust(int selectAssign, int osc) const {
  // The bank assign sits one above the select assign. Its slot decides if it is in force and not
  // negative; otherwise the program's own bank applies.
  const int slot = GetToneAdjustAssignedIndex(selectAssign + 1);
  int value = 0;
  if (slot >= 0 && SlotValue(slot, &value) && value >= 0) return BankIndexOfValue(value);
  return GetProgOscBank(osc);
}

CExBank* CToneAdjustSectionImpl::ExBankForToneAdjust(int selectAssign, int osc) const {
  // Null means that sample numbers need no conversion: drum kits and built-in banks use the number
  // as the index.
  if (IsDrumMode(GetOSCMode()) || !exBanks) return nullptr;
  const int bank = GetBankForToneAdjust(selectAssign, osc);
  return bank < NUM_OF_DEFAULTBANKS ? nullptr : exBanks->GetExBankFromBankIndex(bank - NUM_OF_DEFAULTBANKS);
}

int CToneAdjustSectionImpl::GetMSIndexByBank(int selectAssign, int osc, int number) const {
  // Converts a stored sample number to a list position. If a bank lists the numbers 10, 20 and 30,
  // number 20 becomes position 1. A negative number, a built-in bank or an unlisted number comes
  // back unchanged.
  CExBank* exBank = number < 0 ? nullptr : ExBankForToneAdjust(selectAssign, osc);
  const int position = exBank ? exBank->GetSampleIndexFromSampleNumber(number) : -1;
  return position < 0 ? number : position;
}

int CToneAdjustSectionImpl::GetMSNumberByIndex(int selectAssign, int osc, int index) const {
  // The way back: position 1 in that list gives 20, and a position without an entry is returned
  // unchanged.
  CExBank* exBank = index < 0 ? nullptr : ExBankForToneAdjust(selectAssign, osc);
  const SExBankNameEntry* entry = exBank ? exBank->GetSampleNameEntry(static_cast<unsigned>(index)) : nullptr;
  return entry ? entry->sampleNumber : index;
}

int CToneAdjustSectionImpl::GetMinForToneAdjustMSDK(int selectAssign) const {
  // Without a Min # slot in force the lower bound is the first sample.
  const int slot = GetToneAdjustAssignedIndex(selectAssign + 2);
  int value = 0;
  if (slot < 0 || !SlotValue(slot, &value)) return 0;
  // A list position like every other bound: an option bank's numbers need not follow its list.
  return GetMSIndexByBank(selectAssign, U::OscOfSelectAssign(selectAssign), value);
}

int CToneAdjustSectionImpl::GetMaxForToneAdjustMSDK(int selectAssign, int oscMode, int osc) const {
  const int slot = GetToneAdjustAssignedIndex(selectAssign + 3);
  int value = 0;
  if (slot >= 0 && SlotValue(slot, &value)) return GetMSIndexByBank(selectAssign, osc, value);
  // Without a Max # slot in force the last entry of the bank or kit list is the bound.
  return GetNumOfBankMSForToneAdjust(selectAssign, oscMode, osc);
}

int CToneAdjustSectionImpl::GetNumOfBankMSForToneAdjust(int selectAssign, int oscMode, int osc) const {
  // Drum kits have no bank, so neither the bank slot nor the program's bank is asked.
  if (IsDrumMode(oscMode)) return kHighestDrumKit;
  return HighestIndexOfBank(GetBankForToneAdjust(selectAssign, osc));
}

// ---- Descriptors -----------------------------------------------------------------------------------

const PARAMDESC* CToneAdjustSectionImpl::ValueTemplate(int assign) const {
  const unsigned char pmid = host ? host->GetPMID() : 0;
  // An assign read from a record can be out of range; it gets no template and the row keeps its
  // table form.
  if (assign < 0 || assign >= U::kAssignCount) return nullptr;
  if (assign < 35) return TemplateRow(TABLEDESC_TONEADJUST_COMMON_VALUE_TEMPLATE, unsigned(assign), pmid);
  if (assign < 38) return TemplateRow(TABLEDESC_TONEADJUST_PCMOSC_COMMON_VALUE_TEMPLATE, unsigned(assign - 35), pmid);
  // From 38 on, the two oscillators have 20 assigns each with the same rows: 40 and 60 both give
  // row 2.
  return TemplateRow(TABLEDESC_TONEADJUST_PCMOSC_VALUE_TEMPLATE, unsigned((assign - 38) % 20), pmid);
}

bool CToneAdjustSectionImpl::PrepareParamDesc(unsigned index, PARAMDESC* out) const {
  // The base class fills in the fixed row first; the assign then decides what is laid over it. Ids
  // outside the block are finished at this point.
  if (!Base::PrepareParamDesc(index, out)) return false;
  const int s = SubIdOf(out->pid);
  if (s < 0) return true;
  const int assignSub = U::GetAssignSId(U::GetAssignIndexFromSubId(s));
  const int assign = RawAt(assignSub);
  if (s == assignSub) {
    if (const PARAMDESC* row = TemplateRow(TABLEDESC_TONEADJUST_PARAMETERS_PCM_TEMPLATE, 0, host ? host->GetPMID() : 0))
      ApplyTemplate(*row, out);
    return true;
  }
  // The switch row keeps its own table form, and the assign can just lock it.
  if (U::IsSwitchSlot(s) && s == assignSub + 1) {
    if (U::IsDisableParam(assign)) out->flags |= PFLAG_READONLY;
    return true;
  }
  if (const PARAMDESC* row = ValueTemplate(assign)) {
    ApplyTemplate(*row, out);
    if (U::SelectAssignOf(assign) >= 0) PrepareMultisample(assign, out);
  }
  // Must follow ApplyTemplate, which overwrites the flags. Under a two-state assign the switch
  // carries the state, so the value beside it is locked.
  if (U::IsDisableParam(assign) || (U::IsSwitchSlot(s) && U::IsTwoStateAssign(assign))) out->flags |= PFLAG_READONLY;
  return true;
}

void CToneAdjustSectionImpl::PrepareMultisample(int assign, PARAMDESC* out) const {
  const int a = U::SelectAssignOf(assign);
  const int osc = U::OscOfSelectAssign(a);
  const int oscMode = GetOSCMode();
  const bool drums = IsDrumMode(oscMode);
  // Bank -1 makes the converter show drum kit names.
  const int bank = drums ? -1 : GetBankForToneAdjust(a, osc);
  // Both threads prepare descriptors; the accessor and converters are set up one at a time.
  CLumAutoLock hold(StateLock());
  if (sampleAccessor) sampleAccessor->SetBankIndex(drums ? 0 : bank);
  const int part = GroupPart(assign);
  // The bank row counts through the list of banks, so its range is 0 to the number of banks less
  // one.
  if (part == 1) {
    if (bankAccessor) out->accessor = bankAccessor.get();
    out->minValue = 0;
    out->converter = &bankConverter;
    out->maxValue = static_cast<int>(bankConverter.count()) - 1;
    return;
  }
  int min = 0, max = 0;
  if (part == 0) {
    max = GetMaxForToneAdjustMSDK(a, oscMode, osc);
    // One below the lowest sample, to make room for "PROG": with Min # 10 and Max # 50 the range
    // is 9 to 50 and 9 shows as "PROG".
    min = GetMinForToneAdjustMSDK(a) - 1;
  } else if (part == 2) {
    max = GetMaxForToneAdjustMSDK(a, oscMode, osc);
  } else {
    // Max # is bounded by the bank and not by its own slot, or it could be lowered but not raised
    // again.
    max = GetNumOfBankMSForToneAdjust(a, oscMode, osc);
    min = GetMinForToneAdjustMSDK(a);
  }
  // Crossed bounds, such as Min # 60 with Max # 50, would leave an empty range, so the lower bound
  // drops to 0. Min # starts at 0 anyway.
  if (part != 2 && min > max) min = 0;
  out->minValue = min;
  out->maxValue = max;
  // Min # and Max # hold sample numbers too: they read and write through the select's accessor,
  // which turns an expansion bank's numbers into list positions.
  if (sampleAccessor) out->accessor = sampleAccessor.get();
  CStringConverterContForToneAdjustMSDKNum* names = nameConverters[osc].get();
  // Just the select row treats its minimum as "PROG", hence the part 0 test.
  names->Setup(min, max, part == 0, bank);
  out->converter = names;
}

int CToneAdjustSectionImpl::Corrected(int assign, const PARAMDESC& d, int value) const {
  // Assigns outside a multisample group get -1 and so the ordinary limit, as the bank row does.
  switch (U::SelectAssignOf(assign) < 0 ? -1 : GroupPart(assign)) {
    case 0:  // Select: at or below the minimum it reads as the minimum, shown as "PROG"
    case 3:
      // With a range of 9 to 50, 60 reads as 50, and both 3 and the stored -1 read as 9.
      return value > d.maxValue ? d.maxValue : (value <= d.minValue ? d.minValue : value);
    case 2:
      // A Min # outside its range counts as no lower bound instead of moving to the nearest end.
      return value > d.maxValue || value < d.minValue ? 0 : value;
    default:
      return sectiondetail::Limit(d, value);
  }
}

// Descriptors are prepared on both threads, so a value out of its run-time range is corrected as
// it is read and stored only by the next write.
int CToneAdjustSectionImpl::GetParamI(int pid) const {
  const int s = SubIdOf(pid);
  // An assign has a fixed range, so the base class can read it; the correction concerns switches
  // and values.
  if (s < 0 || IsAssignParamId(pid)) return Base::GetParamI(pid);
  PARAMDESC d;
  if (!GetParamDesc(pid, &d)) return 0;
  const IAccessorI* field = sectiondetail::IntAccessor(d);
  // The prepared accessor may turn a sample number into a list position, so the correction
  // compares like with like.
  return field ? Corrected(GetToneAdjustAssign(pid), d, field->Get(d.data, d.offset)) : 0;
}

std::string CToneAdjustSectionImpl::GetParamS(int pid) const {
  const int s = SubIdOf(pid);
  if (s < 0 || IsAssignParamId(pid)) return Base::GetParamS(pid);
  PARAMDESC d;
  if (!GetParamDesc(pid, &d)) return sectiondetail::EmptyPair();
  const IAccessorI* field = sectiondetail::IntAccessor(d);
  if (!field) return sectiondetail::EmptyPair();
  // Corrects exactly as GetParamI does, so that text and number agree. GetParamDesc above has just
  // set up the converter with the limits used here.
  return d.converter->Format(Corrected(GetToneAdjustAssign(pid), d, field->Get(d.data, d.offset)));
}

// ---- Resetting and writing ------------------------------------------------------------------------

int CToneAdjustSectionImpl::GetResetValue(int assign) {
  const int target = U::GetAbsoluteAssignTargetSysExPId(assign);
  // An assign that sets a program parameter outright starts from the program's current value,
  // converted to the slot's scale; with no program at hand it starts from 0.
  if (target != -1) return GetProgEditSection() ? U::SlotValueFromTarget(assign, ProgEditValue(target)) : 0;
  if (assign < 25 || assign > 63) return 0;
  const int a = U::SelectAssignOf(assign);
  switch (assign) {
    case 25: case 29: case 37: return -1;
    // One below the lowest sample is the "PROG" position, which the write then stores as -1.
    case U::kAssignOSC1Select: case U::kAssignOSC2Select: return GetMinForToneAdjustMSDK(a) - 1;
    case U::kAssignOSC1Bank: case U::kAssignOSC2Bank: return GetProgOscBank(U::OscOfSelectAssign(a));
    case U::kAssignOSC1Max: case U::kAssignOSC2Max:
      // Takes the top of the bank, not the current Max #, so that the new slot starts without
      // narrowing the range.
      return GetNumOfBankMSForToneAdjust(a, GetOSCMode(), U::OscOfSelectAssign(a));
    default: return 0;
  }
}

// Does nothing here; ResetToneAdjsutValue calls it with the slot and the reset value before it
// writes a switch slot, so a subclass can keep the value.
void CToneAdjustSectionImpl::KeepSwitchValueAside(int, int) {}

void CToneAdjustSectionImpl::ResetToneAdjsutValue(int assignPid, int assign, unsigned flags, bool resetValue,
                                                   bool metaSwitch) {
  const int s = SubIdOf(assignPid);
  if (s < 0) return;
  // Worked out before the first write, because the writes below change slots that the result may
  // depend on.
  const int r = GetResetValue(assign);
  const int valuePid = GetToneAdjustSysExPId(U::GetValueSIdFromAssignSId(s));
  const bool isMax = assign == U::kAssignOSC1Max || assign == U::kAssignOSC2Max;
  if (!U::IsSwitchSlot(s)) {
    // A knob slot has no switch. For Max # the override flag leads to the write that skips the
    // run-time range.
    PutParamIEx(valuePid, r, flags | (isMax ? unsigned(PUTFLAG_OVERRIDE) : 0u), eChgEdit);
    return;
  }
  KeepSwitchValueAside(U::GetAssignIndexFromSubId(s), r);
  const int switchPid = GetToneAdjustSysExPId(s + 1);
  // Both fields take the same state, since a two-state assign is expressed by the switch while its
  // value row is locked.
  if (U::IsTwoStateAssign(assign)) {
    PutParamIEx(switchPid, r, flags, eChgEdit);
    PutParamIEx(valuePid, r, flags | PUTFLAG_OVERRIDE, eChgEdit);
    return;
  }
  const bool meta = U::GetAssignType(assign) == 3;
  // The switch ends up on just when the caller asks for it and the assign is of type 3; otherwise
  // the slot starts off and its value waits.
  PutParamIEx(switchPid, metaSwitch && meta ? 1 : 0, flags, eChgEdit);
  if (resetValue) PutParamIEx(valuePid, r, flags, eChgEdit);
}

void CToneAdjustSectionImpl::UpdateMinMaxForToneAdjustRelated(int assign) {
  const int slot = GetToneAdjustAssignedIndex(assign);
  // Announces new limits for the value row of the slot that has this assign; without such a slot
  // there is nothing to refresh.
  if (slot >= 0) FireOnSectionParamPropsChanged(GetToneAdjustSysExPId(U::GetValueSIdFromAssignSId(U::GetAssignSId(slot))));
}

void CToneAdjustSectionImpl::UpdateRelatedParams(int, int assign) {
  const int a = U::SelectAssignOf(assign);
  // Assigns outside the multisample groups don't limit each other.
  if (a < 0) return;
  // The limits of the group's other rows depend on Bank, Min # and Max #.
  switch (GroupPart(assign)) {
    // A bank change affects all three sample rows; a new Min # or Max # affects the other bound
    // and the select. The select itself limits nothing.
    case 1: for (int part : {3, 2, 0}) UpdateMinMaxForToneAdjustRelated(a + part); break;
    case 2: for (int part : {3, 0}) UpdateMinMaxForToneAdjustRelated(a + part); break;
    case 3: for (int part : {2, 0}) UpdateMinMaxForToneAdjustRelated(a + part); break;
    default: break;
  }
}

int CToneAdjustSectionImpl::PutParamIExForToneAdjustValue(int pid, int value, unsigned flags, int assignPid,
                                                          eChgSource source) {
  // The assign is read from the record because it decides which of the three ways of writing
  // applies.
  const int assign = RawAt(SubIdOf(assignPid));
  if (assign == U::kAssignOSC1Select || assign == U::kAssignOSC2Select) {
    PARAMDESC d;
    if (!GetParamDesc(pid, &d) || d.ptype == PTYPE_NONE) return 0;
    const IAccessorI* field = sectiondetail::IntAccessor(d);
    if (!field) return 0;
    // `value` is a list position here and is limited by the run-time range, so anything below it
    // becomes the "PROG" position.
    const int v = sectiondetail::Limit(d, value);
    // The lowest value means "as the program": the slot stores -1.
    const bool asProgram = v == d.minValue;
    // With a range of 9 to 50, writing 9 stores -1, while writing 20 goes through the accessor,
    // which stores the sample number at position 20.
    const int stored = asProgram ? field->PutRaw(d.data, d.offset, -1) : field->Put(d.data, d.offset, v);
    // Mended: in an option bank the lowest value is a list position, which the instrument would read as a
    // sample number: it gets the -1 the slot keeps. A built-in bank's lowest is already its own number.
    const bool listPosition = asProgram && ExBankForToneAdjust(assign, U::OscOfSelectAssign(assign)) != nullptr;
    // With a built-in bank the lowest position itself is sent, 9 in that example; in the other
    // cases the raw stored value goes out.
    const int sent = asProgram && !listPosition ? v : field->GetRaw(d.data, d.offset);
    if ((flags & PUTFLAG_SEND) && mode != eModeNoSend && host)
      if (IRemoteMIDI* link = host->GetRemoteMidi()) link->SendParamChange(static_cast<unsigned char>(mode), pid, sent);
    if (flags & PUTFLAG_NOTIFY) OnParamChanged(pid, eChgToneAdjustSelect);
    return stored;
  }
  if ((assign == U::kAssignOSC1Max || assign == U::kAssignOSC2Max) && (flags & PUTFLAG_OVERRIDE)) {
    // Uses the fixed table row, whose accessor does no conversion, so the sample number is looked
    // up explicitly below. This path stores and notifies but doesn't send.
    const PARAMDESC* row = TableRow(SubIdOf(pid));
    const auto* field = row ? dynamic_cast<const IAccessorI*>(row->accessor) : nullptr;
    if (!field || !data) return 0;
    // Past the run-time range, but like every Max # write it takes a list position and keeps the
    // sample number there: an option bank's numbers need not follow its list.
    const int a = U::SelectAssignOf(assign);
    const int stored = field->PutRaw(data, row->offset, GetMSNumberByIndex(a, U::OscOfSelectAssign(a), value));
    if (flags & PUTFLAG_NOTIFY) OnParamChanged(pid, source);
    return stored;
  }
  // The notify flag is removed because PutToneAdjustParam reports the change itself, once, with
  // the old and new raw values.
  return Base::PutParamIEx(pid, value, flags & ~PUTFLAG_NOTIFY, source);
}

// ---- Changes --------------------------------------------------------------------------------------

void CToneAdjustSectionImpl::OnParamChanged(int pid, eChgSource) { FireOnSectionParamChanged(pid); }

// Plain sections just pass the change on; a subclass overrides this to reset slots and refresh
// limits.
void CToneAdjustSectionImpl::OnParamChangedForToneAdjust(int pid, int, int, eChgSource source) {
  OnParamChanged(pid, source);
}

void CToneAdjustSectionImpl::OnRcvMIDIParam(int pid, int value, eChgSource source) {
  PARAMDESC d;
  if (!GetParamDesc(pid, &d)) return;
  // A switch is stored even while its row is read-only: the instrument's state wins.
  if (sectiondetail::IsReadOnly(d) && !IsSwitchOnParamId(pid)) return;
  // Rows without a type and text rows have no integer to store.
  if (d.ptype == PTYPE_NONE || d.ptype == PTYPE_TEXT) return;
  const auto* field = dynamic_cast<const IAccessorI*>(d.accessor);
  if (!field || !d.data) return;
  const int old = field->GetRaw(d.data, d.offset);
  // The received value is stored raw and unlimited; a read corrects it to the range. Nothing is
  // sent back to the instrument.
  field->PutRaw(d.data, d.offset, value);
  OnParamChangedForToneAdjust(pid, value, old, source);
}

int CToneAdjustSectionImpl::PutToneAdjustParam(int pid, int value, unsigned flags, eChgSource source) {
  const int s = SubIdOf(pid);
  if (s < 0) return Base::PutParamIEx(pid, value, flags, source);
  // Read before the write, since the hook needs the old raw value: after an assign change it tells
  // which group lost a row.
  const int old = RawAt(s);
  int result = 0;
  if (IsSwitchOnValueParamId(pid))
    result = PutParamIExForToneAdjustValue(pid, value, flags, pid - 2, source);
  else if (IsKnobValueParamId(pid))
    result = PutParamIExForToneAdjustValue(pid, value, flags, pid - 1, source);
  else
    result = Base::PutParamIEx(pid, value, flags & ~PUTFLAG_NOTIFY, source);
  // Reported after the store, so that the hook sees the new state. The value is read back raw and
  // can differ from the argument, for example -1 for "PROG".
  if (flags & PUTFLAG_NOTIFY) OnParamChangedForToneAdjust(pid, RawAt(s), old, source);
  return result;
}

void CToneAdjustSectionImpl::OnToneAdjustAssignChanged(int pid, int oldAssign) {
  const int s = SubIdOf(pid);
  if (s < 0) return;
  // The assign determines the form of the rows behind it: the value of a knob slot, or the switch
  // and the value of a switch slot.
  FireOnSectionParamPropsChanged(pid + 1);
  if (U::IsSwitchSlot(s)) FireOnSectionParamPropsChanged(pid + 2);
  // The slot already holds the new assign, so the old one is passed in. If it was Min #, that
  // bound is gone and the Max # and select rows of its group get new limits.
  UpdateRelatedParams(pid, oldAssign);
  // Flags of 0 store the reset values without sending or notifying, so the hook is not entered
  // again from here. The switch is left off unless a two-state assign resets to on.
  ResetToneAdjsutValue(pid, AssignOfSlot(U::GetAssignIndexFromSubId(s)), 0, true, false);
}

}  // namespace Q52230
