// The application shell in the test's process over the built plug-in and its simulated instrument: notes
// the host gives the plug-in reach the instrument through it, each at its place in the audio cycle.
#include "standalone/engine/AudioEngine.h"
#include "tests/standalone/PlugInApp.h"

namespace {

using namespace plugin_app_test;
using PlugInNotes = PlugInApp;

TEST_F(PlugInNotes, NotesFromTheHostReachTheSimulatedInstrumentAtTheirPlacesInTheCycle) {
  testsupport::ScopedTimeScale realTime(1);  // as the plug-in's own clock runs
  Start();

  // Cycles of 8192 frames (186 ms). The notes are given while the graph stands (changing the buffer size
  // stops it), so all of them come in its first cycle and only their sample offsets keep them apart on
  // their way to the instrument. The host's input gives the offsets of what it hears the same way.
  const AudioDeviceID device = getCurrentAudioDeviceID();
  ASSERT_NE(0u, device);
  AudioStreamBasicDescription format{};
  AudioStreamGetPhysicalFormat(GetFirstStreamID(device, false), &format);
  ASSERT_GT(format.sampleRate, 0);
  bool cancelled = false;
  ASSERT_TRUE(graphSetOutputDeviceAndStream(device, false, format, 8192, 0, false, 0, false, cancelled));
  ASSERT_FALSE(isPlaying());
  const int kNotes = 6;
  const UInt32 kFramesApart = 1600;
  for (int i = 0; i < kNotes; ++i)
    ASSERT_EQ(noErr, MusicDeviceMIDIEvent(getSynthUnit(), 0x90, UInt32(0x3C + i), 0x64, UInt32(i) * kFramesApart));
  startGraph();

  std::vector<Heard> notes;
  ASSERT_TRUE(compat::PumpEventsUntil(
      [&] {
        notes.clear();
        for (const Heard& h : ReadLog(log))
          if (h.bytes.size() == 3 && h.bytes[0] == 0x90 && h.bytes[1] >= 0x3C && h.bytes[1] < 0x3C + kNotes)
            notes.push_back(h);
        return notes.size() >= size_t(kNotes);
      },
      60000));
  ASSERT_EQ(size_t(kNotes), notes.size());
  // The plug-in stamps a note with its cycle's time plus its offset; its MIDI output sends it when that
  // time comes. The stamps, not the arrivals, are compared: a busy machine may stall the threads that
  // carry the notes and bunch their arrivals, but never deliver one before its time.
  const uint64_t apart = uint64_t(kFramesApart * 1e6 / format.sampleRate);
  for (int i = 0; i < kNotes; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(0x3C + i, notes[size_t(i)].bytes[1]) << "in the order played";
    EXPECT_EQ(0x64, notes[size_t(i)].bytes[2]);
    EXPECT_NE(0u, notes[size_t(i)].stamp);
    EXPECT_GE(notes[size_t(i)].micros, notes[size_t(i)].stamp) << "heard before it was due";
    if (i) {
      EXPECT_GE(notes[size_t(i)].stamp - notes[size_t(i - 1)].stamp, apart - 1) << "stamped at its offset";
    }
  }
}

}  // namespace
