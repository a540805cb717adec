/*
 * Checks the section that keeps the editor's setup options in a fixed byte record and saves them
 * by key in the preferences. Most tests drive the section alone, with a fake host, and compare
 * what its getters return, the raw record bytes and the stored text. Init ties the section to its
 * record and comes before any other call; PersistLoad and PersistSave then move values between
 * record and preferences. The last test puts the section inside a whole model to see an option
 * reach the effect.
 */
#include "model/SetupSection.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/CLumPreferences.h"
#include "model/InitChunks.h"
#include "tests/synth/SynthTestSupport.h"

using namespace Q52230;

namespace {

// The section works directly on `record`, which is declared before it and so outlives it. Tests
// can therefore look at the bytes behind a value.
class SetupTest : public testing::Test {
 protected:
  void SetUp() override {
    record = INITCHUNK_SETUP;
    setup.Init(&host, &record, nullptr);
  }
  static std::string Stored(const char* key) {
    CLumPreferences p;
    EXPECT_TRUE(p.Open(kPreferencesId));
    char text[300];
    return p.ReadString(key, text, sizeof text, "<none>") == CLumPreferences::kReadStored ? text : "<none>";
  }
  static void Store(const char* key, const char* text) {
    CLumPreferences p;
    ASSERT_TRUE(p.Open(kPreferencesId));
    p.WriteString(key, text);
    p.Synchronize();
  }
  // Asks for the description afresh each time, because the read-only flag depends on the current
  // state of other switches.
  bool ReadOnly(int pid) {
    PARAMDESC d;
    EXPECT_TRUE(setup.GetParamDesc(pid, &d));
    return (d.flags & PFLAG_READONLY) != 0;
  }

  synthtest::TempPreferences preferences;
  fake::Host host;
  CHUNK_SETUP record;
  CSetupSectionImpl setup;
};

}  // namespace

TEST_F(SetupTest, WithNothingStoredEveryOptionTakesItsDefault) {
  ASSERT_TRUE(setup.PersistLoad());
  EXPECT_EQ(std::memcmp(record.b, INITCHUNK_SETUP.b, SIZE_SETUP), 0);
  EXPECT_EQ(setup.GetParamI(SETUP_PROGNUM), -1);
  EXPECT_STREQ(setup.GetParamS(SETUP_PROGNUM).c_str(), "All");
  EXPECT_EQ(setup.GetParamI(SETUP_ALLSW), 1);
  EXPECT_EQ(setup.GetParamI(SETUP_GLOBALSW), 0);
  EXPECT_EQ(setup.GetText(SETUP_MIDIINNAME), "");
  EXPECT_EQ(setup.GetText(SETUP_AUTOLOADFILENAME), "(no file. Do \"Select Auto Load File\" menu)");
}

TEST_F(SetupTest, ReadOnlyStatesFollowTheSwitchesAbove) {
  EXPECT_TRUE(ReadOnly(SETUP_PROGSW));
  EXPECT_TRUE(ReadOnly(SETUP_AUTOLOADDATA));
  EXPECT_FALSE(ReadOnly(SETUP_ALLSW));
  EXPECT_FALSE(ReadOnly(SETUP_PLUGINMIDIOUT)) << "a plain VST host lets MIDI out be chosen";
  setup.PutParamI(SETUP_ALLSW, 0);
  EXPECT_FALSE(ReadOnly(SETUP_PROGSW));
  EXPECT_FALSE(ReadOnly(SETUP_PROGASW));
  setup.PutParamI(SETUP_PROGSW, 0);
  // Bank switches lie 0x100 apart. The cast turns the bound into a negative int, so that it
  // compares with `pid` as a signed number.
  for (int pid = SETUP_PROGASW; pid <= int32_t(0x80008800); pid += 0x100) EXPECT_TRUE(ReadOnly(pid));
  EXPECT_TRUE(ReadOnly(SETUP_PROGNUM));
  EXPECT_FALSE(ReadOnly(SETUP_COMBIASW));
  setup.PutParamI(SETUP_ARPPATSW, 0);
  EXPECT_TRUE(ReadOnly(SETUP_ARPPATNUM));
  EXPECT_FALSE(ReadOnly(SETUP_DRUMKITNUM));
}

TEST_F(SetupTest, TheFilterFollowsTheTransferSwitches) {
  FXBFILTERINFO f;
  ASSERT_TRUE(setup.BuildFilter(&f));
  const uint8_t defaults[12] = {0x8F, 0x80, 0x80, 0xFF, 0x80, 0xBF, 0x80, 0x80, 0x30, 0xFF, 0, 0};
  EXPECT_EQ(std::memcmp(f.b, defaults, 12), 0);

  setup.PutParamI(SETUP_ALLSW, 0);
  // Leaves only banks 0 and 2 on, giving bits 0 and 2 and so 0x05 in byte 5. ALLSW has to be off
  // first for the single switches to count.
  for (int b = 0; b < 6; ++b) setup.PutParamI(SETUP_PROGASW + 0x100 * b, b == 0 || b == 2);
  setup.PutParamI(SETUP_MULTISW, 0);
  // `f` still holds the first result, so the zeros expected below also show that old bits do not
  // survive a rebuild.
  setup.BuildFilter(&f);
  EXPECT_EQ(f.b[5], 0x05);
  EXPECT_EQ(f.b[7], 0x80);
  EXPECT_EQ(f.b[1], 0);
  EXPECT_EQ(f.b[4], 0);
  EXPECT_EQ(f.b[0], 0x0F);
}

