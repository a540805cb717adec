// The settings file on disk: its place, reading back what was written, a failed save leaving the former
// file, and an unreadable file set aside.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/TMWUtils.h"
#include "standalone/settings/SettingsFile.h"
#include "tests/support/TempFolder.h"

using namespace standalone;
namespace fs = std::filesystem;

namespace {

class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = testsupport::MakeTempFolder("zemra-settings");
    ASSERT_FALSE(folder.empty());
    const char* old = std::getenv("XDG_CONFIG_HOME");
    if (old) saved = old;
    hadSaved = old != nullptr;
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    // The saves' journal, apart from the folder whose files the tests count.
    dataFolder = testsupport::MakeTempFolder("zemra-settings-data");
    ASSERT_FALSE(dataFolder.empty());
    setenv("XDG_DATA_HOME", dataFolder.c_str(), 1);
  }
  void TearDown() override {
    if (hadSaved) setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DATA_HOME");
    fs::remove_all(folder);
    fs::remove_all(dataFolder);
  }
  std::string folder, dataFolder, saved;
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

// A file there that reads stays; one that does not is moved aside under a name of its own, never over a
// file kept before; with none there is nothing to say.
TEST_F(SettingsFileTest, OnlyAnUnreadableFileIsSetAsideAndNeverOverAnother) {
  const std::string path = getSettingFilePath();
  EXPECT_EQ("", SetAsideUnreadableSettingsFile(path));
  WriteSettingsFile(path, SaveData{});
  EXPECT_EQ("", SetAsideUnreadableSettingsFile(path));
  EXPECT_TRUE(fs::exists(path));
  for (const char* kept : {".unreadable", ".unreadable-2", ".unreadable-3"}) {
    SCOPED_TRACE(kept);
    std::ofstream(path) << "not settings";
    const std::string said = SetAsideUnreadableSettingsFile(path);
    EXPECT_EQ("The settings file \u201C" + path + "\u201D could not be read; it was kept as \u201C" + path + kept +
                  "\u201D and the default settings are in use.",
              said);
    EXPECT_FALSE(fs::exists(path));
    std::ifstream in(path + kept);
    EXPECT_EQ("not settings", std::string(std::istreambuf_iterator<char>(in), {}));
  }
}

// A file read in part stays where it is, for what it holds, and a second name keeps it as it was; the
// sentence names each field that fell back, with what it held.
TEST_F(SettingsFileTest, AFileReadInPartIsKeptUnderASecondNameAndItsFallbacksNamed) {
  const std::string path = getSettingFilePath();
  SaveData data;
  data.knobMode = 1;
  std::vector<uint8_t> bytes = EncodeSaveData(data);
  bytes[9456] = 7;                       // the knob mode
  std::fill_n(bytes.begin() + 4, 1024, 'x');  // the audio device's name, without its end
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  std::ofstream(path + ".unreadable") << "kept before";
  EXPECT_EQ("The settings file \u201C" + path +
                "\u201D was read in part: the audio device's name (it lacks its end) and the knob mode (7) fell back to "
                "their defaults and the rest was read; it was kept as \u201C" + path + ".unreadable-2\u201D.",
            SetAsideUnreadableSettingsFile(path));
  EXPECT_TRUE(fs::exists(path));
  EXPECT_EQ(fs::file_size(path + ".unreadable-2"), bytes.size());
  WriteSettingsFile(path, SaveData{});
  std::ifstream kept(path + ".unreadable-2", std::ios::binary);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), std::string(std::istreambuf_iterator<char>(kept), {}))
      << "a save replaces the file, not what the second name holds";
}

TEST_F(SettingsFileTest, AFailedRenameThrowsAndLeavesNoTemporaryFile) {
  const std::string path = folder + "/taken";
  fs::create_directories(path + "/inside");
  EXPECT_THROW(WriteSettingsFile(path, SaveData{}), TMWNullException);
  EXPECT_TRUE(fs::is_directory(path + "/inside"));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}
