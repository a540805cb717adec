/*
 * Connects a C-style host record to C++ effect objects. The constructor fills the record with
 * static functions and a pointer back to the effect; the host calls those functions, which find
 * the effect again and forward to its virtual methods. Opcodes reach AudioEffectX::dispatcher
 * first when the effect derives from it, and what it doesn't handle falls to
 * AudioEffect::dispatcher, which serves the effect and then its editor. Calls the other way, from
 * effect to host, pass through CallHost. The effect lives until the host sends effClose, which
 * deletes it together with its editor and the record itself.
 */
#include "framework/AudioEffect.h"

namespace {

// Gives null for a missing record or one whose object pointer is not set; the static functions
// below then do nothing or return 0.
AudioEffect* EffectOf(AEffect* e) { return e ? static_cast<AudioEffect*>(e->object) : nullptr; }

intptr_t DispatchStatic(AEffect* e, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
  AudioEffect* effect = EffectOf(e);
  if (!effect) return 0;
  // For effClose this runs the virtual close() first, while the effect and its subclass are still
  // whole.
  intptr_t result = effect->dispatcher(opcode, index, value, ptr, opt);
  // The host releases the plug-in with effClose; nothing of the effect may be touched afterwards.
  if (opcode == effClose) {
    // The record is a member of the effect, so `e` dangles from here on too. That is why the
    // branch returns a constant and ignores the dispatcher's result.
    delete effect;
    return 1;
  }
  return result;
}

// The accumulating call of old hosts adds to the outputs; it must not be taken for the replacing one.
void ProcessStatic(AEffect* e, float** inputs, float** outputs, int32_t frames) {
  if (AudioEffect* effect = EffectOf(e)) effect->process(inputs, outputs, frames);
}

void ProcessReplacingStatic(AEffect* e, float** inputs, float** outputs, int32_t frames) {
  if (AudioEffect* effect = EffectOf(e)) effect->processReplacing(inputs, outputs, frames);
}

void SetParameterStatic(AEffect* e, int32_t index, float value) {
  if (AudioEffect* effect = EffectOf(e)) effect->setParameter(index, value);
}

float GetParameterStatic(AEffect* e, int32_t index) {
  AudioEffect* effect = EffectOf(e);
  return effect ? effect->getParameter(index) : 0.f;
}

}  // namespace

// The record starts zeroed through its initializer, so the flags are clear until a subclass sets
// them. One input and two outputs are only defaults, which setNumInputs and setNumOutputs replace.
AudioEffect::AudioEffect(audioMasterCallback audioMaster, int32_t numPrograms, int32_t numParams)
    : audioMaster(audioMaster), numPrograms(numPrograms), numParams(numParams) {
  cEffect.magic = kEffectMagic;
  cEffect.dispatcher = DispatchStatic;
  cEffect.process = ProcessStatic;
  cEffect.setParameter = SetParameterStatic;
  cEffect.getParameter = GetParameterStatic;
  cEffect.processReplacing = ProcessReplacingStatic;
  cEffect.numPrograms = numPrograms;
  cEffect.numParams = numParams;
  cEffect.numInputs = 1;
  cEffect.numOutputs = 2;
  cEffect.ioRatio = 1.f;
  // The way back from the host's record to this object. It ties the record to this one instance: a
  // copied effect would carry a pointer to the original.
  cEffect.object = this;
  cEffect.version = 1;
}

// Runs after the subclass's destructor, so an editor must not reach into subclass data while it is
// being deleted. The editor has to come from `new`.
AudioEffect::~AudioEffect() { delete editor; }

void AudioEffect::setEditor(AEffEditor* newEditor) {
  // Without this test, setting the current editor again would delete it and then keep the dangling
  // pointer.
  if (newEditor == editor) return;
  delete editor;
  editor = newEditor;
  SetFlag(effFlagsHasEditor, editor != nullptr);
}

