// The settings file as the application's start meets it: one that cannot be read is kept aside under a
// name that says so, the user is told where and starts with the defaults (one read in part is kept too,
// and its readable fields apply), and the next OK writes a new file
// beside it; a settings save killed before it ended leaves the old file and, after the next start, nothing else.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "compat/audio/Components.h"
#include "compat/toolbox/Headless.h"
#include "compat/toolbox/SafeSave.h"
#include "compat/window/HeadlessWindows.h"
#include "standalone/PatinaApp.h"
#include "standalone/ShellParts.h"
#include "standalone/settings/SettingWindow.h"
#include "standalone/settings/SettingsFile.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// Size and a hash of the bytes (FNV-1a over 8-byte words): equal for byte-equal files, without holding
// one. A hole reads as zeros, and n zero words multiply the hash by the prime n times: a sparse file hashes
// at once, to what reading it whole would give.
std::pair<uint64_t, uint64_t> Fingerprint(const std::string& path) {
  constexpr uint64_t kPrime = 1099511628211ull;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st{};
  if (fd < 0 || ::fstat(fd, &st) != 0) return {~0ull, 0};
  const auto zeros = [&](uint64_t hash, uint64_t words) {
    for (uint64_t p = kPrime; words; words >>= 1, p *= p)
      if (words & 1) hash *= p;
    return hash;
  };
  uint64_t hash = 1469598103934665603ull;
  std::vector<uint64_t> block(1 << 14);
  for (off_t at = 0; at < st.st_size;) {
    off_t data = ::lseek(fd, at, SEEK_DATA);
    if (data < 0) data = st.st_size;  // only a hole is left
    hash = zeros(hash, uint64_t(data - at + 7) / 8);
    const off_t end = data < st.st_size ? ::lseek(fd, data, SEEK_HOLE) : st.st_size;
    for (at = data; at < end;) {
      const ssize_t n = ::pread(fd, block.data(), std::min<size_t>(block.size() * 8, size_t(end - at)), at);
      if (n <= 0) return ::close(fd), std::pair<uint64_t, uint64_t>{~0ull, 0};
      if (n % 8) std::memset(reinterpret_cast<char*>(block.data()) + n, 0, size_t(8 - n % 8));
      for (size_t i = 0; i < size_t(n + 7) / 8; ++i) hash = (hash ^ block[i]) * kPrime;
      at += n;
    }
  }
  ::close(fd);
  return {uint64_t(st.st_size), hash};
}

std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

class SettingsAtStart : public ::testing::Test {
 protected:
  void SetUp() override {
    home = testsupport::MakeTempFolder("zemra-settings-start");
    ASSERT_FALSE(home.empty());
    config = home + "/config";
    ASSERT_EQ(0, mkdir(config.c_str(), 0700));
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    path = standalone::getSettingFilePath();
    compat::audio::SetComponentFolderForTest(std::string(ZEMRA_TEST_INSTALL) + "/lib/vst");
  }
  void TearDown() override {
    if (started) beforeExit();
    compat::audio::SetComponentFolderForTest("");
    compat::headless::ClearScript();
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DATA_HOME");
    fs::remove_all(home);
  }
  // Starts the application as a user would, with or without a display; returns what it said on stderr.
  std::string Start(bool display) {
    PatinaOptions options;
    options.headless = !display;
    testing::internal::CaptureStderr();
    started = true;
    EXPECT_NO_THROW(PatinaStartUp(options));
    return testing::internal::GetCapturedStderr();
  }
  std::string home, config, path;
  bool started = false;
};

struct Corrupt {
  const char* what;
  void (*make)(const std::string& path);
};

void PrintTo(const Corrupt& c, std::ostream* os) { *os << c.what; }

class UnreadableSettings : public SettingsAtStart, public ::testing::WithParamInterface<Corrupt> {};

// Each form of a file that is no settings file at all.
const Corrupt kCorrupt[] = {
    {"RandomBytes",
     [](const std::string& p) {
       std::string bytes(9464, '\0');
       uint32_t x = 0x9E3779B9u;
       for (char& c : bytes) c = char((x = x * 1664525u + 1013904223u) >> 24);
       std::ofstream(p, std::ios::binary) << bytes;
     }},
    {"ZeroBytes", [](const std::string& p) { std::ofstream(p, std::ios::binary).flush(); }},
    {"TwoGiBOfZeros",
     [](const std::string& p) {
       // Sparse: no space taken, and gone with the test's folder.
       const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
       ASSERT_GE(fd, 0);
       ASSERT_EQ(0, ::ftruncate(fd, off_t(2) << 30));
       ::close(fd);
     }},
};

