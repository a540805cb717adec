// A controller device as the standalone host hands it to the plug-in: every switch does its one job (a
// mode, the arpeggiator, the drum track, the sound number, the knob set, or nothing), and every character
// of every display and every LED shows the plug-in's state.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "Source/Common/Layers/main/BackgroundLayer.h"
#include "model/RemoteSynthChunk.h"
#include "model/XEUtils.h"
#include "plugin/PatinaInterface.h"
#include "tests/plugin/PluginFixture.h"

namespace {

using namespace Q52230;

// The standalone host's side: what each controller was last told.
class ShownOnControllers : public IPATINAHOST_patinavstinterface1 {
 public:
  void SetLed_patinavstinterface1(uint32_t target, int32_t id, int32_t state, int32_t) override {
    std::lock_guard<std::mutex> hold(lock);
    led[{target, id}] = state;
  }
  void SetLcd_patinavstinterface1(uint32_t target, int32_t id, int32_t, const char text[8]) override {
    std::lock_guard<std::mutex> hold(lock);
    lcd[{target, id}] = std::string(text, 8);
  }
  void SetLedRt18_patinavstinterface1(uint32_t target, int32_t id, int32_t state, int32_t) override {
    std::lock_guard<std::mutex> hold(lock);
    ledRt18[{target, id}] = state;
  }
  void GetCpuCost_patinavstinterface1(bool*, float*, bool*, float*, bool*) override {}
  void SetCombiMIDIChannel_patinavstinterface1(uint8_t) override {}

  std::string Lcd(uint32_t target, int id) {
    std::lock_guard<std::mutex> hold(lock);
    auto it = lcd.find({target, id});
    return it == lcd.end() ? "(never)" : it->second;
  }
  // 0 lit, 1 dark, -1 never set.
  int Led(uint32_t target, int id, bool rt18 = false) {
    std::lock_guard<std::mutex> hold(lock);
    const auto& leds = rt18 ? ledRt18 : led;
    auto it = leds.find({target, id});
    return it == leds.end() ? -1 : it->second;
  }
  size_t LcdCount(uint32_t target) {
    std::lock_guard<std::mutex> hold(lock);
    size_t n = 0;
    for (const auto& [key, text] : lcd) n += key.first == target;
    return n;
  }

 private:
  std::mutex lock;
  std::map<std::pair<uint32_t, int>, std::string> lcd;
  std::map<std::pair<uint32_t, int>, int> led, ledRt18;
};

constexpr uint32_t kWithDisplays = 1, kLedsOnly = 2;
constexpr int kLit = 0, kDark = 1;

class Controller : public plugintest::ConnectedPlugin {
 protected:
  Controller() { product = std::string(Q52230Vst::kEffectName) + "Host"; }
  void SetUp() override {
    host.SetVendorAnswer(int32_t(kPatinaPropertyID), reinterpret_cast<intptr_t>(&shown));
    ConnectedPlugin::SetUp();
    if (HasFatalFailure()) return;
    synth = effect->GetSynth();
    effect->OnControllerConnected(0, kWithDisplays);
    effect->OnControllerConnected(1, kLedsOnly);
    ASSERT_TRUE(Until([&] { return shown.LcdCount(kWithDisplays) == 5 && shown.Led(kLedsOnly, 0, true) >= 0; }))
        << "a controller that connects is shown everything";
  }
  bool Until(const std::function<bool()>& done) {
    return testsupport::WaitFor([&] {
      host.EffectIdle();
      return done();
    });
  }
  void Press(int id) {
    effect->OnExclusiveFunction08(kWithDisplays, id, true);
    effect->OnExclusiveFunction08(kWithDisplays, id, false);
  }
  int Value(ISection* section, int pid) { return section->GetParamI(pid); }
  int KnobSet() { return synth->GetRealtimeControl()->GetParamI(BackgroundLayer::kRealtimeSet); }
  // Mode and sound number as the main display shows them.
  std::string Main() {
    static const std::map<int, std::string> kLabels = {{eModeProgPlay, "PROG"}, {eModeCombiPlay, "COMB"},
                                                       {eModeMulti, "SEQ "}, {eModeGlobal, "GLOB"}};
    char text[16];
    std::snprintf(text, sizeof text, "%s %03d", kLabels.at(synth->GetMode()).c_str(), synth->GetCurSound(false).number);
    return text;
  }

