#pragma once
// The process-wide cache of named images: one shared CLumBmp per name, loaded from "<name>.png" in the
// plug-in bundle's Resources folder (creating the instance points the framework's bundle at the plug-in).
// Main thread only.
#include <map>
#include <string>

class CLumBmp;

class ResourceManager {
 public:
  // First call creates the instance; every successful call counts one reference.
  static bool Initialize();
  // Drops one reference; the last deletes the instance and every cached image.
  static void Uninitialize();
  static ResourceManager* GetInstance() { return mInstance; }

  // The cached image, loading it on first use; null for an empty name or one without a readable PNG file
  // (not remembered). Its pixels are decoded when first used.
  CLumBmp* LoadImage(const std::string& name);
  void UnloadImage(const std::string& name);
  void UnloadAllImages();

  static ResourceManager* mInstance;
  static int mRefCounter;

 private:
  ResourceManager();
  ~ResourceManager();

  std::map<std::string, CLumBmp*> images_;
};
