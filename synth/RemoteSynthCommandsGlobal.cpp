// Global, drum-kit and pattern utilities and the editor's housekeeping: user scales, controller
// assignments, kit and key copies, pattern copies and step edits, saving options and presets.
#include <algorithm>
#include <cstring>

#include "model/CopyScale.h"
#include "platform/XThread.h"
#include "synth/RemoteSynthCommands.h"
#include "synth/RemoteSynthImpl.h"

namespace Q52230 {

namespace {

// Copies and edits drum kits, arpeggio patterns, user scales and controller assignments in the
// model's image. A kit or pattern command checks its numbers, changes the image in place, then
// sends the whole kit or pattern through SendKit or SendPattern, which tell the listeners only
// once the link has taken the dump. A failed send therefore returns false with the image already
// changed. Scale and controller commands work on the global section instead and end by
// reinitialising it.
constexpr int kFirstCCAssign = int(0x8000051Du);
constexpr int kDefaultCCAssign[5] = {14, 22, 23, 24, 25};
constexpr int kLastKit = int(NUM_DRUMKITS) - 1;
// Kit numbers run through the user kits first and the preset kits after them; patterns are
// numbered the other way round, presets first.
constexpr int kLastPresetKit = kLastKit + int(NUM_PRESET_DRUMKITS);
constexpr int kPresetPatterns = int(NUM_PRESET_ARPPATTERNS);
constexpr int kLastPattern = kPresetPatterns + int(NUM_ARPPATTERNS) - 1;  // 1,032
constexpr unsigned kSteps = 48, kStepSize = 8, kOfsSteps = 40, kOfsLength = 25;

bool IsUserPattern(int number) { return number >= kPresetPatterns && number <= kLastPattern; }
uint8_t* KeyRecord(CHUNK_DRUMKIT& kit, unsigned key) {
  return kit.b + OFS_DRUMKIT_KEYS + SIZE_DRUMKIT_KEY * (key & 127);
}
// No range check: callers keep step below 48, or pass 48 only as the source of a move of zero
// bytes.
uint8_t* Step(CHUNK_ARPPATTERN& pattern, unsigned step) { return pattern.b + kOfsSteps + kStepSize * step; }

// Writes bytes 0 to 4 and the low half of byte 5; the high half of byte 5 and bytes 6 and 7 keep
// what the step held.
void InitialStep(uint8_t* step, bool tonesOn) {
  step[0] = 0;
  step[1] = 80;
  step[2] = 64;
  step[3] = 0;
  step[4] = tonesOn ? 0xFF : 0x00;
  step[5] = uint8_t((step[5] & 0xF0) | (tonesOn ? 0x0F : 0x00));
}

}  // namespace

bool CRemoteSynthCommands::CopyScale(int from, int key, int to) {
  if (from < 0 || from > eFromLast || to < 0 || to > eToAllNote) return false;
  // Source and destination are the same user octave scale, so there is nothing to copy and no
  // listener to tell.
  if (to == from - eFromUserOctave0) return true;
  // The stretch table spans all 128 notes: an octave scale cannot take it, and the copy must not pass
  // for done.
  if (from == eFromStretch && to != eToAllNote) return false;
  auto* scales = reinterpret_cast<CHUNK_USERSCALE*>(m.image->global.b + OFS_GLOBAL_USERSCALE);
  if (!scales->CopyScale(from, key, to)) return false;
  m.global.OnReinitialized(nullptr);
  return true;
}

// Nonzero `on` gives the five consecutive parameters 14, 22, 23, 24 and 25; zero gives each of
// them -1.
bool CRemoteSynthCommands::ResetCCAssign(int on) {
  for (int i = 0; i < 5; ++i)
    m.global.PutParamIEx(kFirstCCAssign + i, on ? kDefaultCCAssign[i] : -1, PUTFLAG_DEFAULT, eChgEdit);
  m.global.OnReinitialized(nullptr);
  return true;
}

// ---- Drum kits ---------------------------------------------------------------------------------------

bool CRemoteSynthCommands::SendKit(unsigned kit) {
  // Kits from kKitsInBank0 on go out as bank 1, counted from 0 again.
  const bool second = kit >= SysEx::kKitsInBank0;
  const int32_t result = m.link->SendDrumkitDump(eBankID(second ? 1 : 0), int(second ? kit - SysEx::kKitsInBank0 : kit),
                                                 m.image->drumkit[kit].b, SIZE_DRUMKIT, false);
  if (result < 0) return false;
  m.drumKits.FireOnSectionReinitialized();
  return true;
}

bool CRemoteSynthCommands::CopyDrumKit(int from) {
  const unsigned to = m.drumKits.GetCurSel();
  if (from < 0 || from > kLastPresetKit || to > unsigned(kLastKit)) return false;
  // The first number past the user kits, kLastKit + 1, is preset index 0.
  const CHUNK_DRUMKIT& src = from <= kLastKit ? m.image->drumkit[from] : m.presetDrumKits[from - kLastKit - 1];
  // memmove, because `from` may be the selected kit itself; that kit is then simply sent again.
  std::memmove(m.image->drumkit[to].b, src.b, SIZE_DRUMKIT);
  return SendKit(to);
}

bool CRemoteSynthCommands::CopyKeySetup(int first, int last, int to) {
  const unsigned kit = m.drumKits.GetCurSel();
  if (kit > unsigned(kLastKit)) return false;
  first &= 127, last &= 127, to &= 127;
  // An empty range, or one copied onto itself, counts as done without a send.
  if (first == to || last < first) return true;
  CHUNK_DRUMKIT& k = m.image->drumkit[kit];
  const int count = last - first + 1;
  // Moving down, the first key goes first, so each record is read before it is overwritten. No
  // limit is needed, as every target lies below its source.
  if (to < first) {
    for (int i = 0; i < count; ++i) std::memcpy(KeyRecord(k, to + i), KeyRecord(k, first + i), SIZE_DRUMKIT_KEY);
  } else {
    // From the last key down, so that overlapping ranges move intact; keys past 127 are left out.
    for (int i = 0; i < count; ++i) {
      // Keys 60 to 64 copied to 62: 64 goes to 66, then 63 to 65, down to 60 to 62. With `to` at
      // 125, targets 129 and 128 are skipped and 62 lands on 127.
      const int dst = to + count - 1 - i;
      if (dst <= 127) std::memcpy(KeyRecord(k, dst), KeyRecord(k, last - i), SIZE_DRUMKIT_KEY);
    }
  }
  return SendKit(kit);
}

bool CRemoteSynthCommands::SwapKeySetup(int a, int b) {
  const unsigned kit = m.drumKits.GetCurSel();
  if (kit > unsigned(kLastKit)) return false;
  a &= 127, b &= 127;
  if (a == b) return true;
  CHUNK_DRUMKIT& k = m.image->drumkit[kit];
  // swap_ranges needs ranges that do not overlap, which the a == b return above ensures.
  std::swap_ranges(KeyRecord(k, a), KeyRecord(k, a) + SIZE_DRUMKIT_KEY, KeyRecord(k, b));
  return SendKit(kit);
}

// ---- Arpeggio patterns -----------------------------------------------------------------------------------

bool CRemoteSynthCommands::SendPattern(unsigned pattern) {
  // Takes the overall pattern number, which must be a user pattern: a preset number would wrap
  // round here. Both callers check it first.
  const unsigned user = pattern - kPresetPatterns;
  if (m.link->SendArpPatternDump(int(user), m.image->arppattern[user].b, SIZE_ARPPATTERN, false) < 0) return false;
  m.arpPatterns.APATUpdateSel();
  return true;
}

bool CRemoteSynthCommands::CopyArpPattern(int from) {
  const int to = int(m.arpPatterns.GetCurSel());
  if (from == to || !IsUserPattern(from) || !IsUserPattern(to)) return false;
  std::memcpy(m.image->arppattern[to - kPresetPatterns].b, m.image->arppattern[from - kPresetPatterns].b,
              SIZE_ARPPATTERN);
  return SendPattern(unsigned(to));
}

bool CRemoteSynthCommands::EditSteps(int command, int a1, int a2, int a3) {
  // Delete and insert name their pattern; the other step edits work on the selected one.
  const int number =
      command == RSCMD_DELETESTEP || command == RSCMD_INSERTSTEP ? a1 : int(m.arpPatterns.GetCurSel());
  if (!IsUserPattern(number)) return false;
  CHUNK_ARPPATTERN& p = m.image->arppattern[number - kPresetPatterns];
  // Also the step that delete and insert work on; their a1 names only the pattern.
  const int current = std::clamp(m.arpPatterns.GetCurStep(), 0, int(kSteps) - 1);
  uint8_t* steps = Step(p, 0);
  switch (command) {
    case RSCMD_INITSTEPS:
      for (unsigned s = 0; s < kSteps; ++s) InitialStep(Step(p, s), a1 != 0);
      break;
    case RSCMD_COPYSTEPS: {
      // Steps a1 to a2 go to a3 onwards. Unlike the key copy, a copy onto itself or an empty range
      // is refused.
      if (a1 == a3 || a2 < a1 || a1 < 0 || a2 >= int(kSteps) || a3 < 0 || a3 >= int(kSteps)) return false;
      const int count = a2 - a1 + 1;
      if (a3 < a1) {
        for (int i = 0; i < count; ++i) std::memcpy(Step(p, unsigned(a3 + i)), Step(p, unsigned(a1 + i)), kStepSize);
      } else {
        for (int i = 0; i < count; ++i) {
          const int dst = a3 + count - 1 - i;
          if (dst < int(kSteps)) std::memcpy(Step(p, unsigned(dst)), Step(p, unsigned(a2 - i)), kStepSize);
        }
      }
      break;
    }
    case RSCMD_DELETESTEP:
      // Later steps move one place down and step 47 keeps its content, so 46 and 47 end up equal.
      // At step 47 the size is 8 * 0 and nothing moves.
      std::memmove(Step(p, unsigned(current)), Step(p, unsigned(current) + 1), kStepSize * (kSteps - 1 - unsigned(current)));
      break;
    case RSCMD_INSERTSTEP:
      // The old step 47 drops out; the pattern's length byte stays as it is.
      std::memmove(Step(p, unsigned(current) + 1), Step(p, unsigned(current)), kStepSize * (kSteps - 1 - unsigned(current)));
      InitialStep(Step(p, unsigned(current)), false);
      break;
    case RSCMD_ROTATESTEPS: {
      // At least 1, or `end - kStepSize` would point before the first step. With length 16, a1 ==
      // 0 brings step 15 to the front, any other value sends step 0 to place 15, and steps 16 to
      // 47 stay put.
      const unsigned length = std::clamp<unsigned>(p.b[kOfsLength], 1, kSteps);
      uint8_t* end = steps + kStepSize * length;
      if (a1 == 0) std::rotate(steps, end - kStepSize, end);
      else std::rotate(steps, steps + kStepSize, end);
      break;
    }
    default:
      return false;
  }
  return SendPattern(unsigned(number));
}

}  // namespace Q52230
