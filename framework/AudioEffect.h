#pragma once
// Our VST 2 base classes: the editor base the GUI's editor window derives from, and the effect classes a
// plug-in extends. The effect owns its editor and its effect record; the record's dispatcher routes the
// host's calls to the virtual operations below.
#include "framework/VstInterface.h"

class AudioEffect;

class AEffEditor {
 public:
  explicit AEffEditor(AudioEffect* effect = nullptr) : effect(effect) {}
  virtual ~AEffEditor() = default;

  virtual AudioEffect* getEffect() { return effect; }
  virtual bool getRect(ERect** rect) {
    *rect = nullptr;
    return false;
  }
  // `ptr` is the host's window: an X11 window id on Linux.
  virtual bool open(void* ptr) {
    systemWindow = ptr;
    return false;
  }
  virtual void close() { systemWindow = nullptr; }
  virtual bool isOpen() { return systemWindow != nullptr; }
  virtual void idle() {}
  virtual void draw(ERect*) {}
  virtual intptr_t mouse(int, int) { return 0; }
  virtual intptr_t key(intptr_t) { return 0; }
  virtual void top() {}
  virtual void sleep() {}
  virtual bool onKeyDown(VstKeyCode&) { return false; }
  virtual bool onKeyUp(VstKeyCode&) { return false; }
  virtual bool onWheel(float) { return false; }
  virtual bool setKnobMode(int) { return false; }

 protected:
  AudioEffect* effect = nullptr;
  void* systemWindow = nullptr;
};

class AudioEffect {
 public:
  AudioEffect(audioMasterCallback audioMaster, int32_t numPrograms, int32_t numParams);
  // Deletes the editor.
  virtual ~AudioEffect();

  AEffect* getAeffect() { return &cEffect; }
  audioMasterCallback getAudioMaster() const { return audioMaster; }
  AEffEditor* getEditor() const { return editor; }
  // Takes ownership; announces the editor to the host through the record's flags.
  void setEditor(AEffEditor* newEditor);

  // The host's calls, already decoded from the record.
  virtual intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
  virtual void open() {}
  virtual void close() {}
  virtual void setParameter(int32_t, float) {}
  virtual float getParameter(int32_t) { return 0; }
  virtual void setSampleRate(float rate) { sampleRate = rate; }
  virtual void setBlockSize(int32_t size) { blockSize = size; }
  virtual void processReplacing(float** inputs, float** outputs, int32_t sampleFrames) = 0;

  // Calls into the host.
  virtual void beginEdit(int32_t index);
  virtual void endEdit(int32_t index);
  virtual void setParameterAutomated(int32_t index, float value);
  virtual void masterIdle();
  virtual int32_t getMasterVersion();

  // Record set-up of the constructor's subclass.
  void setUniqueID(int32_t id) { cEffect.uniqueID = id; }
  void setNumInputs(int32_t n) { cEffect.numInputs = n; }
  void setNumOutputs(int32_t n) { cEffect.numOutputs = n; }
  void isSynth(bool state = true) { SetFlag(effFlagsIsSynth, state); }
  void programsAreChunks(bool state = true) { SetFlag(effFlagsProgramChunks, state); }
  void canProcessReplacing(bool state = true) { SetFlag(effFlagsCanReplacing, state); }

 protected:
  intptr_t CallHost(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0);
  void SetFlag(int32_t flag, bool state) { cEffect.flags = state ? (cEffect.flags | flag) : (cEffect.flags & ~flag); }

  audioMasterCallback audioMaster;
  AEffEditor* editor = nullptr;
  float sampleRate = 44100.f;
  int32_t blockSize = 1024;
  int32_t numPrograms;
  int32_t numParams;
  int32_t curProgram = 0;
  AEffect cEffect{};
};

class AudioEffectX : public AudioEffect {
 public:
  using AudioEffect::AudioEffect;

  intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) override;
  virtual int32_t processEvents(VstEvents*) { return 0; }
  virtual int32_t canDo(char*) { return 0; }
  virtual int32_t getVstVersion() { return kVstVersion; }

  // False when the host refused or ignored the events.
  virtual bool sendVstEventsToHost(VstEvents* events);
  virtual bool canHostDo(char* text);
};
