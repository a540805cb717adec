#include "plugin/Q95VstEditor.h"

#include <algorithm>
#include <string>

#include "compat/toolbox/MacWindows.h"
#include "compat/toolbox/IdleWork.h"
#include "compat/window/HostWindow.h"
#include "compat/window/WindowToolbox.h"
#include "compat/x11/X11Backend.h"
#include "framework/CLumDrawContext.h"
#include "framework/LumBundle.h"
#include "framework/LumDrag.h"
#include "framework/LumTime.h"
#include "model/XEUtils.h"
#include "Source/Common/Layers/main/BackgroundLayer.h"

Q95VstEditor::Q95VstEditor(AudioEffect* effect, Q52230::IRemoteSynth* synth)
    : CLumVstEditor(effect), vstEffect(effect), synth(synth), lastIdle(LumGetSystemTimeMs()) {}

Q95VstEditor::~Q95VstEditor() {
  close();
  delete queue;
}

bool Q95VstEditor::Initialize() {
  CLumDrag::Initialize();
  SetUpdateMethod(1);
  int width = 0, height = 0;
  GetDefaultWindowSize(&width, &height);
  m_rcClient = {0, 0, width, height};
  queue = new CMidiFifo(1024);
  if (synth) synth->AdviseSink(this);
  vstEffect->setEditor(this);
  auto* effectX = static_cast<AudioEffectX*>(vstEffect);
  char product[kVstMaxProductStrLen] = {};
  effectX->getProductString(product);
  XEUtils::mProductName = product;
  char host[kVstMaxProductStrLen] = {};
  // A wrapper that drives the editor's idle itself needs no timer of the editor's own.
  if (effectX->getHostProductString(host)) m_bWantIdleTimer = std::string(host) != std::string(product) + "RTAS";
  else m_bWantIdleTimer = 0;
  return true;
}

void Q95VstEditor::Uninitialize() {
  if (synth) synth->UnadviseSink(this);
  delete queue;
  queue = nullptr;
  CLumDrag::Uninitialize();
}

void Q95VstEditor::GetDefaultWindowSize(int* width, int* height) { BackgroundLayer::GetBaseImageSize(width, height); }

bool Q95VstEditor::open(void* window) {
  // An editor still open goes first: the base would close it after the window below was made, and close
  // disposes of our own window.
  close();
  compat::x11::InstallBackendForHostWindow(window);
  // The plug-in's own windows (its dialogs, a window of its own where the host gave none) show its icon.
  if (CFBundleRef bundle = LumMacGetBundle()) {  // handed out retained
    compat::SetApplicationIconFromBundle(bundle, "Image_AppIcon");
    CFRelease(bundle);
  }
  // Mended: a handle the display does not know as a window (adopting it fails) gets a window of our own, as a
  // handle the platform cannot adopt at all does, instead of an editor open in no window. The adopted window
  // is handed on as it is; the base releases it on close.
  WindowRef adopted = compat::CanAdoptHostWindow(window)
                          ? compat::AdoptHostWindow(window, m_rcClient.right - m_rcClient.left,
                                                    m_rcClient.bottom - m_rcClient.top)
                          : nullptr;
  if (!adopted) {
    const Rect bounds{0, 0, short(m_rcClient.bottom), short(m_rcClient.right)};
    if (CreateNewWindow(kDocumentWindowClass, kWindowCompositingAttribute, &bounds, &ownWindow) != noErr) return false;
    ShowWindow(ownWindow);
    adopted = ownWindow;
  }
  return CLumVstEditor::open(adopted);
}

void Q95VstEditor::close() {
  CLumVstEditor::close();
  if (ownWindow) {
    DisposeWindow(ownWindow);
    ownWindow = nullptr;
  }
}

void Q95VstEditor::HideView() {
  MacUninstallIdleTimer();
  if (m_pWindow) HideWindow(m_pWindow);
}

int Q95VstEditor::OnCreate() {
  if (!CLumVstEditor::OnCreate()) return 1;
  auto* layer = new BackgroundLayer(vstEffect, synth);
  AddUpdateRect(&m_rcClient);
  if (!layer->Create(this)) {
    delete layer;
    return 1;
  }
  mainLayer = layer;
  AddParamListener(layer);
  layer->Show(false);
  layer->Update();
  return 1;
}

