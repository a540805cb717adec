// The standalone editor over the built plug-in when the plug-in does not start: each reason has its own
// sentence, and a refusal leaves what the running copy holds as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "compat/audio/Components.h"
#include "compat/toolbox/PrivateFiles.h"
#include "standalone/PatinaApp.h"
#include "tests/framework/TestTempDir.h"

namespace {

constexpr char kLockName[] = "Zemra Plug-In Editor.lock";
constexpr char kAlreadyRunning[] = "zemra-editor: Zemra Editor is already running in another program: close it first.\n";

class StartupFailure : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) setenv(name, home.path.c_str(), 1);
    compat::audio::SetComponentFolderForTest(ZEMRA_PLUGIN_FOLDER);
  }
  void TearDown() override {
    compat::audio::SetComponentFolderForTest("");
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) unsetenv(name);
  }
  // What the program says on standard error when it starts without a display, and its status.
  std::pair<int, std::string> StartProgram() {
    PatinaOptions options;
    options.headless = true;
    options.simulator = true;
    testing::internal::CaptureStderr();
    const int status = PatinaMain(options);
    return {status, testing::internal::GetCapturedStderr()};
  }
  std::string LockPath() {
    std::string folder;
    EXPECT_TRUE(compat::PrivateTempDirectory(folder));
    return folder + kLockName;
  }
  TestTempDir home;
};

// Another program holds the plug-in: the user is told to close it, and its lock and its files stay.
TEST_F(StartupFailure, APlugInHeldElsewhereIsSaidToRunInAnotherProgramAndKeepsItsLock) {
  const std::string lock = LockPath();
  const int held = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(held, 0);
  ASSERT_EQ(0, flock(held, LOCK_EX | LOCK_NB));
  struct stat before {};
  ASSERT_EQ(0, fstat(held, &before));
  const auto [status, said] = StartProgram();
  EXPECT_EQ(1, status);
  EXPECT_EQ(kAlreadyRunning, said);
  struct stat after {};
  ASSERT_EQ(0, stat(lock.c_str(), &after)) << "the running copy's lock file was removed";
  EXPECT_EQ(before.st_ino, after.st_ino) << "the running copy's lock file was replaced";
  EXPECT_TRUE(compat::PrivateLockIsHeld(kLockName));
  close(held);
}

// A plug-in that refuses for another reason (its lock file cannot be made: a link planted in its place) is
// said not to have started, never to be running elsewhere; the link and its target are left alone.
TEST_F(StartupFailure, APlugInThatCannotStartForAnotherReasonSaysSoAndNotThatItRunsElsewhere) {
  const std::string lock = LockPath(), target = home.path + "/planted";
  ASSERT_EQ(0, symlink(target.c_str(), lock.c_str()));
  const auto [status, said] = StartProgram();
  EXPECT_EQ(1, status);
  EXPECT_EQ(std::string::npos, said.find("already running")) << said;
  EXPECT_EQ(0u, said.find("zemra-editor: Zemra Plug-In Editor in \u201C")) << said;
  EXPECT_NE(std::string::npos, said.find("\u201D did not start (error ")) << said;
  EXPECT_NE(std::string::npos, said.find("install it again")) << said;
  struct stat st {};
  EXPECT_EQ(0, lstat(lock.c_str(), &st));
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_NE(0, access(target.c_str(), F_OK)) << "the link was followed";
}

// No plug-in in the program's folder: the sentence says so and names the folder.
TEST_F(StartupFailure, NoPlugInInTheFolderSaysWhereItLooked) {
  compat::audio::SetComponentFolderForTest(home.path + "/empty");
  const auto [status, said] = StartProgram();
  EXPECT_EQ(1, status);
  EXPECT_EQ(0u, said.find("zemra-editor: Zemra Plug-In Editor was not found in \u201C/")) << said;
  EXPECT_NE(std::string::npos, said.find("/lib/vst\u201D: install it again.\n")) << said;
  EXPECT_EQ(std::string::npos, said.find("already running")) << said;
}

}  // namespace
