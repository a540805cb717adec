#pragma once
// A folder of its own for one test, removed with everything in it at the end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/TempFolder.h"

class TestTempDir {
 public:
  TestTempDir() {
    path = testsupport::MakeTempFolder("zemra-test");
    EXPECT_FALSE(path.empty()) << "no temporary folder";
  }
  ~TestTempDir() { testsupport::RemoveFolder(path); }
  TestTempDir(const TestTempDir&) = delete;
  TestTempDir& operator=(const TestTempDir&) = delete;

  std::string path;
};
