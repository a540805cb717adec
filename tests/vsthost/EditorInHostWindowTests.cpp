// The whole road from a host to the framework's editor: the host starts the effect through its entry
// point, opens the editor in a (headless) window of its own, drives idle, drawing and the mouse through
// the dispatcher, closes the editor and the effect, which deletes it.
#include "tests/framework/VstEditorFixture.h"
#include "tools/VstHost.h"

namespace zemra::test {
namespace {

CallLog g_log;
HostedEditor* g_editor = nullptr;

class PluginEffect : public AudioEffectX {
 public:
  explicit PluginEffect(audioMasterCallback host) : AudioEffectX(host, 1, 0) {
    setNumOutputs(2);
    isSynth();
    g_editor = new HostedEditor(this, &g_log, true);
    setEditor(g_editor);
  }
  void processReplacing(float**, float**, int32_t) override {}
};

AEffect* PluginEntry(audioMasterCallback host) { return (new PluginEffect(host))->getAeffect(); }

TEST(EditorInHostWindow, HeadlessHostOpensDrivesAndClosesTheEditor) {
  ScriptedModals modals;
  VstHost host;
  ASSERT_TRUE(host.Start(&PluginEntry)) << host.Error();
  int width = 0, height = 0;
  ASSERT_TRUE(host.EditorSize(&width, &height));
  EXPECT_EQ(200, width);
  EXPECT_EQ(100, height);

  WindowRef parent = MakeHostWindow(kWindowNoAttributes);
  ASSERT_TRUE(host.OpenEditor(parent));
  ASSERT_TRUE(g_editor->IsEditorOpen());
  for (int frame = 0; frame < 30; ++frame) {
    host.Idle();
    PumpIdle(1000 / 60);
  }
  EXPECT_GT(g_editor->Idles(), 0) << "the editor's own timer drives its idle";

  host.Draw();
  EXPECT_EQ(kPanel, PixelAt(parent, 10, 10));
  EXPECT_EQ(kPanel, PixelAt(parent, 199, 99));

  g_log.clear();
  MouseDown(g_editor, 45, 35);
  EXPECT_EQ(1, host.Mouse(45, 35));
  EXPECT_EQ((CallLog{Call("knob", "down", 5, 5), Call("knob", "up", 5, 5)}), g_log);

  host.CloseEditor();
  EXPECT_FALSE(g_editor->IsEditorOpen());
  EXPECT_EQ(nullptr, CLumMouse::GetInstance()) << "the editor gave back the mouse object";
  host.Close();
  EXPECT_EQ(0, CLumVstEditor::sm_iRefCount) << "the effect deleted its editor";
  DisposeWindow(parent);
}

}  // namespace
}  // namespace zemra::test
