// The stream that files load through: every seek and read gives what a standard file stream gives on the
// same file, and a file cut short while it is open only makes reads end early.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "persist/FileInStream.h"
#include "tests/framework/TestTempDir.h"

using namespace Q52230;

namespace {

// Larger than two of the loaders' pieces, so that reads cross them.
constexpr long long kFileBytes = 1200000;

// Writes `size` bytes from a generator with a fixed seed. The content is the same in each run and
// has no simple pattern, so bytes read from a wrong position show up as a difference.
std::string WriteFile(const TestTempDir& dir, long long size) {
  std::string bytes(size_t(size), '\0');
  std::mt19937 gen(7);
  for (char& c : bytes) c = char(gen());
  const std::string path = dir.path + "/file.bin";
  // The temporary stream closes at the end of this statement, so the file is complete before its
  // path is handed on.
  std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
  return path;
}

enum class Op { Read, SeekBeg, SeekCur, SeekEnd, Tell, Clear };
// One call on a stream. The argument is a byte count for Read and an offset for the seeks; Tell
// and Clear leave it alone.
struct Step {
  Op op;
  long long arg = 0;
};

// What a step saw: the bytes read, the position told and the stream's state.
std::string Apply(std::istream& in, const Step& s) {
  std::string seen;
  switch (s.op) {
    case Op::Read: {
      std::string bytes(size_t(s.arg), '\0');
      in.read(bytes.data(), std::streamsize(s.arg));
      // Cut to what arrived, so that a short read is compared by its real bytes and not by the
      // zeros behind them.
      bytes.resize(size_t(in.gcount()));
      seen = std::to_string(in.gcount()) + ":" + bytes;
      break;
    }
    case Op::SeekBeg: in.seekg(s.arg, std::ios::beg); break;
    case Op::SeekCur: in.seekg(s.arg, std::ios::cur); break;
    case Op::SeekEnd: in.seekg(s.arg, std::ios::end); break;
    case Op::Tell: seen = std::to_string(in.tellg()); break;
    case Op::Clear: in.clear(); break;
  }
  // The state bits go into each result, so a stream that gives the right bytes but sets eof or
  // fail at another moment counts as different.
  return seen + " state " + std::to_string(int(in.rdstate()));
}

}  // namespace

TEST(FileInStream, SeeksAndReadsAsAStandardFileStream) {
  TestTempDir dir;
  const std::string path = WriteFile(dir, kFileBytes);
  const long long buffer = CFileReadBuf::kBufferBytes;
  const struct {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"headers, then large reads that bring the next header along",
       {{Op::Read, 28}, {Op::SeekBeg, 0}, {Op::Read, 16}, {Op::Read, 12}, {Op::Read, 524288}, {Op::Read, 24}, {Op::Tell}, {Op::Read, 300000}}},
      {"reads one byte under, at and over the buffer's size",
       {{Op::Read, buffer - 1}, {Op::Read, buffer}, {Op::Read, buffer + 1}, {Op::Read, 3}, {Op::Tell}}},
      {"seeks inside what was read, away and back",
       {{Op::Read, 100}, {Op::SeekCur, -50}, {Op::Read, 10}, {Op::SeekBeg, 600000}, {Op::Read, 200}, {Op::SeekBeg, 60}, {Op::Read, 20}, {Op::SeekBeg, 599990}, {Op::Read, 30}, {Op::Tell}}},
      {"to the end and back", {{Op::Read, 10}, {Op::SeekEnd, 0}, {Op::Tell}, {Op::SeekBeg, 5}, {Op::Read, 10}, {Op::Tell}, {Op::SeekEnd, -3}, {Op::Read, 10}, {Op::Clear}, {Op::Tell}}},
      {"a read over the end, then on from the start",
       {{Op::SeekBeg, kFileBytes - 5000}, {Op::Read, 10000}, {Op::Tell}, {Op::Clear}, {Op::SeekBeg, 0}, {Op::Read, 8}}},
      {"seeks before the start and past the end",
       {{Op::SeekCur, -1}, {Op::Clear}, {Op::Read, 4}, {Op::SeekBeg, kFileBytes + 10}, {Op::Tell}, {Op::Read, 4}, {Op::Clear}, {Op::SeekCur, -20}, {Op::Read, 4}}},
      {"the whole file in one read", {{Op::Read, kFileBytes}, {Op::Tell}, {Op::Read, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::ifstream standard(path, std::ios::binary);
    CFileInStream ours(path.c_str());
    ASSERT_TRUE(standard && ours);
    for (size_t i = 0; i < c.steps.size(); ++i) {
      // Both streams take the same step before the next one, and nothing is reset between steps. A
      // failed read therefore also affects what follows it, until the case itself says Clear.
      const std::string want = Apply(standard, c.steps[i]), got = Apply(ours, c.steps[i]);
      // Compared whole, but only the head of a difference is worth printing.
      EXPECT_TRUE(want == got) << "step " << i << ": want " << want.substr(0, 40) << ", got " << got.substr(0, 40);
    }
  }
}

TEST(FileInStream, AFileCutShortWhileOpenEndsReadsEarly) {
  TestTempDir dir;
  const std::string path = WriteFile(dir, kFileBytes);
  CFileInStream in(path.c_str());
  std::vector<char> bytes(static_cast<size_t>(kFileBytes));
  in.read(bytes.data(), 1000);
  ASSERT_EQ(1000, in.gcount());
  // Shortens the file behind the open stream. Of the 5000 bytes left, 1000 are already read, so
  // the next read must end after 4000 though it asks for 1199000. A buffer that had read further
  // ahead at the first read could still hand out bytes the file no longer has.
  ASSERT_EQ(0, ::truncate(path.c_str(), 5000));
  in.read(bytes.data(), kFileBytes - 1000);
  EXPECT_EQ(4000, in.gcount());
  EXPECT_TRUE(in.fail());
  // A seek does nothing while the fail bit is set, so it has to be cleared first. The end is then
  // the file's present one, not the length it had when opened.
  in.clear();
  in.seekg(0, std::ios::end);
  EXPECT_EQ(5000, in.tellg());
}

TEST(FileInStream, AFileThatCannotBeOpenedFails) {
  TestTempDir dir;
  CFileInStream in((dir.path + "/missing").c_str());
  // The failure must show right after construction, and a later read has to fail as well instead
  // of giving a byte.
  EXPECT_TRUE(in.fail());
  char c;
  EXPECT_FALSE(in.read(&c, 1));
}
