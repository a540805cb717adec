/*
 * Builds the silent substitute effect and its one-sentence editor, and picks between it and the
 * real plug-in. ZemraEditorCreateEffectForHost tries the real effect first and turns to the
 * substitute only when the instance lock is held. Initialize brings up the resource and font
 * managers before the editor that draws with them, and CloseEverything takes them down in reverse.
 * Once a message thread is adopted, the dispatcher sends closing and the editor's opcodes to that
 * thread, while other opcodes run on the caller's.
 */
#include "plugin/SecondInstance.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Source/Common/FontManager/FontManager.h"
#include "compat/toolbox/EventLoop.h"
#include "compat/toolbox/PrivateFiles.h"
#include "framework/CLumDrawContext.h"
#include "framework/LumWindowLayer.h"
#include "framework/MessageThread.h"
#include "framework/ResourceManager.h"
#include "plugin/AtomicInstance.h"
#include "plugin/Q52230Vst.h"
#include "plugin/Q95VstEditor.h"
#include "style/PanelStyle.h"

namespace mt = zemra::message_thread;

namespace {

constexpr int kMargin = 24;
constexpr int kHeight = 64;

// Null without a font manager, so callers need a fallback: the layer then stays blank and the
// window takes a fixed width.
tagLumBmpFontInfo* SentenceFont() {
  return FontManager::mInstance ? FontManager::mInstance->GetBmpFontInfo(FontManager::FontName_Geneva10) : nullptr;
}

// The sentence on the panel's colour, drawn once into the layer's buffer.
class SentenceLayer : public CLumWindowLayer {
 public:
  int OnCreate() override {
    CLumDrawContext* ctx = GetDrawContext();
    if (!ctx) return 1;
    ctx->SetBrushColor(panelstyle::ArgbOf(panelstyle::kPanel));
    ctx->FillRect(0, 0, GetWidth(), GetHeight());
    if (tagLumBmpFontInfo* font = SentenceFont()) {
      const int width = LumGetBmpTextWidth(font, SecondInstanceEffect::kSentence);
      // With the default window width the text starts at kMargin: a 400-pixel sentence in a
      // 448-pixel layer gives (448 - 400) / 2 = 24. A sentence wider than the layer starts at 0,
      // not at a negative offset.
      ctx->DrawBmpTextProportional(std::max((GetWidth() - width) / 2, 0), (GetHeight() - font->textHeight) / 2,
                                   SecondInstanceEffect::kSentence, GetWidth(), font,
                                   panelstyle::ArgbOf(panelstyle::kTextOnPanel), false);
    }
    return 1;
  }
};

// The plug-in's editor window with the sentence for its only page; no synth model behind it.
class SecondInstanceEditor : public Q95VstEditor {
 public:
  explicit SecondInstanceEditor(AudioEffect* effect) : Q95VstEditor(effect, nullptr) {}

  void GetDefaultWindowSize(int* width, int* height) override {
    tagLumBmpFontInfo* font = SentenceFont();
    *width = (font ? LumGetBmpTextWidth(font, SecondInstanceEffect::kSentence) : 400) + 2 * kMargin;
    *height = kHeight;
  }
  int OnCreate() override {
    auto* layer = new SentenceLayer;
    if (!layer->Create(0, 0, m_rcClient.right - m_rcClient.left, m_rcClient.bottom - m_rcClient.top, this)) {
      delete layer;
      return 1;
    }
    layer->Show(false);
    layer->Update();
    return 1;
  }
};

// What the host's editor calls reach: the editor's windows belong to the plug-in's thread.
bool ForTheEditor(int32_t opcode) {
  // The range test relies on the numeric order of the opcodes and takes in effEditIdle, which the
  // dispatcher then answers itself off the thread.
  return (opcode >= effEditGetRect && opcode <= effEditSleep) || opcode == effEditKeyDown ||
         opcode == effEditKeyUp || opcode == effSetEditKnobMode;
}

}  // namespace

