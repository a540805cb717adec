#pragma once
// The orders real hosts call the plug-in in, recorded through a stand-in that passes every call on and logs it
// (as tools/HostCallRecorder.cpp does, in the bundle ardour-session.sh is given), for tests that replay them
// against the simulated instrument. Steps that carry a session's own data name it: the
// saved values, the saved chunk.
#include <cstdint>

#include "framework/VstInterface.h"

namespace hostorders {

struct Step {
  enum Kind {
    kDispatch,     // dispatcher(opcode, index, value, nullptr, opt)
    kCanDo,        // effCanDo with `text`
    kSavedValues,  // setParameter of each saved value that differs from what the fresh plug-in shows, by index
    kSavedChunk,   // effSetChunk of the saved chunk; index 0 a bank chunk, 1 a preset chunk
    kAudio,        // audio blocks from here on (the host's engine runs)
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

}  // namespace hostorders
