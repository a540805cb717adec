#include "framework/CLumFile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "compat/toolbox/CFBundle.h"
#include "tests/framework/TestTempDir.h"

namespace {

class CLumFileTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(dir.c_str()), &folder, nullptr), noErr);
  }

  std::string Put(const std::string& name, const std::string& bytes) {
    std::string path = dir + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  static std::string Get(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    DIR* d = opendir(dir.c_str());
    while (dirent* e = readdir(d)) {
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
    }
    closedir(d);
    return names;
  }

  TestTempDir tmp;
  const std::string& dir = tmp.path;
  FSRef folder;
};

}  // namespace

TEST(CLumFileNames, Extensions) {
  struct Case {
    const char* name;
    int found;
    const char* ext;
  } cases[] = {{"song.ZMRall", 1, ".ZMRall"}, {"a.b.c", 1, ".c"}, {"noext", 0, ""}, {".hidden", 0, ""},
               {"/a.b/c", 1, ".b/c"}};
  for (const Case& c : cases) {
    char buf[32] = "untouched";
    EXPECT_EQ(CLumFile::GetExtension(c.name, buf, sizeof buf), c.found) << c.name;
    EXPECT_STREQ(buf, c.found ? c.ext : "untouched") << c.name;
  }
  char small[4];
  EXPECT_EQ(CLumFile::GetExtension("x.abcdef", small, sizeof small), 1);
  EXPECT_STREQ(small, ".ab");

  char name[32] = "name.old";
  EXPECT_EQ(CLumFile::ReplaceExtension(name, ".new"), 1);
  EXPECT_STREQ(name, "name.new");
  char plain[32] = "name";
  EXPECT_EQ(CLumFile::ReplaceExtension(plain, ".new"), 0);
  EXPECT_STREQ(plain, "name");
  EXPECT_STREQ(CLumFile::AddExtension(plain, ".PCG"), "name.PCG");
}

TEST_F(CLumFileTest, ReadsWritesSeeksAndSizes) {
  const std::string path = Put("data.bin", "0123456789abcdefghij");
  int64_t size = -1;
  EXPECT_EQ(CLumFile::GetFileSize(path.c_str(), &size), 1);
  EXPECT_EQ(size, 20);
  EXPECT_EQ(CLumFile::GetFileSize(dir.c_str(), &size), 0) << "a folder has no size";
  EXPECT_EQ(CLumFile::GetFileSize((dir + "/none").c_str(), &size), 0);
  EXPECT_EQ(CLumFile::GetFileSize(Put("empty", "").c_str(), &size), 1);
  EXPECT_EQ(size, 0);

  CLumFile f;
  EXPECT_EQ(f.Close(), 0) << "nothing open";
  char buf[100];
  EXPECT_EQ(f.Read(buf, 10), 0);
  ASSERT_EQ(f.Open(path.c_str(), 3), 1);
  EXPECT_EQ(f.IsOpened(), 1);
  ASSERT_EQ(f.SetPos(-10, 1), 1);
  EXPECT_EQ(f.Read(buf, 100), 10) << "10 bytes before the end";
  EXPECT_EQ(std::string(buf, 10), "abcdefghij");
  int64_t pos = 0;
  ASSERT_EQ(f.SetPos(0, 2), 1);
  ASSERT_EQ(f.GetPos(&pos), 1);
  EXPECT_EQ(pos, 0);
  ASSERT_EQ(f.SetPos(3, 0), 1);
  EXPECT_EQ(f.Write("XY", 2), 2);
  ASSERT_EQ(f.SetPos(0, 1), 1);
  ASSERT_EQ(f.GetPos(&pos), 1);
  EXPECT_EQ(pos, 20);
  EXPECT_EQ(f.Close(), 1);
  EXPECT_EQ(f.IsOpened(), 0);
  EXPECT_EQ(Get(path), "012XY56789abcdefghij");

  CLumFile ro;
  ASSERT_EQ(ro.Open(path.c_str(), 1), 1);
  EXPECT_EQ(ro.Write("zz", 2), 0) << "read-only";
  EXPECT_EQ(ro.Open((dir + "/missing").c_str(), 1), 0);
}

TEST_F(CLumFileTest, CreateOpenMakesANewFileWithTypeAndCreator) {
  CLumFile f;
  ASSERT_EQ(f.MacCreateOpen(&folder, CFSTR("Bank A.ZMRbpr"), 3, MakeOSType("VAEL"), MakeOSType("ZMRb")), 1);
  EXPECT_EQ(f.Write("new", 3), 3);
  EXPECT_EQ(f.Close(), 1);
  EXPECT_EQ(Get(dir + "/Bank A.ZMRbpr"), "new");
  EXPECT_EQ(Entries(), std::vector<std::string>{"Bank A.ZMRbpr"}) << "no file is left behind";
  FSSpec spec;
  FSPathMakeFSSpec(reinterpret_cast<const UInt8*>((dir + "/Bank A.ZMRbpr").c_str()), &spec, nullptr);
  FInfo info;
  ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
  if (info.fdType != 0) {  // the file system keeps user attributes
    EXPECT_EQ(info.fdType, MakeOSType("ZMRb"));
    EXPECT_EQ(info.fdCreator, MakeOSType("VAEL"));
  }

  std::string tooLong(256, 'n');
  CFStringRef name = CFStringCreateWithCString(nullptr, tooLong.c_str(), kCFStringEncodingUTF8);
  EXPECT_EQ(f.MacCreateOpen(&folder, name, 3, 0, 0), 0);
  CFRelease(name);
  EXPECT_EQ(Entries().size(), 1u) << "a name of 256 units fails without touching the disk";
}

TEST_F(CLumFileTest, AFailedSaveLeavesTheOldFileIntact) {
  const std::string path = Put("song.ZMRall", "old contents");
  {
    // The save is abandoned half-way (an error in the writer): the object goes without Close.
    CLumFile f;
    ASSERT_EQ(f.MacCreateOpen(&folder, CFSTR("song.ZMRall"), 3, 0, 0), 1);
    f.Write("half of the ne", 14);
    EXPECT_EQ(Get(path), "old contents") << "the old file stays until the new one is complete";
  }
  EXPECT_EQ(Get(path), "old contents");
  EXPECT_EQ(Entries(), std::vector<std::string>{"song.ZMRall"});

  // The disk refuses part of the write: Close reports it and keeps the old file.
  signal(SIGXFSZ, SIG_IGN);
  rlimit old;
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  small.rlim_cur = 8;
  CLumFile f;
  ASSERT_EQ(f.MacCreateOpen(&folder, CFSTR("song.ZMRall"), 3, 0, 0), 1);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  EXPECT_LT(f.Write("sixteen bytes!!!", 16), 16);
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_EQ(f.Close(), 0);
  EXPECT_EQ(f.IsOpened(), 0);
  EXPECT_EQ(Get(path), "old contents");
  EXPECT_EQ(Entries(), std::vector<std::string>{"song.ZMRall"});

  // A save that completes replaces the file.
  ASSERT_EQ(f.MacCreateOpen(&folder, CFSTR("song.ZMRall"), 3, 0, 0), 1);
  EXPECT_EQ(f.Write("new contents", 12), 12);
  EXPECT_EQ(f.Close(), 1);
  EXPECT_EQ(Get(path), "new contents");
  EXPECT_EQ(Entries(), std::vector<std::string>{"song.ZMRall"});
}
