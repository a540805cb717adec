#pragma once
// The orders real hosts call the plug-in in, recorded through a stand-in that passes every call on and logs it
// (as tools/HostCallRecorder.cpp does, in the bundle ardour-session.sh is given), for tests that replay them
// against the simulated instrument. Steps that carry a session's own data name it: the
// saved values, the saved chunk.
#include <cstdint>
#include <string>
#include <thread>

#include "framework/VstInterface.h"
#include "tools/VstHost.h"

namespace hostorders {

struct Step {
  enum Kind {
    kDispatch,     // dispatcher(opcode, index, value, nullptr, opt)
    kCanDo,        // effCanDo with `text`
    kSavedValues,  // setParameter of each saved value that differs from what the fresh plug-in shows, by index
    kSavedChunk,   // effSetChunk of the saved chunk; index 0 a bank chunk, 1 a preset chunk
    kAudio,        // audio blocks from here on (the host's engine runs)
    kAudioKnobs,   // setParameter of the saved knobs (0-7) again, from the audio thread between its blocks
  };
  Kind kind;
  int32_t opcode = 0;
  int32_t index = 0;
  intptr_t value = 0;
  float opt = 0;
  const char* text = nullptr;
};

// Ardour 7.3 (headless Lua sessions, its dummy backend) reopening a saved session, all from one thread:
// the saved values that differ from the fresh plug-in's come first, then the session's program
// ("<chunk program=\"0\">") BEFORE the chunk, not after it, and the engine runs once the chunk is taken.
// The instrument is still being connected throughout: a plug-in that holds the program call back until the
// connection ends runs it after the chunk, against the host's order, and reloads the stored program over
// the restored edit buffer. The chunk, given after it, is what the session must end with.
inline constexpr Step kArdourReopen[] = {
    {Step::kDispatch, effOpen},
    {Step::kDispatch, effGetVstVersion},
    {Step::kDispatch, effSetSampleRate, 0, 0, 48000.f},
    {Step::kDispatch, effSetBlockSize, 0, 1024},
    {Step::kCanDo, 0, 0, 0, 0, "bypass"},
    {Step::kSavedValues},
    {Step::kDispatch, effMainsChanged, 0, 1},
    {Step::kDispatch, effSetProgram, 0, 0},
    {Step::kSavedChunk, effSetChunk, 0},
    {Step::kDispatch, effMainsChanged, 0, 1},
    {Step::kAudio},
};

// Ardour 7.3 making a new session with the plug-in, playing it and saving it: the user's values (here
// parameters 0, 1 and 4) while the engine runs, then the bank chunk and the current program it saves beside
// it, and the close.
inline constexpr Step kArdourSave[] = {
    {Step::kDispatch, effOpen},
    {Step::kDispatch, effGetVstVersion},
    {Step::kDispatch, effSetSampleRate, 0, 0, 48000.f},
    {Step::kDispatch, effSetBlockSize, 0, 1024},
    {Step::kCanDo, 0, 0, 0, 0, "bypass"},
    {Step::kDispatch, effMainsChanged, 0, 1},
    {Step::kAudio},
    {Step::kSavedValues},
    {Step::kDispatch, effGetChunk, 0},
    {Step::kDispatch, effGetProgram},
    {Step::kDispatch, effMainsChanged, 0, 0},
    {Step::kDispatch, effClose},
};

// MusE 4.1 (`muse -j`, jackd's dummy backend) reopening a saved project, recorded twice alike. Its session
// file keeps the bank chunk and each value: the values that differ from what the fresh plug-in shows come
// first, from the thread that opens it, then the chunk; no program call. Once the chunk is in, its audio
// thread sets the knobs the user moved again (recorded: 0, 2 and 5 of 0-7, as the plug-in rounds them).
inline constexpr Step kMuseReopen[] = {
    {Step::kDispatch, effOpen},
    {Step::kDispatch, effSetSampleRate, 0, 0, 48000.f},
    {Step::kDispatch, effSetBlockSize, 0, 1024},
    {Step::kDispatch, effMainsChanged, 0, 1},
    {Step::kDispatch, effGetProgram},
    {Step::kSavedValues},
    {Step::kDispatch, effSetSampleRate, 0, 0, 48000.f},
    {Step::kDispatch, effSetBlockSize, 0, 1024},
    {Step::kDispatch, effMainsChanged, 0, 1},
    {Step::kSavedChunk, effSetChunk, 0},
    {Step::kAudio},
    {Step::kAudioKnobs},
};

// MusE 4.1 with the plug-in added, the user's values set from its generic controls (they reach the plug-in
// from its audio thread), the project saved and MusE quit: the bank chunk is all it reads for the save.
inline constexpr Step kMuseSave[] = {
    {Step::kDispatch, effOpen},
    {Step::kDispatch, effSetSampleRate, 0, 0, 48000.f},
    {Step::kDispatch, effSetBlockSize, 0, 1024},
    {Step::kDispatch, effMainsChanged, 0, 1},
    {Step::kDispatch, effGetProgram},
    {Step::kDispatch, effSetSampleRate, 0, 0, 48000.f},
    {Step::kDispatch, effSetBlockSize, 0, 1024},
    {Step::kDispatch, effMainsChanged, 0, 1},
    {Step::kAudioKnobs},
    {Step::kDispatch, effGetChunk, 0},
    {Step::kDispatch, effMainsChanged, 0, 0},
    {Step::kDispatch, effClose},
};

// The saved session a reopen replays.
struct SavedSession {
  std::string chunk;
  float values[16] = {};
};

// A recorded reopen replayed through `host`, which has made the plug-in (its effOpen); false when the
// plug-in refused the saved chunk.
template <size_t N>
bool Replay(VstHost& host, const Step (&steps)[N], const SavedSession& saved) {
  bool taken = true;
  for (const Step& step : steps) {
    switch (step.kind) {
      case Step::kDispatch:
        if (step.opcode != effOpen) host.Dispatch(step.opcode, step.index, step.value, nullptr, step.opt);
        break;
      case Step::kCanDo:
        host.CanDo(step.text);
        break;
      case Step::kSavedValues:
        for (int i = 0; i < 16; ++i)
          if (host.GetParameter(i) != saved.values[i]) host.SetParameter(i, saved.values[i]);
        break;
      case Step::kSavedChunk:
        taken &= host.SetChunk(saved.chunk.data(), int32_t(saved.chunk.size()), step.index != 0) == 1;
        break;
      case Step::kAudio:
        host.Process(1024);
        break;
      case Step::kAudioKnobs:
        std::thread([&] {
          host.Process(1024);
          for (int i = 0; i < 8; ++i) host.SetParameter(i, saved.values[i]);
          host.Process(1024);
        }).join();
        break;
    }
  }
  return taken;
}

}  // namespace hostorders
