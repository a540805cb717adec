// A save never leaves a half-written file under any name: killed at each step, with and without unnamed
// files, the old file stays byte-equal and the next start leaves no other file in the folder.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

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

// The system calls a save made, in order; the `failOccurrence`th call named `failCall` fails with `failErrno`.
struct CallLog {
  std::vector<std::string> calls;
  std::string failCall;
  int failOccurrence = 1, failErrno = 0;
};
CallLog* gCallLog = nullptr;
int LogCall(const char* call) {
  gCallLog->calls.push_back(call);
  if (gCallLog->failCall != call) return 0;
  return std::count(gCallLog->calls.begin(), gCallLog->calls.end(), call) == gCallLog->failOccurrence ? gCallLog->failErrno : 0;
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
    gSaveCallHook = nullptr;
    gCallLog = nullptr;
  }
  // Saves `bytes` as `target` with the system calls logged in `log`.
  bool Save(const std::string& target, const std::string& bytes, CallLog& log, std::string& why) {
    gCallLog = &log;
    gSaveCallHook = &LogCall;
    const bool saved = SaveFileWhole(target, bytes, why);
    gSaveCallHook = nullptr;
    return saved;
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

// A save that fails at any of its system calls: the old file stays byte-equal (or no file appears where
// there was none), the sentence names the file, the step and the system's reason, and no other name is left.
TEST_F(SafeSave, ASaveThatFailsAtAnyCallKeepsTheOldFileSaysWhyAndLeavesNoName) {
  const struct {
    bool unnamed, replacing;
    const char* call;
    int occurrence, error;
    const char* step;
  } cases[] = {
      {true, true, "open", 1, ENOSPC, "created"},
      {false, true, "mkstemp", 1, EACCES, "created"},
      {true, true, "write", 1, EIO, "written"},
      {false, true, "write", 1, ENOSPC, "written"},
      {true, true, "fsync", 1, EIO, "written"},
      {false, true, "fsync", 1, EIO, "written"},
      {true, true, "linkat", 1, ENOSPC, "saved"},
      {true, true, "linkat", 2, ENOSPC, "saved"},  // the hidden name, beside the target
      {true, true, "close", 1, EIO, "written"},
      {false, true, "close", 1, EIO, "written"},
      {true, true, "rename", 1, EXDEV, "saved"},
      {false, true, "rename", 1, ENOSPC, "saved"},
      {true, false, "write", 1, ENOSPC, "written"},
      {true, false, "fsync", 1, EIO, "written"},
      {true, false, "linkat", 1, EDQUOT, "saved"},
      {false, false, "fsync", 1, EIO, "written"},
      {false, false, "rename", 1, ENOSPC, "saved"},
  };
  const std::string target = folder + "/bank.ZMRall", old = "the old file's bytes";
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.unnamed ? "unnamed file, " : "hidden name, ") + (c.replacing ? "replacing, " : "new, ") +
                 c.call + " #" + std::to_string(c.occurrence) + " fails with " + std::strerror(c.error));
    unlink(target.c_str());
    if (c.replacing) std::ofstream(target, std::ios::binary) << old;
    SetSaveUnnamedFiles(c.unnamed);
    CallLog log{.calls = {}, .failCall = c.call, .failOccurrence = c.occurrence, .failErrno = c.error};
    std::string why;
    EXPECT_FALSE(Save(target, std::string(70000, 'x'), log, why)) << "calls: " << testing::PrintToString(log.calls);
    EXPECT_EQ("The file \u201C" + target + "\u201D could not be " + c.step + ": " + std::strerror(c.error) + ".", why);
    if (c.replacing) {
      EXPECT_TRUE(Contents(target) == old) << "the old file changed";
      EXPECT_EQ(std::set<std::string>{"bank.ZMRall"}, Names(folder));
    } else {
      EXPECT_EQ(std::set<std::string>{}, Names(folder));
    }
    EXPECT_TRUE(Names(journal).empty()) << "a failed save leaves no journal entry";
  }
}

