/*
 * Runs one effect slot: the effect type selects the parameter table and the initial block, and
 * some parameters are then derived from others. PrepareParamDesc adjusts descriptions as they are
 * read, while OnParamChanged reacts to an edit by announcing changed captions or ranges or by
 * recomputing the time-over indicators. ResetFXType does a whole type change; an owner that calls
 * InitFXType alone must fill the block and notify listeners itself.
 */
#include "model/FXSection.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "model/InitChunks.h"
#include "model/Tables.h"
#include "model/TimeOverTable.h"

namespace Q52230 {
namespace {

// Note-length divisors by base note: 1/32, 1/24, 1/16, 1/12, 1/8, 1/6, 1/4, 1/3, 1/2, 1/1.
const int8_t lengthtbl[] = {32, 24, 16, 12, 8, 6, 4, 3, 2, 1};
constexpr int kLastBaseNote = 9;
constexpr int kMidiBpm = 3999;  // "MIDI": follow the sound's tempo

// The graphic EQ's band captions by band layout.
constexpr unsigned kGEQ = 8;
constexpr int kGEQLayout = 0, kGEQFirstBand = 2, kGEQBands = 7, kGEQLayouts = 12;
const char* const SGEQ7LABELS[kGEQLayouts][kGEQBands] = {
    {"80Hz", "220Hz", "500Hz", "1kHz", "2.5kHz", "6.3kHz", "16kHz"},
    {"120Hz", "320Hz", "630Hz", "1.2kHz", "3.2kHz", "8kHz", "18kHz"},
    {"63Hz", "180Hz", "550Hz", "1.2kHz", "3.2kHz", "7.5kHz", "18kHz"},
    {"80Hz", "120Hz", "420Hz", "1.5kHz", "3kHz", "6.5kHz", "10kHz"},
    {"160Hz", "320Hz", "750Hz", "1.5kHz", "3kHz", "6kHz", "12kHz"},
    {"120Hz", "250Hz", "500Hz", "1kHz", "2kHz", "4kHz", "8kHz"},
    {"80Hz", "120Hz", "160Hz", "250Hz", "320Hz", "500Hz", "630Hz"},
    {"63Hz", "120Hz", "250Hz", "500Hz", "1kHz", "2kHz", "4kHz"},
    {"800Hz", "1kHz", "1.2kHz", "1.6kHz", "2.5kHz", "3.2kHz", "4kHz"},
    {"320Hz", "500Hz", "800Hz", "1.2kHz", "2kHz", "3.2kHz", "5kHz"},
    {"5kHz", "6.3kHz", "8kHz", "10kHz", "12.5kHz", "16kHz", "18kHz"},
    {"1kHz", "2kHz", "4kHz", "6.3kHz", "8kHz", "12.5kHz", "16kHz"},
};

// Auto reverse: its "Reverse Time" range depends on "Rec Mode".
constexpr unsigned kAutoReverse = 76;
constexpr int kRecMode = 0, kReverseTime = 8, kRecModeMulti = 1;
constexpr int kReverseTimeMulti = 222, kReverseTimeSingle = 354;

// Only these two are brought up to date when the slot is reinitialised.
bool RecomputedOnReinit(unsigned type) { return type == 78 || type == 79; }

std::span<const TimeOverDelay> Delays(const TimeOverRule& r) { return {r.delays, r.delayCount}; }

bool IsIndicator(const TimeOverRule& r, int sub) {
  for (const TimeOverDelay& d : Delays(r))
    for (int8_t i : std::span(d.indicators, d.indicatorCount))
      if (i == sub) return true;
  return false;
}

// Covers the parameters the calculation reads, not the indicators it writes. An absent adjust is
// negative and so matches no parameter.
bool IsInput(const TimeOverRule& r, int sub) {
  for (const TimeOverDelay& d : Delays(r)) {
    if (d.bpm == sub) return true;
    for (const TimeOverTap& t : std::span(d.taps, d.tapCount))
      if (t.baseNote == sub || t.times == sub || t.adjust == sub) return true;
  }
  return false;
}

}  // namespace

bool CFXSectionImpl::Init(IHostProxy* host, unsigned int type, eMode mode, int pidBase, void* block) {
  // Set first, since the table and the initial block passed on below are both picked by the
  // clamped type; anything above 193 becomes 193.
  fxType = ClampType(type);
  return CSectionImplBaseT::Init(host, TABLEARRAY_FX[fxType], mode, pidBase, block, kBlockSize,
                                 VINITCHUNK_FX + kBlockSize * fxType);
}

void CFXSectionImpl::InitFXType(unsigned int type) {
  // Fetched before the lock is taken, so the host isn't called with it held.
  const unsigned char pmid = host ? host->GetPMID() : 0;
  // The pages read the table while the MIDI thread reinitialises the slot for a received sound.
  CLumAutoLock hold(StateLock());
  fxType = ClampType(type);
  table = CParamTable::GetInstance(TABLEARRAY_FX[fxType], pmid);
  initData = VINITCHUNK_FX + kBlockSize * fxType;
}

void CFXSectionImpl::ResetFXType(unsigned int type) {
  // Clamped here as well as in InitFXType, because the copy below already uses the type as an
  // offset. The block is filled before the table is swapped and listeners are told, so they
  // rebuild from the new values.
  type = ClampType(type);
  if (data) std::memcpy(data, VINITCHUNK_FX + kBlockSize * type, kBlockSize);
  InitFXType(type);
  OnReinitialized(nullptr);
}

bool CFXSectionImpl::PrepareParamDesc(unsigned index, PARAMDESC* out) const {
  if (!CSectionImplBaseT::PrepareParamDesc(index, out)) return false;
  if (out->pid == -1) return true;
  const int sub = sectiondetail::SubBase(out->pid, pidBase);
  if (const TimeOverRule* rule = FindTimeOverRule(fxType); rule && IsIndicator(*rule, sub))
    out->flags |= PFLAG_READONLY;
  if (fxType == kGEQ && sub >= kGEQFirstBand && sub < kGEQFirstBand + kGEQBands) {
    // The stored layout may come from a damaged record: the nearest row applies.
    int layout = std::clamp(GetParamI_AvoidToCallISectionsPrepareParamDesc(Pid(kGEQLayout)), 0, kGEQLayouts - 1);
    // With layout 5, parameter 4 is the third band and reads "500Hz"; a stored layout of 40 is
    // treated as 11.
    out->caption = SGEQ7LABELS[layout][sub - kGEQFirstBand];
  }
  if (fxType == kAutoReverse && sub == kReverseTime) {
    bool multi = GetParamI_AvoidToCallISectionsPrepareParamDesc(Pid(kRecMode)) == kRecModeMulti;
    out->maxValue = multi ? kReverseTimeMulti : kReverseTimeSingle;
  }
  return true;
}

void CFXSectionImpl::OnParamChanged(int pid, eChgSource) {
  FireOnSectionParamChanged(pid);
  const int sub = pid & 0xFF;
  if (fxType == kGEQ) {
    // The graphic EQ's type isn't one that OnReinitialized recomputes, so this only makes
    // listeners rebuild.
    if (sub == kGEQLayout) OnReinitialized(nullptr);  // every band caption changes
  } else if (fxType == kAutoReverse) {
    // Only the maximum moves; the stored Reverse Time isn't altered here.
    if (sub == kRecMode) FireOnSectionParamPropsChanged(Pid(kReverseTime));
  } else if (const TimeOverRule* rule = FindTimeOverRule(fxType); rule && IsInput(*rule, sub)) {
    updatetimeoverhelper();
  }
}

void CFXSectionImpl::OnReinitialized(SModeChangeInfo*) {
  FireOnSectionReinitialized();
  // Other types with a time-over rule keep their stored indicators until one of their inputs
  // changes or updatetimeoverhelper is called directly.
  if (RecomputedOnReinit(fxType)) updatetimeoverhelper();
}

void CFXSectionImpl::updatetimeoverhelper() {
  const TimeOverRule* rule = FindTimeOverRule(fxType);
  if (!rule || !host) return;
  const int tempo = host->GetRemoteTempo();
  for (const TimeOverDelay& d : Delays(*rule)) {
    const int bpm = GetParamI(Pid(d.bpm));
    // Room for three taps per delay: a rule with more would write past the end.
    bool over[3] = {};
    bool any = false;
    for (unsigned i = 0; i < d.tapCount; ++i) {
      const TimeOverTap& t = d.taps[i];
      int adjust = t.adjust >= 0 ? GetParamI(Pid(t.adjust)) : 0;
      over[i] = timeoverhelper(rule->limit, tempo, bpm, GetParamI(Pid(t.baseNote)), GetParamI(Pid(t.times)), adjust);
      any = any || over[i];
    }
    // Shown and stored, never sent: the instrument keeps its own.
    constexpr unsigned kShowOnly = PUTFLAG_NOTIFY | PUTFLAG_OVERRIDE;
    // With equal counts each tap has its own indicator; otherwise the first one stands for the
    // whole delay and lights when any tap is over.
    if (d.indicatorCount == d.tapCount) {
      for (unsigned i = 0; i < d.indicatorCount; ++i) PutParamIEx(Pid(d.indicators[i]), over[i], kShowOnly, eChgEdit);
    } else {
      PutParamIEx(Pid(d.indicators[0]), any, kShowOnly, eChgEdit);
    }
  }
}

bool CFXSectionImpl::timeoverhelper(int limit, int tempo, int bpm, int baseNote, int times, int adjust) {
  // 3999 still follows the sound's tempo; 4000 is the effect's own 40.00 BPM.
  const int64_t inUse = bpm > kMidiBpm ? bpm : tempo;
  if (inUse <= 0) return true;  // no tempo: the delay never ends
  // Callers pass row-limited values; the clamp keeps a stray index off the table.
  const int64_t divisor = lengthtbl[std::clamp(baseNote, 0, kLastBaseNote)];
  // A whole note is four beats, or 24000000 ms divided by the tempo in hundredths. At 12000, one
  // quarter note (divisor 4) gives 500 ms. The 64-bit product matters: from 90 notes on it would
  // overflow 32 bits.
  const int64_t ms = int64_t(times) * 24000000 / (inUse * divisor);
  // 500 ms is 24000 samples, and an adjust of 1000, ten percent, adds 2400. A delay exactly at the
  // limit is not over.
  const int64_t samples = ms * 48 + ms * adjust * 48 / 10000;
  return samples > limit;
}

}  // namespace Q52230
