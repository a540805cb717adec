// The editor's main window against the simulated instrument: the LCD shows and follows the instrument's
// current sound, the mode switches put its mode, the arrows step sounds with wrap-around, and realtime knobs
// and host automation meet.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <typeindex>
#include <vector>

#include "Source/Common/Controls/CTabControl.h"
#include "Source/Common/Layers/main/BackgroundLayer.h"
#include "Source/Common/Layers/main/KnobPlate.h"
#include "Source/Common/Layers/main/MainPages.h"
#include "Source/Common/FontManager/FontManager.h"
#include "framework/CLumCtrlCharEditText.h"
#include "framework/CLumDrawContext.h"
#include "framework/CLumCtrlTextSwitch.h"
#include "framework/ResourceManager.h"
#include "style/BmpFontMetrics.h"
#include "model/RemoteSynthChunk.h"
#include "model/XEUtils.h"
#include "plugin/Q95VstEditor.h"
#include "tests/framework/DrawTestUtil.h"
#include "tests/plugin/MainWindowFixture.h"
#include "tests/support/TestWindows.h"

using namespace Q52230;

namespace {

using MainWindow = mainwindowtest::MainWindowTest;
using mainwindowtest::Trimmed;

// Compares the LCD with names and numbers fetched apart from it, then lets the instrument change
// its own program. The change reaches the model first and the LCD only at an idle tick, and the
// test looks at both moments.
TEST_F(MainWindow, TheLcdShowsTheInstrumentsProgramAndFollowsAChangeMadeThere) {
  ASSERT_EQ(eModeProgPlay, synth->GetMode());
  const SSoundIndex now = synth->GetCurSound(false);
  ASSERT_LT(now.bank, 6);
  EXPECT_EQ(XEUtils::GetProgNumberAsString(synth, eModeProgPlay, eBankID(now.bank), now.number),
            Text(BackgroundLayer::kIdSoundNumber));
  EXPECT_EQ(InstrumentProgramName(now.bank, now.number), Trimmed(Text(BackgroundLayer::kIdSoundName)));
  // Searching backwards from position 0 can match only at the start, so this is a test for the
  // prefix.
  EXPECT_EQ(0u, Text(BackgroundLayer::kIdCategory).rfind("Category: ", 0)) << Text(BackgroundLayer::kIdCategory);
  // The LCD has room for the first four characters of the bank's name.
  EXPECT_EQ(XEUtils::GetBankName(synth, eModeProgPlay, eBankID(now.bank)).substr(0, 4), Text(BackgroundLayer::kIdBank));
  int unused = 0;
  const int tempo = XEUtils::GetTempo(synth, unused);
  char expected[16];
  // The tempo is held in hundredths: 12050 prints as 120.50. Below 40.00 the LCD shows dashes in
  // place of a number.
  std::snprintf(expected, sizeof expected, "%03d.%02d", tempo / 100, tempo % 100);
  EXPECT_EQ(tempo > 3999 ? std::string(expected) : "---.--", Text(BackgroundLayer::kIdTempo));

  // A program change made at the instrument, on the global channel.
  const int next = (now.number + 5) % 128;
  // A program change has only two bytes. The new number is 5 further on and wraps at 128, so 125
  // becomes 2, and it differs from the current one in any case.
  const uint8_t change[2] = {uint8_t(0xC0 | synth->GetGlobalChannel()), uint8_t(next)};
  sim.SendRaw(change, 2);
  // This wait does not run the editor's idle tick, unlike IdleUntil, so the model moves on while
  // the LCD still has the old text.
  ASSERT_TRUE(testsupport::WaitFor([&] { return synth->GetCurSound(false).number == next; }));
  EXPECT_NE(InstrumentProgramName(now.bank, next), Trimmed(Text(BackgroundLayer::kIdSoundName)))
      << "shown before the idle tick (or both programs share a name)";
  EXPECT_TRUE(IdleUntil([&] { return InstrumentProgramName(now.bank, next) == Trimmed(Text(BackgroundLayer::kIdSoundName)); }))
      << Text(BackgroundLayer::kIdSoundName);
  EXPECT_EQ(XEUtils::GetProgNumberAsString(synth, eModeProgPlay, eBankID(now.bank), next),
            Text(BackgroundLayer::kIdSoundNumber));

  // The name is shown, never edited here: a double click does not open it.
  CLumControl* name = layer->GetControlById(BackgroundLayer::kIdSoundName, 0);
  EXPECT_EQ(1, layer->OnLumCtrlMouseLButtonDoubleClick(name, 0, 0, 0)) << "consumed";
  EXPECT_EQ(0, static_cast<CLumCtrlCharEditText*>(name)->m_bDoubleClickEdits);

  host.Draw();  // the host asks for the picture, as a composited view draws at its next loop
  const std::string png = zemra::test::SaveWindowPNG(editor, "main-window-panel");
  std::printf("main window: %s\n", png.c_str());
}

TEST_F(MainWindow, EachModeSwitchPutsTheInstrumentsModeAndLightsAlone) {
  struct Case {
    int guiMode;
    uint8_t mode;
  };
  // Each case starts where the one before it ended. In the last one, switch 3 is pressed while
  // already lit, and the instrument goes back to program play because a program was the sound
  // before.
  const Case cases[] = {{0, eModeCombiPlay}, {1, eModeMulti}, {3, eModeGlobal}, {2, eModeProgPlay},
                        {3, eModeGlobal}, {3, eModeProgPlay}};  // global twice goes back to the sound's kind
  for (const Case& c : cases) {
    Press(BackgroundLayer::kIdModeSwitch + c.guiMode, c.guiMode);
    ASSERT_TRUE(IdleUntil([&] { return sim.Mode() == c.mode && synth->GetMode() == c.mode; }))
        << "switch " << c.guiMode << ": the instrument is in mode " << int(sim.Mode());
    // The switch to be lit follows from the mode reached, not from the switch pressed: after the
    // last case it is 2, though 3 was pressed.
    const int lit = c.mode == eModeGlobal ? 3 : c.mode == eModeMulti ? 1 : c.mode == eModeProgPlay ? 2 : 0;
    ASSERT_TRUE(IdleUntil([&] { return layer->GetGUIMode() == lit; })) << "switch " << c.guiMode;
    for (int i = 0; i < 4; ++i) {
      // All four switches and tabs are checked each time, so one that stayed lit or visible from
      // the previous mode is found.
      EXPECT_EQ(i == lit ? 1 : 0, layer->GetControlById(BackgroundLayer::kIdModeSwitch + i, i)->GetIntValue())
          << "after switch " << c.guiMode << ", switch " << i;
      EXPECT_EQ(i == lit, layer->GetMainTab(i)->IsVisible() != 0) << "after switch " << c.guiMode << ", tab " << i;
    }
  }
}

TEST_F(MainWindow, TheFiveTabControlsHoldTheirPagesInTabOrder) {
  struct Case {
    int id;
    std::vector<std::type_index> pages;
  };
  const Case cases[] = {
      {BackgroundLayer::kIdCombiTab,
       {typeid(CombiPlayLayer), typeid(CombiEQLayer), typeid(CombiArpLayer), typeid(CombiCommonLayer),
        typeid(CombiTimbreParamLayer), typeid(CombiKeyVelZoneLayer), typeid(CombiInsertFXLayer),
        typeid(CombiMasterFXLayer)}},
      {BackgroundLayer::kIdMultiTab,
       {typeid(MultiPlayLayer), typeid(MultiEQLayer), typeid(MultiArpLayer), typeid(MultiCommonLayer),
        typeid(MultiTimbreParamLayer), typeid(MultiKeyVelZoneLayer), typeid(MultiInsertFXLayer),
        typeid(MultiMasterFXLayer)}},
      {BackgroundLayer::kIdProgTab,
       {typeid(ProgPlayLayer), typeid(ProgBasicLayer), typeid(ProgPitchLayer), typeid(ProgFilterLayer),
        typeid(ProgAmpLayer), typeid(ProgLFOsLayer), typeid(ProgAMSMixKTrkLayer), typeid(ProgInsertFXLayer),
        typeid(ProgMasterFXLayer)}},
      {BackgroundLayer::kIdProgEasyEditTab, {typeid(ProgEasyPlayLayer), typeid(ProgEasyLayer)}},
      {BackgroundLayer::kIdGlobalTab,
       {typeid(GlobalSoftwareSetupLayer), typeid(GlobalSystemLayer), typeid(GlobalUserScaleLayer),
        typeid(GlobalCategoryNameLayer), typeid(GlobalDrumKitLayer), typeid(GlobalArpeggioPatternLayer)}},
  };
  for (const Case& c : cases) {
    auto* tab = dynamic_cast<CTabControl*>(layer->GetControlById(c.id, 0));
    ASSERT_TRUE(tab) << c.id;
    // The count is asserted first, so that the loop below asks only for pages that exist and an
    // extra page at the end is noticed too.
    ASSERT_EQ(int(c.pages.size()), tab->GetTabPageCount()) << c.id;
    for (size_t i = 0; i < c.pages.size(); ++i) {
      ITabPage* page = tab->GetTabPageLayer(int(i));
      ASSERT_TRUE(page);
      // This compares the exact class of each page. A cast would also accept a class derived from
      // the expected one.
      EXPECT_EQ(c.pages[i], std::type_index(typeid(*page))) << c.id << " page " << i;
    }
  }
  EXPECT_FALSE(layer->GetControlById(BackgroundLayer::kIdProgEasyEditTab, 0)->IsVisible()) << "built and hidden";
  // Page 7 of the program tab is the insert effects page, as the table above has just confirmed.
  EXPECT_TRUE(dynamic_cast<ProgInsertFXLayer*>(layer->GetMainTab(2)->GetTabPageLayer(7))->WithSetup());
}

TEST_F(MainWindow, TheArrowsStepSoundsAndWrapAround) {
  struct Case {
    const char* what;
    uint8_t mode;
    SSoundIndex from;
    bool up;
    SSoundIndex to;
  };
  // Stepping runs through the banks as one ring of 128 sounds each. Program bank 16 is followed by
  // bank 0, while the last combination bank is worked out from the bank count.
  const Case cases[] = {
      {"program up in a bank", eModeProgPlay, {2, 10}, true, {2, 11}},
      {"program up past the last bank", eModeProgPlay, {16, 127}, true, {0, 0}},
      {"program down past the first bank", eModeProgPlay, {0, 0}, false, {16, 127}},
      {"program down into the bank below", eModeProgPlay, {3, 0}, false, {2, 127}},
      {"combination down past the first bank", eModeCombiPlay, {0, 0}, false,
       {uint8_t(XEUtils::GetBankCount(synth, eModeCombiPlay) - 1), 127}},
  };
  for (const Case& c : cases) {
    synth->PutMode(eMode(c.mode));
    synth->PutCurSound(c.from);
    // The model takes the new sound at once, without waiting for the instrument. That gives the
    // step a known starting point.
    ASSERT_EQ(c.from.number, synth->GetCurSound(true).number) << c.what;
    const SSoundIndex before = synth->GetCurSound(true);
    Press(c.up ? BackgroundLayer::kIdArrowUp : BackgroundLayer::kIdArrowDown);
    // The result is not checked here: if nothing moves, the two comparisons below fail and print
    // where the sound stands.
    IdleUntil([&] { const SSoundIndex s = synth->GetCurSound(true); return s.bank != before.bank || s.number != before.number; });
    const SSoundIndex now = synth->GetCurSound(true);
    EXPECT_EQ(c.to.bank, now.bank) << c.what;
    EXPECT_EQ(c.to.number, now.number) << c.what;
  }
}

TEST_F(MainWindow, MultisStepOverEmptyOnesAndStepDownStopsAtTheFirst) {
  synth->PutMode(eModeMulti);
  CHUNK_REMOTESYNTH* image = synth->GetRawChunkPtr();
  // Marks every multi as filled first, so the ones emptied next are the only gaps whatever the
  // instrument held. A first trailer byte of 0 means filled, 1 means empty.
  for (int n = 0; n < 128; ++n) image->song[n].trailer[0] = 0;
  for (int n : {1, 2, 3, 6}) image->song[n].trailer[0] = 1;  // empty
  synth->PutCurSound({0, 5});
  ASSERT_EQ(5, synth->GetCurSound(true).number);
  // From 5 the step tries 6, finds it empty and lands on 7. The function returns the number it
  // reached.
  EXPECT_EQ(7, layer->ProgramNumberInc()) << "6 is empty";
  synth->PutCurSound({0, 4});
  EXPECT_EQ(0, layer->ProgramNumberDec()) << "3, 2 and 1 are empty";
  EXPECT_EQ(0, synth->GetCurSound(true).number);
  // Now 0 is empty as well, so the way down from 4 finds nothing filled. It must end at 0 all the
  // same, and not wrap round to the top.
  image->song[0].trailer[0] = 1;
  synth->PutCurSound({0, 4});
  EXPECT_EQ(0, layer->ProgramNumberDec()) << "every multi below is empty: the first, never past it";
}

TEST_F(MainWindow, HostAutomationMovesTheRealtimeKnobAtTheNextIdle) {
  ISection* rtc = synth->GetRealtimeControl();
  ASSERT_TRUE(rtc);
  rtc->PutParamI(BackgroundLayer::kRealtimeSet, 0);
  editor->OnIdle();
  CLumControl* knob = layer->GetControlById(BackgroundLayer::kIdRTKnob, 0);
  ASSERT_TRUE(knob);
  host.SetParameter(0, 1.0f);
  PARAMDESC desc{};
  ASSERT_TRUE(rtc->GetParamDesc(BackgroundLayer::kRealtimeKnob, &desc));
  // The knob counts from 0 whatever the parameter's minimum is, so full scale from the host is the
  // width of the range.
  ASSERT_TRUE(IdleUntil([&] { return knob->GetIntValue() == desc.maxValue - desc.minValue; }))
      << "the knob at " << knob->GetIntValue();
  host.SetParameter(0, 0.0f);
  editor->OnIdle();
  EXPECT_EQ(0, knob->GetIntValue()) << "one idle tick after the host's change";

  // The user's move is the host's automation of the same parameter.
  host.ClearRecords();
  // The knob's value is the parameter's less its minimum. The handler adds the minimum again, and
  // the parameter ends at 64.
  layer->OnLumCtrlIntValueChanged(knob, 64 - desc.minValue);
  bool told = false;
  // The host may have received other calls as well, so the list is searched for an automation of
  // parameter 0.
  for (const VstHost::Call& call : host.Calls())
    if (call.opcode == audioMasterAutomate && call.index == 0) told = true;
  EXPECT_TRUE(told);
  EXPECT_EQ(64, rtc->GetParamI(BackgroundLayer::kRealtimeKnob));
}

TEST_F(MainWindow, TheKnobLabelsOfEachSetFitTheirPlates) {
  ISection* rtc = synth->GetRealtimeControl();
  ASSERT_TRUE(rtc);
  tagLumBmpFontInfo* font = FontManager::mInstance->GetBmpFontInfo("FontMiniMoji5");
  ASSERT_TRUE(font && font->image);
  // The TONE set comes last on purpose, because the check after the loop reads a label of that
  // set.
  for (int set : {2, 0}) {  // the ARP and TONE names; USER shows the sound's assignments
    rtc->PutParamI(BackgroundLayer::kRealtimeSet, set);
    // The set's switch is awaited so that the labels measured are those of the new set and not of
    // the one before.
    ASSERT_TRUE(IdleUntil([&] { return layer->GetControlById(BackgroundLayer::kIdRTKnobSet + set, set)->GetIntValue() == 1; }));
    for (int i = 0; i < 4; ++i) {
      CLumControl* label = layer->GetControlById(BackgroundLayer::kIdKnobLabel + i, 0);
      const std::string text = Text(BackgroundLayer::kIdKnobLabel + i);
      // The spacing after the last letter is no ink.
      EXPECT_LE(LumGetBmpTextWidth(font, text.c_str()) - kBmpLetterSpacing, label->GetRect().right - label->GetRect().left)
          << "set " << set << ": \"" << text << "\"";
    }
  }
  EXPECT_EQ("RESONANCE", Text(BackgroundLayer::kIdKnobLabel + 1)) << "after the TONE set";
  host.Draw();
  std::printf("knob labels: %s\n", zemra::test::SaveWindowPNG(editor, "main-window-knob-labels").c_str());

  // USER shows the first line of the program's knob assigns, the controller number being the second.
  rtc->PutParamI(BackgroundLayer::kRealtimeSet, 1);
  synth->PutMode(eModeProgPlay);
  ISection* program = synth->GetEditBuffer(eModeProgPlay);
  // A name wider than its plate is set on two lines, each whole on the plate.
  const struct {
    // `assign` is the value written to the program, `shown` the control's whole text, and `lines`
    // how the plate breaks it up. The text stays in one piece even where it is drawn on two lines.
    int assign;
    const char* shown;
    std::vector<std::string> lines;
  } assigns[] = {{1, "Knob Mod1", {"Knob Mod1"}},
                 {4, "Knob Mod4", {"Knob Mod4"}},
                 {13, "Cutoff", {"Cutoff"}},
                 {23, "SW1 Mod", {"SW1 Mod"}},
                 {0, "Off", {"Off"}},
                 {29, "MIDI CC000", {"MIDI CC000"}},
                 {6, "Portamento Time", {"Portamento", "Time"}},
                 {21, "LFO1 Pitch Depth", {"LFO1 Pitch", "Depth"}},
                 {5, "Master Volume", {"Master", "Volume"}},
                 {26, "Multi Purpose", {"Multi", "Purpose"}}};
  for (const auto& a : assigns) {
    // Parameter 12 holds the first knob's assignment and 13 the second's. Neighbouring cases have
    // different names, so the wait can't pass on the label left by the previous one.
    program->PutParamI(12, a.assign);
    ASSERT_TRUE(IdleUntil([&] { return Text(BackgroundLayer::kIdKnobLabel) == a.shown; }))
        << "assign " << a.assign << " shows \"" << Text(BackgroundLayer::kIdKnobLabel) << "\"";
    auto* plate = dynamic_cast<KnobPlate*>(layer->GetControlById(BackgroundLayer::kIdKnobLabel, 0));
    ASSERT_TRUE(plate);
    EXPECT_EQ(plate->Lines(), a.lines) << a.shown;
    for (const std::string& line : plate->Lines())
      EXPECT_LE(LumGetBmpTextWidth(font, line.c_str()) - kBmpLetterSpacing, plate->GetWidth() - 2 * KnobPlate::kMargin)
          << line;
    // The lines are stacked at the font's text height, with one pixel more for the whole block,
    // and must still end inside the plate.
    EXPECT_LE(int(plate->Lines().size()) * font->textHeight + 1, plate->GetHeight()) << a.shown;
  }
  program->PutParamI(12, 6);
  program->PutParamI(13, 21);
  ASSERT_TRUE(IdleUntil([&] { return Text(BackgroundLayer::kIdKnobLabel + 1) == "LFO1 Pitch Depth"; }));
  host.Draw();
  std::printf("USER knob labels on two lines: %s\n",
              zemra::test::SaveWindowPNG(editor, "main-window-user-knob-two-lines").c_str());
  // Only the first knob goes back to a short name. The second keeps its two lines, so this picture
  // shows both kinds side by side.
  program->PutParamI(12, 1);
  ASSERT_TRUE(IdleUntil([&] { return Text(BackgroundLayer::kIdKnobLabel) == "Knob Mod1"; }));
  host.Draw();
  std::printf("USER knob labels: %s\n", zemra::test::SaveWindowPNG(editor, "main-window-user-knob-labels").c_str());
}

TEST(MainWindowText, TempoIsShownAndTypedInHundredths) {
  // 4000 is the lowest tempo that is shown as a number; 3999 and negative values give dashes.
  const std::pair<int, const char*> shown[] = {{12000, "120.00"}, {4000, "040.00"}, {30000, "300.00"},
                                               {3999, "---.--"}, {-1, "---.--"}};
  for (const auto& [t, text] : shown) EXPECT_EQ(text, BackgroundLayer::TempoText(t)) << t;
  // A single digit after the point counts as tenths: "120.5" is 12050, while "120.05" is 12005. A
  // point with nothing behind it adds nothing, and empty text gives -1, which is not a tempo.
  const std::pair<const char*, int> typed[] = {{"120.5", 12050}, {"120.50", 12050}, {"120.05", 12005},
                                               {"98", 9800}, {"98.", 9800}, {"", -1}};
  for (const auto& [text, t] : typed) EXPECT_EQ(t, BackgroundLayer::ParseTempoText(text)) << text;
  // Half a beat in milliseconds is 30000 divided by the tempo: 250 at 120 and 750 at 40. Zero and
  // negative tempos give 0 and must not reach the division.
  const std::pair<int, int> halfBeat[] = {{120, 250}, {300, 100}, {40, 750}, {0, 0}, {-1, 0}};
  for (const auto& [bpm, ms] : halfBeat) EXPECT_EQ(ms, TempoLedTimer::HalfPeriodMs(bpm)) << bpm;
}

}  // namespace
