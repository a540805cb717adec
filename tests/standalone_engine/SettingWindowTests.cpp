// The settings window driven as a script, headless: choosing a device, its channels and buffer, the
// MIDI inputs and clock, applying and saving, and the next start restoring the same; device changes.
#include "tests/standalone_engine/SettingWindowFixture.h"

using namespace setting_window_test;
namespace fs = std::filesystem;

TEST(BufferSlider, PositionsAreTheMultiplesOf64InTheRange) {
  EXPECT_EQ(BufferFrameSize_GetSliderMaxValue(32, 8192), 128);
  struct Case {
    int min, max, position, frames;
  };
  // Position 0 is the minimum itself, the last position is the maximum, and those between are the
  // multiples of 64. From 100 to 1000 the first multiple is 128 at position 1, then 128 + 13 * 64
  // = 960 at position 14, and 1000 closes the range at 15.
  const Case cases[] = {{32, 8192, 0, 32},    {32, 8192, 1, 64},   {32, 8192, 4, 256},   {32, 8192, 127, 8128},
                        {32, 8192, 128, 8192}, {64, 4096, 0, 64},  {64, 4096, 1, 128},   {64, 4096, 63, 4096},
                        {100, 1000, 1, 128},  {100, 1000, 14, 960}, {100, 1000, 15, 1000}};
  // Both directions are checked on each row, so a position survives the way to a size and back.
  for (const Case& c : cases) {
    EXPECT_EQ(BufferFrameSize_SliderValueToBufferSize(c.min, c.max, c.position), c.frames) << c.min << " " << c.position;
    EXPECT_EQ(BufferFrameSize_BufferSizeToSliderValue(c.min, c.max, c.frames), c.position) << c.min << " " << c.frames;
  }
  // 200 lies between 192 at position 3 and 256 at position 4. A size above the range, as in the
  // next check, stops at the last position.
  EXPECT_EQ(BufferFrameSize_BufferSizeToSliderValue(32, 8192, 200), 4) << "a size between positions goes up";
  EXPECT_EQ(BufferFrameSize_BufferSizeToSliderValue(32, 8192, 16384), 128);
}

TEST_F(SettingWindowTest, ChoicesAreAppliedSavedAndRestoredAtTheNextStart) {
  SettingWindowModel& w = SettingWindowControls();
  w.output.value = OutputItem("Studio");
  // The first item is the empty choice, so the device index is one less than the popup's value.
  outChanged(w.output.value - 1, 0);
  EXPECT_EQ(w.channel.items, (std::vector<std::string>{"Output 1 / Output 2", "Output 3 / Output 4"}));
  EXPECT_EQ(w.clock.items, (std::vector<std::string>{"Internal", "Word Clock"}));
  w.stream.value = 2;  // 32Bits/48000Hz/4CH
  streamChanged();
  w.channel.value = 2;
  w.buffer.value = 4;
  bufferSliderReleased();
  EXPECT_EQ(w.text[0], "(256)");
  // The latency in milliseconds: 256 / 48000 s = 5.33 ms. It depends on the format as well, which
  // is why the stream is chosen first.
  EXPECT_EQ(w.text[1], "5.33");
  w.clock.value = 2;
  // The first argument is the zero-based input, the second the popup's item counted from 1, with
  // the empty choice as item 1. The enabled flags below count from 0, so item 3 is enabled[2].
  midiPopupChanged(0, 3);  // Pads in input 1
  midiPopupChanged(2, 2);  // Keys in input 3
  EXPECT_FALSE(w.midi[1].enabled[2]) << "Pads is taken by input 1";
  EXPECT_FALSE(w.midi[1].enabled[1]) << "Keys is taken by input 3";
  EXPECT_FALSE(w.midi[2].enabled[2]);
  UpdateClockSourcePopup(0);
  EXPECT_EQ(w.midi[3].items, (std::vector<std::string>{" -- ", "Keys Out", "Pads Out"})) << "clock-list order";
  w.midi[3].value = 3;
  // The knob mode counts from 0 and its popup from 1: mode 0 comes back as value 1 after the
  // restart.
  SetSettingDialogOtherSettings(true, 80, 0);

  ASSERT_TRUE(setupPressed(true));
  EXPECT_EQ(getCurrentAudioDeviceID(), studio);
  EXPECT_EQ(getCurrentBufferFrameSize(), 256u);
  EXPECT_EQ(getCurrentFormat().sampleRate, 48000.0);
  // The second channel pair begins at zero-based channel (2 - 1) * 2 = 2.
  EXPECT_EQ(getFirstOutputChannel(), 2u);
  EXPECT_EQ(Device_GetCurrentClockSourceID(studio), 2u);
  EXPECT_TRUE(isPlaying());
  EXPECT_EQ(LastAppliedSettings().inputs[0].endpoint, midi[1].endpoint);
  EXPECT_EQ(LastAppliedSettings().inputs[2].endpoint, midi[0].endpoint);
  EXPECT_EQ(LastAppliedSettings().clock.endpoint, midi[1].endpoint);
  ASSERT_TRUE(fs::exists(standalone::getSettingFilePath()));

  // The next start: audio off, fresh controls, the file read and applied without saving.
  finishAudio();
  // The order is that of a start: the graph, fresh controls, then the file. As StartWindow has
  // cleared the model, whatever is found in it below was read from the file.
  setupGraph(tone_engine::kTone, client);
  StartWindow();
  // The result is true when something saved could not be restored as it was.
  EXPECT_FALSE(loadSettings(true)) << "everything was found again";
  ASSERT_TRUE(setupPressed(false));
  EXPECT_EQ(getCurrentAudioDeviceID(), studio);
  EXPECT_EQ(getCurrentBufferFrameSize(), 256u);
  EXPECT_EQ(getCurrentFormat().sampleRate, 48000.0);
  EXPECT_EQ(getFirstOutputChannel(), 2u);
  EXPECT_EQ(w.midi[0].value, 3);
  EXPECT_EQ(w.midi[2].value, 2);
  EXPECT_EQ(w.midi[3].value, 3);
  EXPECT_EQ(w.clock.value, 2);
  EXPECT_EQ(w.knob.value, 1);
  EXPECT_TRUE(w.autoStop);
  EXPECT_EQ(w.text[2], "80%");
  EXPECT_EQ(LastAppliedSettings().inputs[0].endpoint, midi[1].endpoint);
  EXPECT_EQ(LastAppliedSettings().clock.endpoint, midi[1].endpoint);
}

