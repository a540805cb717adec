#pragma once
// The buffer slider's positions over a format's frame range [min, max]: position 0 is min, the last
// position max, and the positions between are the multiples of 64 inside the range, or for a device that
// takes powers of two only (a sound server) the powers of two inside it.
int BufferFrameSize_GetSliderMaxValue(int min, int max, bool powersOfTwo = false);
int BufferFrameSize_SliderValueToBufferSize(int min, int max, int position, bool powersOfTwo = false);
int BufferFrameSize_BufferSizeToSliderValue(int min, int max, int frames, bool powersOfTwo = false);
