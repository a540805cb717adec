#pragma once
// The tempo of a MIDI clock input (24 ticks per beat): a smoothed tick interval over a window that
// grows with the tempo. Ticks without a usable interval (the first one, equal or reversed stamps, a
// gap after a stopped clock) are not measured, and the tempo stays within 20 to 300 BPM.
#include <atomic>
#include <cstdint>

namespace standalone {

class MidiClockTempo {
 public:
  static constexpr int kRing = 100;
  static constexpr double kMinTempo = 20.0;
  static constexpr double kMaxTempo = 300.0;
  // Longer than a tick at 10 BPM: the clock stopped in between, so this is no interval.
  static constexpr uint64_t kMaxIntervalMicros = 250000;

  // One tick received at `micros` (host time in microseconds). Reader thread.
  void Tick(uint64_t micros);
  // After a packet list that held at least one tick. Reader thread.
  void Update();
  // Any thread.
  double Tempo() const { return tempo.load(std::memory_order_relaxed); }

 private:
  uint64_t lastTick = 0;
  bool haveLast = false;
  uint64_t intervals[kRing] = {};
  int writeIndex = 0;
  int recorded = 0;  // intervals stored so far, up to kRing
  double smoothed = 0.0;
  std::atomic<double> tempo{120.0};
};

// Frames from the render cycle's start to a packet's time stamp (both in nanoseconds), within
// 0 .. frames - 1. Packets stamped "now" (0), stamped before the cycle started, or received before the
// first cycle go at offset 0.
uint32_t CalcMIDISampleOffset(uint64_t stampNanos, uint64_t renderStartNanos, double sampleRate, uint32_t frames);

}  // namespace standalone
