/*
 * Turns clock ticks into a tempo: Tick stores usable intervals in a ring, and Update averages the
 * newest ones, with the last published tempo setting how many it takes.
 */
#include "standalone/midi/MidiClockTempo.h"

#include <algorithm>
#include <cmath>

namespace standalone {

void MidiClockTempo::Tick(uint64_t micros) {
  if (haveLast && micros > lastTick && micros - lastTick <= kMaxIntervalMicros) {
    intervals[writeIndex] = micros - lastTick;
    writeIndex = (writeIndex + 1) % kRing;
    recorded = std::min(recorded + 1, kRing);
  }
  // A reversed stamp leaves the later one in place, while a long gap still moves it, so the next
  // tick is measured afresh.
  if (!haveLast || micros > lastTick) lastTick = micros;
  haveLast = true;
}

void MidiClockTempo::Update() {
  if (recorded == 0) return;
  const int t = int(std::clamp(Tempo(), kMinTempo, kMaxTempo));
  // The window widens with the tempo: 5 intervals at 20 BPM up to 99 at 300 BPM.
  const int n = std::min((94 * t - 1880) / 280 + 5, recorded);
  double sum = 0;
  for (int k = 1; k <= n; ++k) sum += double(intervals[(writeIndex - k + kRing) % kRing]);
  const double average = sum / n;
  // The divisor damps corrections more as the tempo rises: 1 at 20 BPM, 4 at 120, 10 at 300.
  const int m = (9 * t - 180) / 280 + 1;
  smoothed = smoothed > 0 ? (average - smoothed) / m + smoothed : average;
  const double bpm = std::floor(2500000.0 / smoothed + 0.5);  // 60,000,000 / 24 microseconds per tick
  tempo.store(std::clamp(bpm, kMinTempo, kMaxTempo), std::memory_order_relaxed);
}

uint32_t CalcMIDISampleOffset(uint64_t stampNanos, uint64_t renderStartNanos, double sampleRate, uint32_t frames) {
  if (renderStartNanos == 0 || stampNanos <= renderStartNanos || frames == 0 || !(sampleRate > 0)) return 0;
  const double offset = double(stampNanos - renderStartNanos) * sampleRate / 1e9 + 0.5;
  // Compared as doubles, so a huge offset is clamped before the cast could overflow.
  return offset >= double(frames - 1) ? frames - 1 : uint32_t(offset);
}

}  // namespace standalone
