// The layout checker over the whole editor against the simulated instrument: the panel with every page of
// every mode and each of their sub-level tabs, every browser and dialog; and the checker's own faults shown
// on a small page made wrong on purpose.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include "Source/Common/Controls/CLumCtrlLFOGraph.h"
#include "Source/Common/Controls/CTabControl.h"
#include "Source/Common/Controls/CXBCtrlFxRoutingGraph.h"
#include "Source/Common/Controls/XEKnob.h"
#include "Source/Common/Controls/XESelector.h"
#include "Source/Common/Controls/XEStaticBmp.h"
#include "Source/Common/Controls/XEStaticText.h"
#include "Source/Common/FontManager/FontManager.h"
#include "Source/Common/Layers/combimulti/CombiMultiInsertFXLayer.h"
#include "Source/Common/Layers/combimulti/CombiMultiMasterFXLayer.h"
#include "Source/Common/Layers/dialogs/AboutLayer.h"
#include "Source/Common/Layers/framework/CTabPageLayer.h"
#include "Source/Common/Layers/framework/XEControlContainer.h"
#include "Source/Common/Layers/main/ModalLayer.h"
#include "Source/Common/Layers/program/ProgLFOsLayer.h"
#include "Source/Common/Layers/framework/XELayerBase.h"
#include "Source/Common/Layers/framework/XESynthLayer.h"
#include "framework/LumWindow.h"
#include "model/StringConverter.h"
#include "tests/plugin/EditorWindowFixture.h"
#include "sim/SimInstrument.h"
#include "tests/plugin/LayoutChecker.h"
#include "tests/plugin/LayoutGraphRules.h"

using namespace Q52230;
using layoutcheck::LayoutChecker;

