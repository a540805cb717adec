#pragma once
// The engine over the tone plug-in of this folder's install tree, with fake devices only and a MIDI
// client of its own; alerts are captioned as in the application.
#include <gtest/gtest.h>

#include <string>

#include "compat/audio/Components.h"
#include "compat/audio/FakeAudio.h"
#include "compat/toolbox/Headless.h"
#include "standalone/Alerts.h"
#include "standalone/engine/AudioEngine.h"

namespace tone_engine {

inline const ComponentDescription kTone{MakeOSType("aumu"), MakeOSType("VZMR"), MakeOSType("VAEL"), 0, 0};

inline void Open(MIDIClientRef& client) {
  compat::audio::SetComponentFolderForTest(std::string(ZEMRA_TEST_INSTALL) + "/lib/vst");
  CFStringRef title = CFStringCreateWithCString(nullptr, "Zemra Editor", kCFStringEncodingUTF8);
  TMWAlert::SetTitleText(title);
  CFRelease(title);
  compat::audio::ClearDevicesForTest();
  CFStringRef name = CFStringCreateWithCString(nullptr, "Patina", kCFStringEncodingUTF8);
  ASSERT_EQ(MIDIClientCreate(name, nullptr, nullptr, &client), noErr);
  CFRelease(name);
  setupGraph(kTone, client);
}

inline void Close(MIDIClientRef client) {
  finishAudio();
  compat::audio::RestoreSystemDevices();
  compat::audio::SetComponentFolderForTest("");
  MIDIClientDispose(client);
  EXPECT_EQ(compat::headless::PendingScriptEntries(), 0u);
  compat::headless::ClearScript();
}

}  // namespace tone_engine
