// The oscillator section's run-time descriptors, its send corrections and its mirror into the
// program's tone adjust.
#include <initializer_list>

#include "model/ExBank.h"
#include "model/ProgEditSection.h"
#include "model/ToneAdjustUtil.h"

namespace Q52230 {
namespace {

// Fits the oscillator rows to the current state as their descriptors are prepared: limits, name
// lists, readers and the read-only and hidden flags follow the oscillator mode and the values of
// related rows. The base supplies the table's row, a first pass picks sample or kit lists for the
// trigger rows, and a second marks what does not apply. Apart from that, stored values are
// translated into the instrument's numbering when sent, and a changed parameter is copied into the
// tone-adjust slot assigned to it, which is reached through the play section.
constexpr uint32_t kReadOnly = PFLAG_READONLY | PFLAG_READONLY2;
constexpr uint32_t kHidden = PFLAG_HIDDEN;
constexpr int kOSC2 = 0x1000;
constexpr int kToneAdjust = 0x0100;

bool In(std::initializer_list<int> ids, int pid) {
  for (int id : ids)
    if (id == pid) return true;
  return false;
}

IStringConverter* Writable(const IStringConverter& c) { return const_cast<IStringConverter*>(&c); }

// Replaces the table's limits with the converter's own, so a caller that needs a tighter limit or
// an extra flag must set it after this call.
void TakeRange(PARAMDESC* d, IStringConverter* c) {
  d->converter = c;
  d->ptype = PTYPE_LIST;
  auto [lo, hi] = c->Range();
  d->minValue = lo, d->maxValue = hi;
}

}  // namespace

bool CProgEditOSCSectionImpl::PrepareParamDesc(unsigned index, PARAMDESC* d) const {
  if (!Base::PrepareParamDesc(index, d)) return false;
  if (d->flags & PFLAG_OWNBUFFER) {
    // The name row: the name sits before the oscillator part of the record.
    if (record) d->data = record->b;
    return true;
  }
  const int pid = d->pid;
  // The mode row takes no rules, since the rules below start by reading the mode. Negative ids
  // have no place in the group and item scheme either.
  if (pid == 0x0000 || pid < 0) return true;
  const int m = GetOSCMode();
  const bool drum = m == kDrums || m == kDoubleDrums;
  const bool dbl = m == kDouble || m == kDoubleDrums;
  const int group = pid & 0xFF00, item = pid & 0xFF;
  // Eight triggers of six rows fill items 0x00 to 0x2F, so item / 6 is the trigger and item % 6
  // the row within it. Item 0x14 is row 2 of the fourth trigger.
  const bool trigger = (group == 0x0300 || group == 0x1300) && item < 0x30;
  // Runs before the applicability pass, which only adds flags to these rows or replaces the bank
  // row's reader, names and limit, so the list chosen here survives.
  if (trigger) PrepareSampleSelection(pid, item % 6, drum, d);
  PrepareApplicability(pid, drum, dbl, d);
  // Oscillator 2 follows only in the double modes; its key track (0x22) is shared.
  if ((pid >> 8) >= 0x13 && (pid >> 8) <= 0x21 && !dbl) d->flags |= kReadOnly;
  return true;
}

// Pass 1.
void CProgEditOSCSectionImpl::PrepareSampleSelection(int pid, int k, bool drum, PARAMDESC* d) const {
  const bool zone0 = (pid & 0xFF) < 6;
  // In the drum modes only the first trigger selects anything, and its number is read as a kit.
  // Row 2 of the other triggers matches no branch here and is hidden in the second pass.
  if (k == 2 && zone0 && drum) {
    if (kitAccessor) d->accessor = kitAccessor.get();
    if (kitNames) TakeRange(d, kitNames);
  } else if (k == 2 && !drum) {
    SetMSSelectStringConverter(d);
  } else if (k == 4 && !drum) {
    // Rows 1 and 2 of the same trigger hold bank and sample. For 0x030A (item 10, row 4) these are
    // 0x0307 and 0x0308.
    const int bank = GetParamI(pid - 3);
    const int sample = GetParamI(pid - 2);
    int starts = 0;
    if (bank == 0 || bank == 1) {
      starts = bank == 0 ? romMono.Use2ndStart(unsigned(sample)) : romStereo.Use2ndStart(unsigned(sample));
    } else if (bank == 2 || bank == 3) {
      // These two banks lock the row but leave its stored value alone, unlike a ROM or option
      // sample without extra starts, whose value is reset below.
      d->flags |= kReadOnly;
      return;
    } else if (bank >= NUM_OF_DEFAULTBANKS) {
      CExBank* ex = exBanks ? exBanks->GetExBankFromBankIndex(bank - NUM_OF_DEFAULTBANKS) : nullptr;
      const SExBankNameEntry* entry = ex && sample >= 0 ? ex->GetSampleNameEntry(unsigned(sample)) : nullptr;
      // An option bank or sample that cannot be found gives no limit to work with, so the row is
      // locked as it stands.
      if (!entry) {
        d->flags |= kReadOnly;
        return;
      }
      starts = entry->secondStart;
    } else {
      return;
    }
    // The count itself becomes the upper limit: a sample with 3 extra starts accepts values up to
    // 3.
    if (starts != 0) {
      d->maxValue = starts;
    } else {
      // A sample without extra start points plays from its start.
      if (const IAccessorI* field = sectiondetail::IntAccessor(*d); field && field->GetRaw(d->data, d->offset) != 0)
        field->PutRaw(d->data, d->offset, 0);
      // Preparing the descriptor may therefore write to the record: a nonzero offset is put back
      // to 0 first, so the locked row cannot keep an offset from an earlier sample.
      d->flags |= kReadOnly;
    }
  } else if (k == 5 && !drum) {
    // Row 5 sits one further from the bank and sample rows than row 4, hence 4 and 3 here.
    const int bank = GetParamI(pid - 4);
    const int sample = GetParamI(pid - 3);
    bool locked = false;
    if (bank == 0) locked = romMono.IsCompressSample(unsigned(sample));
    else if (bank == 1) locked = romStereo.IsCompressSample(unsigned(sample));
    else if (bank == 2 || bank == 3) locked = true;
    else if (bank >= NUM_OF_DEFAULTBANKS) {
      CExBank* ex = exBanks ? exBanks->GetExBankFromBankIndex(bank - NUM_OF_DEFAULTBANKS) : nullptr;
      const SExBankNameEntry* entry = ex && sample >= 0 ? ex->GetSampleNameEntry(unsigned(sample)) : nullptr;
      // A missing entry counts as locked, so the row opens only for an option sample known to be
      // uncompressed.
      locked = !entry || entry->compressed;
    }
    if (locked) d->flags |= kReadOnly;
  }
}

void CProgEditOSCSectionImpl::SetMSSelectStringConverter(PARAMDESC* d) const {
  const int bank = GetParamI(d->pid - 1);
  // The zone's own reader, so that an option bank's numbers read as positions in its list.
  if (auto& zone = zoneSamples[d->pid >= kOSC2 ? 1 : 0][((d->pid & 0xFF) / 6) & 7]) {
    // The bank must be set before the descriptor is used, because it decides how the stored number
    // is read. The descriptor only borrows the reader, which this section owns.
    zone->SetBankIndex(bank);
    d->accessor = zone.get();
  }
  switch (bank) {
    case 0: TakeRange(d, Writable(romMono)); return;
    case 1: TakeRange(d, Writable(romStereo)); return;
    case 2: TakeRange(d, Writable(xlMono)); return;
    case 3: TakeRange(d, Writable(xlStereo)); return;
    default: {
      // Every option bank the instrument lists, not only the two the bank row has names for.
      CExBank* ex = exBanks && bank >= NUM_OF_DEFAULTBANKS ? exBanks->GetExBankFromBankIndex(bank - NUM_OF_DEFAULTBANKS)
                                                          : nullptr;
      // Without a name list the table's converter and limits stay, though the reader has already
      // been switched to this bank.
      if (!ex || !ex->GetNameConverter()) return;
      TakeRange(d, ex->GetNameConverter());
      // A list with no entries can report a maximum below its minimum, for example 0 and -1. It is
      // narrowed to the single value 0 and locked, so no caller sees an inverted range.
      if (d->maxValue < d->minValue) {
        d->maxValue = d->minValue;
        d->flags |= kReadOnly;
      }
      return;
    }
  }
}

// Pass 2.
void CProgEditOSCSectionImpl::PrepareApplicability(int pid, bool drum, bool dbl, PARAMDESC* d) const {
  const int group = pid & 0xFF00, item = pid & 0xFF;
  auto ro = [d] { d->flags |= kReadOnly; };
  auto hide = [d] { d->flags |= kHidden; };
  // Reads a value without preparing its descriptor. Paired rows limit one another, so an ordinary
  // read that prepared the partner would come straight back here.
  auto avoid = [this](int id) { return GetParamI_AvoidToCallISectionsPrepareParamDesc(id); };
  // Keeps a low row at or below its high row by bounding each with the other. If 0x0012 holds 20
  // and 0x0013 holds 90, the first may rise to 90 and the second fall to 20; equal values are
  // allowed.
  auto pairLimits = [&](int low, int high) {
    if (pid == low) d->maxValue = avoid(high);
    if (pid == high) d->minValue = avoid(low);
  };

  if (group == 0x0300 || group == 0x1300) {
    if (item < 0x30) {
      const int k = item % 6;
      const int inUse = pid - k;
      const bool zone0 = item < 6;
      // The k != 0 test comes first so that the in-use row does not read itself while being
      // prepared.
      const bool unused = k != 0 && GetParamI(inUse) == 0;
      if (k == 0) {
        if (drum) d->flags |= kReadOnly | kHidden;
      } else if (k == 1) {
        if (drum) hide();
        else if (unused) ro();
        if (bankAccessor) d->accessor = bankAccessor.get();
        d->converter = Writable(bankNames);
        // Option banks are numbered directly after the default ones, so with two of them the last
        // valid index is NUM_OF_DEFAULTBANKS + 1.
        d->maxValue = NUM_OF_DEFAULTBANKS + (exBanks ? exBanks->GetNumOfBanks() : 0) - 1;
      } else if (k == 2 && zone0) {
        // In the drum modes the in-use row is hidden, so its value must not lock the kit
        // selection. Oscillator 2 gets the same exemption only in double drums, the one mode where
        // it plays a kit.
        if (pid == 0x0302 && !drum && unused) ro();
        if (pid == 0x1302 && GetOSCMode() != kDoubleDrums && unused) ro();
      } else if (k == 2) {
        if (drum) hide();
        else if (unused) ro();
      } else {
        // A kit has no sample setup: the table keeps its rows, greyed.
        if (unused || drum) ro();
      }
    } else if (item <= 0x44) {
      if (drum) ro();  // velocity splits: shown, greyed, as the sample setup beside them
    } else if (item == 0x45 || item == 0x46) {
      if (group == 0x1300 && !dbl) ro();
    } else if (item == 0x47 || item == 0x48) {
      pairLimits(group + 0x47, group + 0x48);
      if (group == 0x1300 && !dbl) ro();
    }
    return;
  }
  if (pid == 0x000D || pid == 0x000E) return pairLimits(0x000D, 0x000E);
  if (pid == 0x0012 || pid == 0x0013) return pairLimits(0x0012, 0x0013);
  if (pid == 0x0014 || pid == 0x0015) {
    pairLimits(0x0014, 0x0015);
    if (!dbl) ro();
    return;
  }
  if (pid == 0x0003 || pid == 0x0004) {
    if (GetParamI(0x0002) == 1) ro();
    return;
  }
  // Parameter 0x0002 locks one set or the other: at 1 rows 0x0003 and 0x0004, at 0 this set. Other
  // values leave both open.
  if (In({0x0005, 0x0006, 0x0008, 0x0009, 0x000A, 0x000B}, pid)) {
    if (GetParamI(0x0002) == 0) ro();
    return;
  }
  if (pid == 0x0007) {
    if (GetParamI(0x0002) == 0 || GetParamI(0x0006) == 0) ro();
    return;
  }
  // LFO phase and shape follow the waveform (the last six are random).
  if (In({0x0203, 0x0404, 0x0504, 0x1404, 0x1504}, pid)) {
    if (GetParamI(pid & 0xFF00) > 11) ro();
    return;
  }
  if (In({0x0204, 0x0405, 0x0505, 0x1405, 0x1505}, pid)) {
    // The waveform is item 0 of the same group, so 0x0405 reads 0x0400. Waveforms 2 and 14 lock
    // the row.
    const int wave = GetParamI(pid & 0xFF00);
    if (wave == 2 || wave == 14) ro();
    return;
  }
  if ((group == 0x0900 || group == 0x1900) && item >= 0x01 && item <= 0x1A) {
    // The deciding row lies two groups lower: 0x0905 reads 0x0700 and 0x1905 reads 0x1700.
    const int routing = GetParamI(group - 0x0200);
    if (routing == 0 || routing == 3) ro();
    return;
  }
  if (In({0x0B00, 0x0E00, 0x1200, 0x1B00, 0x1E00, 0x2200}, group) && (item == 3 || item == 6)) {
    // Item 3 looks at item 4 and item 6 at item 5. Values from -99 to 99 leave the row open; 100
    // or -100 locks it.
    const int next = GetParamI(item == 3 ? pid + 1 : pid - 1);
    if (next < -99 || next > 99) ro();
    return;
  }
  if (pid == 0x0F00 || pid == 0x1F00) {
    if (drum && GetParamI(pid + 5) != 0) ro();
    return;
  }
  if (pid == 0x0F05 || pid == 0x1F05) {
    if (!drum) ro();
    return;
  }
  if (In({0x0F03, 0x0F04, 0x1F03, 0x1F04}, pid)) {
    // Without a play section both values count as 0, which leaves these rows open.
    const int bus = playSection ? playSection->GetParamI(0x0003) : 0;
    const int kitBus = playSection ? playSection->GetParamI(0x0005) : 0;
    if (!((bus == 0 || bus == 6) && (!drum || kitBus == 0))) ro();
    return;
  }
  if (In({0x1000, 0x1100, 0x2000, 0x2100}, group) && item >= 1 && item <= 0x14) {
    // Item 0 of the group picks which of the following rows are shown. It lies outside the item
    // range tested above, so it never hides itself.
    const int t = GetParamI(group);
    const bool gate = t == 6;
    if (item == 0x01) {
      if (gate) hide();
    } else if (item <= 0x04) {
      if (t > 1) hide();
    } else if (item <= 0x06) {
      if (t != 2) hide();
    } else if (item <= 0x08) {
      if (t != 3) hide();
    } else if (item <= 0x0A) {
      if (t != 4) hide();
    } else if (item == 0x0B) {
      if (t != 5) hide();
    } else if (item <= 0x0F || item == 0x11) {
      if (!gate) hide();
    } else if (item == 0x10 || item == 0x12) {
      // Item 0x0F chooses between 0x10 and 0x13, and 0x11 between 0x12 and 0x14. With 0x0F at 1,
      // 0x10 is locked and 0x13 open; at 0 it is the reverse.
      if (GetParamI(pid - 1) == 1) ro();
      if (!gate) hide();
    } else if (item == 0x13 || item == 0x14) {
      if (!gate) hide();
      else if (GetParamI(group + (item == 0x13 ? 0x0F : 0x11)) == 0) ro();
    }
  }
}

void CProgEditOSCSectionImpl::SendMIDIParam(const PARAMDESC& d) {
  if (mode == eModeNoSend || !host || d.pid < 0) return;
  const IAccessorI* field = sectiondetail::IntAccessor(d);
  if (!field) return;
  // Kit 48, the first preset, leaves as 48 + 96 = 144 and kit 56 as 152, while user kits 0 to 47
  // go out unchanged. The stored value is not altered.
  int v = field->GetRaw(d.data, d.offset);
  const int m = GetOSCMode();
  // The instrument numbers the preset kits from 144 and calls "Double Drums" 5.
  if (d.pid == 0x0302 && (m == kDrums || m == kDoubleDrums) && v > 47) v += 96;
  else if (d.pid == 0x1302 && m == kDoubleDrums && v > 47) v += 96;
  else if (d.pid == 0x0000 && v > 2) v = 5;
  if (IRemoteMIDI* link = host->GetRemoteMidi()) link->SendParamChange(static_cast<unsigned char>(mode), d.pid, v);
}

// ---- Tone-adjust mirror ------------------------------------------------------------------------

ISection* CProgEditOSCSectionImpl::ToneAdjust() const {
  auto* play = dynamic_cast<ISoundSection*>(playSection);
  ISection* found = nullptr;
  // If the play section names itself as the owner of the id, there is no separate tone-adjust
  // section, so that counts as not found.
  if (!play || !play->FindSectionByPID(kToneAdjust, &found) || found == playSection) return nullptr;
  return found;
}

int CProgEditOSCSectionImpl::GetToneAdjustAssignSId(int assign) const {
  ISection* toneAdjust = ToneAdjust();
  if (!toneAdjust) return -1;
  // The first matching slot wins, so when two slots carry the same assign only the lower one is
  // mirrored.
  for (int slot = 0; slot < CToneAdjustUtil::kSlots; ++slot) {
    const int sid = CToneAdjustUtil::GetAssignSId(slot);
    if (toneAdjust->GetParamI(kToneAdjust + sid) == assign) return sid;
  }
  return -1;
}

void CProgEditOSCSectionImpl::OnParamChangedForToneAdjust(int pid, eChgSource source) {
  using U = CToneAdjustUtil;
  const int m = GetOSCMode();
  const int assign = U::GetAbsoluteAssignFromProgEditSysExPId(pid, m);
  // Without an absolute assign on this parameter there is nothing to mirror; looking up assign 0
  // would find the first unassigned slot and write the value into it.
  if (assign == U::kAssignOff) return;
  const int sid = GetToneAdjustAssignSId(assign);
  ISection* toneAdjust = ToneAdjust();
  if (sid < 0 || !toneAdjust) return;
  // Reads the parameter back, so the new value must already be stored when this is called, then
  // converts it to the slot's own scale.
  const int v = U::SlotValueFromTarget(assign, GetParamI(pid));
  constexpr unsigned kQuiet = PUTFLAG_OVERRIDE;  // stored only: the instrument mirrors it itself
  if (U::IsSwitchSlot(sid)) {
    const bool twoState = U::IsTwoStateAssign(assign, m);
    // A switch slot keeps its state at sid + 1 and its value at sid + 2. If it is not on, the
    // value goes into the shared buffer under the slot's index and the slot's rows stay untouched.
    if (!twoState && toneAdjust->GetParamI(kToneAdjust + sid + 1) != 1) {
      U::sm_asProgSwitchValueBuffer.Set(U::GetAssignIndexFromSubId(sid), v);
      return;
    }
    // For a two-state assign the state and the value are the same thing, so both rows receive v.
    if (twoState) toneAdjust->PutParamIEx(kToneAdjust + sid + 1, v, kQuiet, source);
    toneAdjust->PutParamIEx(kToneAdjust + sid + 2, v, kQuiet, source);
  } else {
    toneAdjust->PutParamIEx(kToneAdjust + sid + 1, v, kQuiet, source);
  }
}

}  // namespace Q52230
