#pragma once
// The host's parameter values are floats 0..1; the instrument's are integers. CParameter converts both
// ways so that an integer survives the round trip through the host. The two listener interfaces are
// what the main window layer implements for the editor; the effect takes the panel's own MIDI.
#include <cstdint>

class CParameter {
 public:
  static float Regulate(float value, float min, float max) { return (value - min) / (max - min); }
  static float Convert(float x, float min, float max) { return min + x * (max - min); }
  static int Quantize(float x, int count, int offset) { return Clamp(int(float(count) * x), count) + offset; }
  static bool SwitchOn(float x) { return x >= 0.5f; }
  static float RegulateFromInt(int value, int count, int offset) {
    if (count < 2) return 0.f;
    return float(Clamp(value - offset, count)) / float(count - 1);
  }
  // The half step taken off keeps a value the host got from RegulateFromInt on its own integer.
  static int QuantizeToInt(float x, int count, int offset) {
    if (count < 1) return offset;
    return Clamp(int(float(count) * x - 1.f / (2.f * float(count))), count) + offset;
  }

 private:
  static int Clamp(int v, int count) { return v < 0 ? 0 : v > count - 1 ? count - 1 : v; }
};

class CParamListener {
 public:
  virtual ~CParamListener() = default;
  virtual void OnSetParameter(long index, float value) {
    (void)index;
    (void)value;
  }
};

class IMIDIReceiver {
 public:
  virtual ~IMIDIReceiver() = default;
  virtual void OnMidiIn(unsigned char status, unsigned char data1, unsigned char data2) = 0;
};

// The plug-in effect's queue of what the editor's keyboard, wheels and All Sound Off play (main thread).
class IGUIMidiSink {
 public:
  virtual ~IGUIMidiSink() = default;
  virtual void MidiInFromGUI(uint8_t status, uint8_t data1, uint8_t data2) = 0;
};