  ShownOnControllers shown;
  IRemoteSynth* synth = nullptr;
};

TEST_F(Controller, EachModeSwitchSelectsItsModeAndLightsItsLedAlone) {
  const struct {
    int id;
    int mode;
  } switches[] = {{1, eModeCombiPlay}, {2, eModeMulti}, {3, eModeGlobal}, {0, eModeProgPlay}};
  for (const auto& s : switches) {
    SCOPED_TRACE("switch " + std::to_string(s.id));
    Press(s.id);
    ASSERT_TRUE(Until([&] { return synth->GetMode() == s.mode && shown.Led(kWithDisplays, s.id) == kLit; }))
        << "mode " << synth->GetMode();
    ASSERT_TRUE(Until([&] { return shown.Lcd(kWithDisplays, 0) == Main(); }))
        << "'" << shown.Lcd(kWithDisplays, 0) << "', expected '" << Main() << "'";
    for (int led = 0; led < 4; ++led) {
      EXPECT_EQ(led == s.id ? kLit : kDark, shown.Led(kWithDisplays, led)) << "LED " << led;
      EXPECT_EQ(led == s.id ? kLit : kDark, shown.Led(kLedsOnly, led, true)) << "LED " << led << " of the smaller one";
    }
  }
}

TEST_F(Controller, TheArpeggiatorDrumTrackSoundAndKnobSetSwitchesDoTheirOwnJobAndNoOther) {
  Press(0);
  ASSERT_TRUE(Until([&] { return synth->GetMode() == eModeProgPlay; }));
  ISection* arp = nullptr;
  const int arpId = XEUtils::GetArpeggiatorSWId(synth, &arp);
  ASSERT_TRUE(arp && arpId >= 0);
  ISection* drum = nullptr;
  const int drumId = XEUtils::GetDrumTrackSWId(synth, &drum);
  ASSERT_TRUE(drum && drumId >= 0);
  const int number = synth->GetCurSound(false).number < 120 ? synth->GetCurSound(false).number : 0;

  // The arpeggiator, on and off again; the mode stays.
  for (int round = 0; round < 2; ++round) {
    const int before = Value(arp, arpId);
    Press(4);
    ASSERT_TRUE(Until([&] { return Value(arp, arpId) == !before; })) << "the arpeggiator switch";
    ASSERT_TRUE(Until([&] { return shown.Led(kWithDisplays, 4) == (before ? kDark : kLit); }));
    EXPECT_EQ(eModeProgPlay, synth->GetMode()) << "the arpeggiator switch changed the mode";
    EXPECT_EQ(kLit, shown.Led(kWithDisplays, 0));
  }
  // The drum track, where the sound has one; the arpeggiator and the mode stay.
  const int drumBefore = Value(drum, drumId), arpBefore = Value(arp, arpId);
  Press(5);
  Press(8);  // a switch behind it, so that the drum switch's work is done when this one's is
  const int set = KnobSet();
  ASSERT_TRUE(Until([&] { return KnobSet() != set || set < 0; }));
  EXPECT_EQ(XEUtils::GetDrumTrackEnable(synth) ? !drumBefore : drumBefore, Value(drum, drumId));
  EXPECT_EQ(arpBefore, Value(arp, arpId));
  EXPECT_EQ(eModeProgPlay, synth->GetMode());

  // The sound number, up then down; the main display follows.
  synth->PutCurSound({synth->GetCurSound(false).bank, uint8_t(number)});
  Press(7);
  ASSERT_TRUE(Until([&] { return synth->GetCurSound(false).number == number + 1 && shown.Lcd(kWithDisplays, 0) == Main(); }))
      << "'" << shown.Lcd(kWithDisplays, 0) << "'";
  Press(6);
  ASSERT_TRUE(Until([&] { return synth->GetCurSound(false).number == number && shown.Lcd(kWithDisplays, 0) == Main(); }))
      << "'" << shown.Lcd(kWithDisplays, 0) << "'";

  // The knob set steps A, B, C, A; its three LEDs show which.
  for (int press = 0; press < 3; ++press) {
    const int next = (KnobSet() + 1) % 3;
    Press(8);
    ASSERT_TRUE(Until([&] { return KnobSet() == next && shown.Led(kWithDisplays, 8 + next) == kLit; })) << "set " << next;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(i == next ? kLit : kDark, shown.Led(kWithDisplays, 8 + i)) << "set LED " << i;
  }
  // A switch with no job changes nothing.
  const int mode = synth->GetMode(), sound = synth->GetCurSound(false).number, knobs = KnobSet(), arpNow = Value(arp, arpId);
  Press(9);
  Press(8);
  ASSERT_TRUE(Until([&] { return KnobSet() == (knobs + 1) % 3; }));
  EXPECT_EQ(mode, synth->GetMode());
  EXPECT_EQ(sound, synth->GetCurSound(false).number);
  EXPECT_EQ(arpNow, Value(arp, arpId));
}

// The sound's name over three displays, eight characters each, every one in its place; a byte that is no
// printable character shows as a space.
TEST_F(Controller, TheNameDisplaysShowEveryCharacterOfTheNameOnce) {
  Press(0);
  ASSERT_TRUE(Until([&] { return synth->GetMode() == eModeProgPlay; }));
  const char name[SIZE_NAME + 1] = "ABCDEFGHIJKLMNOPQRSTUVW\x01";
  std::memcpy(reinterpret_cast<uint8_t*>(synth->GetRawChunkPtr()) + OFS_PROGEDIT, name, SIZE_NAME);
  Press(8);  // anything the displays follow
  ASSERT_TRUE(Until([&] { return shown.Lcd(kWithDisplays, 2) == "ABCDEFGH"; })) << "'" << shown.Lcd(kWithDisplays, 2) << "'";
  EXPECT_EQ("IJKLMNOP", shown.Lcd(kWithDisplays, 3));
  EXPECT_EQ("QRSTUVW ", shown.Lcd(kWithDisplays, 4));
  EXPECT_EQ(Main(), shown.Lcd(kWithDisplays, 0));
  EXPECT_EQ(8u, shown.Lcd(kWithDisplays, 1).size());
  EXPECT_EQ(0u, shown.LcdCount(kLedsOnly)) << "the controller without displays was sent text";
}

}  // namespace
