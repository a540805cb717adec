/*
 * Checks small helpers for geometry, byte order, memory, Pascal strings and temporary files. The
 * first groups are pure calls compared with values worked out by hand, mostly at the edges:
 * unaligned data, text that is too long, numbers that do not fit. The temporary-file tests share a
 * fixture that points XDG_RUNTIME_DIR at a fresh folder and restores it afterwards, because the
 * helpers read that variable from the process.
 */
#include "framework/LumUtils.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "tests/framework/TestTempDir.h"

TEST(LumGeometry, UnionTakesOuterEdgesAndConversionsReorder) {
  tagLumRect a{0, 0, 10, 10}, b{5, -5, 20, 8}, u;
  // Takes the smaller left and top and the larger right and bottom, so top is -5 from b and bottom
  // is 10 from a. The height is then 10 - (-5) = 15.
  LumUnionRect(&u, &a, &b);
  EXPECT_EQ(u.left, 0);
  EXPECT_EQ(u.top, -5);
  EXPECT_EQ(u.right, 20);
  EXPECT_EQ(u.bottom, 10);
  EXPECT_EQ(LumGetRectWidth(&u), 20);
  EXPECT_EQ(LumGetRectHeight(&u), 15);

  Rect mac;
  LumRect2MacRect(&mac, &u);
  EXPECT_EQ(mac.top, -5);
  EXPECT_EQ(mac.left, 0);
  EXPECT_EQ(mac.bottom, 10);
  EXPECT_EQ(mac.right, 20);
  tagLumRect back;
  MacRect2LumRect(&back, &mac);
  EXPECT_EQ(std::memcmp(&back, &u, sizeof u), 0);

  tagLumPoint p{70000, -3}, q;
  Point mp;
  LumPoint2MacPoint(&mp, &p);
  // 70000 does not fit, so it wraps to 70000 - 65536 = 4464. Only y is compared after the way
  // back.
  EXPECT_EQ(mp.h, int16_t(70000)) << "narrowed to 16 bits";
  EXPECT_EQ(mp.v, -3);
  MacPoint2LumPoint(&q, &mp);
  EXPECT_EQ(q.y, -3);

  tagLumPoint d{1, 2};
  LumSetPoint(&q, 10, 20);
  // The second argument is the one changed: q becomes 10 - 1 and 20 - 2, and adding d brings it
  // back.
  LumSubPoint(&d, &q);
  EXPECT_TRUE(q.x == 9 && q.y == 18);
  LumAddPoint(&d, &q);
  tagLumPoint e{10, 20};
  EXPECT_TRUE(LumEqualPoint(&q, &e));
}

TEST(LumSwap, ReversesEachWord) {
  uint8_t bytes[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  // The count is in 32-bit words, not bytes. The swap covers bytes 1 to 8 and must leave byte 0
  // alone.
  LumSwap32Array(bytes + 1, 2);  // unaligned on purpose
  const uint8_t want[9] = {1, 5, 4, 3, 2, 9, 8, 7, 6};
  EXPECT_EQ(std::memcmp(bytes, want, 9), 0);
}

TEST(LumMemory, AlignedBlocksAndClearingRealloc) {
  for (size_t alignment : {1u, 4u, 16u, 64u}) {
    void* p = LumAlignedAlloc(100, alignment);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignment, 0u);
    // The four bytes before the block hold its distance from the raw allocation. They need room
    // for themselves, hence at least 4; for an alignment of 16 the most is 20.
    uint32_t distance;
    std::memcpy(&distance, static_cast<uint8_t*>(p) - 4, 4);
    EXPECT_GE(distance, 4u);
    EXPECT_LE(distance, alignment + 4);
    std::memset(p, 0xAB, 100);
    LumAlignedFree(p);  // the sanitizer checks that the raw block is the one freed
  }
  auto* q = static_cast<uint8_t*>(LumMemAlloc(8));
  std::memset(q, 7, 8);
  // The old contents are not kept: all 32 bytes come back as 0, including the eight that held 7.
  q = static_cast<uint8_t*>(LumMemReallocClear(q, 32));
  for (int i = 0; i < 32; ++i) ASSERT_EQ(q[i], 0) << "byte " << i;
  LumMemFree(q);
}

