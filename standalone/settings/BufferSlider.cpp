/*
 * Converts between slider positions and buffer sizes, on a grid of 64 frames or of powers of two.
 * Both conversions pin the ends to min and max and must count positions as the maximum does.
 */
#include "standalone/settings/BufferSlider.h"

namespace {
int Down64(int v) { return v / 64 * 64; }
int Up64(int v) { return (v + 63) / 64 * 64; }
// The smallest power of two above `v`.
int NextPowerOfTwo(int v) {
  int p = 1;
  while (p <= v) p *= 2;
  return p;
}
}  // namespace

int BufferFrameSize_GetSliderMaxValue(int min, int max, bool powersOfTwo) {
  if (powersOfTwo) {
    if (max <= min) return 0;
    int last = 0;
    for (int p = NextPowerOfTwo(min); p < max; p *= 2) ++last;
    return last + 1;
  }
  // An end off the grid adds a position: 100 to 1000 gives 1 + 1 + (960 - 128) / 64 = 15.
  return (min % 64 ? 1 : 0) + (max % 64 ? 1 : 0) + (Down64(max) - Up64(min)) / 64;
}

int BufferFrameSize_SliderValueToBufferSize(int min, int max, int position, bool powersOfTwo) {
  const int last = BufferFrameSize_GetSliderMaxValue(min, max, powersOfTwo);
  if (position <= 0) return min;
  if (position >= last) return max;
  if (powersOfTwo) return NextPowerOfTwo(min) << (position - 1);
  return min % 64 == 0 ? min + 64 * position : 64 * (position - 1) + Up64(min);
}

int BufferFrameSize_BufferSizeToSliderValue(int min, int max, int frames, bool powersOfTwo) {
  if (frames <= min) return 0;
  if (frames >= max) return BufferFrameSize_GetSliderMaxValue(min, max, powersOfTwo);
  if (powersOfTwo) {
    // The first position at or above the count.
    int position = 1;
    for (int p = NextPowerOfTwo(min); p < frames; p *= 2) ++position;
    return position;
  }
  // Rounds up to the next position: with min 100, 200 frames give 256 / 64 - 1 = 3, which reads
  // back as 256.
  return Up64(frames) / 64 - min / 64;
}
