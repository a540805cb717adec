#pragma once
// A minimal VST 2 host: loads a plug-in's shared object through its entry point (VSTPluginMain, or main
// as older plug-ins name it), opens the effect, and drives its editor in a parent window the caller
// provides (an X11 window id, or any token the plug-in's headless editor accepts). Every call the plug-in
// makes back is logged; the host answers only what a plug-in needs to start.
#include <cstdint>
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

  VstHost() = default;
  ~VstHost();
  VstHost(const VstHost&) = delete;
  VstHost& operator=(const VstHost&) = delete;

  // Loads the shared object and calls its entry point; false with Error() set on failure.
  bool Load(const std::string& path);
  // Takes the effect from an entry point already in the process.
  bool Start(VstPluginMainProc entry);
  AEffect* Effect() const { return effect_; }
  const std::string& Error() const { return error_; }

  // The editor's size from effEditGetRect; false when the plug-in has no editor or gives no rectangle.
  bool EditorSize(int* width, int* height);
  bool OpenEditor(void* parent);
  void Idle();
  // The window needs drawing (effEditDraw), as a host does on an update of its window.
  void Draw();
  // A press at a window point, as hosts pass it with effEditMouse.
  intptr_t Mouse(int x, int y);
  void CloseEditor();
  // effClose; the plug-in deletes itself. Also done by the destructor.
  void Close();

  const std::vector<Call>& Calls() const { return calls_; }
  size_t CountCalls(int32_t opcode) const;

 private:
  static intptr_t Callback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
  intptr_t Dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0);

  void* library_ = nullptr;
  AEffect* effect_ = nullptr;
  bool editorOpen_ = false;
  std::vector<Call> calls_;
  std::string error_;
};
