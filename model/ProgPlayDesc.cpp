// The program play section's run-time descriptors: what the oscillator mode, the panel switches,
// the drum track and the double-size effects allow, and the drum-kit test behind the drum track's
// insert-effect patches.
#include <tuple>

#include "model/InitChunks.h"
#include "model/ProgEditSection.h"
#include "model/ProgPlaySection.h"
#include "model/XEUtils.h"

namespace Q52230 {
namespace {

// Decides which play-section rows are open, hidden or limited, from the oscillator mode, the
// switches beside them, the drum track and the effect types. Simple rows are settled in one
// switch, while drum-track and effect rows go to helpers of their own. A double-size effect
// occupies the slot after it, and much of the effect logic follows from that. The kit test scans
// the drum kits a program uses, taking the program from the edit buffer when it is the current one
// and from storage otherwise.
constexpr uint32_t kReadOnly = PFLAG_READONLY | PFLAG_READONLY2;
constexpr uint32_t kTakenSelect = PFLAG_READONLY2 | PFLAG_HIDDEN;  // type and on/off of a taken slot
constexpr uint32_t kTaken = kReadOnly | PFLAG_HIDDEN;
constexpr int kFirstIFXType = 0x0D00, kFirstOnOff = 0x0D05, kFirstPan = 0x0D0A, kFirstBus = 0x0D0F;
constexpr int kFirstSend1 = 0x0D14, kFirstSend2 = 0x0D19, kFirstCtrlBus = 0x0D1E;
constexpr int kFirstChainSwitch = 0x0D28, kFirstChainTarget = 0x0D2C;
constexpr int kMFX1Type = 0x1300;
constexpr int kLastSingleSizeFX = CProgPlaySectionImpl::kFirstDoubleSizeFX - 1;
constexpr int kDrumTrackBus = 0x0C0B;
// Becomes a negative int, -65533, so these five ids cannot collide with the positive ids tested
// elsewhere.
constexpr int kFirstDrumKitFX = static_cast<int>(0xFFFF0003u);
constexpr int kKeys = 128;

bool IsDrumMode(int m) { return m == 2 || m == 3; }

void TakeRange(PARAMDESC* d, const IStringConverter& c) {
  d->converter = const_cast<IStringConverter*>(&c);
  d->ptype = PTYPE_LIST;
  std::tie(d->minValue, d->maxValue) = c.Range();
}

}  // namespace

// Slots count from 1, so FXType(1) reads 0x0D00. The read skips descriptor preparation, because
// preparing an effect row asks for all five types.
int CProgPlaySectionImpl::FXType(int ifx) const { return Avoid(kFirstIFXType + ifx - 1); }

int CProgPlaySectionImpl::EditOSCMode() const {
  return progEditSection ? progEditSection->GetParamI(0x0000) : 0;
}

bool CProgPlaySectionImpl::PrepareParamDesc(unsigned index, PARAMDESC* d) const {
  if (!Base::PrepareParamDesc(index, d)) return false;
  const int pid = d->pid;
  // These rows live in members of the section instead of the program record, so their data pointer
  // is redirected here.
  if (d->flags & PFLAG_OWNBUFFER) d->data = const_cast<uint8_t*>(&solo);
  if (pid >= kFirstDrumKitFX && pid < kFirstDrumKitFX + 5) d->data = const_cast<uint8_t*>(&drumKitFX);
  auto ro = [d](bool when) {
    if (when) d->flags |= kReadOnly;
  };
  const int m = GetOSCMode();
  switch (pid) {
    case 0x0003:
    // A nonzero 0x0005 locks both rows in the drum modes, and 0x0005 itself is open only in those
    // modes.
    case 0x0004: ro(IsDrumMode(m) && GetParamI(0x0005) != 0); return true;
    case 0x0005: ro(!IsDrumMode(m)); return true;
    case 0x0008: ro(GetParamI(0x000A) == 1); return true;
    case 0x0009: ro(GetParamI(0x000B) == 1); return true;
    case 0x0013:
    case 0x0015:
    case 0x0017:
    case 0x0019: ro(m == 0 || m == 2); return true;
    case 0x0700: TakeRange(d, arpPatterns); return true;
    case 0x0703: d->maxValue = Avoid(0x0700) >= 5 ? 101 : 100; return true;
    case 0x0704: d->maxValue = Avoid(0x0700) >= 5 ? 129 : 128; return true;
    // Here the first row of each pair is the upper one: with 0x070B at 20, 0x070A cannot go below
    // 20.
    case 0x070A: d->minValue = Avoid(0x070B); return true;
    case 0x070B: d->maxValue = Avoid(0x070A); return true;
    case 0x070C: d->minValue = Avoid(0x070D); return true;
    case 0x070D: d->maxValue = Avoid(0x070C); return true;
    case 0x0902: ro(GetParamI(0x0901) == 0); return true;
    case 0x0904:
    case 0x0905:
    case 0x0907: ro(GetParamI(0x0906) == 0); return true;
    case 0x0A02: ro(GetParamI(0x0A01) == 0); return true;
    case 0x0A04:
    case 0x0A05:
    case 0x0A07: ro(GetParamI(0x0A06) == 0); return true;
    case 0x0B01:
      if (GetParamI(0x0B00) == 0) {
        TakeRange(d, drumPatterns);
        // Must follow TakeRange, which would otherwise overwrite this limit with the list's own.
        d->maxValue = 605;
      }
      return true;
    case 0x0B03: ro(Avoid(0x0B02) == 0); return true;
    // The partner's limit is set even while the row is locked. The reads skip preparation because
    // the two rows bound one another.
    case 0x0B05: ro(Avoid(0x0B02) == 0), d->maxValue = Avoid(0x0B06); return true;
    case 0x0B06: ro(Avoid(0x0B02) == 0), d->minValue = Avoid(0x0B05); return true;
    case 0x0B07: ro(Avoid(0x0B02) == 0), d->maxValue = Avoid(0x0B08); return true;
    case 0x0B08: ro(Avoid(0x0B02) == 0), d->minValue = Avoid(0x0B07); return true;
    default: break;
  }
  if (pid >= 0x0C0C && pid <= 0x0C14) {
    PrepareDrumTrackDesc(pid, d);
  } else if (pid >= kFirstDrumKitFX && pid < kFirstDrumKitFX + 5) {
    const int ifx = pid - kFirstDrumKitFX + 1;
    const int editMode = EditOSCMode();
    // The row opens only when all conditions hold, so a missing image locks it. The kits come from
    // the edit buffer, which is why the edit section's mode is used with them.
    ro(!(IsDrumMode(editMode) && GetParamI(0x0005) != 0 && image && KitsUseIFX(image->progEdit, editMode, ifx)));
  } else if ((pid >= kFirstIFXType && pid <= kFirstChainTarget + 2) || (pid >= kMFX1Type && pid <= 0x1308) ||
             pid == 0x1600) {
    PrepareEffectDesc(pid, d);
  }
  return true;
}

void CProgPlaySectionImpl::PrepareDrumTrackDesc(int pid, PARAMDESC* d) const {
  // This read turns a stored 0 into 1 when the drum track's program is not a drum program, so bus
  // 0 below implies one that is.
  const int bus = GetParamI(kDrumTrackBus);  // 0 DKit, 1 L/R, 2..6 IFX1..IFX5, 7 Off
  // Rows 0x0C10 to 0x0C14 stand for IFX1 to IFX5, hence the subtraction of 0x0C0F below.
  const bool patch = pid >= 0x0C10;
  if (bus != 0) {
    if (patch || ((pid == 0x0C0E || pid == 0x0C0F) && bus >= 2 && bus <= 6)) d->flags |= kReadOnly;
    return;
  }
  if (pid == 0x0C0C) d->flags |= kReadOnly;
  if (!patch) return;
  bool isCurrent = false;
  const CHUNK_PROG* program = DrumTrackProgram(&isCurrent);
  // For the current program the lookup returns null and only sets the flag, so the edit buffer is
  // put in its place.
  if (isCurrent) program = image ? &image->progEdit : nullptr;
  if (!program || !KitsUseIFX(*program, program->GetOSCMode(), pid - 0x0C0F)) d->flags |= kReadOnly;
}

void CProgPlaySectionImpl::PrepareEffectDesc(int pid, PARAMDESC* d) const {
  // Index 0 is a filler, so that the index equals the slot number.
  const bool doubleSize[6] = {false, FXType(1) > kLastSingleSizeFX, FXType(2) > kLastSingleSizeFX,
                              FXType(3) > kLastSingleSizeFX, FXType(4) > kLastSingleSizeFX,
                              FXType(5) > kLastSingleSizeFX};
  // Whether IFX n is taken by a double-size effect in IFX n - 1.
  auto taken = [&](int n) { return n >= 2 && n <= 5 && doubleSize[n - 1]; };
  auto slotOf = [](int pid, int first) { return pid - first + 1; };

  if (pid >= kFirstIFXType && pid < kFirstIFXType + 5) {
    const int n = slotOf(pid, kFirstIFXType);
    if (taken(n)) d->flags |= kTakenSelect;
    // No double-size effect in a slot whose next slot holds one, nor in the last slot.
    if (n == 5 || (!taken(n) && doubleSize[n + 1])) d->maxValue = kLastSingleSizeFX;
    return;
  }
  if (pid >= kFirstOnOff && pid < kFirstOnOff + 5) {
    if (taken(slotOf(pid, kFirstOnOff))) d->flags |= kTakenSelect;
    return;
  }
  for (int first : {kFirstPan, kFirstBus, kFirstSend1, kFirstSend2}) {
    if (pid < first || pid >= first + 5) continue;
    const int n = slotOf(pid, first);
    if (taken(n)) {
      d->flags |= kTaken;
    } else if (n <= 3) {
      if (GetParamI_AvoidToCallISectionsPrepareParamDesc(kFirstChainSwitch + n - 1) != 0)
        DisableIFXParamByChainTo(Raw(kFirstChainTarget + n - 1), d);
    } else if (n == 4) {
      // IFX4 can only chain to IFX5, so it has no target row. If IFX4 is double-size it occupies
      // IFX5 itself, and the chain switch then locks nothing.
      if (Avoid(kFirstChainSwitch + 3) != 0 && !doubleSize[4]) d->flags |= kReadOnly;
    }
    return;
  }
  // The comparisons leave out the first id of each block, as IFX1 has no slot before it that could
  // take it.
  if ((pid > kFirstCtrlBus && pid < kFirstCtrlBus + 5) || (pid > kFirstChainSwitch && pid < kFirstChainSwitch + 4) ||
      (pid > kFirstChainTarget && pid < kFirstChainTarget + 3)) {
    // Finds the block's first id so that the slot can be counted from it: 0x0D2A lies in the block
    // from 0x0D28 and gives slot 3.
    const int first = pid < kFirstChainSwitch ? kFirstCtrlBus : pid < kFirstChainTarget ? kFirstChainSwitch : kFirstChainTarget;
    if (taken(slotOf(pid, first))) d->flags |= kTaken;
    return;
  }
  const bool mfx1Double = Avoid(kMFX1Type) > kLastSingleSizeFX;
  switch (pid) {
    case 0x1301:
      if (mfx1Double) d->flags |= kTakenSelect;
      // Applies whether or not the row is taken: this slot accepts single-size effects only.
      d->maxValue = kLastSingleSizeFX;
      return;
    case 0x1303:
      if (mfx1Double) d->flags |= kTakenSelect;
      return;
    case 0x1305:
      if (mfx1Double) d->flags |= kTaken;
      return;
    case 0x1306:
    case 0x1307:
    case 0x1308:
      if (mfx1Double) d->flags |= kReadOnly;
      return;
    case 0x1600: d->maxValue = kLastSingleSizeFX; return;
    default: return;
  }
}

void CProgPlaySectionImpl::DisableIFXParamByChainTo(int target, PARAMDESC* d) const {
  if (target < 2 || target > 5) return;
  // Locks the row only if the slot before the target is single-size. With target 4 and a
  // double-size effect in IFX3, slot 4 is taken and the row stays open.
  if (FXType(target - 1) <= kLastSingleSizeFX) d->flags |= kReadOnly;
}

// ---- Drum track ----------------------------------------------------------------------------------

const CHUNK_PROG* CProgPlaySectionImpl::DrumTrackProgram(bool* isCurrent) const {
  *isCurrent = false;
  eBankID bank;
  int number = 0;
  if (!XEUtils::Int2BankProg(Base::GetParamI(0x0C00), &bank, &number, eModeProgPlay)) return nullptr;
  // A null result has two meanings: with the flag set the caller must use the edit buffer, which
  // may differ from the stored copy; without it there is no program to examine.
  if (image && image->curState.b[0] == bank && image->curState.b[1] == number) {
    *isCurrent = true;
    return nullptr;
  }
  return host ? host->GetProgramFromStorage(bank, number) : nullptr;
}

bool CProgPlaySectionImpl::DrumTrackIsDrumProgram() const {
  bool isCurrent = false;
  const CHUNK_PROG* program = DrumTrackProgram(&isCurrent);
  if (isCurrent) return image && IsDrumMode(image->progEdit.GetOSCMode());
  return program && IsDrumMode(program->GetOSCMode());
}

// Reads the kit numbers from the program's own record: a stored program is never copied into the
// shared edit buffer, which dumps from the instrument may write at the same time.
bool CProgPlaySectionImpl::KitsUseIFX(const CHUNK_PROG& program, int oscMode, int ifx) const {
  if (!IsDrumMode(oscMode)) return false;
  const int oscillators = oscMode == 3 ? 2 : 1;
  for (int osc = 0; osc < oscillators; ++osc) {
    const int kit = CProgEditOSCSectionImpl::ReadTrigger1Kit(program, osc);
    const CHUNK_DRUMKIT* record = nullptr;
    // User kits come from the image and presets from the built-in table, whose index starts at 0
    // again: with 48 user kits, kit 50 is preset entry 2. Numbers outside both ranges are skipped.
    if (kit >= 0 && kit < static_cast<int>(NUM_DRUMKITS)) record = image ? &image->drumkit[kit] : nullptr;
    else if (kit >= static_cast<int>(NUM_DRUMKITS) && kit < static_cast<int>(NUM_DRUMKITS + NUM_PRESET_DRUMKITS))
      record = &VINITCHUNK_DRUMKIT_Q52230[kit - NUM_DRUMKITS];
    if (!record) continue;
    // One key routed to the effect is enough, on either oscillator in double drums.
    for (int key = 0; key < kKeys; ++key)
      if (record->GetBusSelect(key) == ifx) return true;
  }
  return false;
}

int CProgPlaySectionImpl::GetParamI(int pid) const {
  const int v = Base::GetParamI(pid);
  // Only the answer changes, not the stored 0, so the setting returns once a drum program is
  // chosen. Testing v first avoids the program lookup for other values.
  if (pid == kDrumTrackBus && v == 0 && !DrumTrackIsDrumProgram()) return 1;
  return v;
}

}  // namespace Q52230