// A file system that takes only part of the bytes (the process's file size limit here): the save says so
// and puts nothing in place.
TEST_F(SafeSave, ASaveThatCanWriteOnlyPartOfTheBytesKeepsTheOldFile) {
  const std::string target = folder + "/bank.ZMRall", old = "the old file's bytes";
  for (const bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "unnamed file" : "hidden name");
    { std::ofstream(target, std::ios::binary) << old; }
    SetSaveUnnamedFiles(unnamed);
    int pipeEnds[2];
    ASSERT_EQ(0, pipe(pipeEnds));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipeEnds[0]);
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{64 << 10, 64 << 10};
      setrlimit(RLIMIT_FSIZE, &limit);
      std::string why;
      const bool saved = SaveFileWhole(target, std::string(1 << 20, 'x'), why);
      if (write(pipeEnds[1], why.data(), why.size()) < 0) _exit(3);
      _exit(saved ? 1 : 0);
    }
    close(pipeEnds[1]);
    std::string why;
    char buffer[512];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) why.append(buffer, size_t(n));
    close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status)) << "the save claimed success";
    EXPECT_EQ("The file \u201C" + target + "\u201D could not be written: " + std::strerror(EFBIG) + ".", why);
    EXPECT_TRUE(Contents(target) == old) << "the old file changed";
    EXPECT_EQ(std::set<std::string>{"bank.ZMRall"}, Names(folder));
    EXPECT_TRUE(Names(journal).empty());
  }
}

// The bytes reach the disk before any name takes them: a crash just after the rename must not leave a name
// on an empty file.
TEST_F(SafeSave, TheBytesAreSyncedBeforeAnyNameTakesThem) {
  for (const bool unnamed : {true, false}) {
    for (const bool replacing : {false, true}) {
      SCOPED_TRACE(std::string(unnamed ? "unnamed file, " : "hidden name, ") + (replacing ? "replacing" : "new"));
      const std::string target = folder + "/sync" + std::to_string(unnamed) + ".ZMRall";
      SetSaveUnnamedFiles(unnamed);
      CallLog log;
      std::string why;
      ASSERT_TRUE(Save(target, "new bytes", log, why)) << why;
      const auto first = [&](const char* call) { return std::find(log.calls.begin(), log.calls.end(), call) - log.calls.begin(); };
      const auto last = [&](const char* call) {
        return log.calls.rend() - std::find(log.calls.rbegin(), log.calls.rend(), call) - 1;
      };
      const std::string calls = testing::PrintToString(log.calls);
      ASSERT_LT(first("fsync"), std::ssize(log.calls)) << "never synced: " << calls;
      EXPECT_LT(last("write"), first("fsync")) << calls;
      EXPECT_LT(first("fsync"), first(unnamed ? "linkat" : "rename")) << calls;
      if (replacing) {
        EXPECT_LT(first("fsync"), first("rename")) << calls;
      }
      EXPECT_EQ("new bytes", Contents(target));
    }
  }
}

// A replace killed after naming its hidden file left that name; a later save of the same process number
// (after a restart) takes the name afresh and never puts the killed save's bytes in place.
TEST_F(SafeSave, AHiddenNameAKilledReplaceLeftIsNotReused) {
  const std::string target = folder + "/bank.ZMRall";
  { std::ofstream(target, std::ios::binary) << "the old file's bytes"; }
  const std::string left = folder + "/.zemra-save-bank.ZMRall." + std::to_string(getpid());
  { std::ofstream(left, std::ios::binary) << "a killed save's bytes"; }
  std::string why;
  ASSERT_TRUE(SaveFileWhole(target, "the new bytes", why)) << why;
  EXPECT_EQ("the new bytes", Contents(target));
  EXPECT_EQ(std::set<std::string>{"bank.ZMRall"}, Names(folder));
}

}  // namespace
