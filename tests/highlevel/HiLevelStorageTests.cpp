/*
 * Exercises the store of macro presets, two halves of 64 records in one process-wide array: its
 * initial contents, its name and target accessors, and its trip to a file and back. The fixture
 * resets that array before each test, so a test may overwrite records freely. File checks compare
 * byte copies of the store, which shows both that a good load brings back the saved bytes and that
 * a refused one leaves the old contents. The path test stands apart and works only on the
 * environment.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "highlevel/HiLevelStorage.h"
#include "model/EnumConverters.h"

using namespace Q52230;

namespace {

// Returns a copy, not a view, so a snapshot stays usable as a reference after the store is reset
// or loaded over.
std::vector<char> StoreBytes() {
  const char* p = reinterpret_cast<const char*>(theHiLevelParamStorage.data());
  return {p, p + kHiLevelFileSize};
}

// The process id keeps test processes running at the same time from sharing a file.
std::string TempPath(const char* name) { return ::testing::TempDir() + "zemra_hl_" + std::to_string(getpid()) + name; }

void WriteFile(const std::string& path, const std::vector<char>& bytes) {
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before a
  // test reads the file.
  std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

class HiLevelStore : public ::testing::Test {
 protected:
  void SetUp() override { InitHighLevelChunk(); }
};

TEST_F(HiLevelStore, InitialPresetsAreNamedByHalfAndHaveNoTargets) {
  // Numbering restarts in the second half: record 127 is 127 - 64 = 63, hence D63. Three
  // characters and 21 spaces fill the 24 bytes, so names are read by length, not up to a
  // terminator.
  const struct {
    int record;
    const char* name;
  } names[] = {{0, "S00"}, {9, "S09"}, {63, "S63"}, {64, "D00"}, {127, "D63"}};
  for (const auto& n : names)
    EXPECT_EQ(std::string(theHiLevelParamStorage[size_t(n.record)].name, 24), std::string(n.name) + std::string(21, ' '));

  for (const SHilevelParamSet& set : theHiLevelParamStorage) {
    EXPECT_EQ(std::memcmp(set.slot, INIT_PRESET_HILVLPARAMSET.slot, sizeof set.slot), 0);
    for (const STranslatorSet& slot : set.slot) {
      // The AND is 0xFF only if each of the four bytes is 0xFF, so an empty slot holds 0xFFFFFFFF,
      // not 0.
      EXPECT_EQ(slot.target[0] & slot.target[1] & slot.target[2] & slot.target[3], 0xFF);
      EXPECT_FALSE(slot.HasTarget());
    }
  }
  EXPECT_EQ(std::string(INIT_PRESET_HILVLPARAMSET.name, 24), "Off" + std::string(21, ' '));
}

TEST_F(HiLevelStore, ConvertersShowTheStoredNames) {
  std::memcpy(theHiLevelParamStorage[70].name, "Bright\x01Pad", 10);  // a control byte ends the name
  EXPECT_EQ(HiLevelPresetName(70), "Bright");
  EXPECT_EQ(HiLevelPresetName(-1), "Off" + std::string(21, ' '));  // names keep their padding
  EXPECT_EQ(HiLevelPresetName(5), "S05" + std::string(21, ' '));
}

TEST_F(HiLevelStore, TargetsAreLittleEndianAndOnlyAssignIndicesCount) {
  STranslatorSet slot{};
  slot.SetTarget(300);
  EXPECT_EQ(std::vector<int>(slot.target, slot.target + 4), (std::vector<int>{0x2C, 0x01, 0x00, 0x00}));
  EXPECT_EQ(slot.GetTarget(), 300u);
  // Valid targets run from 1 to 764. The last case has 1 in its low byte, so a check that ignored
  // the top byte would accept it.
  const struct {
    uint32_t target;
    bool valid;
  } cases[] = {{0, false}, {1, true}, {764, true}, {765, false}, {0xFFFFFFFF, false}, {0x10000001, false}};
  for (const auto& c : cases) {
    slot.SetTarget(c.target);
    EXPECT_EQ(slot.HasTarget(), c.valid) << c.target;
  }
}

TEST_F(HiLevelStore, FileRoundTripsTheWholeStore) {
  // The i / 251 term keeps the pattern from repeating every 256 bytes: byte 0 is 0, byte 256 is
  // 1792 + 1, cut to 1.
  for (size_t i = 0; i < kHiLevelFileSize; ++i) reinterpret_cast<unsigned char*>(theHiLevelParamStorage.data())[i] = uint8_t(i * 7 + i / 251);
  const std::vector<char> saved = StoreBytes();
  const std::string path = TempPath("roundtrip.bin");
  ASSERT_TRUE(SaveHiLevelData(path.c_str()));
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  EXPECT_EQ(size_t(in.tellg()), kHiLevelFileSize);
  // Without this reset, a load that did nothing would still pass the comparison.
  InitHighLevelChunk();
  ASSERT_TRUE(LoadHiLevelData(path.c_str()));
  EXPECT_EQ(StoreBytes(), saved);
  std::remove(path.c_str());
}

// The save puts a new file in place: a second name of the old file still reads the old store, and nothing
// else is left in the folder.
TEST_F(HiLevelStore, ASaveReplacesTheFileWholeAndLeavesNothingBeside) {
  const std::string folder = TempPath("atomic");
  ASSERT_EQ(0, ::mkdir(folder.c_str(), 0700));
  const std::string path = folder + "/macro-presets.bin", other = folder + "/old-name.bin";
  const std::vector<char> old(kHiLevelFileSize, 'o');
  WriteFile(path, old);
  // Both names share one inode, so a save that overwrote the file in place would also change what
  // the second name reads.
  ASSERT_EQ(0, ::link(path.c_str(), other.c_str()));
  ASSERT_TRUE(SaveHiLevelData(path.c_str()));
  std::ifstream saved(path, std::ios::binary), kept(other, std::ios::binary);
  EXPECT_EQ(std::vector<char>(std::istreambuf_iterator<char>(saved), {}), StoreBytes());
  EXPECT_EQ(std::vector<char>(std::istreambuf_iterator<char>(kept), {}), old);
  std::remove(other.c_str());
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) left.push_back(entry.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"macro-presets.bin"});
  std::filesystem::remove_all(folder);
}

TEST_F(HiLevelStore, BadFilesChangeNothing) {
  const std::vector<char> before = StoreBytes();
  const std::string path = TempPath("bad.bin");
  // The size must match exactly: a loader that just read the first kHiLevelFileSize bytes would
  // take the two longer files and fill the store with 'x'.
  for (size_t size : {size_t(0), kHiLevelFileSize - 1, kHiLevelFileSize + 1, 2 * kHiLevelFileSize}) {
    WriteFile(path, std::vector<char>(size, 'x'));
    EXPECT_FALSE(LoadHiLevelData(path.c_str())) << size << " bytes";
    EXPECT_EQ(StoreBytes(), before) << size << " bytes";
  }
  std::remove(path.c_str());
  EXPECT_FALSE(LoadHiLevelData(path.c_str()));
  EXPECT_FALSE(LoadHiLevelData(::testing::TempDir().c_str()));  // a folder, not a file
  EXPECT_FALSE(SaveHiLevelData((::testing::TempDir() + "no/such/folder/x.bin").c_str()));
  EXPECT_EQ(StoreBytes(), before);
}

TEST(HiLevelStorePath, FollowsTheDataHome) {
  const char* old = std::getenv("XDG_DATA_HOME");
  // Copied because setenv may invalidate the pointer from getenv; after that, old only tells an
  // unset variable from an empty one.
  const std::string keep = old ? old : "";
  setenv("XDG_DATA_HOME", "/data/home", 1);
  EXPECT_EQ(HiLevelDataPath(), "/data/home/zemra-editor/macro-presets.bin");
  setenv("XDG_DATA_HOME", "relative", 1);  // not absolute: ignored, as the base directory rules say
  EXPECT_NE(HiLevelDataPath().find("/.local/share/zemra-editor/"), std::string::npos);
  if (old) setenv("XDG_DATA_HOME", keep.c_str(), 1); else unsetenv("XDG_DATA_HOME");
}

}  // namespace
