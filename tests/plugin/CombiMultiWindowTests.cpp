// The combination and multi pages inside the editor's main window: a note-on played at the instrument
// reaches the play page through the plug-in's MIDI road and flashes the indicators of the tracks that play it.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "Source/Common/Controls/CTRZCtrlFlash.h"
#include "Source/Common/Controls/CTabControl.h"
#include "Source/Common/FontManager/FontManager.h"
#include "Source/Common/Layers/main/BackgroundLayer.h"
#include "Source/Common/Layers/main/MainPages.h"
#include "framework/ResourceManager.h"
#include "plugin/Q95VstEditor.h"
#include "tests/framework/DrawTestUtil.h"
#include "tests/plugin/OpenEditorFixture.h"

namespace {

class CombiMultiWindow : public plugintest::OpenEditorTest, public testing::WithParamInterface<int> {
 protected:
  bool IdleUntil(const std::function<bool()>& done) {
    return testsupport::WaitFor([&] {
      host.EffectIdle();
      editor->OnIdle();
      return done();
    });
  }
  int Mode() const { return GetParam(); }
};

TEST_P(CombiMultiWindow, ANoteOnFromTheInstrumentFlashesTheTracksThatPlayIt) {
  Q52230::IRemoteSynth* synth = effect->GetSynth();
  sim.SendModeChange(uint8_t(Mode()));
  CTabControl* tab = layer->GetMainTab(Mode() == 4 ? 1 : 0);
  ASSERT_TRUE(tab);
  auto* page = dynamic_cast<CombiMultiLayerBase*>(tab->GetTabPageLayer(0));
  ASSERT_TRUE(page);
  ASSERT_TRUE(IdleUntil([&] { return synth->GetMode() == Mode() && page->IsVisible(); }));
  // Tracks 2 and 5 on channel 3; in a combination timbre 8 follows the global channel.
  const int base = Mode() == 4 ? 0x0B04 : 0x0C04;
  for (int t = 0; t < 16; ++t) {
    const int pid = base + 0x100 * t;
    const int channel = t == 1 || t == 4 ? 2 : t == 7 && Mode() == 0 ? 16 : 9;
    Q52230::ISection* s = nullptr;
    ASSERT_TRUE(synth->GetEditBuffer(Mode())->FindSectionByPID(pid, &s) && s);
    s->PutParamI(pid, channel);
  }
  const std::set<int> expected = Mode() == 4 ? std::set<int>{1, 4} : std::set<int>{1, 4, 7};
  std::set<int> lit;
  const auto watch = [&] {
    for (size_t t = 0; t < page->GetTrackIndicators().size(); ++t)
      if (page->GetTrackIndicators()[t]->GetFrame() > 0) lit.insert(int(t));
  };
  const uint8_t silent[3] = {0x92, 60, 0};  // a note-off in running form: the main window passes no such note
  sim.SendRaw(silent, 3);
  for (int i = 0; i < 20; ++i) IdleUntil([&] { watch(); return true; });
  EXPECT_TRUE(lit.empty());
  const uint8_t note[3] = {0x92, 60, 100};
  sim.SendRaw(note, 3);
  ASSERT_TRUE(IdleUntil([&] {
    watch();
    return lit.size() >= expected.size();
  }));
  EXPECT_EQ(lit, expected);
}

INSTANTIATE_TEST_SUITE_P(BothModes, CombiMultiWindow, testing::Values(0, 4),
                         [](const testing::TestParamInfo<int>& i) { return std::string(i.param == 4 ? "Multi" : "Combi"); });

}  // namespace
