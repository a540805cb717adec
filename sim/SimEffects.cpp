// The instrument's "time over" indicators of its tempo delays: a tap whose delay is longer than the effect's
// memory lights its indicator, recomputed from the tap's settings and the tempo in use.
#include <algorithm>

#include "model/Tables.h"
#include "sim/SimParams.h"

namespace zemra::sim {
namespace {

using namespace Q52230;

// Sub-ids name parameters within one effect's table. Since 0 is a valid sub-id, absence has to be
// marked by -1.
struct Tap {
  int baseNote, times, adjust;  // sub-ids; adjust -1: none
};
struct Delay {
  int limit;  // samples
  int bpm;
  Tap taps[3];
  int indicators[3];  // one per tap; -1: none. A single indicator stands for every tap.
};
struct TimeOver {
  int type;
  Delay delays[2];
};
constexpr Tap kNoTap{-1, -1, -1};
constexpr Delay kNoDelay{0, -1, {kNoTap, kNoTap, kNoTap}, {-1, -1, -1}};
// The effect type is the key, and the order of rows does not matter. Unused places are filled with
// kNoTap and kNoDelay, which the loops in `UpdateTimeOver` recognise by their -1; type 171 is the
// one with two delays.
constexpr TimeOver kTimeOver[] = {
    {63, {{253952, 15, {{16, 17, -1}, kNoTap, kNoTap}, {18, -1, -1}}, kNoDelay}},
    {78, {{262143, 0, {{2, 3, -1}, {5, 6, -1}, {8, 9, -1}}, {11, -1, -1}}, kNoDelay}},
    {79, {{131071, 0, {{2, 3, 4}, {6, 7, 8}, kNoTap}, {5, 9, -1}}, kNoDelay}},
    {80, {{131071, 17, {{18, 20, -1}, {19, 21, -1}, kNoTap}, {0, 1, -1}}, kNoDelay}},
    {81, {{122431, 26, {{27, 29, -1}, {28, 30, -1}, kNoTap}, {12, 13, -1}}, kNoDelay}},
    {82, {{131071, 23, {{24, 26, -1}, {25, 27, -1}, kNoTap}, {0, 1, -1}}, kNoDelay}},
    {83, {{261663, 1, {{2, 3, -1}, kNoTap, kNoTap}, {30, -1, -1}}, kNoDelay}},
    {135, {{131071, 22, {{23, 24, -1}, {25, 26, -1}, kNoTap}, {31, 32, -1}}, kNoDelay}},
    {143, {{131071, 15, {{16, 17, -1}, {18, 19, -1}, kNoTap}, {24, 25, -1}}, kNoDelay}},
    {150, {{131071, 15, {{16, 17, -1}, {18, 19, -1}, kNoTap}, {24, 25, -1}}, kNoDelay}},
    {170, {{131071, 15, {{16, 17, -1}, {18, 19, -1}, kNoTap}, {24, 25, -1}}, kNoDelay}},
    {156, {{131071, 14, {{15, 16, -1}, {17, 18, -1}, kNoTap}, {23, 24, -1}}, kNoDelay}},
    {161, {{131071, 23, {{24, 25, -1}, {26, 27, -1}, kNoTap}, {32, 33, -1}}, kNoDelay}},
    {165, {{131071, 17, {{18, 19, -1}, {20, 21, -1}, kNoTap}, {26, 27, -1}}, kNoDelay}},
    {168, {{131071, 17, {{18, 19, -1}, {20, 21, -1}, kNoTap}, {26, 27, -1}}, kNoDelay}},
    {171,
     {{131071, 10, {{11, 12, -1}, {13, 14, -1}, kNoTap}, {27, 28, -1}},
      {131071, 18, {{19, 20, -1}, {21, 22, -1}, kNoTap}, {30, 31, -1}}}},
    {186, {{253952, 18, {{19, 21, -1}, {20, 22, -1}, kNoTap}, {9, 10, -1}}, kNoDelay}},
    {190, {{522802, 12, {{13, 14, -1}, kNoTap, kNoTap}, {16, -1, -1}}, kNoDelay}},
    {191, {{524287, 0, {{2, 3, -1}, {5, 6, -1}, {8, 9, -1}}, {11, -1, -1}}, kNoDelay}},
    {192, {{262143, 0, {{2, 3, 4}, {6, 7, 8}, kNoTap}, {5, 9, -1}}, kNoDelay}},
};
// Note lengths by base note, from a thirty-second to a whole note.
constexpr int kNoteLength[] = {32, 24, 16, 12, 8, 6, 4, 3, 2, 1};

class Slot {
 public:
  Slot(uint8_t* data, size_t room, const TABLEDESC& table) : data(data), room(room), table(table) {}
  // A parameter as the instrument uses it: inside its row's limits.
  int Get(int sub) const {
    const PARAMDESC* row = FindRow(table, sub);
    // The upper limit is raised to the lower one where a row has them reversed, because std::clamp
    // is undefined for such a pair. A sub-id without a row reads as 0.
    return row ? std::clamp(ReadRaw(data, room, *row), row->minValue, std::max(row->minValue, row->maxValue)) : 0;
  }
  void Put(int sub, int v) const {
    if (const PARAMDESC* row = FindRow(table, sub)) PutField(data, room, *row, v);
  }

