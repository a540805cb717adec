#pragma once
// An effect and editor under a headless host: the host's windows are plain platform windows, its callback
// records what the plug-in asks.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "compat/Clock.h"
#include "framework/CLumVstEditor.h"
#include "framework/LumControl.h"
#include "tests/framework/WindowFixture.h"

namespace zemra::test {

inline constexpr uint32_t kPanel = 0xFF336699;

// What the host's callback was asked, and the MIDI bytes of the last event list it got.
struct HostLog {
  std::vector<int32_t> opcodes;
  std::vector<int32_t> indexes;
  VstMidiEvent lastMidi{};
  int32_t lastEventCount = 0;
};
inline HostLog g_host;

inline intptr_t HostCallback(AEffect*, int32_t opcode, int32_t index, intptr_t, void* ptr, float) {
  g_host.opcodes.push_back(opcode);
  g_host.indexes.push_back(index);
  if (opcode == audioMasterProcessEvents && ptr) {
    auto* list = static_cast<VstEvents*>(ptr);
    g_host.lastEventCount = list->numEvents;
    g_host.lastMidi = *reinterpret_cast<VstMidiEvent*>(list->events[0]);
    return 1;
  }
  return opcode == audioMasterVersion ? 2400 : 0;
}

class HostedEffect : public AudioEffectX {
 public:
  HostedEffect() : AudioEffectX(HostCallback, 1, 0) {}
  void processReplacing(float**, float**, int32_t) override {}
};

// Also records the right button and double clicks of the other buttons.
class EditorControl : public RecordingControl {
 public:
  using RecordingControl::RecordingControl;
  int OnLumMouseRButtonUp(CLumMouse*, int x, int y, int) override { return Note("rup", x, y); }
  int OnLumMouseRButtonDoubleClick(CLumMouse*, int x, int y, int) override { return Note("rdouble", x, y); }
};

// 200 x 100 of one colour with a control at (40, 30) of 40 x 30.
class HostedEditor : public CLumVstEditor {
 public:
  HostedEditor(AudioEffect* e, CallLog* log, bool idleTimer) : CLumVstEditor(e), log(log) {
    m_rcClient = {0, 0, 200, 100};
    m_bWantIdleTimer = idleTimer ? 1 : 0;
  }
  int OnCreate() override {
    layer = std::make_unique<RecordingLayer>("layer", log);
    if (!layer->Create(0, 0, 200, 100, this)) return 0;
    layer->Paint(kPanel);
    layer->Show(false);
    control = std::make_unique<EditorControl>("knob", log);
    control->Create(40, 30, 40, 30, 1);
    control->Enable(false);
    control->Show(false);
    layer->AddControl(control.get(), false);
    return 1;
  }
  void OnIdle() override { idleTimes.push_back(compat::NowMicros()); }
  void OnDestroy() override {
    CLumVstEditor::OnDestroy();
    control.reset();
    layer.reset();
  }
  void SetClient(const tagLumRect& rc) { m_rcClient = rc; }
  void DisableCompositing() { m_bCompositingDisabled = 1; }

  CallLog* log;
  std::unique_ptr<RecordingLayer> layer;
  std::unique_ptr<EditorControl> control;
  int Idles() const { return static_cast<int>(idleTimes.size()); }
  std::vector<int64_t> idleTimes;
};

// A host's window: a plain platform window whose content starts at screen (100, 100).
inline WindowRef MakeHostWindow(WindowAttributes attributes, short width = 400, short height = 300) {
  Rect bounds{100, 100, static_cast<short>(100 + height), static_cast<short>(100 + width)};
  WindowRef window = nullptr;
  EXPECT_EQ(noErr, CreateNewWindow(kDocumentWindowClass, attributes, &bounds, &window));
  ShowWindow(window);
  SelectWindow(window);
  return window;
}

inline uint32_t PixelAt(WindowRef window, int x, int y) {
  PixMapHandle pm = GetGWorldPixMap(GetWindowPort(window));
  auto* base = reinterpret_cast<uint8_t*>(GetPixBaseAddr(pm));
  return reinterpret_cast<uint32_t*>(base + y * ((*pm)->rowBytes & 0x3FFF))[x] | 0xFF000000u;
}

// Screen points, x first (Point keeps v before h).
inline Point ScreenPt(int x, int y) { return Point{static_cast<short>(y), static_cast<short>(x)}; }

inline compat::TrackingStep Step(MouseTrackingResult result, Point where) { return {result, where, 0}; }

class VstEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_host = HostLog{};
    // The host holds the mouse object too, so an editor that released it twice would be seen.
    CLumMouse::Initialize(false);
    effect = std::make_unique<HostedEffect>();
  }
  void TearDown() override {
    for (auto& e : editors)
      if (e->isOpen()) e->close();
    editors.clear();
    effect.reset();
    for (WindowRef w : hosts) DisposeWindow(w);
    CLumMouse::Uninitialize();
  }
  HostedEditor* NewEditor(bool idleTimer = false) {
    editors.push_back(std::make_unique<HostedEditor>(effect.get(), &log, idleTimer));
    return editors.back().get();
  }
  WindowRef NewHost(WindowAttributes attributes = kWindowNoAttributes) {
    hosts.push_back(MakeHostWindow(attributes));
    return hosts.back();
  }
  // The pointer rests over the editor with no button down (a move the platform reports).
  void PointerAt(HostedEditor* editor, int x, int y, UInt32 mods = 0) {
    MouseMove(editor, x, y, mods);
    log.clear();
  }

  ScriptedModals modals;
  std::unique_ptr<HostedEffect> effect;
  std::vector<std::unique_ptr<HostedEditor>> editors;
  std::vector<WindowRef> hosts;
  CallLog log;
};

}  // namespace zemra::test
