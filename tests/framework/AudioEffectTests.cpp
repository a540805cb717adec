/*
 * Drives an effect from both sides of the plug-in interface and checks what crosses it. Opcodes go
 * in through the record's dispatcher and end up as lines in the editor's log; calls the effect
 * makes outwards land in a fake host callback, which stores them in two globals. SetUp empties
 * those globals before it builds the effect, so calls made during construction would count too.
 * The effect is freed through the close opcode, which also deletes its editor, and flags outside
 * both objects record that.
 */
#include <gtest/gtest.h>

#include <vector>

#include "framework/AudioEffect.h"

namespace {

struct HostCall {
  int32_t opcode;
  int32_t index;
  intptr_t value;
  float opt;
};

std::vector<HostCall> g_calls;
std::vector<VstMidiEvent> g_midi;

// Only the version query and the event opcode get an answer; any other opcode is logged and
// returns 0. Events are copied out, since the list belongs to the caller, and each is read as a
// MIDI event without a look at its type, so tests may send no other kind.
intptr_t Host(AEffect*, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
  g_calls.push_back({opcode, index, value, opt});
  if (opcode == audioMasterVersion) return kVstVersion;
  if (opcode == audioMasterProcessEvents) {
    auto* events = static_cast<VstEvents*>(ptr);
    for (int32_t i = 0; i < events->numEvents; ++i) g_midi.push_back(*reinterpret_cast<VstMidiEvent*>(events->events[i]));
    return 1;
  }
  return 0;
}

struct Log {
  std::vector<std::string> lines;
};

class RecordingEditor : public AEffEditor {
 public:
  // The log and the flag are borrowed and must outlive the editor, whose destructor still writes
  // the flag.
  RecordingEditor(AudioEffect* effect, Log* log, bool* deleted) : AEffEditor(effect), log(log), deleted(deleted) {}
  ~RecordingEditor() override { *deleted = true; }
  bool getRect(ERect** r) override {
    rect = {0, 0, 600, 900};
    *r = &rect;
    return true;
  }
  bool open(void* w) override {
    // The base class keeps the open state that isOpen reports, so both overrides call it before
    // they log.
    AEffEditor::open(w);
    log->lines.push_back("open");
    return true;
  }
  void close() override {
    AEffEditor::close();
    log->lines.push_back("close");
  }
  void idle() override { log->lines.push_back("idle"); }
  intptr_t mouse(int x, int y) override {
    log->lines.push_back("mouse " + std::to_string(x) + "," + std::to_string(y));
    return 1;
  }
  void top() override { log->lines.push_back("top"); }
  void sleep() override { log->lines.push_back("sleep"); }
  bool setKnobMode(int mode) override {
    log->lines.push_back("knob " + std::to_string(mode));
    return false;
  }
  bool onKeyDown(VstKeyCode& k) override {
    log->lines.push_back("key " + std::to_string(k.character) + " " + std::to_string(k.virt) + " " + std::to_string(k.modifier));
    return true;
  }

  ERect rect{};
  Log* log;
  bool* deleted;
};

class TestEffect : public AudioEffectX {
 public:
  explicit TestEffect(bool* deleted) : AudioEffectX(Host, 128, 16), deleted(deleted) {}
  ~TestEffect() override { *deleted = true; }
  void processReplacing(float**, float**, int32_t) override {}
  bool* deleted;
};

class AudioEffectTest : public testing::Test {
 protected:
  void SetUp() override {
    g_calls.clear();
    g_midi.clear();
    effect = new TestEffect(&effectDeleted);
    // The effect takes ownership: the editor is deleted when another is set, here null, or when
    // the effect closes.
    effect->setEditor(new RecordingEditor(effect, &log, &editorDeleted));
    record = effect->getAeffect();
  }
  void TearDown() override {
    // Skipped when the test has closed the effect itself, as a second close would reach a deleted
    // object.
    if (!effectDeleted) record->dispatcher(record, effClose, 0, 0, nullptr, 0);
  }
  intptr_t Dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0) {
    return record->dispatcher(record, opcode, index, value, ptr, opt);
  }

