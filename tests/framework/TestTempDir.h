#pragma once
// A folder of its own for one test, removed with everything in it at the end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

class TestTempDir {
 public:
  TestTempDir() {
    char tmpl[] = "/tmp/zemra-test-XXXXXX";
    if (mkdtemp(tmpl)) path = tmpl;
    EXPECT_FALSE(path.empty()) << "no temporary folder";
  }
  ~TestTempDir() {
    if (!path.empty()) {
      EXPECT_EQ(std::system(("rm -rf '" + path + "'").c_str()), 0);
    }
  }
  TestTempDir(const TestTempDir&) = delete;
  TestTempDir& operator=(const TestTempDir&) = delete;

  std::string path;
};
