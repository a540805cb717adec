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
  virtual void suspend() {}
  virtual void resume() {}
  virtual void setParameter(int32_t, float) {}
  virtual float getParameter(int32_t) { return 0; }
  // Texts go into the host's buffers: at most kVstMaxParamStrLen bytes with the NUL.
  virtual void getParameterLabel(int32_t, char* text) { *text = 0; }
  virtual void getParameterDisplay(int32_t, char* text) { *text = 0; }
  virtual void getParameterName(int32_t, char* text) { *text = 0; }
  virtual void setProgram(int32_t program) { curProgram = program; }
  virtual int32_t getProgram() { return curProgram; }
  virtual void setProgramName(char*) {}
  // At most kVstMaxProgNameLen bytes with the NUL.
  virtual void getProgramName(char* name) { *name = 0; }
  // The chunk stays the effect's; the host reads it until the next getChunk. Returns its size.
  virtual int32_t getChunk(void** data, bool isPreset = false) {
    (void)isPreset;
    *data = nullptr;
    return 0;
  }
  // 1 when the chunk was taken.
  virtual int32_t setChunk(void*, int32_t, bool isPreset = false) {
    (void)isPreset;
    return 0;
  }
  virtual void setSampleRate(float rate) { sampleRate = rate; }
  virtual void setBlockSize(int32_t size) { blockSize = size; }
  // The accumulating process of old hosts; ours has nothing to add to the outputs.
  virtual void process(float**, float**, int32_t) {}
  virtual void processReplacing(float** inputs, float** outputs, int32_t sampleFrames) = 0;

  // Calls into the host.
  virtual void beginEdit(int32_t index);
  virtual void endEdit(int32_t index);
  virtual void setParameterAutomated(int32_t index, float value);
  virtual void masterIdle();
  virtual int32_t getMasterVersion();
  virtual float updateSampleRate();

  // Record set-up of the constructor's subclass.
  void setUniqueID(int32_t id) { cEffect.uniqueID = id; }
  void setNumInputs(int32_t n) { cEffect.numInputs = n; }
  void setNumOutputs(int32_t n) { cEffect.numOutputs = n; }
  void isSynth(bool state = true) { SetFlag(effFlagsIsSynth, state); }
  void programsAreChunks(bool state = true) { SetFlag(effFlagsProgramChunks, state); }
  void canProcessReplacing(bool state = true) { SetFlag(effFlagsCanReplacing, state); }
  // Mono use of a stereo effect: a hint the record has no place for.
  void canMono(bool state = true) { monoCapable = state; }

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
  bool monoCapable = false;
  AEffect cEffect{};
};

class AudioEffectX : public AudioEffect {
 public:
  using AudioEffect::AudioEffect;

  intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) override;
  virtual int32_t processEvents(VstEvents*) { return 0; }
  virtual int32_t canDo(char*) { return 0; }
  virtual int32_t getVstVersion() { return kVstVersion; }
  virtual bool getProgramNameIndexed(int32_t category, int32_t index, char* text) {
    (void)category, (void)index, (void)text;
    return false;
  }
  virtual bool getInputProperties(int32_t, VstPinProperties*) { return false; }
  virtual bool getOutputProperties(int32_t, VstPinProperties*) { return false; }
  virtual int32_t getPlugCategory() { return kPlugCategUnknown; }
  virtual bool setBypass(bool) { return false; }
  // At most kVstMaxEffectNameLen, kVstMaxVendorStrLen and kVstMaxProductStrLen bytes with the NUL.
  virtual bool getEffectName(char*) { return false; }
  virtual bool getVendorString(char*) { return false; }
  virtual bool getProductString(char*) { return false; }
  virtual int32_t getVendorVersion() { return 0; }
  virtual intptr_t vendorSpecific(int32_t, intptr_t, void*, float) { return 0; }
  virtual int32_t keysRequired() { return 0; }
  virtual bool canParameterBeAutomated(int32_t) { return false; }
  // Texts within the record's label (kVstMaxLabelLen) and short label (kVstMaxShortLabelLen) fields.
  virtual bool getParameterProperties(int32_t, VstParameterProperties*) { return false; }

  // False when the host refused or ignored the events.
  virtual bool sendVstEventsToHost(VstEvents* events);
  virtual bool canHostDo(char* text);
  // The host's product name into a kVstMaxProductStrLen buffer; false (and "") when it gives none.
  virtual bool getHostProductString(char* text);
  virtual int32_t getHostVendorVersion();
  // The host re-reads programs and parameters.
  virtual bool updateDisplay();
  // Asks the host for MIDI events in processEvents.
  virtual void wantEvents(int32_t filter = 1);
};

// Copies `src` into a host buffer of `size` bytes, cutting it to size - 1 characters and a NUL.
void VstCopyString(char* dst, const char* src, int size);