TEST(LumPString, CopiesBothWays) {
  unsigned char p[256];
  std::string longText(300, 'x');
  LumMacC2PStringCopy(p, longText.c_str());
  // The length lives in one byte, so 300 characters are cut to 255.
  EXPECT_EQ(p[0], 255);
  p[0] = 200;
  char c[256];
  // With no zero byte in the buffer beforehand, the length of 200 can only come from a terminator
  // the copy wrote.
  std::memset(c, 'z', sizeof c);
  LumMacP2CStringCopy(c, p);
  EXPECT_EQ(std::strlen(c), 200u);
}

class LumTempFiles : public testing::Test {
 protected:
  void SetUp() override {
    old = getenv("XDG_RUNTIME_DIR") ? getenv("XDG_RUNTIME_DIR") : "";
    setenv("XDG_RUNTIME_DIR", tmp.path.c_str(), 1);
  }
  void TearDown() override {
    // A variable that was unset before is removed again and not left behind as an empty string.
    if (old.empty()) unsetenv("XDG_RUNTIME_DIR"); else setenv("XDG_RUNTIME_DIR", old.c_str(), 1);
  }
  TestTempDir tmp;
  const std::string& root = tmp.path;
  std::string old;
};

TEST_F(LumTempFiles, TempDirectoryIsPrivateAndNeedsRoom) {
  std::string want = root + "/";
  std::string buf(want.size() + 1, '\0');
  EXPECT_EQ(LumGetTempDirectory(buf.data(), int(want.size())), 0) << "no room for the terminator";
  ASSERT_EQ(LumGetTempDirectory(buf.data(), int(buf.size())), 1);
  EXPECT_STREQ(buf.c_str(), want.c_str());

  chmod(root.c_str(), 0777);  // a folder others can write is not used
  char other[512];
  ASSERT_EQ(LumGetTempDirectory(other, sizeof other), 1);
  EXPECT_NE(std::string(other), want);
  struct stat st;
  ASSERT_EQ(lstat(other, &st), 0);
  // The replacement folder must give no permissions to group or others.
  EXPECT_EQ(st.st_mode & 077, 0u) << other;
}

TEST_F(LumTempFiles, TempNamesAreCreatedExclusivelyAndMustFit) {
  char buf[512];
  ASSERT_EQ(LumCreateTempFileName("p", buf, sizeof buf, ".tmp"), 1);
  std::string first = buf;
  EXPECT_EQ(first.rfind(root + "/p_", 0), 0u) << first;
  // Folder, slash, "p_", eight generated characters and the four of ".tmp".
  EXPECT_EQ(first.size(), root.size() + 1 + 2 + 8 + 4);
  EXPECT_EQ(access(first.c_str(), F_OK), 0) << "the name is taken by creating the file";

  // A name already taken is never handed out again.
  ASSERT_EQ(LumCreateTempFileName("p", buf, sizeof buf, ".tmp"), 1);
  EXPECT_NE(std::string(buf), first);

  size_t exact = root.size() + 1 + 1 + 9 + 1;  // dir, "q", "_xxxxxxxx", terminator
  EXPECT_EQ(LumCreateTempFileName("q", buf, int(exact), nullptr), 1);
  // One byte less leaves no room for the terminator, and the call fails instead of cutting the
  // name.
  EXPECT_EQ(LumCreateTempFileName("q", buf, int(exact - 1), nullptr), 0);
  EXPECT_EQ(LumCreateTempFileName(nullptr, buf, 100, nullptr), 0);
  EXPECT_EQ(LumCreateTempFileName("q", buf, 0, nullptr), 0);
}
