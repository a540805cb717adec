#include "standalone/settings/BufferSlider.h"

namespace {
int Down64(int v) { return v / 64 * 64; }
int Up64(int v) { return (v + 63) / 64 * 64; }
}  // namespace

int BufferFrameSize_GetSliderMaxValue(int min, int max) {
  return (min % 64 ? 1 : 0) + (max % 64 ? 1 : 0) + (Down64(max) - Up64(min)) / 64;
}

int BufferFrameSize_SliderValueToBufferSize(int min, int max, int position) {
  const int last = BufferFrameSize_GetSliderMaxValue(min, max);
  if (position <= 0) return min;
  if (position >= last) return max;
  return min % 64 == 0 ? min + 64 * position : 64 * (position - 1) + Up64(min);
}

int BufferFrameSize_BufferSizeToSliderValue(int min, int max, int frames) {
  if (frames <= min) return 0;
  if (frames >= max) return BufferFrameSize_GetSliderMaxValue(min, max);
  return Up64(frames) / 64 - min / 64;
}