// An effect built without a host callback gets 0 for every request, so the wrappers below must
// read 0 as "no answer".
intptr_t AudioEffect::CallHost(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
  return audioMaster ? audioMaster(&cEffect, opcode, index, value, ptr, opt) : 0;
}

void AudioEffect::beginEdit(int32_t index) { CallHost(audioMasterBeginEdit, index); }
void AudioEffect::endEdit(int32_t index) { CallHost(audioMasterEndEdit, index); }

// The effect takes the value before the host hears of it, so a host that reads the parameter back
// from within the call finds the new one.
void AudioEffect::setParameterAutomated(int32_t index, float value) {
  setParameter(index, value);
  CallHost(audioMasterAutomate, index, 0, nullptr, value);
}

void AudioEffect::masterIdle() { CallHost(audioMasterIdle); }

// Only a positive answer replaces the stored rate; otherwise the last known one is returned, 44100
// at the start. The change goes through the virtual setSampleRate, so a subclass that overrides it
// is told.
float AudioEffect::updateSampleRate() {
  const intptr_t rate = CallHost(audioMasterGetSampleRate);
  if (rate > 0) setSampleRate(float(rate));
  return sampleRate;
}

// A host that answers 0, or no host at all, counts as version 1.
int32_t AudioEffect::getMasterVersion() {
  intptr_t version = CallHost(audioMasterVersion);
  return version ? int32_t(version) : 1;
}

// Which argument carries the operand depends on the opcode: the program number and block size come
// in `value`, the parameter number in `index`, the sample rate in `opt`. Text requests with a null
// `ptr` are dropped here, so the overrides can write without testing it.
intptr_t AudioEffect::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
  switch (opcode) {
    case effOpen:
      open();
      return 0;
    case effClose:
      close();
      return 0;
    case effSetProgram:
      setProgram(int32_t(value));
      return 0;
    case effGetProgram:
      return getProgram();
    case effSetProgramName:
      if (ptr) setProgramName(static_cast<char*>(ptr));
      return 0;
    case effGetProgramName:
      if (ptr) getProgramName(static_cast<char*>(ptr));
      return 0;
    case effGetParamLabel:
      if (ptr) getParameterLabel(index, static_cast<char*>(ptr));
      return 0;
    case effGetParamDisplay:
      if (ptr) getParameterDisplay(index, static_cast<char*>(ptr));
      return 0;
    case effGetParamName:
      if (ptr) getParameterName(index, static_cast<char*>(ptr));
      return 0;
    case effGetChunk:
      // A nonzero `index` asks for a single preset instead of the whole bank. The result is the
      // chunk's size in bytes, 0 when there is none.
      return ptr ? getChunk(static_cast<void**>(ptr), index != 0) : 0;
    case effSetChunk:
      return setChunk(ptr, int32_t(value), index != 0);
    case effMainsChanged:
      if (value) resume();
      else suspend();
      return 0;
    case effSetSampleRate:
      setSampleRate(opt);
      return 0;
    case effSetBlockSize:
      setBlockSize(int32_t(value));
      return 0;
    default:
      break;
  }
  // From here on the opcodes need an editor; an effect without one answers 0 to them, as to
  // unknown opcodes.
  if (!editor) return 0;
  switch (opcode) {
    case effEditGetRect:
      return ptr ? intptr_t(editor->getRect(static_cast<ERect**>(ptr))) : 0;
    case effEditOpen:
      return editor->open(ptr) ? 1 : 0;
    case effEditClose:
      editor->close();
      return 0;
    case effEditIdle:
      editor->idle();
      return 0;
    case effEditDraw:
      editor->draw(static_cast<ERect*>(ptr));
      return 0;
    case effEditMouse:
      return editor->mouse(index, int(value));
    case effEditKey:
      return editor->key(value);
    case effEditTop:
      editor->top();
      return 0;
    case effEditSleep:
      editor->sleep();
      return 0;
    default:
      return 0;
  }
}