namespace {

// The memories the sweeps read: three seeds, and two with every name as long as its list allows (a field sized
// for one memory's names meets its longest only there).
struct Memory {
  const char* name;
  uint32_t seed;
  bool longestNames;
};
constexpr Memory kMemories[] = {{"seed-1", 1, false},
                                 {"seed-7", 7, false},
                                 {"longest-names", 1, true},
                                 {"seed-42", 42, false},
                                 {"seed-7-longest-names", 7, true}};

// The faults the editor still shows, a line each, as the checker words them: the sweeps fail on any other fault
// (a new one names its memory, page, control and measure) and on a listed one that is gone (its line is then
// taken out). ZEMRA_LAYOUT_KNOWN_FAULTS=PREFIX writes the faults found to PREFIX.MEMORY.SWEEP instead.
std::set<std::string> KnownFaults() {
  std::set<std::string> known;
  std::ifstream in(ZEMRA_LAYOUT_FAULTS_FILE);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') known.insert(line);
  return known;
}

using layoutcheck::Lines;

// The faults found in one memory's sweep against the list: "new: ..." and "gone: ..." lines, empty when they
// agree.
std::string AgainstKnown(const std::string& found, const Memory& memory, const std::string& sweep) {
  const std::set<std::string> seen = Lines(found), all = KnownFaults();
  if (const char* out = std::getenv("ZEMRA_LAYOUT_KNOWN_FAULTS")) {
    std::ofstream(std::string(out) + "." + memory.name + "." + sweep) << found;
    return "";
  }
  const std::string ours = std::string(memory.name) + ": ";
  // The pages' lines name no other sweep.
  const auto ofSweep = [&](const std::string& line) {
    if (sweep != "pages") return line.rfind(ours + sweep + " ", 0) == 0;
    return line.rfind(ours, 0) == 0 && line.rfind(ours + "dialogs ", 0) != 0 && line.rfind(ours + "graphs ", 0) != 0;
  };
  std::string report;
  for (const std::string& line : seen)
    if (!all.count(line)) report += "new: " + line + "\n";
  for (const std::string& line : all)
    if (ofSweep(line) && !seen.count(line)) report += "gone: " + line + "\n";
  return report;
}

zemra::sim::SimInstrument::Options MemoryOptions(const Memory& memory) {
  zemra::sim::SimInstrument::Options options;
  options.seed = memory.seed;
  options.longestNames = memory.longestNames;
  return options;
}

class LayoutCheck : public plugintest::EditorWindow {
 protected:
  // The Combination page of class `Page` shown; null when there is none.
  template <class Page>
  Page* ShowCombinationPage() {
    ShowPage(eModeCombiPlay, 0);
    CTabControl* tab = layer->GetMainTab(GuiModeOf(eModeCombiPlay));
    Page* page = nullptr;
    for (int p = 0; tab && !page && tab->GetTabPageLayer(p); ++p)
      if ((page = dynamic_cast<Page*>(tab->GetTabPageLayer(p)->GetPageLayer()))) ShowPage(eModeCombiPlay, p);
    return page;
  }
  // The faults a check of `place` finds in its routing pictures, one a line.
  static std::string RoutingFaults(LayoutChecker& checker, const char* place) {
    std::string lines;
    for (const std::string& fault : Lines(checker.Check(place)))
      if (fault.find("routing line") != std::string::npos) lines += fault + "\n";
    return lines;
  }
  // The Program play page shown, with the sub-page in front of it; null when that is missing.
  CTabPageLayer* ProgramPlaySubPage() {
    ShowPage(eModeProgPlay, 0);
    auto* page = dynamic_cast<CTabPageLayer*>(layer->GetMainTab(GuiModeOf(eModeProgPlay))->GetTabPageLayer(0));
    if (!page || !page->GetSublevelTab()) return nullptr;
    return dynamic_cast<CTabPageLayer*>(page->GetSublevelTab()->GetActivePage());
  }
  // Its shown captions of more than three letters.
  static std::vector<XEStaticText*> Captions(CTabPageLayer* sub) {
    std::vector<XEStaticText*> labels;
    for (CLumControl* c : sub->GetControls())
      if (auto* label = dynamic_cast<XEStaticText*>(c); label && label->IsVisible() && label->GetText().size() > 3)
        labels.push_back(label);
    return labels;
  }
};

// The editor over each of the memories.
class LayoutSweep : public plugintest::EditorWindow, public testing::WithParamInterface<Memory> {
 protected:
  LayoutSweep() : EditorWindow(MemoryOptions(GetParam())) {}
  // The window's layer index of the open dialog's frame: the dimmed panel below it is not what it shows.
  int ModalIndex() {
    CLumWindowLayer* modal = menu->GetModalLayer();
    return modal ? editor->GetLayerIndex(modal) : 0;
  }
};

// Every page of every mode with each of its sub-level tabs, and the panel around them.
TEST_P(LayoutSweep, EveryPageAndSubTabReadsWholeAndClear) {
  const auto start = std::chrono::steady_clock::now();
  LayoutChecker checker(editor, [this] { host.Draw(); });
  const std::string memory = std::string(GetParam().name) + ": ";
  std::string faults;
  int pages = 0;
  // The page with the panel the first time, then the page alone, then each of its sub-level tabs alone.
  ShowEveryPage([&](const std::string& where, CLumWindowLayer* shown, bool subTab) {
    const bool panel = !subTab && pages++ == 0;
    faults += checker.Check(memory + where, 0,
                            [&](CLumWindowLayer* l) { return subTab ? l == shown : panel || l != layer; });
  });
  std::printf("%d pages checked in %.1f s\n", pages,
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  EXPECT_EQ(AgainstKnown(faults, GetParam(), "pages"), "");
}

// Every browser and dialog the utility menu, the panel and the pages open, in its frame over the dimmed panel.
TEST_P(LayoutSweep, EveryBrowserAndDialogReadsWholeAndClear) {
  LayoutChecker checker(editor, [this] { host.Draw(); });
  const std::string memory = std::string(GetParam().name) + ": dialogs ";
  std::vector<std::pair<std::string, std::function<void()>>> dialogs = {
      {"write", [&] { menu->OpenWriteBrowser(); }},
      {"rename", [&] { menu->OpenRenameBrowser(0); }},
      {"list", [&] { menu->OpenParamBrowser(12, eModeProgPlay, 1); }},
      {"AMS source", [&] { menu->OpenParamBrowser(13, eModeProgEdit, 0x0100); }},
      {"sound browser", [&] { menu->OpenBlueBrowser(); }},
  };
  for (int kind : {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11})
    dialogs.push_back({"browser " + std::to_string(kind), [&, kind] { menu->OpenRedBrowser(kind, eModeProgPlay, 1); }});
  for (int id : {1001, 1003, 1004, 1031, 1032, 1033, 1035, 1037, 1038, 1039, 1040, 1041, 1042, 1047, 1058, 1059,
                 1060, 1063, 1067, 1068, 1071, 1072, 1073, 1079})
    dialogs.push_back({"dialog " + std::to_string(id), [&, id] { menu->OpenFamilyBrowser(id); }});
  std::string faults;
  for (const auto& [name, open] : dialogs) {
    open();
    Idle(2);
    if (!menu->GetModalLayer()) {
      faults += memory + name + ": did not open\n";
      continue;
    }
    faults += checker.Check(memory + name, ModalIndex());
    menu->CloseModalBrowser();
    Idle(2);
  }
  menu->OpenAbout();
  Idle(2);
  ASSERT_TRUE(menu->GetAboutLayer());
  faults += checker.Check(memory + "about box", editor->GetLayerIndex(menu->GetAboutLayer()));
  EXPECT_EQ(AgainstKnown(faults, GetParam(), "dialogs"), "");
}

// Every graph of every page drawn at each parameter it shows set low, middle and high: it changes with each.
TEST_P(LayoutSweep, EveryGraphChangesWithEachValueItShows) {
  const std::string memory = std::string(GetParam().name) + ": graphs ";
  std::set<CLumControl*> seen;
  std::string faults;
  size_t graphs = 0;
  ShowEveryPage([&](const std::string& where, CLumWindowLayer* shown, bool subTab) {
    // The page in front again, as the sweep put it there: an edit page shown from program play takes the
    // instrument to program edit at its first change, and the mode's pages come to the front anew.
    CTabControl* tab = layer->GetMainTab(GuiModeOf(Q52230::eMode(synth->GetMode())));
    const int page = tab ? tab->GetActiveIndex() : -1;
    auto subOf = [&]() -> CTabControl* {
      auto* tabbed = dynamic_cast<CTabPageLayer*>(tab->GetTabPageLayer(page)->GetPageLayer());
      return subTab && tabbed ? tabbed->GetSublevelTab() : nullptr;
    };
    const int subPage = tab && subOf() ? subOf()->GetActiveIndex() : -1;
    auto front = [&] {
      if (shown->IsVisible() || !tab) return;
      tab->SetActivePageByIndex(page);
      if (CTabControl* sub = subOf()) sub->SetActivePageByIndex(subPage);
      Idle(2);
      CLumWindowLayer* now = tab->GetTabPageLayer(page)->GetPageLayer();
      if (CTabControl* sub = subOf()) now = sub->GetTabPageLayer(subPage)->GetPageLayer();
      shown = now;
    };
    if (layoutcheck::GraphSources(shown).empty()) return;
    if (synth->GetMode() == Q52230::eModeProgPlay && page > 0) {
      synth->PutMode(Q52230::eModeProgEdit);
      IdleUntil([&] { return synth->GetMode() == Q52230::eModeProgEdit; });
      Idle(2);
      front();
    }
    const auto mode = Q52230::eMode(synth->GetMode());
    std::vector<layoutcheck::GraphSource> sources;
    for (const layoutcheck::GraphSource& s : layoutcheck::GraphSources(shown))
      if (seen.insert(s.graph).second) sources.push_back(s);
    graphs += sources.size();
    faults += layoutcheck::GraphValueFaults(memory + where, shown, sources, GetWindowPort(editor->GetWindowRef()), [&] {
      if (synth->GetMode() != mode) {
        synth->PutMode(mode);
        IdleUntil([&] { return synth->GetMode() == mode; });
      }
      Idle(4);
      front();
      host.Draw();
    });
  });
  EXPECT_GT(graphs, 20u);
  EXPECT_EQ(AgainstKnown(faults, GetParam(), "graphs"), "");
}

INSTANTIATE_TEST_SUITE_P(Memories, LayoutSweep, testing::ValuesIn(kMemories),
                         [](const testing::TestParamInfo<Memory>& info) {
                           std::string name = info.param.name;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

// Every knob of every page showing the widest values of its parameter's whole range (not one memory's): each
// is whole, in its cap, clear of the cap's edge. A text's ink meets the edge at its first or last glyph, so of
// the widest texts (in characters, or in the plain face) one of each first and last character is shown.
TEST_F(LayoutCheck, EveryKnobHoldsTheWidestValuesOfItsRangeWhole) {
  LayoutChecker checker(editor, [this] { host.Draw(); });
  tagLumBmpFontInfo* plain = FontManager::mInstance->GetBmpFontInfo(FontManager::FontName_Geneva9_for_Controls);
  std::string faults;
  int knobs = 0;
  ShowEveryPage([&](const std::string& where, CLumWindowLayer* shown, bool) {
    auto* page = dynamic_cast<XESynthLayer*>(shown);
    if (!page) return;
    std::vector<std::pair<XEKnob*, std::vector<std::string>>> widest;
    size_t rounds = 0;
    for (CLumControl* c : shown->GetControls()) {
      auto* knob = dynamic_cast<XEKnob*>(c);
      const SParamIdInfo info = knob && knob->IsVisible() ? page->GetParameterIdByControl(knob) : SParamIdInfo{};
      Q52230::PARAMDESC d{};
      if (!info.section || !info.section->GetParamDesc(info.paramId, &d) || !d.converter) continue;
      std::vector<std::string> texts;
      size_t length = 0;
      int width = 0;
      for (int v = d.minValue; v <= d.maxValue; ++v) {
        texts.push_back(d.converter->Format(v).c_str());  // its long form
        length = std::max(length, texts.back().size());
        width = std::max(width, LumGetBmpTextWidth(plain, texts.back().c_str()));
      }
      std::map<std::pair<char, char>, std::string> ends;
      for (const std::string& t : texts)
        if (!t.empty() && (t.size() == length || LumGetBmpTextWidth(plain, t.c_str()) == width))
          ends.emplace(std::make_pair(t.front(), t.back()), t);
      std::vector<std::string> shownTexts;
      for (const auto& [end, text] : ends) shownTexts.push_back(text);
      rounds = std::max(rounds, shownTexts.size());
      widest.emplace_back(knob, std::move(shownTexts));
    }
    for (size_t round = 0; round < rounds; ++round) {
      for (auto& [knob, texts] : widest) {
        std::string text = texts[round % texts.size()];
        knob->SetPtrValue(text.data(), true);
        if (knob->GetValueText() != text)
          faults += where + ": knob " + std::to_string(knob->m_iId) + " shows \"" + knob->GetValueText() + "\" of \"" +
                    text + "\"\n";
      }
      for (const std::string& line : Lines(checker.Check(where, 0, [&](CLumWindowLayer* l) { return l == shown; })))
        if (line.find("XEKnob") != std::string::npos) faults += line + "\n";
    }
    knobs += int(widest.size());
  });
  EXPECT_GT(knobs, 100);
  EXPECT_EQ(faults, "");
}

// Every AMS source selector of every page set to the longest names of its list (each widest in the plain face,
// and the last): the name the selector shows is whole, in the plain face.
TEST_F(LayoutCheck, EveryAmsSelectorHoldsTheLongestNamesOfItsList) {
  LayoutChecker checker(editor, [this] { host.Draw(); });
  tagLumBmpFontInfo* plain = FontManager::mInstance->GetBmpFontInfo(FontManager::FontName_Geneva9);
  std::string faults;
  int selectors = 0;
  ShowEveryPage([&](const std::string& where, CLumWindowLayer* shown, bool) {
    auto* page = dynamic_cast<XESynthLayer*>(shown);
    if (!page) return;
    std::vector<std::tuple<ISection*, int, std::vector<int>>> longest;
    size_t rounds = 0;
    for (CLumControl* c : shown->GetControls()) {
      auto* sel = dynamic_cast<XESoundSelector*>(c);
      if (!sel || !sel->IsVisible() || sel->GetKind() != XESoundSelector::kAmsSource) continue;
      const SParamIdInfo info = page->GetParameterIdByControl(sel);
      Q52230::PARAMDESC d{};
      if (!info.section || !info.section->GetParamDesc(info.paramId, &d) || !d.converter) continue;
      std::vector<std::pair<int, int>> widths;  // (width, value), widest first
      for (int v = d.minValue; v <= d.maxValue; ++v)
        widths.emplace_back(-LumGetBmpTextWidth(plain, d.converter->Format(v).c_str()), v);
      std::sort(widths.begin(), widths.end());
      std::vector<int> values;
      for (size_t i = 0; i < widths.size() && i < 4; ++i) values.push_back(widths[i].second);
      rounds = std::max(rounds, values.size());
      longest.emplace_back(info.section, info.paramId, std::move(values));
      ++selectors;
    }
    for (size_t round = 0; round < rounds; ++round) {
      for (auto& [section, paramId, values] : longest) section->PutParamI(paramId, values[round % values.size()]);
      Idle(2);
      for (const std::string& line : Lines(checker.Check(where, 0, [&](CLumWindowLayer* l) { return l == shown; })))
        // The name it shows (where the selector stands is the sweeps' to judge).
        if (line.find("XESoundSelector") != std::string::npos && line.find(" text \"") != std::string::npos)
          faults += line + "\n";
    }
  });
  EXPECT_GT(selectors, 20);
  EXPECT_EQ(faults, "");
}

// The editor over the memory of longest names.
class LongestNamesLayout : public plugintest::EditorWindow {
 protected:
  LongestNamesLayout() : EditorWindow(MemoryOptions(kMemories[2])) {}
};

// The kit and pattern copy dialogs' fields hold a full name with each of its numbers' forms: the preset and
// user kits ("031:(INT)", "032:(USER)") and the first and last user patterns.
TEST_F(LongestNamesLayout, TheCopyDialogsFieldsHoldEveryNumberedName) {
  LayoutChecker checker(editor, [this] { host.Draw(); });
  const struct {
    int dialog;
    std::vector<int> values;
  } cases[] = {{1071, {0, 31, 32, 56}}, {1058, {5, 1032}}};
  std::string faults;
  for (const auto& c : cases) {
    menu->OpenFamilyBrowser(c.dialog);
    Idle(2);
    auto* dialog = dynamic_cast<CTabPageLayer*>(menu->GetModalPage());
    CLumControl* field = dialog ? dialog->GetControlById(1012, 0) : nullptr;
    ASSERT_TRUE(field) << c.dialog;
    for (int v : c.values) {
      dialog->OnLumCtrlIntValueChanged(field, v);
      Idle(2);
      faults += checker.Check("dialog " + std::to_string(c.dialog) + " at " + std::to_string(v),
                              editor->GetLayerIndex(menu->GetModalLayer()));
    }
    menu->CloseModalBrowser();
    Idle(2);
  }
  EXPECT_EQ(faults, "");
}

// A graph given a parameter it does not draw (another LFO's start phase) is named with its page, the graph and
// the parameter; given its own waveform, shape and phase it is not.
TEST_F(LayoutCheck, AGraphThatIgnoresAValueItIsGivenIsNamed) {
  ShowPage(Q52230::eModeProgEdit, 5);
  CTabControl* tab = layer->GetMainTab(GuiModeOf(Q52230::eModeProgEdit));
  auto* lfos = dynamic_cast<ProgLFOsLayer*>(tab->GetTabPageLayer(tab->GetActiveIndex())->GetPageLayer());
  ASSERT_TRUE(lfos);
  Idle(2);
  std::vector<layoutcheck::GraphSource> sources = layoutcheck::GraphSources(lfos);
  const auto own = std::find_if(sources.begin(), sources.end(), [&](const auto& s) { return s.graph == lfos->GetGraph(0); });
  ASSERT_NE(own, sources.end());
  ASSERT_EQ(own->params.size(), 3u);
  const auto show = [this] {
    Idle(2);
    host.Draw();
  };
  const GrafPort* port = GetWindowPort(editor->GetWindowRef());
  EXPECT_EQ(layoutcheck::GraphValueFaults("LFOs", lfos, {*own}, port, show), "");
  layoutcheck::GraphSource other = *own;
  other.params = {{own->params[0].first, ProgLFOsLayer::kGraphIds[1][2]}};
  const std::string faults = layoutcheck::GraphValueFaults("LFOs", lfos, {other}, port, show);
  EXPECT_NE(faults.find("LFOs: CLumCtrlLFOGraph"), std::string::npos) << faults;
  EXPECT_NE(faults.find("of parameter 0x504"), std::string::npos) << faults;
  // Under a random waveform the memory keeps that phase: the rule tries the other settings it draws (the
  // waveform among them) before it leaves the phase unjudged.
  Q52230::ISection* edit = own->params[0].first;
  const int wave = ProgLFOsLayer::kGraphIds[1][0], phase = ProgLFOsLayer::kGraphIds[1][2];
  edit->PutParamI(wave, 14);
  const int held = edit->GetParamI(phase);
  edit->PutParamI(phase, held == 5 ? 6 : 5);
  ASSERT_EQ(edit->GetParamI(phase), held) << "a random wave's phase is kept";
  other.params = {{edit, wave}, {edit, phase}};
  const std::string underRandom = layoutcheck::GraphValueFaults("LFOs", lfos, {other}, port, show);
  EXPECT_NE(underRandom.find("of parameter 0x504"), std::string::npos) << underRandom;
}

// A caption widened past its box and another faded into its page are named with the page, the control and
// the measure; put back, the page is clean again.
TEST_F(LayoutCheck, AWidenedCaptionAndAFadedOneAreNamedWithTheirPage) {
  CTabPageLayer* sub = ProgramPlaySubPage();
  ASSERT_TRUE(sub);
  const std::vector<XEStaticText*> labels = Captions(sub);
  ASSERT_GE(labels.size(), 2u);
  XEStaticText* wide = labels[0];
  XEStaticText* faded = labels[1];
  const std::string text = wide->GetText();
  const uint32_t colour = faded->GetTextColor();
  LayoutChecker checker(editor, [this] { host.Draw(); });
  const std::string before = checker.Check("Program play");

  std::string longer = text + " and a good deal more than its box holds";
  wide->SetPtrValue(longer.data(), false);
  faded->SetTextColor(0xFF3C4049u);  // the sub-page's own colour, near enough
  std::string added;
  for (const std::string& line : Lines(checker.Check("Program play")))
    if (!Lines(before).count(line)) added += line + "\n";
  std::printf("%s", added.c_str());
  EXPECT_NE(added.find("Program play ["), std::string::npos) << added;
  EXPECT_NE(added.find("\"" + longer + "\" text \"" + longer + "\" is "), std::string::npos) << added;
  EXPECT_NE(added.find("px wide in a room of"), std::string::npos) << added;
  EXPECT_NE(added.find("\"" + faded->GetText() + "\" text \"" + faded->GetText() + "\" stands 1"), std::string::npos)
      << added;

  wide->SetPtrValue(const_cast<char*>(text.c_str()), false);
  faded->SetTextColor(colour);
  EXPECT_EQ(checker.Check("Program play"), before);
}

// A control that fills its box with a colour of the test's: a field's frame drawn over what lies under it.
struct CoverControl : CLumControl {
  uint32_t colour = 0;
  void Place(int x, int y, int w, int h) {
    m_rc = {x, y, x + w, y + h};
    m_bCreated = 1;
  }
  void Draw(CLumDrawContext* ctx) override {
    ctx->SetBrushColor(colour);
    ctx->FillRect(m_rc.left, m_rc.top, GetWidth(), GetHeight());
  }
};

// A caption whose last letters a frame covers, one a frame meets, and one drawn in the condensed face, are named with the page,
// the control and the measure; gone, the page is clean again.
TEST_F(LayoutCheck, ACaptionCutByAFrameAndOneInTheCondensedFaceAreNamed) {
  CTabPageLayer* sub = ProgramPlaySubPage();
  ASSERT_TRUE(sub);
  const std::vector<XEStaticText*> labels = Captions(sub);
  ASSERT_GE(labels.size(), 3u);
  LayoutChecker checker(editor, [this] { host.Draw(); });
  const std::string before = checker.Check("Program play");

  // Over the caption's last quarter, in its page's colour near enough.
  XEStaticText* covered = labels[0];
  const tagLumPoint origin = covered->TextOrigin();
  const int inkWidth = LumGetBmpTextWidth(covered->GetFont(), covered->GetText().c_str());
  CoverControl frame;
  frame.colour = 0xFF3C4049u;
  frame.Place(covered->GetRect().left + origin.x + inkWidth * 3 / 4, covered->GetRect().top, inkWidth, covered->GetHeight());
  sub->AddControl(&frame, false);
  frame.Show(false);
  // A frame over the third caption's last column and just right of it.
  XEStaticText* met = labels[2];
  const int metWidth = LumGetBmpTextWidth(met->GetFont(), met->GetText().c_str());
  CoverControl edge;
  edge.colour = 0xFFEDEEF2u;
  edge.Place(met->GetRect().left + met->TextOrigin().x + metWidth - 3, met->GetRect().top, 4, met->GetHeight());
  sub->AddControl(&edge, false);
  edge.Show(false);
  // The second caption again in its place, in the condensed face.
  XEStaticText* plain = labels[1];
  const std::string text = plain->GetText();
  const SXEStaticText squeezed{plain->GetRect().left, plain->GetRect().top, plain->GetWidth(), plain->GetHeight(),
                               nullptr, 0, 0, FontManager::mInstance->GetBmpFontInfo(FontManager::FontName_Geneva9_Narrow),
                               text.c_str(), plain->GetTextColor(), 0, 0, 1, 0};
  XEStaticText condensed;
  ASSERT_TRUE(condensed.Create(&squeezed, -1, 0));
  plain->Hide(false);
  sub->AddControl(&condensed, false);
  condensed.Show(false);
  std::string added;
  for (const std::string& line : Lines(checker.Check("Program play")))
    if (!Lines(before).count(line)) added += line + "\n";
  sub->RemoveControl(&frame, false);
  sub->RemoveControl(&edge, false);
  sub->RemoveControl(&condensed, false);
  plain->Show(false);
  std::printf("%s", added.c_str());
  EXPECT_NE(added.find("\"" + covered->GetText() + "\" text \"" + covered->GetText() + "\" is cut where it shows: "),
            std::string::npos)
      << added;
  EXPECT_NE(added.find("\"" + met->GetText() + "\" text \"" + met->GetText() + "\" meets the edge of its field: "),
            std::string::npos)
      << added;
  EXPECT_NE(added.find("\"" + text + "\" text \"" + text + "\" is in the condensed face, below the readable size"),
            std::string::npos)
      << added;
  EXPECT_EQ(checker.Check("Program play"), before);
}

// A control that draws one line across its box in a colour of the test's.
struct LineControl : CLumControl {
  uint32_t colour = 0;
  int strokes = 1;
  void Place(int x, int y) {
    m_rc = {x, y, x + 40, y + 5};
    m_bCreated = 1;
  }
  void Draw(CLumDrawContext* ctx) override {
    ctx->SetPenColor(colour);
    ctx->SetPenWidth(1.0f);
    for (int i = 0; i < strokes; ++i) {
      ctx->MoveTo(m_rc.left, m_rc.top + 2);
      ctx->LineTo(m_rc.right - 1, m_rc.top + 2);
    }
  }
};

// A line in a colour near its page's is named with the page, the control and the measure; a light one is not,
// even drawn again over itself.
TEST_F(LayoutCheck, ALineFadedIntoItsPageIsNamed) {
  CTabPageLayer* sub = ProgramPlaySubPage();
  ASSERT_TRUE(sub);
  // On the first group box's own picture, near its bottom-left corner.
  const CLumControl* box = nullptr;
  for (CLumControl* c : sub->GetControls())
    if (dynamic_cast<XEStaticBmp*>(c) && c->IsVisible() && c->GetWidth() >= 60 && c->GetHeight() >= 40) {
      box = c;
      break;
    }
  ASSERT_TRUE(box);
  LineControl line;
  line.Place(box->GetRect().left + 8, box->GetRect().bottom - 8);
  sub->AddControl(&line, false);
  line.Show(false);
  LayoutChecker checker(editor, [this] { host.Draw(); });
  auto lineFaults = [&] {
    std::string lines;
    for (const std::string& fault : Lines(checker.Check("Program play")))
      if (fault.find(" against the pixels under them") != std::string::npos && fault.find("LineControl") != std::string::npos)
        lines += fault + "\n";
    return lines;
  };
  line.colour = 0xFF3C4049u;  // the box's own colour, near enough
  const std::string faded = lineFaults();
  line.colour = 0xFFEDEEF2u;
  const std::string light = lineFaults();
  // Drawn three times over itself, the light line still stands against the box, not against its own ink.
  line.strokes = 3;
  const std::string retraced = lineFaults();
  sub->RemoveControl(&line, false);
  std::printf("%s", faded.c_str());
  EXPECT_NE(faded.find("Program play ["), std::string::npos) << faded;
  EXPECT_NE(faded.find(" 1 line in #FF3C4049 stand 1"), std::string::npos) << faded;
  EXPECT_EQ(light, "");
  EXPECT_EQ(retraced, "");
}

// The master effects' routing: a send line whose row is gone ends on nothing, and the bus line that a control
// stands on and goes on past runs through it; each is named with the page; as built, the page is clean.
TEST_F(LayoutCheck, ARoutingLineEndingOnNothingOrRunningThroughAControlIsNamed) {
  CombiMasterFXLayer* page = ShowCombinationPage<CombiMasterFXLayer>();
  ASSERT_TRUE(page);
  LayoutChecker checker(editor, [this] { host.Draw(); });
  auto routing = [&] { return RoutingFaults(checker, "Combination master effects"); };
  EXPECT_EQ(routing(), "");
  // Master effect 1's row (at 93, 23, 200 wide) hidden; a plate over the bus line (y 117) left of the returns.
  std::vector<CLumControl*> row;
  for (CLumControl* c : page->GetControls())
    if (c->IsVisible() && c->GetRect().left >= 93 && c->GetRect().left < 293 && c->GetRect().top >= 23 &&
        c->GetRect().bottom <= 41) {
      row.push_back(c);
      c->Hide(false);
    }
  XEControlContainer* box = nullptr;
  for (int i = 0; i < page->GetContainerCount(); ++i)
    if (page->GetContainerByIndex(i)->m_x == 93 && page->GetContainerByIndex(i)->m_y == 23) box = page->GetContainerByIndex(i);
  ASSERT_TRUE(box);
  box->Hide(false);
  CoverControl plate;
  plate.colour = 0xFF3C4049u;
  plate.Place(200, 100, 30, 24);  // the line meets it 5 px below its middle
  page->AddControl(&plate, false);
  plate.Show(false);
  const std::string faults = routing();
  page->RemoveControl(&plate, false);
  for (CLumControl* c : row) c->Show(false);
  box->Show(false);
  std::printf("%s", faults.c_str());
  EXPECT_NE(faults.find("Combination master effects [CombiMasterFXLayer]: the routing line along y "), std::string::npos)
      << faults;
  EXPECT_NE(faults.find(") on nothing"), std::string::npos) << faults;
  EXPECT_NE(faults.find("runs through (anonymous namespace)::CoverControl 0 at (200, 100 30x24)"), std::string::npos)
      << faults;
  EXPECT_EQ(routing(), "");
}

// The insert effects' routing, as built, with a timbre joining a slot's row another started and one crossing it:
// a join whose dot is covered is named, and so is a line along the timbre numbers.
TEST_F(LayoutCheck, AnInsertRoutingJoinWithoutItsDotAndALineOverTheNumbersAreNamed) {
  CombiInsertFXLayer* page = ShowCombinationPage<CombiInsertFXLayer>();
  ASSERT_TRUE(page);
  CXBCtrlFxRoutingGraph* graph = nullptr;
  for (CLumControl* c : page->GetControls())
    if (auto* g = dynamic_cast<CXBCtrlFxRoutingGraph*>(c); g && g->GetRect().left <= g->SourceX(0) && g->GetRect().right > g->SourceX(0))
      graph = g;
  ASSERT_TRUE(graph);
  // Timbres 1 and 4 into IFX5 (a join on its row), timbre 6 into IFX1 (crossing that row); the others to L/R.
  for (int e = 0; e < 16; ++e) {
    tagFxRoutingValue v{};
    graph->GetFxRoutingValue(&v, e);
    v.sourceBus = e == 0 || e == 3 ? 6 : e == 5 ? 2 : 1;
    v.slotChain = 0;
    graph->SetFxRoutingValue(&v, true);
  }
  LayoutChecker checker(editor, [this] { host.Draw(); });
  auto routing = [&] { return RoutingFaults(checker, "Combination insert effects"); };
  EXPECT_EQ(routing(), "");
  const int rowY = graph->GetRect().top + 7 + 18 * 4, joinX = graph->SourceX(3);
  // The graph's face over the join's dot (4 by 4 from one pixel up and left of the join), the lines left.
  CoverControl face[3];
  face[0].Place(joinX - 1, rowY - 1, 5, 1);
  face[1].Place(joinX - 1, rowY + 1, 1, 2);
  face[2].Place(joinX + 1, rowY + 1, 3, 2);
  for (CoverControl& f : face) {
    f.colour = 0xFF3C4049u;
    page->AddControl(&f, false);
    f.Show(false);
  }
  const std::string undotted = routing();
  for (CoverControl& f : face) page->RemoveControl(&f, false);
  LineControl low;  // a line along the numbers' tops
  low.colour = CXBCtrlFxRoutingGraph::kBlue;
  low.Place(graph->SourceX(7), graph->SourceTop() - 1);
  page->AddControl(&low, false);
  low.Show(false);
  const std::string overNumbers = routing();
  page->RemoveControl(&low, false);
  std::printf("%s%s", undotted.c_str(), overNumbers.c_str());
  EXPECT_NE(undotted.find("Combination insert effects [CombiInsertFXLayer]: routing lines join at (" +
                          std::to_string(joinX + page->GetRect().left) + ", " + std::to_string(rowY + page->GetRect().top) +
                          ") without a junction dot"),
            std::string::npos)
      << undotted;
  EXPECT_NE(overNumbers.find("runs over the source numbers"), std::string::npos) << overNumbers;
  EXPECT_EQ(routing(), "");
}

}  // namespace
