#pragma once
// A small scriptable VST 2 host: loads a plug-in's shared object through its entry point (VSTPluginMain,
// or main as older plug-ins name it), opens the effect, and drives it as a music host does: programs,
// parameters, chunks, audio blocks with MIDI events, the effect's idle, and its editor in a parent window
// the caller provides (an X11 window id, or any token the plug-in's headless editor accepts). It answers
// the plug-in with the product string and version it was given, and records every call the plug-in makes
// back (automation, display updates, edits) and every MIDI event the plug-in sends it.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "framework/VstInterface.h"

class VstHost {
 public:
  struct Call {
    int32_t opcode;
    int32_t index;
    intptr_t value;
    float opt;
  };
  struct MidiEvent {
    int32_t deltaFrames;
    int32_t flags;
    uint8_t bytes[3];
  };

  VstHost() = default;
  ~VstHost();
  VstHost(const VstHost&) = delete;
  VstHost& operator=(const VstHost&) = delete;

  // What the host says it is; set before Load. An empty product gives no product string.
  void SetProduct(const std::string& product, int32_t vendorVersion) {
    product_ = product;
    vendorVersion_ = vendorVersion;
  }
  void SetSampleRate(int rate) { sampleRate_ = rate; }
  // As hosts that unload a plug-in do: loaded without RTLD_NODELETE, and unloaded (dlclose) after effClose,
  // or at once when its entry point gives no effect. Set before Load.
  void SetUnloadOnClose(bool unload) { unloadOnClose_ = unload; }
  // The answer to the plug-in's audioMasterVendorSpecific with `index` (0 to every other index).
  void SetVendorAnswer(int32_t index, intptr_t answer) {
    vendorIndex_ = index;
    vendorAnswer_ = answer;
  }
  // Loads the shared object and calls its entry point; false with Error() set on failure.
  bool Load(const std::string& path);
  // Takes the effect from an entry point already in the process.
  bool Start(VstPluginMainProc entry);
  AEffect* Effect() const { return effect_; }
  const std::string& Error() const { return error_; }
  intptr_t Dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0);

  // The effect's idle (effIdle), as hosts call it from their main loop.
  void EffectIdle();
  // One audio block of `frames` on two outputs, the events given first (effProcessEvents). The outputs
  // are filled with a marker before, so a plug-in that leaves them alone is seen.
  void Process(int frames, const std::vector<MidiEvent>& events = {});
  const std::vector<float>& Output(int channel) const { return outputs_[channel & 1]; }

  void SetProgram(int program) { Dispatch(effSetProgram, 0, program); }
  int GetProgram() { return int(Dispatch(effGetProgram)); }
  std::string ProgramName();
  // Empty when the plug-in has no name for it.
  std::string ProgramNameIndexed(int index);
  void SetParameter(int index, float value);
  float GetParameter(int index);
  // Each text through a buffer of the customary size; `overran` is set when the plug-in wrote past it.
  std::string ParameterName(int index, bool* overran = nullptr);
  std::string ParameterLabel(int index, bool* overran = nullptr);
  std::string ParameterDisplay(int index, bool* overran = nullptr);
  std::string Text(int32_t opcode, int index, int bufferSize, bool* overran = nullptr);
  // The chunk the plug-in hands out, copied.
  std::string GetChunk(bool preset);
  intptr_t SetChunk(const void* data, int32_t size, bool preset);
  bool CanDo(const char* text) { return Dispatch(effCanDo, 0, 0, const_cast<char*>(text)) == 1; }

  // The editor's size from effEditGetRect; false when the plug-in has no editor or gives no rectangle.
  bool EditorSize(int* width, int* height);
  bool OpenEditor(void* parent);
  void Idle();
  // The window needs drawing (effEditDraw), as a host does on an update of its window.
  void Draw();
  // A press at a window point, as hosts pass it with effEditMouse.
  intptr_t Mouse(int x, int y);
  void CloseEditor();
  // effClose; the plug-in deletes itself. Also done by the destructor. The editor is closed first unless
  // `editorFirst` is false, as hosts that close a project with the editor open do.
  void Close(bool editorFirst = true);

  std::vector<Call> Calls() const;
  size_t CountCalls(int32_t opcode) const;
  std::vector<MidiEvent> EventsReceived() const;
  void ClearRecords();

 private:
  static intptr_t Callback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
  intptr_t Answer(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);

  void Unload();

  void* library_ = nullptr;
  bool unloadOnClose_ = false;
  AEffect* effect_ = nullptr;
  bool editorOpen_ = false;
  std::string product_;
  int32_t vendorVersion_ = 0;
  int32_t vendorIndex_ = 0;
  intptr_t vendorAnswer_ = 0;
  int sampleRate_ = 44100;
  std::vector<float> outputs_[2];
  mutable std::mutex lock_;  // the plug-in calls back from its audio and main threads
  std::vector<Call> calls_;
  std::vector<MidiEvent> received_;
  std::string error_;
};
