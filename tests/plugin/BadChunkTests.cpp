// Chunks that are not whole chunks of the kind the call names, given at each moment of a session: each is
// answered 0, and the instrument ends holding what it held, hearing no dump of them.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/plugin/HostSessionFixture.h"

namespace {

using plugintest::HostSessionTest;

struct BadChunk {
  std::string what;
  std::string bytes;
  bool preset;  // the call's kind
};

void PutLength(std::string& bytes, size_t at, size_t length) {
  for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = char(uint8_t(length >> (24 - 8 * i)));
}

// Made from a good bank chunk and a good preset chunk (bare streams, as the plug-in hands them out).
std::vector<BadChunk> MakeBadChunks(const std::string& bank, const std::string& preset) {
  std::mt19937 random(85);
  auto noise = [&](size_t n) {
    std::string s(n, '\0');
    for (char& c : s) c = char(random());
    return s;
  };
  std::vector<BadChunk> bad = {
      {"1 random byte", noise(1), false},
      {"4 random bytes", noise(4), false},
      {"1,024 random bytes", noise(1024), false},
      {"65,536 random bytes", noise(65536), false},
      {"1,024 random bytes as a preset", noise(1024), true},
      {"4 zeros", std::string(4, '\0'), false},
      {"zeros as long as a chunk", std::string(bank.size(), '\0'), false},
      {"a byte after its end", bank + '\0', false},
      {"bytes after its end", bank + noise(100), false},
      {"a preset with a byte after its end", preset + 'x', true},
      {"a preset chunk to a bank call", preset, false},
      {"a bank chunk to a preset call", bank, true},
  };
  for (int tenth = 1; tenth < 10; ++tenth) {
    bad.push_back({"cut at " + std::to_string(tenth) + " tenths", bank.substr(0, bank.size() * size_t(tenth) / 10), false});
    bad.push_back({"a preset cut at " + std::to_string(tenth) + " tenths",
                   preset.substr(0, preset.size() * size_t(tenth) / 10), true});
  }
  std::string header = bank;
  header[0] = 'x';
  bad.push_back({"a wrong tag", header, false});
  header = bank;
  std::memcpy(&header[16], "VZMQ", 4);
  bad.push_back({"a wrong product", header, false});
  // Cut, with the length mended to name what is left: only decoding finds that the body is short.
  for (const auto& [what, whole, isPreset] :
       {std::tuple{"a bank cut in half, its length mended", bank, false},
        std::tuple{"a preset cut in half, its length mended", preset, true}}) {
    std::string cut = whole.substr(0, whole.size() / 2);
    PutLength(cut, 4, cut.size() - 8);
    bad.push_back({what, cut, isPreset});
  }
  return bad;
}

class BadChunks : public HostSessionTest {
 protected:
  // The instrument's link at a rate at which its whole memory takes seconds: the calls land inside transfers.
  void SlowLink() {
    compat::midi::LinkShape slow;
    slow.bytesPerSecond = 1000000;
    sim.SetLinkShape(slow, slow);
  }
  void BeforeTheConnectionEnds(bool duringReceive);
  void GiveAll(const std::vector<BadChunk>& chunks) {
    for (const BadChunk& c : chunks) {
      std::string copy = c.bytes;  // as the host hands it over: its own buffer, of exactly that size
      EXPECT_EQ(0, host.SetChunk(copy.data(), int32_t(copy.size()), c.preset)) << c.what;
    }
  }
};

// Given before the connection or while it receives: the connection receives as it would have, and sends nothing.
void BadChunks::BeforeTheConnectionEnds(bool duringReceive) {
  SlowLink();
  const std::vector<uint8_t> before = sim.ImageCopy();
  Start();
  const std::vector<BadChunk> chunks = MakeBadChunks(host.GetChunk(false), host.GetChunk(true));
  if (duringReceive) {
    ASSERT_TRUE(testsupport::WaitFor([&] { return requests.load() >= 2; }));
    ASSERT_EQ(zemra::plugin::SessionState::Receiving, State());
  }
  GiveAll(chunks);
  ASSERT_TRUE(Settled());
  EXPECT_GE(requests.load(), 10) << "the connection sent instead of receiving";
  EXPECT_EQ(0, dumps.load()) << "the instrument heard dumps";
  EXPECT_EQ(-1, DiffersAt(before)) << "the instrument's memory changed";
}

TEST_F(BadChunks, AtStartUpChangeNothing) { BeforeTheConnectionEnds(false); }
TEST_F(BadChunks, DuringTheReceiveChangeNothing) { BeforeTheConnectionEnds(true); }

TEST_F(BadChunks, ConnectedAndDuringARestoresSendChangeNothing) {
  SlowLink();
  Start();
  ASSERT_TRUE(Settled());
  const std::string bank = host.GetChunk(false), preset = host.GetChunk(true);
  const std::vector<BadChunk> chunks = MakeBadChunks(bank, preset);
  const std::vector<uint8_t> before = sim.ImageCopy();
  {
    SCOPED_TRACE("connected");
    dumps = 0;
    GiveAll(chunks);
    ASSERT_TRUE(Settled());
    EXPECT_EQ(0, dumps.load()) << "the instrument heard dumps";
    EXPECT_EQ(-1, DiffersAt(before)) << "the instrument's memory changed";
  }
  // The instrument's own state restored: the send's dumps, as many with bad chunks given during it as without.
  dumps = 0;
  ASSERT_EQ(1, host.SetChunk(bank.data(), int32_t(bank.size()), false));
  ASSERT_TRUE(Settled());
  const int restoreDumps = dumps.load();
  ASSERT_GT(restoreDumps, 0);
  const std::vector<uint8_t> restored = sim.ImageCopy();
  {
    SCOPED_TRACE("during a restore's send");
    dumps = 0;
    ASSERT_EQ(1, host.SetChunk(bank.data(), int32_t(bank.size()), false));
    ASSERT_TRUE(testsupport::WaitFor([&] { return dumps.load() >= 1; }));
    ASSERT_EQ(zemra::plugin::SessionState::Restoring, State());
    GiveAll(chunks);
    ASSERT_TRUE(Settled());
    EXPECT_EQ(restoreDumps, dumps.load()) << "the instrument heard dumps besides the restore's";
    EXPECT_EQ(-1, DiffersAt(restored)) << "the instrument's memory differs from the restore's";
  }
}

}  // namespace
