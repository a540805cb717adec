/*
 * Feeds raw URI lists to the reader and compares the paths it returns, then sends a path out as a
 * URI line and reads it back to show that both directions agree.
 */
#include "compat/x11/UriList.h"

#include <gtest/gtest.h>

namespace {

using compat::x11::FilePathsFromUriList;
using compat::x11::FileUriLine;

TEST(UriList, LocalFileUrisBecomePathsAndEverythingElseIsLeftOut) {
  struct Case {
    const char* what;
    std::string list;
    std::vector<std::string> paths;
  };
  const Case cases[] = {
      {"three spellings of a local file", "file:///a/b.pcg\r\nfile://localhost/c\nfile:/d", {"/a/b.pcg", "/c", "/d"}},
      {"escapes", "file:///x%20y/%C3%A4%2f", {"/x y/\xC3\xA4/"}},
      {"comments, blank lines, other schemes and hosts", "# c\r\n\r\nhttp://h/x\nfile://other/x\nfile:rel", {}},
      {"bad escapes and NUL", "file:///a%2\nfile:///a%zz\nfile:///a%00b\nfile:///ok", {"/ok"}},
      {"a path too long for a file specification", "file:///" + std::string(1023, 'a'), {}},
      {"no line end at the end", "file:///last", {"/last"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FilePathsFromUriList(c.list.data(), c.list.size()), c.paths) << c.what;
  // The length says 5 but there is no data: the pointer has to be tested before the length is
  // used.
  EXPECT_TRUE(FilePathsFromUriList(nullptr, 5).empty());
}

TEST(UriList, PathsGoOutAsUrisThatReadBack) {
  // The spaces, the #, the two UTF-8 bytes and the lone % must come out escaped; the slashes must
  // not.
  const std::string path = "/tmp/Bank A #1 \xC3\xA4%.pcg";
  const std::string line = FileUriLine(path);
  EXPECT_EQ(line, "file:///tmp/Bank%20A%20%231%20%C3%A4%25.pcg\r\n");
  EXPECT_EQ(FilePathsFromUriList(line.data(), line.size()), std::vector<std::string>{path});
}

}  // namespace
