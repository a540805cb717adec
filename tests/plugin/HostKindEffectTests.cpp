// How the effect meets each kind of host: what it calls itself, which setProgram calls after a chunk it
// takes for echoes, and the answers that are the same for every host.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "plugin/Q95VstEditor.h"
#include "tests/plugin/PluginFixture.h"

using namespace Q52230;

namespace {

using plugintest::EffectOf;
using plugintest::PluginFolders;

// setProgram calls 1, 2 and 3 after a setChunk: which of them selected their program.
TEST(HostKinds, SkipCountsProductAndIdleTimerFollowTheHost) {
  struct Case {
    const char* product;
    int32_t version;
    const char* ourProduct;
    bool selected[3];
    bool idleTimer;
  } cases[] = {
      {"Zemra Plug-In EditorHost", 1, "Zemra Editor", {true, true, true}, true},
      {"Plain Host", 0x3000, "Zemra Plug-In Editor", {true, true, true}, true},
      {"Cubase VST", 0x2008, "Zemra Plug-In Editor", {false, false, true}, true},
      {"Cubase VST", 0x2007, "Zemra Plug-In Editor", {false, true, true}, true},
      {"Live", 0, "Zemra Plug-In Editor", {false, false, true}, true},
      {"Zemra Plug-In EditorRTAS", 0, "Zemra Plug-In Editor", {true, true, true}, false},
      {"Zemra Plug-In EditorAU", 0, "Zemra Plug-In Editor", {true, true, true}, true},
      {"", 0, "Zemra Plug-In Editor", {true, true, true}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.product);
    PluginFolders folders;
    VstHost host;
    host.SetProduct(c.product, c.version);
    ASSERT_TRUE(host.Start(&ZemraEditorCreateEffectInstance)) << host.Error();
    Q52230Vst* effect = EffectOf(host);
    EXPECT_EQ(c.ourProduct, host.Text(effGetProductString, 0, kVstMaxProductStrLen));
    EXPECT_EQ(c.idleTimer, effect->GetVstEditor()->WantsIdleTimer());
    EXPECT_EQ(std::string(c.product) == "Zemra Plug-In EditorAU", effect->IsHostAUWrapper());
    EXPECT_EQ(std::string(c.product) == "Zemra Plug-In EditorRTAS", effect->IsHostRTASWrapper());

    const std::string chunk = host.GetChunk(false);
    // Never an echo after a getChunk: every known host's count is 0.
    host.SetProgram(5);
    EXPECT_EQ(5, host.GetProgram());
    ASSERT_EQ(1, host.SetChunk(chunk.data(), int32_t(chunk.size()), false));
    for (int i = 0; i < 3; ++i) {
      host.SetProgram(10 + i);
      EXPECT_EQ(c.selected[i], host.GetProgram() == 10 + i) << "setProgram call " << i + 1;
    }
  }
}

TEST(HostKinds, AnswersEveryHostGetsAlike) {
  PluginFolders folders;
  VstHost host;
  ASSERT_TRUE(host.Start(&ZemraEditorCreateEffectInstance)) << host.Error();
  struct CanDo {
    const char* text;
    bool yes;
  } canDo[] = {{"receiveVstMidiEvent", true}, {"sendVstEvents", true}, {"receiveVstTimeInfo", true},
               {"Q52230", true},              {"", false},             {"sendVstTimeInfo", false}};
  for (const CanDo& c : canDo) EXPECT_EQ(c.yes, host.CanDo(c.text)) << c.text;
  EXPECT_EQ(0, host.Dispatch(effCanDo, 0, 0, nullptr));

  VstPinProperties pin{};
  EXPECT_EQ(0, host.Dispatch(effGetInputProperties, 0, 0, &pin));
  EXPECT_EQ(0, host.Dispatch(effGetOutputProperties, 2, 0, &pin));
  EXPECT_EQ(0, host.Dispatch(effGetOutputProperties, -1, 0, &pin));
  EXPECT_EQ(1, host.Dispatch(effGetOutputProperties, 1, 0, &pin));
  EXPECT_EQ(kVstPinIsActive | kVstPinIsStereo, pin.flags);
  EXPECT_STREQ("Zemra Plug-In Editor", pin.label);

  EXPECT_EQ(kPlugCategSynth, host.Dispatch(effGetPlugCategory));
  EXPECT_EQ(0x01000000, host.Dispatch(effGetVendorVersion));
  EXPECT_EQ(1, host.Dispatch(effKeysRequired));
  EXPECT_EQ("VAEL", host.Text(effGetVendorString, 0, kVstMaxVendorStrLen));
  bool overran = true;
  EXPECT_EQ("Zemra Plug-In Editor", host.Text(effGetEffectName, 0, kVstMaxEffectNameLen, &overran));
  EXPECT_FALSE(overran);
  EXPECT_EQ(1u, host.CountCalls(audioMasterWantMidi)) << "resume asks for MIDI";

  // Program numbers outside the bank are ignored, and the answer stays a program number.
  host.SetProgram(7);
  for (int bad : {128, 255, -1, 261, 100000}) {  // 261 would wrap to 5
    host.SetProgram(bad);
    EXPECT_EQ(7, host.GetProgram()) << bad;
  }
  // Names are cut to what the host's buffers hold.
  for (int i = 0; i < 128; ++i) {
    bool over = true;
    host.Text(effGetProgramName, 0, kVstMaxProgNameLen, &over);
    ASSERT_FALSE(over);
  }
}

// Hosts list, name and automate the parameters by these answers: every one automatable, its full name in
// the properties and a short name that tells it from the others in the 8 bytes hosts give a name.
TEST(HostKinds, ParametersAreAutomatableWithFullNamesAndDistinctShortOnes) {
  PluginFolders folders;
  VstHost host;
  ASSERT_TRUE(host.Start(&ZemraEditorCreateEffectInstance)) << host.Error();
  const char* const fullNames[16] = {"Filter Cutoff", "Filter Resonance", "EG-Intensity", "EG-Release",
                                     "Knob 1",        "Knob 2",           "Knob 3",       "Knob 4",
                                     "IFX1 On/Off",   "IFX2 On/Off",      "IFX3 On/Off",  "IFX4 On/Off",
                                     "IFX5 On/Off",   "MFX1 On/Off",      "MFX2 On/Off",  "TFX On/Off"};
  std::set<std::string> shortNames;
  for (int i = 0; i < 16; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(1, host.Dispatch(effCanBeAutomated, i));
    // As the host hands it over: zeroed, of the exact size, so a write past it is seen.
    auto properties = std::make_unique<VstParameterProperties>();
    ASSERT_EQ(1, host.Dispatch(effGetParameterProperties, i, 0, properties.get()));
    EXPECT_STREQ(fullNames[i], properties->label);
    bool overran = true;
    const std::string name = host.ParameterName(i, &overran);
    EXPECT_FALSE(overran);
    EXPECT_EQ(name, properties->shortLabel) << "the short label is the parameter's name";
    EXPECT_FALSE(name.empty());
    EXPECT_TRUE(shortNames.insert(name).second) << "\"" << name << "\" names two parameters";
  }
  EXPECT_EQ("Cutoff", host.ParameterName(0));
  EXPECT_EQ("Reso", host.ParameterName(1));

  // Past the 16 rows: nothing to automate, and the host's record stays as it gave it.
  for (int index : {16, -1, 1000}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(0, host.Dispatch(effCanBeAutomated, index));
    VstParameterProperties properties{};
    EXPECT_EQ(0, host.Dispatch(effGetParameterProperties, index, 0, &properties));
    EXPECT_STREQ("", properties.label);
    EXPECT_EQ("", host.ParameterName(index));
  }
  EXPECT_EQ(0, host.Dispatch(effGetParameterProperties, 0, 0, nullptr));
}

TEST(HostKinds, ModeChangesResetTheGlobalChannelsBankSelect) {
  PluginFolders folders;
  VstHost host;
  ASSERT_TRUE(host.Start(&ZemraEditorCreateEffectInstance)) << host.Error();
  Q52230Vst* effect = EffectOf(host);
  struct Case {
    int mode;
    bool reset;
  } cases[] = {{4, true}, {0, true}, {2, true}, {1, false}, {3, false}, {6, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // A bank select on the global channel outside multi mode is kept as pair 0.
    host.Process(16, {{.deltaFrames = 0, .flags = 0, .bytes = {0xB0, 0, 1}}, {.deltaFrames = 0, .flags = 0, .bytes = {0xB0, 32, 3}}});
    host.Process(16);
    // The worker thread keeps them after the audio thread.
    ASSERT_TRUE(
        testsupport::WaitFor([&] { return effect->GetBankSelect(0, 0) == 1 && effect->GetBankSelect(0, 1) == 3; }));
    effect->OnRemoteSynthModeChanged(nullptr, c.mode);
    EXPECT_EQ(c.reset, effect->GetBankSelect(0, 0) == 0xFF && effect->GetBankSelect(0, 1) == 0xFF);
  }
}

// Note bytes from outside count on their 7 bits: a note number of 200 is note 72, never a row past the table.
TEST(HostMidi, HeldNotesCountSevenBitNotesWhateverTheHostSends) {
  PluginFolders folders;
  VstHost host;
  ASSERT_TRUE(host.Start(&ZemraEditorCreateEffectInstance)) << host.Error();
  Q52230Vst* effect = EffectOf(host);
  host.Process(16, {{.deltaFrames = 0, .flags = 0, .bytes = {0x93, 200, 100}}, {.deltaFrames = 1, .flags = 0, .bytes = {0x93, 255, 1}}});
  EXPECT_EQ(1, effect->GetNoteInfo(200 & 0x7F, 1u << 3));
  EXPECT_EQ(1, effect->GetNoteInfo(127, 1u << 3));
  host.Process(16, {{.deltaFrames = 0, .flags = 0, .bytes = {0x83, 200, 0}}});
  EXPECT_EQ(0, effect->GetNoteInfo(72, 0xFFFF));
}

}  // namespace
