// The file a program is asked to write: a disk (a block device) is refused, never opened for the program's
// bytes. A loop device stands in for the disk; the test only opens it, and writes nothing to it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "compat/OutputFile.h"

namespace {

// A block device this process may open for writing; empty when there is none (not root, or no loop devices).
std::string WritableBlockDevice() {
  for (int n = 0; n < 8; ++n) {
    const std::string path = "/dev/loop" + std::to_string(n);
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISBLK(st.st_mode)) continue;
    const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    close(fd);
    return path;
  }
  return "";
}

TEST(OutputFile, ABlockDeviceIsRefusedAsNoFileThatCanBeWritten) {
  const std::string device = WritableBlockDevice();
  if (device.empty()) GTEST_SKIP() << "no block device this process may open for writing";
  errno = 0;
  FILE* file = compat::OpenOutputFile(device.c_str());
  const int error = errno;
  if (file) std::fclose(file);  // nothing was put in it
  EXPECT_EQ(nullptr, file) << device << " was opened for writing";
  EXPECT_EQ("it is not a file that can be written", compat::OutputFailure(error));
}

}  // namespace
