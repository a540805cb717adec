// The settings file on disk: its place, reading back what was written, and a crash between writing
// and renaming leaving the former file whole.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/TMWUtils.h"
#include "standalone/settings/SettingsFile.h"

using namespace standalone;
namespace fs = std::filesystem;

namespace {

class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zemra-settings-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    folder = tmpl;
    const char* old = std::getenv("XDG_CONFIG_HOME");
    if (old) saved = old;
    hadSaved = old != nullptr;
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  }
  void TearDown() override {
    if (hadSaved) setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
    fs::remove_all(folder);
  }
  std::string folder, saved;
  bool hadSaved = false;
};

}  // namespace

TEST_F(SettingsFileTest, LivesInTheConfigFolderAndReadsBackWhatWasWritten) {
  const std::string path = getSettingFilePath();
  EXPECT_EQ(path, folder + "/VAEL ZEMRA Editor Preferences");
  SaveData d;
  d.deviceName = "Dummy Out";
  d.inputs[1] = {"In", "Dev", {false, 4, 2, 1, 99, 0, 0}};
  d.knobMode = 1;
  WriteSettingsFile(path, d);
  EXPECT_EQ(fs::file_size(path), 9464u);
  SaveData back;
  std::vector<std::string> notes;
  ReadSettingsFile(path, back, notes);
  EXPECT_EQ(back, d);
  EXPECT_TRUE(notes.empty());
  // Nothing but the file is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(SettingsFileTest, MissingShortAndForeignFilesFailAndKeepWhatWasHeld) {
  const std::string path = getSettingFilePath();
  SaveData held;
  held.deviceName = "held";
  std::vector<std::string> notes;
  EXPECT_THROW(ReadSettingsFile(path, held, notes), TMWNullException);
  std::ofstream(path) << "short";
  EXPECT_THROW(ReadSettingsFile(path, held, notes), TMWIfNotException);
  std::ofstream(path) << std::string(9464, 'Z');
  EXPECT_THROW(ReadSettingsFile(path, held, notes), TMWIfNotException);
  EXPECT_EQ(held.deviceName, "held");
}

TEST_F(SettingsFileTest, APathLongerThan256BytesFailsBeforeTouchingAnything) {
  setenv("XDG_CONFIG_HOME", ("/" + std::string(240, 'p')).c_str(), 1);
  EXPECT_THROW(getSettingFilePath(), TMWIfNotException);
  const std::string longPath = folder + "/" + std::string(240, 'q');
  EXPECT_THROW(WriteSettingsFile(longPath, SaveData{}), TMWIfNotException);
  EXPECT_FALSE(fs::exists(longPath));
}

TEST_F(SettingsFileTest, ACrashBetweenWriteAndRenameLeavesTheFormerFile) {
  const std::string path = getSettingFilePath();
  SaveData before;
  before.deviceName = "before";
  WriteSettingsFile(path, before);

  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    SetSettingsBeforeRenameHook([] { _exit(0); });
    SaveData after;
    after.deviceName = "after";
    WriteSettingsFile(getSettingFilePath(), after);
    _exit(1);  // not reached when the hook runs
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << "the writer did not reach the rename";

  SaveData read;
  std::vector<std::string> notes;
  ReadSettingsFile(path, read, notes);
  EXPECT_EQ(read.deviceName, "before");
}

TEST_F(SettingsFileTest, AFailedRenameThrowsAndLeavesNoTemporaryFile) {
  const std::string path = folder + "/taken";
  fs::create_directories(path + "/inside");
  EXPECT_THROW(WriteSettingsFile(path, SaveData{}), TMWNullException);
  EXPECT_TRUE(fs::is_directory(path + "/inside"));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}
