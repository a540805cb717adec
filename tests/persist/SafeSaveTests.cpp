// A save never leaves a half-written file under any name: killed at each step, with and without unnamed
// files, the old file stays byte-equal and the next start leaves no other file in the folder.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "persist/SafeSave.h"
#include "tests/framework/TestTempDir.h"

using namespace Q52230;

namespace {

std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.insert(e->d_name);
    closedir(d);
  }
  return names;
}

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const char* gKillAt = nullptr;
void KillAtStep(const char* step) {
  if (std::string(step) == gKillAt) raise(SIGKILL);
}

class SafeSave : public ::testing::Test {
 protected:
  void SetUp() override {
    journal = dir.path + "/journal/";
    folder = dir.path + "/user";
    ASSERT_EQ(0, mkdir(folder.c_str(), 0755));
    SetSaveJournalFolder(journal);
  }
  void TearDown() override {
    SetSaveJournalFolder("");
    SetSaveUnnamedFiles(true);
  }
  TestTempDir dir;
  std::string journal, folder;
};

TEST_F(SafeSave, ANewFileAppearsWholeAndAloneWithTheUsersMode) {
  for (const bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "unnamed file" : "hidden name");
    SetSaveUnnamedFiles(unnamed);
    const std::string target = folder + "/new" + std::to_string(unnamed) + ".ZMRall";
    const mode_t old = umask(022);
    std::string why;
    ASSERT_TRUE(SaveFileWhole(target, std::string(70000, 'n'), why)) << why;
    umask(old);
    EXPECT_EQ(std::string(70000, 'n'), Contents(target));
    struct stat st{};
    ASSERT_EQ(0, stat(target.c_str(), &st));
    EXPECT_EQ(0644u, st.st_mode & 0777);
  }
  EXPECT_EQ((std::set<std::string>{"new0.ZMRall", "new1.ZMRall"}), Names(folder));
  EXPECT_TRUE(Names(journal).empty()) << "a finished save leaves no journal entry";
}

// A writer killed between writing and putting the file in place: the old file as it was; whatever the
// kill left is gone after the next start.
TEST_F(SafeSave, AKilledSaveKeepsTheOldFileAndLeavesNothingAfterTheNextStart) {
  const struct {
    bool unnamed;
    const char* step;
    bool cleanBeforeStart;  // an unnamed file that never got a name vanishes with the process
  } cases[] = {
      {true, "written", true},
      {true, "named", false},
      {false, "written", false},
      {false, "named", false},
  };
  const std::string target = folder + "/bank.ZMRall";
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.unnamed ? "unnamed file, " : "hidden name, ") + "killed when " + c.step);
    { std::ofstream(target, std::ios::binary) << "the old file's bytes"; }
    SetSaveUnnamedFiles(c.unnamed);
    gKillAt = c.step;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      gSaveStepHook = &KillAtStep;
      std::string why;
      SaveFileWhole(target, std::string(100000, 'x'), why);
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer reached the step";
    EXPECT_EQ("the old file's bytes", Contents(target));
    if (c.cleanBeforeStart) {
      EXPECT_EQ(std::set<std::string>{"bank.ZMRall"}, Names(folder));
    }
    RemoveUnfinishedSaves();
    EXPECT_EQ(std::set<std::string>{"bank.ZMRall"}, Names(folder));
    EXPECT_EQ("the old file's bytes", Contents(target));
    EXPECT_TRUE(Names(journal).empty());
  }
}

TEST_F(SafeSave, TheNextStartLeavesFilesOfOthersAndOfRunningSavesAlone) {
  // A journal entry of this (running) process and one pointing at a name without the hidden mark.
  mkdir(journal.c_str(), 0700);
  const std::string mine = folder + "/.zemra-save-a.ZMRall.1";
  const std::string users = folder + "/notes.txt";
  { std::ofstream(mine) << "in progress"; }
  { std::ofstream(users) << "the user's"; }
  { std::ofstream(journal + std::to_string(getppid())) << mine; }
  { std::ofstream(journal + "999999999-1") << users; }
  RemoveUnfinishedSaves();
  EXPECT_EQ("in progress", Contents(mine)) << "the save of a running process stays";
  EXPECT_EQ("the user's", Contents(users)) << "only names with the hidden mark are removed";
}

TEST_F(SafeSave, AFolderThatRefusesSaysWhyAndMakesNothing) {
  std::string why;
  EXPECT_FALSE(SaveFileWhole(folder + "/missing/x.ZMRall", "bytes", why));
  EXPECT_EQ("The file \u201C" + folder + "/missing/x.ZMRall\u201D could not be created: No such file or directory.", why);
  EXPECT_EQ(std::set<std::string>{}, Names(folder));
}

}  // namespace