TEST_P(UnreadableSettings, IsKeptAsideTheUserIsToldAndTheDefaultsRun) {
  GetParam().make(path);
  const auto before = Fingerprint(path);
  ASSERT_NE(~0ull, before.first);
  const std::string said = Start(false);
  const std::string aside = path + ".unreadable";
  EXPECT_NE(std::string::npos, said.find("zemra-editor: The settings file \u201C" + path + "\u201D could not be read; it was kept as \u201C" +
                                         aside + "\u201D and the default settings are in use.\n"))
      << said;
  const AppliedSettings& applied = LastAppliedSettings();
  EXPECT_FALSE(applied.gUseAutoStop);
  EXPECT_EQ(100, applied.gStopCPUUsage);
  EXPECT_EQ(2, applied.gKnobMode);
  EXPECT_FALSE(fs::exists(path)) << "nothing took its place before the user chose";
  // The next OK writes a settings file of its own, beside the one kept.
  ASSERT_TRUE(setupPressed(true));
  EXPECT_EQ(9464u, fs::file_size(path));
  EXPECT_EQ(before, Fingerprint(aside)) << "kept byte-equal";
  fs::remove(aside);
}

INSTANTIATE_TEST_SUITE_P(Forms, UnreadableSettings, ::testing::ValuesIn(kCorrupt),
                         [](const ::testing::TestParamInfo<Corrupt>& info) { return std::string(info.param.what); });

// With a display the same sentence is shown on screen; one kept before is not replaced.
TEST_F(SettingsAtStart, WithADisplayTheUserIsToldOnScreenAndAnEarlierKeptFileStays) {
  kCorrupt[0].make(path);
  const auto before = Fingerprint(path);
  std::ofstream(path + ".unreadable") << "kept at an earlier start";
  compat::headless::ExpectAlert("could not be read; it was kept as \u201C" + path + ".unreadable-2\u201D", 1);
  Start(true);
  EXPECT_EQ(0u, compat::headless::PendingScriptEntries()) << "the alert was shown";
  EXPECT_EQ(before, Fingerprint(path + ".unreadable-2"));
  std::ifstream earlier(path + ".unreadable");
  EXPECT_EQ("kept at an earlier start", std::string(std::istreambuf_iterator<char>(earlier), {}));
}

// A settings file with its header and bad fields after it: what reads applies, the rest runs at its
// defaults, and the user is told so in one sentence; the file as it was is kept past the next OK.
TEST_F(SettingsAtStart, AFileReadInPartIsToldOnceAndKeptPastTheNextOK) {
  standalone::SaveData saved;
  saved.knobMode = 1;
  saved.autoStop = true;
  saved.autoStopPercent = 60;
  std::vector<uint8_t> bytes = standalone::EncodeSaveData(saved);
  const uint8_t three[4] = {3, 0, 0, 0};  // the buffer size: 3 frames
  std::copy(three, three + 4, bytes.begin() + 9436);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  const auto before = Fingerprint(path);
  const std::string said = Start(false);
  EXPECT_NE(std::string::npos,
            said.find("zemra-editor: The settings file \u201C" + path +
                      "\u201D was read in part: the buffer size (3) fell back to its default and the rest was read; it was "
                      "kept as \u201C" + path + ".unreadable\u201D.\n"))
      << said;
  EXPECT_EQ(std::string::npos, said.find("zemra-editor: the buffer size")) << "told once, in the sentence";
  const AppliedSettings& applied = LastAppliedSettings();
  EXPECT_TRUE(applied.gUseAutoStop) << "what reads applies";
  EXPECT_EQ(60, applied.gStopCPUUsage);
  EXPECT_EQ(1, applied.gKnobMode);
  ASSERT_TRUE(setupPressed(true));
  EXPECT_EQ(before, Fingerprint(path + ".unreadable")) << "the file as it was outlives the save";
  EXPECT_NE(before, Fingerprint(path));
}

const char* gKillAt = nullptr;

// A writer killed after writing and after naming, with and without unnamed files: the old file as it was,
// and after the next start nothing else in the folder.
TEST_F(SettingsAtStart, ASaveKilledBeforeItEndedLeavesTheOldFileAndTheNextStartClearsTheRest) {
  standalone::SaveData old;
  old.deviceName = "before";
  old.knobMode = 1;
  standalone::WriteSettingsFile(path, old);
  const auto oldBytes = Fingerprint(path);
  const struct {
    bool unnamed;
    const char* step;
  } kills[] = {{true, "written"}, {true, "named"}, {false, "written"}, {false, "named"}};
  for (const auto& k : kills) {
    SCOPED_TRACE(std::string(k.unnamed ? "unnamed file, " : "hidden name, ") + "killed when " + k.step);
    gKillAt = k.step;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      compat::SetSaveUnnamedFiles(k.unnamed);
      compat::gSaveStepHook = [](const char* step) {
        if (std::string(step) == gKillAt) raise(SIGKILL);
      };
      standalone::SaveData after;
      after.deviceName = "after";
      standalone::WriteSettingsFile(path, after);
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer reached the step";
    EXPECT_EQ(oldBytes, Fingerprint(path));
  }
  EXPECT_LT(1u, Names(config).size()) << "the kills left something behind";
  Start(false);
  EXPECT_EQ(std::set<std::string>{standalone::kSettingFileName}, Names(config));
  EXPECT_EQ(oldBytes, Fingerprint(path));
  EXPECT_EQ(1, LastAppliedSettings().gKnobMode) << "the old file was read";
}

}  // namespace
