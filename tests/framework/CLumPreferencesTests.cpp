#include "framework/CLumPreferences.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/framework/TestTempDir.h"
#include "tests/support/HeldPreferenceWrites.h"

namespace {

class CLumPreferencesTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    compat::ForgetPreferences();
  }
  void TearDown() override {
    compat::ForgetPreferences();
    compat::SetPreferencesWriteFault(-1);
  }
  std::string FileText() const {
    std::ifstream in(dir + "/Zemra Editor.prefs", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  TestTempDir tmp;
  const std::string& dir = tmp.path;
};

}  // namespace

TEST_F(CLumPreferencesTest, IntsLongsAndStringsRoundTripThroughTheFile) {
  {
    CLumPreferences p;
    ASSERT_TRUE(p.Open("Zemra Editor"));
    p.WriteInteger("AutoLocal", -7);
    p.WriteLong("Total Recall", 0x7FFFFFFFL);
    p.WriteLong("Big", long(1) << 40);
    p.WriteString("MIDI In", "USB-MIDI #2\tport\nline \\ end");
    EXPECT_TRUE(p.SetKey("Auto Load", "/home/u/songs/Live Set.ZMRall"));
  }  // the destructor writes
  compat::ForgetPreferences();

  CLumPreferences p;
  ASSERT_TRUE(p.Open("Zemra Editor"));
  EXPECT_EQ(p.ReadInteger("AutoLocal", 0), -7);
  EXPECT_EQ(p.ReadLong("Total Recall", 0), 0x7FFFFFFFL);
  EXPECT_EQ(p.ReadLong("Big", 0), long(1) << 40);
  EXPECT_EQ(p.ReadInteger("Big", 5), 5) << "does not fit an int";
  EXPECT_EQ(p.ReadInteger("Never Written", 42), 42);
  EXPECT_EQ(p.ReadInteger("MIDI In", 3), 3) << "a string is not a number";
  char buf[257];
  EXPECT_EQ(p.ReadString("MIDI In", buf, sizeof buf, "x"), CLumPreferences::kReadStored);
  EXPECT_STREQ(buf, "USB-MIDI #2\tport\nline \\ end");
  EXPECT_TRUE(p.GetKey("Auto Load", buf, sizeof buf));
  EXPECT_STREQ(buf, "/home/u/songs/Live Set.ZMRall");
  EXPECT_FALSE(p.GetKey("Never Written", buf, sizeof buf));
}

TEST_F(CLumPreferencesTest, AStringThatDoesNotFitIsReportedNotSilentlyReplaced) {
  CLumPreferences p;
  ASSERT_TRUE(p.Open("Zemra Editor"));
  const std::string port(40, 'p');
  p.WriteString("Port", port.c_str());
  char buf[33];
  EXPECT_EQ(p.ReadString("Port", buf, sizeof buf, "default"), CLumPreferences::kReadTooLong);
  EXPECT_STREQ(buf, "default");
  EXPECT_EQ(p.GetStringSize("Port"), 41u);
  EXPECT_TRUE(p.GetKey("Port", buf, sizeof buf)) << "stored, though it did not fit";

  EXPECT_EQ(p.ReadString("None", buf, 8, "a long default"), CLumPreferences::kReadDefault);
  EXPECT_STREQ(buf, "a long ") << "size - 1 characters and a zero";
  EXPECT_EQ(p.GetStringSize("None"), 0u);

  CLumPreferences never;
  EXPECT_EQ(never.ReadString("Port", buf, sizeof buf, "d"), CLumPreferences::kReadDefault);
  EXPECT_EQ(never.ReadInteger("AutoLocal", 9), 9);
  never.WriteInteger("AutoLocal", 1);
  EXPECT_FALSE(never.SetKey("Port", "x"));
  EXPECT_EQ(never.Synchronize(), 0);
  EXPECT_EQ(p.ReadInteger("AutoLocal", 9), 9) << "a closed object writes nothing";
}