TEST_F(SetupTest, OptionsRoundTripThroughThePreferencesWithoutTrailingSpaces) {
  setup.PutParamS(SETUP_MIDIINNAME, "USB-MIDI   ");
  setup.PutParamI(SETUP_ALLSW, 0);
  setup.PutParamI(SETUP_PROGNUM, 12);
  ASSERT_TRUE(setup.PersistSave());
  EXPECT_EQ(Stored("MIDIInName"), "USB-MIDI");
  // An id that belongs to no option makes the save fail instead of saving everything.
  EXPECT_FALSE(setup.PersistSave(0x12345678));

  // A second section on a fresh record can get these values only from the preferences, not from
  // memory.
  CHUNK_SETUP other = INITCHUNK_SETUP;
  CSetupSectionImpl again;
  again.Init(&host, &other, nullptr);
  ASSERT_TRUE(again.PersistLoad());
  EXPECT_EQ(again.GetText(SETUP_MIDIINNAME), "USB-MIDI");
  EXPECT_EQ(again.GetParamI(SETUP_ALLSW), 0);
  EXPECT_EQ(again.GetParamI(SETUP_PROGNUM), 12);
}

// Clearing a port name forgets the port (the next connection searches), in memory and in the preferences.
TEST_F(SetupTest, AnEmptyPortNameIsStoredAsEmpty) {
  const struct {
    int pid;
    const char* key;
    unsigned offset;
  } ports[] = {{SETUP_MIDIINNAME, "MIDIInName", 274}, {SETUP_MIDIOUTNAME, "MIDIOutName", 306}};
  for (const auto& port : ports) {
    SCOPED_TRACE(port.key);
    // A real name is saved first, so that the empty one has something to overwrite.
    setup.PutParamS(port.pid, "USB-MIDI");
    ASSERT_TRUE(setup.PersistSave());
    EXPECT_EQ(setup.PutParamS(port.pid, ""), "");
    EXPECT_EQ(setup.GetText(port.pid), "");
    // In the record an empty name is 32 spaces; the getter trims them to "".
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.b + port.offset), 32), std::string(32, ' '));
    ASSERT_TRUE(setup.PersistSave(port.pid));
    EXPECT_EQ(Stored(port.key), "");

    // This name is not saved, so the load has to replace it with the stored empty text.
    setup.PutParamS(port.pid, "Other Port");
    ASSERT_TRUE(setup.PersistLoad());
    EXPECT_EQ(setup.GetText(port.pid), "") << "the stored empty name was not taken";
  }
  // The last port field covers bytes 306 to 337, so byte 338 would show a write that ran over.
  EXPECT_EQ(record.b[306 + 32], INITCHUNK_SETUP.b[306 + 32]) << "the next field is untouched";
}

// A stored name longer than its field is read whole and cut at the field's end, never replaced by
// the default; the stored value stays as the user left it.
TEST_F(SetupTest, ALongStoredNameIsCutNotDropped) {
  const std::string longName = "Port name that is far longer than its thirty-two bytes";
  Store("MIDIOutName", longName.c_str());
  ASSERT_TRUE(setup.PersistLoad());
  // The cut falls inside a word: "Port name that is far longer tha".
  EXPECT_EQ(setup.GetText(SETUP_MIDIOUTNAME), longName.substr(0, 32));
  EXPECT_EQ(Stored("MIDIOutName"), longName);
  EXPECT_EQ(record.b[306 + 32], INITCHUNK_SETUP.b[306 + 32]) << "the next field is untouched";
}

TEST(SetupInModel, MIDIOutToTheHostReachesTheEffectAtOnce) {
  synthtest::TempPreferences preferences;
  struct Sink : IRTMIDISink {
    // Starts at -1 so that a call with false could be told from no call at all.
    int toDAW = -1;
    void OnRTMIDIIn(long long, const void*, unsigned) override {}
    void SetMIDIOUTtoDAW(bool on) override { toDAW = on; }
    void SetAudioOutCh(int) override {}
  } effect;
  CRemoteSynthImpl model(nullptr, new synthtest::RecordingLink);
  model.SetRTMIDISink(&effect);
  model.GetSetup()->PutParamI(SETUP_PLUGINMIDIOUT, 1);
  EXPECT_EQ(effect.toDAW, 1);
  // The model holds a pointer to a local object, so it is detached before either one goes away.
  model.SetRTMIDISink(nullptr);
}
