#pragma once
// The plug-in's editor open on its main window, connected to the simulated instrument: what the main
// window tests share.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Source/Common/FontManager/FontManager.h"
#include "Source/Common/Layers/main/BackgroundLayer.h"
#include "framework/CLumCtrlCharEditText.h"
#include "framework/CLumCtrlTextSwitch.h"
#include "framework/ResourceManager.h"
#include "model/RemoteSynthChunk.h"
#include "plugin/Q95VstEditor.h"
#include "tests/framework/DrawTestUtil.h"
#include "tests/plugin/OpenEditorFixture.h"
#include "tests/support/TestWindows.h"

namespace mainwindowtest {

using namespace Q52230;
using plugintest::ConnectedPlugin;
using plugintest::OpenEditorTest;

inline std::string Trimmed(std::string s) {
  s = s.substr(0, s.find('\0'));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

class MainWindowTest : public OpenEditorTest {
 protected:
  void SetUp() override {
    OpenEditorTest::SetUp();
    if (HasFatalFailure()) return;
    synth = effect->GetSynth();
    editor->OnIdle();
  }
  std::string Text(int id) {
    CLumControl* c = layer->GetControlById(id, 0);
    if (auto* edit = dynamic_cast<CLumCtrlCharEditText*>(c)) return static_cast<const char*>(edit->GetPtrValue());
    if (auto* sw = dynamic_cast<CLumCtrlTextSwitch*>(c)) return sw->GetText() ? sw->GetText() : "";
    return "<no text control " + std::to_string(id) + ">";
  }
  // The instrument's own name of a program of its user banks.
  std::string InstrumentProgramName(int bank, int number) {
    const std::vector<uint8_t> image = sim.ImageCopy();
    const auto* chunk = reinterpret_cast<const CHUNK_REMOTESYNTH*>(image.data());
    return Trimmed(std::string(reinterpret_cast<const char*>(chunk->prog[bank][number].b), 24));
  }
  // A click on the middle of a control, through the window as the platform delivers it.
  void Press(int id, int userValue = 0) {
    CLumControl* c = layer->GetControlById(id, userValue);
    ASSERT_TRUE(c) << id;
    const tagLumRect& r = c->GetRect();
    zemra::test::Click(editor, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  bool IdleUntil(const std::function<bool()>& done) {
    return testsupport::WaitFor([&] {
      host.EffectIdle();
      editor->OnIdle();
      return done();
    });
  }

  IRemoteSynth* synth = nullptr;
};

}  // namespace mainwindowtest
