// A bundle's info file: its strings are read with their references resolved, other kinds of value are
// known as no string, and a file of any other shape is refused whole, leaving what was held.
#include <gtest/gtest.h>

#include <string>

#include "compat/toolbox/InfoPlist.h"

namespace {

using compat::InfoDictionary;
using compat::InfoValue;

const char kGood[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//x//DTD PLIST 1.0//EN" "http://example.invalid/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <!-- what the about box reads -->
  <key>CFBundleName</key><string>Zemra &amp; Co &lt;&#x45;&#100;&gt; &#xE9;</string>
  <key>CFBundleVersion</key>
  <integer>12</integer>
  <key>Empty</key><string/>
  <key>Types</key><array><dict><key>a</key><true/></dict><string>x</string><array/></array>
</dict>
</plist>
)";

bool Parse(const std::string& text, InfoDictionary* out, std::string* error = nullptr) {
  return compat::ParseInfoPlist(text.data(), text.size(), out, error);
}

TEST(InfoPlist, StringsAreReadAndOtherKindsAreKnownAsNoString) {
  InfoDictionary info;
  std::string error;
  ASSERT_TRUE(Parse(kGood, &info, &error)) << error;
  EXPECT_EQ((InfoDictionary{{"CFBundleName", {true, "Zemra & Co <Ed> \xC3\xA9"}},
                            {"CFBundleVersion", {false, ""}},
                            {"Empty", {true, ""}},
                            {"Types", {false, ""}}}),
            info);
}

TEST(InfoPlist, AFileOfAnyOtherShapeIsRefusedAndChangesNothing) {
  const std::string deep = [] {
    std::string s = "<plist><dict><key>k</key>";
    for (int i = 0; i < 20; ++i) s += "<array>";
    for (int i = 0; i < 20; ++i) s += "</array>";
    return s + "</dict></plist>";
  }();
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"no property list", "<dict></dict>"},
      {"no dictionary", "<plist><array/></plist>"},
      {"cut short", "<plist><dict><key>a</key><string>b"},
      {"key without value", "<plist><dict><key>a</key></dict></plist>"},
      {"key given twice", "<plist><dict><key>a</key><true/><key>a</key><false/></dict></plist>"},
      {"value of unknown kind", "<plist><dict><key>a</key><blob>1</blob></dict></plist>"},
      {"crossed elements", "<plist><dict><key>a</key><string>b</key></dict></plist>"},
      {"broken reference", "<plist><dict><key>a</key><string>&amp</string></dict></plist>"},
      {"reference past Unicode", "<plist><dict><key>a</key><string>&#x110000;</string></dict></plist>"},
      {"reference to NUL", "<plist><dict><key>a</key><string>&#0;</string></dict></plist>"},
      {"control character", std::string("<plist><dict><key>a</key><string>x\x01y</string></dict></plist>")},
      {"no UTF-8", "<plist><dict><key>a</key><string>\xC3(</string></dict></plist>"},
      {"nested too deep", deep},
      {"bytes after it", "<plist><dict/></plist>junk"},
      {"larger than an info file", "<plist><dict><key>a</key><string>" + std::string(70000, 'x') +
                                       "</string></dict></plist>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    InfoDictionary held{{"kept", {true, "yes"}}};
    std::string error;
    EXPECT_FALSE(Parse(c.text, &held, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ((InfoDictionary{{"kept", {true, "yes"}}}), held);
  }
}

}  // namespace
