#pragma once
// The process-wide registry of the ten bitmap fonts: name -> metrics record with its glyph strip, loaded
// through ResourceManager (which must be initialised first). Main thread only.
#include <map>
#include <string>

#include "framework/CLumDrawContext.h"

class FontManager {
 public:
  static constexpr const char* FontName_W4H9 = "TextW4H9";
  static constexpr const char* FontName_Geneva9 = "FontGeneva9";
  static constexpr const char* FontName_Geneva9_for_Controls = "FontGeneva9ForControls";
  static constexpr const char* FontName_Geneva10 = "FontGeneva10";
  static constexpr const char* FontName_Geneva10_for_Label = "FontGeneva10ForLabel";
  static constexpr const char* FontName_HelvB11 = "FontHelvB11";
  static constexpr const char* FontName_HelvB11_Shadow = "FontHelvB11_Shadow";
  static constexpr const char* FontName_ArialB12 = "FontArialB12";
  static constexpr const char* FontName_Mini5 = "FontMiniMoji5";
  static constexpr const char* FontName_Geneva9_Narrow = "FontGeneva9Narrow";

  static const char* FontName_ParamValue;
  static const char* FontName_ParamLabel;
  static const char* FontName_CategoryLabel;

  // First call creates the registry (loading the strips); every successful call counts one reference.
  static bool Initialize();
  // Drops one reference; the last deletes the registry (the records and strips stay).
  static void Uninitialize();

  // The record registered under the name, or null.
  tagLumBmpFontInfo* GetBmpFontInfo(const std::string& name);

  static FontManager* mInstance;
  static int mRefCounter;

 private:
  FontManager();

  std::map<std::string, tagLumBmpFontInfo*> fonts_;
};