TEST_F(CLumPreferencesTest, ACrashMidWriteLeavesTheOldFileWhole) {
  CLumPreferences p;
  ASSERT_TRUE(p.Open("Zemra Editor"));
  p.WriteString("Auto Load", "old.ZMRall");
  p.WriteInteger("Mode", 1);
  ASSERT_EQ(p.Synchronize(), 1);
  const std::string before = FileText();

  p.WriteString("Auto Load", "a much longer new file name.ZMRall");
  p.WriteInteger("Mode", 2);
  compat::SetPreferencesWriteFault(30);
  EXPECT_EQ(p.Synchronize(), 0);
  EXPECT_EQ(FileText(), before) << "the previous file is untouched";

  // A fresh reader sees the old values; the writer keeps its change and writes it next time.
  compat::ForgetPreferences();
  CLumPreferences reader;
  ASSERT_TRUE(reader.Open("Zemra Editor"));
  char buf[64];
  reader.ReadString("Auto Load", buf, sizeof buf, "");
  EXPECT_STREQ(buf, "old.ZMRall");
  reader.Close();
  p.WriteInteger("Mode", 2);
  ASSERT_EQ(p.Synchronize(), 1);
  compat::ForgetPreferences();
  ASSERT_TRUE(reader.Open("Zemra Editor"));
  EXPECT_EQ(reader.ReadInteger("Mode", 0), 2);
}

TEST_F(CLumPreferencesTest, AnUnreadableFileChangesNothingHeld) {
  struct Case {
    const char* text;
  } cases[] = {{"garbage"},
               {"zemra-preferences 1\ni\tMode\t12x\n"},
               {"zemra-preferences 1\ni\tMode\t99999999999\n"},
               {"zemra-preferences 1\ns\tPort\tbad \\q escape\n"},
               {"zemra-preferences 1\nq\tMode\t1\n"},
               {"zemra-preferences 1\ns\tno value field\n"}};
  for (const Case& c : cases) {
    compat::ForgetPreferences();
    std::ofstream(dir + "/Zemra Editor.prefs", std::ios::binary) << c.text;
    CLumPreferences p;
    ASSERT_TRUE(p.Open("Zemra Editor"));
    EXPECT_EQ(p.ReadInteger("Mode", -1), -1) << c.text;
    p.Close();
  }
  CLumPreferences p;
  ASSERT_TRUE(p.Open("Zemra Editor"));
  p.WriteInteger("Mode", 4);
  ASSERT_EQ(p.Synchronize(), 1);
  std::ofstream(dir + "/Zemra Editor.prefs", std::ios::binary) << "torn";
  EXPECT_EQ(p.Synchronize(), 1);
  EXPECT_EQ(p.ReadInteger("Mode", -1), 4) << "a damaged file does not wipe the values held";
}

// A settings file far past the reader's limit (here a sparse gigabyte) is set aside unread: the reader
// stops one byte past its limit instead of taking the whole file into memory first.
TEST_F(CLumPreferencesTest, AFileFarPastTheLimitIsIgnoredWithoutBeingReadWhole) {
  const std::string path = dir + "/Zemra Editor.prefs";
  std::ofstream(path, std::ios::binary) << "zemra-preferences 1\ni\tMode\t3\n";
  ASSERT_EQ(truncate(path.c_str(), off_t(1) << 30), 0);
  rusage before{};
  getrusage(RUSAGE_SELF, &before);
  CLumPreferences p;
  ASSERT_TRUE(p.Open("Zemra Editor"));
  EXPECT_EQ(p.ReadInteger("Mode", -1), -1);
  p.Close();
  rusage after{};
  getrusage(RUSAGE_SELF, &after);
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 256L * 1024) << "kilobytes more at the peak";
}

// A save handed to the writing thread: the caller goes on while the disk is written (held here at the gate)
// and reads what it saved; a change made meanwhile follows in the next write; the finish has both on disk.
TEST_F(CLumPreferencesTest, ASaveLaterLeavesTheDiskToItsOwnThreadAndIsOnDiskOnceFinished) {
  CLumPreferences p;
  ASSERT_TRUE(p.Open("Zemra Editor"));
  p.WriteString("MIDI In", "old port");
  ASSERT_EQ(p.Synchronize(), 1);
  const std::string before = FileText();
  {
    testsupport::HeldPreferenceWrites held;
    p.WriteString("MIDI In", "USB-MIDI #2");
    p.SynchronizeLater();
    ASSERT_TRUE(held.WaitHeld()) << "the write never started";
    EXPECT_EQ(FileText(), before) << "the file is replaced only once the write passes";
    char buf[64];
    EXPECT_EQ(p.ReadString("MIDI In", buf, sizeof buf, ""), CLumPreferences::kReadStored);
    EXPECT_STREQ(buf, "USB-MIDI #2") << "a reader sees the value being written";
    p.WriteInteger("Mode", 3);
    p.SynchronizeLater();
    held.Open();
    compat::FinishPreferenceWrites();
  }
  const std::string after = FileText();
  EXPECT_NE(after.find("s\tMIDI In\tUSB-MIDI #2\n"), std::string::npos) << after;
  EXPECT_NE(after.find("i\tMode\t3\n"), std::string::npos) << "the change made during the write:\n" << after;
}
