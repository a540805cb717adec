#pragma once
// What a host gets while another copy of the editor holds the instrument (the single-instance lock). Some
// hosts crash on an entry point that gives no effect, so they get this stand-in instead: it answers every
// call, makes no sound, sends nothing, declares no parameter and no chunk (so a session saved with it holds
// nothing to give a real copy later), and its editor says in one sentence why it does nothing.
#include <cstdint>

#include "framework/AudioEffect.h"

class SecondInstanceEffect : public AudioEffectX {
 public:
  static constexpr const char* kSentence = "Another copy of Zemra Editor holds the instrument: close it first.";

  explicit SecondInstanceEffect(audioMasterCallback master);
  ~SecondInstanceEffect() override;
  // On the thread the editor's windows belong to (the entry point's); false when the editor cannot be made.
  bool Initialize();
  // Made on the plug-in's message thread: the editor's calls run there, and the effect's end releases it.
  void AdoptMessageThread() { threaded = true; }

  intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) override;
  void processReplacing(float** inputs, float** outputs, int32_t frames) override;
  int32_t processEvents(VstEvents*) override { return 1; }
  bool getEffectName(char* name) override;
  bool getVendorString(char* text) override;
  bool getProductString(char* text) override;
  int32_t getVendorVersion() override;
  int32_t getPlugCategory() override { return kPlugCategSynth; }

 private:
  // On the editor's thread: the editor and what its sentence is drawn with go.
  void CloseEverything();

  bool threaded = false;
  bool managersUp = false;
};

// The exported entry point's factory: the plug-in, or the stand-in above when another copy holds the
// instrument; null on any other failure. The standalone editor keeps the plain factory, which refuses.
AEffect* ZemraEditorCreateEffectForHost(audioMasterCallback master);
