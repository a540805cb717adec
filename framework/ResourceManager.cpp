#include "framework/ResourceManager.h"

#include "framework/CLumBmp.h"
#include "framework/LumBundle.h"

ResourceManager* ResourceManager::mInstance = nullptr;
int ResourceManager::mRefCounter = 0;

// From here on the named loads resolve in the plug-in's own bundle, not the host's.
ResourceManager::ResourceManager() {
  CFBundleRef bundle = LumMacBundleCreateForPlugin();
  LumMacSetBundle(bundle);
  if (bundle) CFRelease(bundle);
}

ResourceManager::~ResourceManager() { UnloadAllImages(); }

bool ResourceManager::Initialize() {
  if (mRefCounter == 0 && !mInstance) mInstance = new ResourceManager;
  if (!mInstance) return false;
  ++mRefCounter;
  return true;
}

void ResourceManager::Uninitialize() {
  if (mRefCounter <= 0) return;
  if (--mRefCounter == 0) {
    delete mInstance;
    mInstance = nullptr;
  }
}

CLumBmp* ResourceManager::LoadImage(const std::string& name) {
  if (name.empty()) return nullptr;
  if (auto it = images_.find(name); it != images_.end()) return it->second;
  auto* bmp = new CLumBmp;
  // Decoded when first drawn: a window builds every page's controls, and shows few of them.
  if (!bmp->LoadPNGDeferred(name.c_str())) {
    delete bmp;
    return nullptr;
  }
  images_[name] = bmp;
  return bmp;
}

void ResourceManager::UnloadImage(const std::string& name) {
  auto it = images_.find(name);
  if (it == images_.end()) return;
  delete it->second;
  images_.erase(it);
}

void ResourceManager::UnloadAllImages() {
  while (!images_.empty()) {
    delete images_.begin()->second;
    images_.erase(images_.begin());
  }
}