void Q95VstEditor::OnDestroy() {
  if (mainLayer) {
    RemoveParamListener(mainLayer);
    RemoveLayer(mainLayer, false);
    mainLayer->Destroy();
    delete mainLayer;
    mainLayer = nullptr;
  }
  while (GetLayerCount() > 0) {
    CLumWindowLayer* layer = GetLayerByIndex(GetLayerCount() - 1);
    RemoveLayer(layer, false);
    layer->Destroy();
    delete layer;
  }
  RemoveAllLayers(false);
  shownLayers.clear();
  shownKnown = false;
  CLumVstEditor::OnDestroy();
}

void Q95VstEditor::MidiIn(uint8_t status, uint8_t data1, uint8_t data2) {
  if (!queue) return;
  queue->Push(status, data1, data2, 0);
  compat::RequestIdleTick();
}

void Q95VstEditor::OnIdle() {
  if (queue) {
    const int count = queue->Count();
    for (int i = 0; i < count; ++i) {
      tagMidiData m;
      if (!queue->Pop(&m)) break;
      if (mainLayer) mainLayer->OnMidiIn(m.status, m.data1, m.data2);
    }
  }
  DoUpdate();
  const uint32_t now = LumGetSystemTimeMs();
  const uint32_t elapsed = now - lastIdle;
  if (GetLayersGeneration() != shownGeneration || !shownKnown) FindShownLayers();
  for (XELayerBase* layer : shownLayers) {
    layer->Idle(int(elapsed));
    // A tick that shows, hides, adds or removes a layer ends here: the rest idle at the next, asked for now.
    if (GetLayersGeneration() != shownGeneration) {
      compat::RequestIdleTick();
      break;
    }
  }
  lastIdle = now;
  FlushUpdateRect();
}

void Q95VstEditor::FindShownLayers() {
  shownLayers.clear();
  for (int i = 0; i < GetLayerCount(); ++i) {
    auto* layer = dynamic_cast<XELayerBase*>(GetLayerByIndex(i));
    if (layer && layer->IsVisible()) shownLayers.push_back(layer);
  }
  shownGeneration = GetLayersGeneration();
  shownKnown = true;
}

void Q95VstEditor::RequestUpdate(int index) {
  if (index < 0 || index > kAllParameters) return;
  pending[index] = true;
  compat::RequestIdleTick();
}

void Q95VstEditor::DoUpdate() {
  if (pending[kAllParameters].exchange(false)) {
    for (int i = 0; i < kAllParameters; ++i) pending[i] = false;
    for (int i = 0; i < kAllParameters; ++i) TellListeners(i);
    return;
  }
  for (int i = 0; i < kAllParameters; ++i)
    if (pending[i].exchange(false)) TellListeners(i);
}

void Q95VstEditor::TellListeners(long index) {
  const float value = vstEffect->getParameter(int32_t(index));
  for (CParamListener* l : listeners) l->OnSetParameter(index, value);
}

bool Q95VstEditor::AddParamListener(CParamListener* listener) {
  if (!listener) return false;
  listeners.push_back(listener);
  return true;
}

bool Q95VstEditor::RemoveParamListener(CParamListener* listener) {
  auto it = std::find(listeners.begin(), listeners.end(), listener);
  if (it != listeners.end()) listeners.erase(it);
  return false;
}

void Q95VstEditor::draw(ERect*) {
  if (m_pWindow) UpdateNoFlush(&m_rcClient);
}

void Q95VstEditor::UpdateNoFlush(tagLumRect* rect) {
  if (!m_pWindow) return;
  tagLumRect client;
  GetClientRect(&client);
  tagLumRect r = rect ? *rect : client;
  r.left = std::max(r.left, client.left);
  r.top = std::max(r.top, client.top);
  r.right = std::min(r.right, client.right);
  r.bottom = std::min(r.bottom, client.bottom);
  if (r.right <= r.left || r.bottom <= r.top) return;
  // Painted now, on the port itself: the host asked for the picture and reads it before the next loop.
  CLumDrawContext ctx(GetWindowPort(m_pWindow));
  OnUpdate(&ctx, &r);
}