SecondInstanceEffect::SecondInstanceEffect(audioMasterCallback master) : AudioEffectX(master, 1, 0) {
  isSynth(true);
  setNumInputs(0);
  setNumOutputs(2);
  canProcessReplacing(true);
  // The same id as the real plug-in, so a host sees the same plug-in whichever effect it was
  // given.
  setUniqueID(Q52230Vst::kUniqueID);
}

SecondInstanceEffect::~SecondInstanceEffect() {
  CloseEverything();
  // Only an adopted instance releases the thread. One deleted after a failed Initialize was not
  // yet adopted, and VSTPluginMain makes the release for it.
  if (threaded) mt::Release();
}

bool SecondInstanceEffect::Initialize() {
  if (!ResourceManager::Initialize()) return false;
  if (!FontManager::Initialize()) {
    ResourceManager::Uninitialize();
    return false;
  }
  // Set before the editor is made, so that a failure below still has the destructor take both
  // managers down.
  managersUp = true;
  auto* made = new (std::nothrow) SecondInstanceEditor(this);
  if (!made) return false;
  // Makes itself the effect's editor.
  return made->Initialize();
}

// Can run twice, at effClose and again in the destructor: the null editor and the cleared flag
// make the second run do nothing.
void SecondInstanceEffect::CloseEverything() {
  if (auto* e = static_cast<Q95VstEditor*>(editor)) {
    e->close();
    e->Uninitialize();
    delete editor;
    editor = nullptr;
  }
  if (managersUp) {
    FontManager::Uninitialize();
    ResourceManager::Uninitialize();
    managersUp = false;
  }
}

intptr_t SecondInstanceEffect::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
  // Without a message thread every caller counts as being on the right one.
  const bool onThread = !threaded || mt::IsCurrent();
  if (opcode == effClose) {
    if (onThread) CloseEverything();
    else mt::Call([this] { CloseEverything(); });
    return 0;
  }
  if (onThread || !ForTheEditor(opcode)) {
    // Without a thread of its own the plug-in's loop runs only from the host's idle calls.
    if ((opcode == effIdle || opcode == effEditIdle) && !threaded && compat::IsEventLoopThread())
      compat::PumpPendingEvents();
    return AudioEffectX::dispatcher(opcode, index, value, ptr, opt);
  }
  // The thread's loop runs the editor's idle itself.
  if (opcode == effEditIdle) return 0;
  intptr_t result = 0;
  // The lambda writes to a local by reference, so this depends on Call returning only after the
  // job has run.
  mt::Call([&] { result = AudioEffectX::dispatcher(opcode, index, value, ptr, opt); });
  return result;
}

// Writes silence, as the host's buffers may hold old samples; a null channel is skipped.
void SecondInstanceEffect::processReplacing(float**, float** outputs, int32_t frames) {
  if (!outputs || frames <= 0) return;
  for (int i = 0; i < 2; ++i)
    if (outputs[i]) std::memset(outputs[i], 0, sizeof(float) * size_t(frames));
}

bool SecondInstanceEffect::getEffectName(char* name) {
  VstCopyString(name, Q52230Vst::kEffectName, kVstMaxEffectNameLen);
  return true;
}

bool SecondInstanceEffect::getVendorString(char* text) {
  VstCopyString(text, Q52230Vst::kVendor, kVstMaxVendorStrLen);
  return true;
}

bool SecondInstanceEffect::getProductString(char* text) {
  VstCopyString(text, Q52230Vst::kEffectName, kVstMaxProductStrLen);
  return true;
}

int32_t SecondInstanceEffect::getVendorVersion() { return Q52230Vst::kVendorVersion; }

AEffect* ZemraEditorCreateEffectForHost(audioMasterCallback master) {
  if (AEffect* effect = ZemraEditorCreateEffectInstance(master)) return effect;
  // Refused for the lock alone: any other failure stays a failure.
  if (!compat::PrivateLockIsHeld(CAtomicInstance::kLockName)) return nullptr;
  auto* standIn = new (std::nothrow) SecondInstanceEffect(master);
  if (!standIn) return nullptr;
  if (standIn->Initialize()) return standIn->getAeffect();
  // The destructor undoes whatever part of Initialize had succeeded.
  delete standIn;
  return nullptr;
}