 private:
  uint8_t* data;
  size_t room;
  const TABLEDESC& table;
};

// Works out the tap's time from tempo, note and multiplier, then compares it in samples with the
// limit. At tempo 12000, note 6 (length 4) and times 5, t is 120000000 / 48000 = 2500, or 120000
// samples, which fits 131071; times 6 gives 144000 and is over.
bool Over(const Slot& slot, const Delay& d, const Tap& tap, int soundTempo) {
  const int bpm = slot.Get(d.bpm);
  // The effect's own tempo counts from 4000 up; any lower value hands over to the tempo of the
  // sound.
  const long long tempo = bpm > 3999 ? bpm : soundTempo;
  // The clamp keeps the index inside the ten entries of kNoteLength.
  const int note = std::clamp(slot.Get(tap.baseNote), 0, 9);
  // Must come before the division, which a tempo of 0 would break.
  if (tempo <= 0) return false;
  const long long t = slot.Get(tap.times) * 24000000LL / (tempo * kNoteLength[note]);
  const int adjust = tap.adjust < 0 ? 0 : slot.Get(tap.adjust);
  // The adjustment is in ten-thousandths of the time: 1000 on t = 2500 adds 12000 samples, taking
  // 120000 to 132000, past a limit of 131071.
  return t * 48 + t * adjust * 48 / 10000 > d.limit;
}

}  // namespace

void UpdateTimeOver(uint8_t* data, size_t room, int type, int soundTempo) {
  // The type indexes the table array on the next line, so anything outside 0 to 193 has to leave
  // here.
  if (type < 0 || type > 193) return;
  const Slot slot(data, room, TABLEARRAY_FX[type]);
  for (const TimeOver& entry : kTimeOver) {
    if (entry.type != type) continue;
    for (const Delay& d : entry.delays) {
      if (d.bpm < 0) continue;
      // No second indicator means that the first one speaks for all taps of this delay, as for
      // type 78, whose three taps share sub-id 11.
      const bool single = d.indicators[1] < 0;
      bool any = false;
      for (int i = 0; i < 3 && d.taps[i].baseNote >= 0; ++i) {
        const bool over = Over(slot, d, d.taps[i], soundTempo);
        any = any || over;
        // Zero is written too, so an indicator goes out again once its tap fits.
        if (!single) slot.Put(d.indicators[i], over ? 1 : 0);
      }
      if (single) slot.Put(d.indicators[0], any ? 1 : 0);
    }
  }
}

}  // namespace zemra::sim