intptr_t AudioEffectX::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
  switch (opcode) {
    case effProcessEvents:
      return processEvents(static_cast<VstEvents*>(ptr));
    case effCanDo:
      return ptr ? canDo(static_cast<char*>(ptr)) : 0;
    case effGetVstVersion:
      return getVstVersion();
    case effEditKeyDown:
    case effEditKeyUp: {
      if (!editor) return 0;
      // The key's three numbers travel in three different arguments. The last two are cut to a
      // byte, so a `value` of 0x141 arrives as 0x41.
      VstKeyCode code{index, static_cast<unsigned char>(value), static_cast<unsigned char>(opt)};
      return (opcode == effEditKeyDown ? editor->onKeyDown(code) : editor->onKeyUp(code)) ? 1 : 0;
    }
    case effSetEditKnobMode:
      return editor ? intptr_t(editor->setKnobMode(int(value))) : 0;
    case effGetProgramNameIndexed:
      // `value` is the category and `index` the program, the reverse of the order the arguments
      // arrive in.
      return ptr ? getProgramNameIndexed(int32_t(value), index, static_cast<char*>(ptr)) : 0;
    case effGetInputProperties:
      return ptr ? getInputProperties(index, static_cast<VstPinProperties*>(ptr)) : 0;
    case effGetOutputProperties:
      return ptr ? getOutputProperties(index, static_cast<VstPinProperties*>(ptr)) : 0;
    case effGetPlugCategory:
      return getPlugCategory();
    case effSetBypass:
      return setBypass(value != 0);
    case effGetEffectName:
      return ptr ? getEffectName(static_cast<char*>(ptr)) : 0;
    case effGetVendorString:
      return ptr ? getVendorString(static_cast<char*>(ptr)) : 0;
    case effGetProductString:
      return ptr ? getProductString(static_cast<char*>(ptr)) : 0;
    case effGetVendorVersion:
      return getVendorVersion();
    case effVendorSpecific:
      return vendorSpecific(index, value, ptr, opt);
    case effKeysRequired:
      return keysRequired();
    case effCanBeAutomated:
      return canParameterBeAutomated(index) ? 1 : 0;
    case effGetParameterProperties:
      return ptr ? getParameterProperties(index, static_cast<VstParameterProperties*>(ptr)) : 0;
    default:
      return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
  }
}

bool AudioEffectX::sendVstEventsToHost(VstEvents* events) {
  // Only an answer of exactly 1 counts as accepted.
  return events && CallHost(audioMasterProcessEvents, 0, 0, events) == 1;
}

bool AudioEffectX::canHostDo(char* text) { return text && CallHost(audioMasterCanDo, 0, 0, text) != 0; }

bool AudioEffectX::getHostProductString(char* text) {
  // A buffer of the customary size, so a host writing a long name cannot reach past ours.
  char buffer[kVstMaxProductStrLen + 1] = {};
  const bool given = CallHost(audioMasterGetProductString, 0, 0, buffer) != 0;
  // When the host gives no name the caller's buffer is still written, as an empty string, so it
  // can be used without looking at the result.
  VstCopyString(text, given ? buffer : "", kVstMaxProductStrLen);
  return given;
}

int32_t AudioEffectX::getHostVendorVersion() { return int32_t(CallHost(audioMasterGetVendorVersion)); }

bool AudioEffectX::updateDisplay() { return CallHost(audioMasterUpdateDisplay) != 0; }

void AudioEffectX::wantEvents(int32_t filter) { CallHost(audioMasterWantMidi, 0, filter); }

// Always terminates the destination if there is room for one byte. With size 4, "Reverb" becomes
// "Rev" and a NUL; a null source gives an empty string, and a null destination or a size below 1
// writes nothing.
void VstCopyString(char* dst, const char* src, int size) {
  if (!dst || size < 1) return;
  int n = 0;
  if (src)
    for (; n < size - 1 && src[n]; ++n) dst[n] = src[n];
  dst[n] = 0;
}
