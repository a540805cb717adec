#pragma once
// The plug-in's editor window open against the simulated instrument, for tests that drive the main window
// through its utility menu and dialogs: idle ticks, page selection, the menu and the image and instrument
// memories side by side.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Source/Common/Controls/CTabControl.h"
#include "Source/Common/FontManager/FontManager.h"
#include "Source/Common/Layers/main/BackgroundLayer.h"
#include "Source/Common/Layers/main/BackgroundLayerMenu.h"
#include "Source/Common/Layers/framework/CTabPageLayer.h"
#include "compat/toolbox/Headless.h"
#include "compat/window/HeadlessWindows.h"
#include "framework/ResourceManager.h"
#include "model/RemoteSynthChunk.h"
#include "plugin/Q95VstEditor.h"
#include "tests/framework/DrawTestUtil.h"
#include "tests/plugin/OpenEditorFixture.h"

namespace plugintest {

class EditorWindow : public OpenEditorTest {
 protected:
  using OpenEditorTest::OpenEditorTest;
  void SetUp() override {
    OpenEditorTest::SetUp();
    if (HasFatalFailure()) return;
    menu = dynamic_cast<BackgroundLayerMenu*>(layer->GetMenu());
    ASSERT_TRUE(menu);
    synth = effect->GetSynth();
    Idle();
    compat::headless::ClearScript();
    compat::headless::ClearWindowScript();
  }
  void TearDown() override {
    EXPECT_EQ(0u, compat::headless::PendingScriptEntries()) << "an expected alert or file dialog never came";
    EXPECT_EQ(0u, compat::headless::PendingWindowScriptEntries()) << "an expected popup never came";
    OpenEditorTest::TearDown();
  }

  void Idle(int ticks = 1) {
    for (int i = 0; i < ticks; ++i) {
      host.EffectIdle();
      editor->OnIdle();
    }
  }
  bool IdleUntil(const std::function<bool()>& done) {
    return testsupport::WaitFor([&] {
      Idle();
      return done();
    });
  }
  // Puts the instrument in `mode` and brings page `page` of its tab control to the front.
  void ShowPage(Q52230::eMode mode, int page) {
    if (synth->GetMode() != mode) {
      synth->PutMode(mode);
      ASSERT_TRUE(IdleUntil([&] { return layer->GetGUIMode() == GuiModeOf(mode); })) << mode;
    }
    CTabControl* tab = layer->GetMainTab(GuiModeOf(mode));
    ASSERT_TRUE(tab);
    tab->SetActivePageByIndex(page);
    Idle(2);
    ASSERT_EQ(page, tab->GetActiveIndex());
  }
  // Every page of the four modes' tab controls, mode by mode in tab order.
  std::vector<CLumWindowLayer*> MainPages() const {
    std::vector<CLumWindowLayer*> pages;
    for (int g = 0; g < 4; ++g)
      for (int i = 0; i < layer->GetMainTab(g)->GetTabPageCount(); ++i)
        pages.push_back(layer->GetMainTab(g)->GetTabPageLayer(i)->GetPageLayer());
    return pages;
  }
  // Puts the instrument in `mode` and returns the tab control of that mode's pages (null when it never came).
  CTabControl* EnterMode(Q52230::eMode mode) {
    synth->PutMode(mode);
    if (!IdleUntil([&] { return layer->GetGUIMode() == GuiModeOf(mode); })) return nullptr;
    return layer->GetMainTab(GuiModeOf(mode));
  }
  // The modes with pages of their own, in the order the sweeps walk them.
  struct SweepMode {
    Q52230::eMode mode;
    const char* name;
  };
  static constexpr SweepMode kSweepModes[] = {{Q52230::eModeCombiPlay, "Combi"},
                                              {Q52230::eModeMulti, "Multi"},
                                              {Q52230::eModeProgPlay, "Program"},
                                              {Q52230::eModeGlobal, "Global"}};
  // Brings every page of every mode to the front in turn, each followed by its sub-level tabs: `shown` gets
  // the place's name, the page or tab now in front and whether it is a sub-level tab.
  void ShowEveryPage(const std::function<void(const std::string&, CLumWindowLayer*, bool)>& shown) {
    for (const auto& m : kSweepModes) {
      CTabControl* tab = EnterMode(m.mode);
      ASSERT_TRUE(tab) << m.name;
      for (int p = 0; p < tab->GetTabPageCount(); ++p) {
        tab->SetActivePageByIndex(p);
        Idle(2);
        const std::string where = std::string(m.name) + " page " + std::to_string(p);
        CLumWindowLayer* page = tab->GetTabPageLayer(p)->GetPageLayer();
        shown(where, page, false);
        auto* tabbed = dynamic_cast<CTabPageLayer*>(page);
        CTabControl* sub = tabbed ? tabbed->GetSublevelTab() : nullptr;
        for (int t = 0; sub && t < sub->GetTabPageCount(); ++t) {
          sub->SetActivePageByIndex(t);
          Idle(2);
          shown(where + " tab " + std::to_string(t), sub->GetTabPageLayer(t)->GetPageLayer(), true);
        }
      }
    }
  }
  static int GuiModeOf(Q52230::eMode mode) {
    switch (mode) {
      case Q52230::eModeCombiPlay: case Q52230::eModeCombiEdit: return 0;
      case Q52230::eModeMulti: return 1;
      case Q52230::eModeGlobal: return 3;
      default: return 2;
    }
  }
  // Chooses the entry of the utility menu with this text.
  void Choose(const std::string& text) {
    compat::headless::ExpectPopupItem(text);
    menu->OnUtilitySwitch();
  }
  // The items of the last utility menu shown ("-" a separator, "(text)" a disabled entry).
  std::string ShownMenu() {
    compat::headless::ExpectPopupDismiss();
    menu->OnUtilitySwitch();
    const auto& log = compat::headless::PopupLog();
    return log.empty() ? "" : log.back();
  }

  Q52230::CHUNK_REMOTESYNTH* Image() { return synth->GetRawChunkPtr(); }
  template <class Record>
  size_t OffsetOf(const Record& record) {
    return size_t(reinterpret_cast<const uint8_t*>(&record) - reinterpret_cast<const uint8_t*>(Image()));
  }
  // The instrument's bytes of a record of the image.
  template <class Record>
  std::vector<uint8_t> AtInstrument(const Record& record) {
    return sim.Read(OffsetOf(record), sizeof record);
  }
  template <class Record>
  static std::vector<uint8_t> Bytes(const Record& record) {
    const auto* p = reinterpret_cast<const uint8_t*>(&record);
    return {p, p + sizeof record};
  }
  // A record's name (its first 24 bytes) as the instrument holds it, without its padding.
  template <class Record>
  std::string NameAtInstrument(const Record& record) {
    const std::vector<uint8_t> b = sim.Read(OffsetOf(record), 24);
    return Trimmed(std::string(b.begin(), b.end()));
  }
  static std::string Trimmed(std::string s) {
    s = s.substr(0, s.find('\0'));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }

  BackgroundLayerMenu* menu = nullptr;
  Q52230::IRemoteSynth* synth = nullptr;
};

}  // namespace plugintest