TEST_F(SettingWindowTest, AVanishedDeviceRewritesTheFileWithoutItButKeepsTheInputs) {
  SettingWindowModel& w = SettingWindowControls();
  w.output.value = OutputItem("Desk");
  outChanged(w.output.value - 1, 0);
  midiPopupChanged(0, 2);
  ASSERT_TRUE(setupPressed(true));
  compat::audio::RemoveFakeDevice(desk);
  // Called directly, in place of the notice of a changed device list. The save above had put Desk
  // in the file, so the empty name read below shows that the file was written anew.
  HardwareDevicesChanged();
  EXPECT_EQ(getCurrentAudioDeviceID(), 0u);
  EXPECT_FALSE(LastAppliedSettings().canPlay);
  standalone::SaveData d;
  std::vector<std::string> notes;
  standalone::ReadSettingsFile(standalone::getSettingFilePath(), d, notes);
  EXPECT_EQ(d.deviceName, "");
  EXPECT_EQ(d.inputs[0].endpointName, "Out");
  EXPECT_EQ(d.inputs[0].deviceName, "Keys");
  EXPECT_EQ(d.inputs[0].record.uniqueID, 101);
}

TEST_F(SettingWindowTest, AFailingApplicationIsSaidAndTheFormerSettingsComeBack) {
  SettingWindowModel& w = SettingWindowControls();
  w.output.value = OutputItem("Desk");
  outChanged(w.output.value - 1, 0);
  midiPopupChanged(0, 2);
  // Applied without saving, so the former settings exist only in memory and the recovery below
  // cannot have taken them from a file.
  ASSERT_TRUE(setupPressed(false));
  ASSERT_TRUE(isPlaying());
  // The studio device with a clock position outside its list.
  w.output.value = OutputItem("Studio");
  outChanged(w.output.value - 1, 0);
  // Studio has two clock sources, so position 5 makes the application fail after another device
  // and input were already chosen.
  w.clock.value = 5;
  midiPopupChanged(0, 3);
  compat::headless::ExpectAlert("Cannot set settings to audio device.", 1);
  EXPECT_FALSE(setupPressed(true));
  EXPECT_EQ(getCurrentAudioDeviceID(), desk);
  EXPECT_TRUE(isPlaying()) << "audio is back as it was";
  EXPECT_EQ(LastAppliedSettings().inputs[0].endpoint, midi[0].endpoint);
  // Saving was asked for, yet a failed application must leave no file behind.
  EXPECT_FALSE(fs::exists(standalone::getSettingFilePath()));
}

TEST_F(SettingWindowTest, CancelWithoutAFileResetsTheControlsToTheDefaults) {
  SettingWindowModel& w = SettingWindowControls();
  w.output.value = OutputItem("Desk");
  outChanged(w.output.value - 1, 0);
  midiPopupChanged(1, 2);
  SetSettingDialogOtherSettings(true, 50, 0);
  // No file was written in this test, so the controls fall back to the defaults: knob mode 2,
  // shown as item 3, and no automatic stop.
  recoverAfterCancel();
  EXPECT_EQ(w.output.value, 1);
  EXPECT_EQ(w.text[0], "(0)");
  EXPECT_FALSE(w.buffer.active);
  EXPECT_EQ(w.midi[1].value, 1);
  EXPECT_TRUE(w.midi[0].enabled[1]) << "the entry input 2 held is free again";
  EXPECT_FALSE(w.autoStop);
  EXPECT_EQ(w.knob.value, 3);
  EXPECT_EQ(getCurrentAudioDeviceID(), 0u) << "nothing is applied";
}

TEST_F(SettingWindowTest, ASavedDeviceThatIsGoneOrAChangedFormatIsReported) {
  SettingWindowModel& w = SettingWindowControls();
  w.output.value = OutputItem("Desk");
  // The 2 chooses the second format, 48000 Hz, which the later Desk does not have.
  outChanged(w.output.value - 1, 2);
  ASSERT_TRUE(setupPressed(true));
  finishAudio();
  compat::audio::RemoveFakeDevice(desk);
  setupGraph(tone_engine::kTone, client);
  StartWindow();
  // Desk is gone, so the load reports a difference and the output falls back to the empty first
  // item.
  EXPECT_TRUE(loadSettings(true));
  EXPECT_EQ(w.output.value, 1);

  // The same name again with other formats: the first one stands in, with the alert.
  compat::audio::DeviceSpec spec;
  spec.name = "Desk";
  spec.outputs = {{{PCMFormat(96000, 32, 2, true)}}};
  spec.rates = {{96000, 96000}};
  spec.rate = 96000;
  compat::audio::AddFakeDevice(spec);
  StartWindow();
  // Expected before the load, which raises it. Desk is found by name this time, but its only
  // format is 96000 Hz, so the saved one has no match.
  compat::headless::ExpectAlert("Device format changed", 1);
  EXPECT_TRUE(loadSettings(true));
  EXPECT_EQ(w.output.value, OutputItem("Desk"));
  EXPECT_EQ(w.stream.value, 1);
}