  Log log;
  bool effectDeleted = false, editorDeleted = false;
  TestEffect* effect = nullptr;
  AEffect* record = nullptr;
};

TEST_F(AudioEffectTest, RecordCarriesMagicObjectAndEditorFlag) {
  EXPECT_EQ(VstFourCC('V', 's', 't', 'P'), record->magic);
  EXPECT_EQ(effect, record->object);
  EXPECT_EQ(128, record->numPrograms);
  EXPECT_EQ(16, record->numParams);
  EXPECT_TRUE(record->flags & effFlagsHasEditor);
  effect->isSynth();
  effect->programsAreChunks();
  EXPECT_EQ(effFlagsHasEditor | effFlagsIsSynth | effFlagsProgramChunks, record->flags);
  effect->setEditor(nullptr);
  EXPECT_TRUE(editorDeleted);
  EXPECT_FALSE(record->flags & effFlagsHasEditor);
}

TEST_F(AudioEffectTest, EditorOpcodesReachTheEditor) {
  ERect* rect = nullptr;
  EXPECT_EQ(1, Dispatch(effEditGetRect, 0, 0, &rect));
  ASSERT_NE(nullptr, rect);
  EXPECT_EQ(600, rect->bottom);
  EXPECT_EQ(900, rect->right);
  // The address of this local merely serves as a non-null window handle.
  int window = 0;
  EXPECT_EQ(1, Dispatch(effEditOpen, 0, 0, &window));
  EXPECT_TRUE(effect->getEditor()->isOpen());
  Dispatch(effEditIdle);
  Dispatch(effEditTop);
  EXPECT_EQ(1, Dispatch(effEditMouse, 12, 34));
  Dispatch(effSetEditKnobMode, 0, 2);
  // The character travels as the index, the virtual key as the value and the modifier as the
  // float, so 'a', 3 and 1.f are logged as "key 97 3 1".
  EXPECT_EQ(1, Dispatch(effEditKeyDown, 'a', 3, nullptr, 1.f));
  Dispatch(effEditSleep);
  Dispatch(effEditClose);
  EXPECT_FALSE(effect->getEditor()->isOpen());
  std::vector<std::string> expected = {"open", "idle", "top", "mouse 12,34", "knob 2", "key 97 3 1", "sleep", "close"};
  EXPECT_EQ(expected, log.lines);
}

TEST_F(AudioEffectTest, EditGesturesIdleAndEventsReachTheHost) {
  effect->beginEdit(5);
  effect->endEdit(5);
  effect->masterIdle();
  EXPECT_EQ(kVstVersion, effect->getMasterVersion());
  VstMidiEvent midi{};
  midi.type = kVstMidiType;
  midi.byteSize = 24;
  midi.midiData[0] = char(0x90);
  midi.midiData[1] = 60;
  midi.midiData[2] = 100;
  VstEvents list{};
  list.numEvents = 1;
  list.events[0] = reinterpret_cast<VstEvent*>(&midi);
  EXPECT_TRUE(effect->sendVstEventsToHost(&list));
  EXPECT_FALSE(effect->sendVstEventsToHost(nullptr));
  // Begin, end, idle, version query and events make five. The null list must be refused without a
  // host call, or there would be a sixth.
  ASSERT_EQ(5u, g_calls.size());
  EXPECT_EQ(audioMasterBeginEdit, g_calls[0].opcode);
  EXPECT_EQ(5, g_calls[0].index);
  EXPECT_EQ(audioMasterEndEdit, g_calls[1].opcode);
  EXPECT_EQ(audioMasterIdle, g_calls[2].opcode);
  EXPECT_EQ(audioMasterProcessEvents, g_calls[4].opcode);
  ASSERT_EQ(1u, g_midi.size());
  EXPECT_EQ(60, g_midi[0].midiData[1]);
}

TEST_F(AudioEffectTest, CloseDeletesEffectAndEditor) {
  // From here on effect and record must not be touched; only the fixture's two flags can still be
  // read.
  EXPECT_EQ(1, Dispatch(effClose));
  EXPECT_TRUE(effectDeleted);
  EXPECT_TRUE(editorDeleted);
}

}  // namespace
