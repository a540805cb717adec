// The play pages' name fields hold every name their lists can hold in the plain face: the instrument's effect
// names, its multisamples of every bank, and a stored name of the full 24 characters with its number.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Source/Common/Controls/XEControlCreater.h"
#include "Source/Common/Controls/XESelector.h"
#include "Source/Common/FontManager/FontManager.h"
#include "model/data/Catalogue.h"
#include "model/data/Formats.h"
#include "tests/controls/ControlsFixture.h"

namespace {

// A stored name as wide as a person's longest (every program, combination, pattern and kit name field).
constexpr char kLongestStoredName[] = "Wide Stereo Mellow Pad 1";

std::string Trimmed(const char* name) {
  std::string s(name, strnlen(name, 24));
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

std::vector<std::string> EffectNames() {
  std::vector<std::string> names;
  for (int t = 0; t < Q52230::data::kNumEffectTypes; ++t) names.push_back(Q52230::data::kEffectTypeNames[t]);
  return names;
}

std::vector<std::string> MultisampleNames() {
  using namespace Q52230;
  std::vector<std::string> names;
  for (unsigned i = 0; i < ulMultiSampleSize; ++i) names.push_back(Trimmed(aoMultiSampleInfo[i].name));
  for (unsigned i = 0; i < ulXLMultiSampleSize; ++i) names.push_back(Trimmed(aoXLMultiSampleInfo[i].name));
  for (unsigned i = 0; i < ulStereoMultiSampleSize; ++i) names.push_back(Trimmed(SAMPLENAMES_MS_Q52230_STEREO[i].name));
  return names;
}

using NameFieldRoom = ctltest::ControlsTest;

TEST_F(NameFieldRoom, PlayPageSelectorsShowEveryNameOfTheirListsInThePlainFace) {
  const struct {
    const char* field;
    int style, kind;
    std::vector<std::string> names;
  } cases[] = {
      {"Combi and Multi track program", 14, XESoundSelector::kSound, {kLongestStoredName}},
      {"Combi and Multi arpeggio pattern", 15, XESoundSelector::kArpPattern, {kLongestStoredName}},
      {"Combi mixer program with its number", 10, XESoundSelector::kProgram,
       {std::string("A000: ") + kLongestStoredName}},
      {"play pages' effects", 16, XESoundSelector::kEffect, EffectNames()},
      {"Program play zone", 17, XESoundSelector::kMultisample, MultisampleNames()},
      // A kit as the zone's selector gets it: its number and bank, then its name.
      {"Program play kit", 22, XESoundSelector::kDrumKit,
       {std::string("000 : (INT)") + kLongestStoredName, std::string("056 : (USER)") + kLongestStoredName}},
  };
  tagLumBmpFontInfo* plain = Font(FontManager::FontName_Geneva9);
  XEControlCreater creater;
  for (const auto& c : cases) {
    XESoundSelector* s = creater.CreateSoundSelector(0, 0, c.kind, c.style, 1, 0);
    ASSERT_NE(s, nullptr) << c.field;
    for (const std::string& name : c.names) {
      s->SetPtrValue(const_cast<char*>(name.c_str()), false);
      // Neither condensed nor cut: a name too long even for the condensed face stays in the plain one.
      EXPECT_TRUE(s->ShownFont() == plain && LumGetBmpTextWidth(plain, s->ShownText().c_str()) <= s->TextRoom())
          << c.field << ": \"" << s->ShownText() << "\" does not fit in " << s->GetWidth() << " px";
    }
    delete s;
  }
}

}  // namespace
