#pragma once
// The audio engine: the opened plug-in unit rendered to the chosen output device. Each device cycle asks
// the unit for two channels of 32-bit float, fades them in and out over 50 ms around start and stop,
// and converts them into the device's format and onto the two chosen device channels.
//
// Threads: everything here runs on the main thread except Process (the device's IO thread). Device
// notices are handed to the main thread as idle tasks, so the engine's state is changed only there and
// only while the IO procedure is stopped; the fade gain is the one value both threads write.
#include <string>

#include "compat/audio/AudioHardware.h"
#include "compat/audio/AUMIDIController.h"
#include "compat/audio/AudioUnit.h"
#include "compat/midi/CoreMIDI.h"

// What the engine calls back in the settings window (set at start-up).
struct AudioEngineHost {
  // Puts the buffer slider on `frames` for the format and makes it the current buffer size.
  void (*setFrameSizeControl)(AudioDeviceID device, const AudioStreamBasicDescription& format, UInt32 frames);
  // Resets the settings window from the settings file, then applies it without saving.
  void (*recoverAfterCancel)();
  bool (*setupPressed)(bool save);
};
void AudioEngine_SetHost(const AudioEngineHost& host);

// Opens the component, probes it, maps every channel of `controller` (when given) to it and starts the
// MIDI manager over it. Throws TMWNullException (no component) or TMWMacOSException.
void setupGraph(const ComponentDescription& description, MIDIClientRef client,
                AUMIDIControllerRef controller = nullptr);
// The same over the application's MIDI client and controller.
void setupGraph(const ComponentDescription& description);
AudioUnit getSynthUnit();

// Attaches the engine to a device; never throws. A failure is alerted and the engine recovers once
// (recoverAfterCancel, then setupPressed(false)); `cancelled` then reports it.
bool graphSetOutputDeviceAndStream(AudioDeviceID device, bool anyRate, const AudioStreamBasicDescription& format,
                                   UInt32 frames, UInt32 firstOutputChannel, bool setClockSource, UInt32 clockSourceID,
                                   bool allowDeviceFrames, bool& cancelled);
void graphSetOutputDeviceToNone();
void uninitializeDevice();

// Throws TMWMacOSException when the unit cannot be initialised or the device started.
void startGraph();
// Returns whether audio was playing.
bool stopGraph();
bool isPlaying();

void InitializeInternalData(const AudioStreamBasicDescription& format, UInt32 frames);
// True when the device's first output stream format or buffer size differs from the engine's.
bool CheckDeviceFormatChanged(AudioStreamBasicDescription& format, UInt32& frames);
// The main thread's side of a device notice: re-initialises for a changed format or buffer size.
void HandleDeviceFormatChanged();

void finishAudio();

AudioDeviceID getCurrentAudioDeviceID();
AudioStreamBasicDescription getCurrentFormat();
UInt32 getCurrentBufferFrameSize();
uint64_t GetDeviceStartTime();
// Frames rendered between the starts of the first measured and the latest cycle since audio last
// started, and the clock time between them.
void GetRenderedFrames(uint64_t& frames, double& seconds);
UInt32 getFirstOutputChannel();

// Where the two output channels lie in the device's buffers (-1: beyond the device's channels).
struct ChannelPlacement {
  int firstBuffer = -1, firstChannel = -1, secondBuffer = -1, secondChannel = -1;
};
ChannelPlacement getChannelPlacement();
int getConverterCount();
// The fade's gain and its step per cycle (0.0 to 1.0).
float getFadingGain();
float getFadingStep();
