#pragma once
// Scripted audio devices for tests: a test replaces the system's devices by fakes of any shape (formats,
// rate ranges, stream layouts, clock sources, refused buffer sizes), lets them vanish or change by
// themselves, and drives their cycles on its own thread when they are not clocked.
#include "compat/audio/AudioDevice.h"

namespace compat::audio {

// Removes every device, the null device and JACK's included, so that the list holds only what the test
// adds; RestoreSystemDevices brings the system's own back. Both raise the device-list notice.
void ClearDevicesForTest();
void RestoreSystemDevices();
AudioDeviceID AddFakeDevice(const DeviceSpec& spec);
// The device vanishes: it leaves the list (notice) and every later call on its id fails.
void RemoveFakeDevice(AudioDeviceID device);
// false: reading the device list itself fails.
void SetDeviceListReadable(bool readable);
// Runs `cycles` cycles of a device on the caller's thread; false when nothing is started on it.
bool PumpDevice(AudioDeviceID device, int cycles);
// The last cycle's output of one of the device's buffers, as float samples.
std::vector<float> LastDeviceOutput(AudioDeviceID device, size_t buffer);
// The device changes by itself, as when another program changes it.
void ChangeDeviceFrames(AudioDeviceID device, UInt32 frames);
void ChangeDeviceClockSource(AudioDeviceID device, UInt32 source);
// Returns once every notice queued so far has reached its listeners.
void FlushAudioNotices();
// The name JACK clients open under from now on. Tests on parallel servers each need their own: JACK binds
// a client's notification socket at a path made of the client's name alone, whatever the server.
void SetJackClientName(const std::string& name);

// A linear PCM format: float or signed integer, packed, interleaved unless said.
AudioStreamBasicDescription PCMFormat(Float64 rate, UInt32 bits, UInt32 channels, bool isFloat = false,
                                      bool nonInterleaved = false);

}  // namespace compat::audio
