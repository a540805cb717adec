// A bundle's info file: its strings are read with their references resolved, other kinds of value are
// known as no string, and a file of any other shape is refused whole, leaving what was held.
#include <gtest/gtest.h>

#include <string>

#include "compat/toolbox/InfoPlist.h"

namespace {

using compat::InfoDictionary;
using compat::InfoValue;

// The text goes through character and entity references in both number bases: &#x45; is
// hexadecimal for E and &#100; decimal for d, so the name holds <Ed>, while &#xE9; must come out
// as two UTF-8 bytes, C3 A9. Types nests a dictionary with its own key, a, which must not surface
// among the top-level keys.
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

// Taking a std::string fixes the length handed on: kGood converts up to its terminator, so the
// closing NUL of the array is not counted as a byte after the property list.
bool Parse(const std::string& text, InfoDictionary* out, std::string* error = nullptr) {
  return compat::ParseInfoPlist(text.data(), text.size(), out, error);
}

TEST(InfoPlist, StringsAreReadAndOtherKindsAreKnownAsNoString) {
  InfoDictionary info;
  std::string error;
  ASSERT_TRUE(Parse(kGood, &info, &error)) << error;
  // The whole dictionary is compared, so an extra entry fails as surely as a missing one. Only the
  // flag tells Empty, a string with nothing in it, from CFBundleVersion, which is no string at
  // all; both carry empty text.
  EXPECT_EQ((InfoDictionary{{"CFBundleName", {true, "Zemra & Co <Ed> \xC3\xA9"}},
                            {"CFBundleVersion", {false, ""}},
                            {"Empty", {true, ""}},
                            {"Types", {false, ""}}}),
            info);
}

TEST(InfoPlist, AFileOfAnyOtherShapeIsRefusedAndChangesNothing) {
  // Twenty arrays inside the top dictionary make 21 levels. All of them are closed again, so depth
  // is the one thing wrong with this text.
  const std::string deep = [] {
    std::string s = "<plist><dict><key>k</key>";
    for (int i = 0; i < 20; ++i) s += "<array>";
    for (int i = 0; i < 20; ++i) s += "</array>";
    return s + "</dict></plist>";
  }();
  // Apart from the empty text, each row is meant to break one rule, so that a refusal points to
  // it. The last row is well formed and 70057 bytes long: were kMaxInfoFileBytes raised to that or
  // beyond, it would be read and the row would fail.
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
    // Filled afresh for each row, and not empty, so that a reader which clears or half fills the
    // dictionary before it finds the fault is caught.
    InfoDictionary held{{"kept", {true, "yes"}}};
    std::string error;
    EXPECT_FALSE(Parse(c.text, &held, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ((InfoDictionary{{"kept", {true, "yes"}}}), held);
  }
}

// The top dictionary is a level of its own, so levels = 15 reaches 16 in all, and a container
// given as inner adds one more. An opening text that ends in a key, as for dictionaries, needs a
// value in inner, or the innermost key would have none.
std::string Nested(const char* open, const char* close, int levels, const char* inner = "") {
  std::string s = "<plist><dict><key>k</key>";
  for (int i = 0; i < levels; ++i) s += open;
  s += inner;
  for (int i = 0; i < levels; ++i) s += close;
  return s + "</dict></plist>";
}

// A file of exactly `size` bytes: one string value, padded with white space after the property list.
std::string OfSize(size_t size) {
  std::string s = "<plist><dict><key>a</key><string>" + std::string(100, 'x') + "</string></dict></plist>";
  // The markup and its 100 letters take 157 bytes; a smaller size would cut into them instead of
  // padding.
  s.resize(size, '\n');
  return s;
}

// Every limit the reader checks, exactly at it and one past it: the top dictionary and 15 containers inside it
// are 16 levels; a file of kMaxInfoFileBytes; UTF-8 sequences at the edges of each length; a reference of
// ten characters; and each container closed only by its own end tag.
TEST(InfoPlist, EachLimitHoldsExactlyAtItAndRefusesOnePast) {
  const struct {
    const char* what;
    // Either a whole property list or just the content of a string, which the loop wraps. The
    // references of ten and eleven characters, counted between & and ;, both name U+0041, so only
    // their length differs.
    std::string text;
    bool read;
  } cases[] = {
      {"16 levels of arrays", Nested("<array>", "</array>", 15), true},
      {"17 levels of arrays", Nested("<array>", "</array>", 16), false},
      {"16 levels of dictionaries", Nested("<dict><key>k</key>", "</dict>", 15, "<true/>"), true},
      {"17 levels of dictionaries", Nested("<dict><key>k</key>", "</dict>", 16, "<true/>"), false},
      {"an empty array on the 16th level", Nested("<array>", "</array>", 14, "<array/>"), true},
      {"an empty array on the 17th level", Nested("<array>", "</array>", 15, "<array/>"), false},
      {"the largest file", OfSize(compat::kMaxInfoFileBytes), true},
      {"one byte larger", OfSize(compat::kMaxInfoFileBytes + 1), false},
      {"two bytes from C0", "\xC0\x80", false},
      {"two bytes from C1", "\xC1\xBF", false},
      {"two bytes from C2", "\xC2\x80", true},
      {"two bytes from DF", "\xDF\xBF", true},
      {"three bytes below U+0800", "\xE0\x9F\xBF", false},
      {"three bytes from U+0800", "\xE0\xA0\x80", true},
      {"the last before the surrogates", "\xED\x9F\xBF", true},
      {"a surrogate", "\xED\xA0\x80", false},
      {"the first after the surrogates", "\xEE\x80\x80", true},
      {"four bytes below U+10000", "\xF0\x8F\xBF\xBF", false},
      {"four bytes from U+10000", "\xF0\x90\x80\x80", true},
      {"U+10FFFF", "\xF4\x8F\xBF\xBF", true},
      {"past U+10FFFF", "\xF4\x90\x80\x80", false},
      {"lead F5", "\xF5\x80\x80\x80", false},
      {"a lead without its last byte", "\xE2\x82", false},
      {"a lone continuation byte", "\x80", false},
      {"a reference to U+10FFFF", "&#x10FFFF;", true},
      {"a reference past it", "&#x110000;", false},
      {"a reference of ten characters", "&#x00000041;", true},
      {"a reference of eleven characters", "&#x000000041;", false},
      {"a reference to a surrogate", "&#xD800;", false},
      {"a reference to tab", "&#9;", true},
      {"a reference to U+001F", "&#31;", false},
      {"a reference to space", "&#32;", true},
      {"a dictionary closed by </array>", "<plist><dict><key>a</key><dict></array></dict></plist>", false},
      {"the top dictionary closed by </array>", "<plist><dict><key>a</key><true/></array></plist>", false},
      {"an array closed by </dict>", "<plist><dict><key>a</key><array></dict></dict></plist>", false},
      {"a string closed by </key>", "<plist><dict><key>a</key><string>b</key></dict></plist>", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. The texts from OfSize must pass it, since wrapping them would change their exact size.
    const std::string text = c.text.rfind("<plist>", 0) == 0
                                 ? c.text
                                 : "<plist><dict><key>a</key><string>" + c.text + "</string></dict></plist>";
    InfoDictionary held{{"kept", {true, "yes"}}};
    std::string error;
    EXPECT_EQ(c.read, Parse(text, &held, &error)) << error;
    // A successful read replaces what was held and does not merge into it, so the old key must be
    // gone.
    if (!c.read) EXPECT_EQ((InfoDictionary{{"kept", {true, "yes"}}}), held);
    else EXPECT_EQ(0u, held.count("kept"));
  }
}

}  // namespace
