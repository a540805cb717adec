#pragma once
// A shown window on the bundle's art, with the framework's input services started, for page benchmarks.
#include "bench/controls/BenchSupport.h"
#include "framework/LumDrag.h"
#include "framework/LumKey.h"
#include "framework/LumMouse.h"
#include "framework/LumWindow.h"
#include "framework/ResourceManager.h"
#include "Source/Common/FontManager/FontManager.h"

inline CLumWindow* OpenBenchWindow(int width, int height) {
  OpenBundle();
  CLumMouse::Initialize(false);
  CLumKey::Initialize();
  CLumDrag::Initialize();
  auto* window = new CLumWindow();
  char title[] = "bench";
  window->Create(title, 0, 0, width, height, 0, nullptr, nullptr, nullptr);
  window->Show();
  return window;
}

// Destroys the window and stops what OpenBenchWindow started.
inline void CloseBenchWindow(CLumWindow* window) {
  window->Destroy();
  CLumDrag::Uninitialize();
  CLumKey::Uninitialize();
  CLumMouse::Uninitialize();
  FontManager::Uninitialize();
  ResourceManager::Uninitialize();
}
