// The orders real hosts reopen a saved session in, replayed against the simulated instrument: once the
// connection is over and every call the host queued has run, the instrument holds the saved state byte for
// byte and the 16 values read as saved.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/plugin/HostSessionFixture.h"

namespace {

using plugintest::HostSessionTest;

struct Saved {
  std::string chunk;
  float values[16] = {};
  int program = 0;
  std::vector<uint8_t> memory;  // the instrument's
};

class HostOrders : public HostSessionTest {
 protected:
  // A session with the sound edited through all 16 values, saved as a host saves it.
  void Save(Saved& saved) {
    Start();
    ASSERT_TRUE(Settled());
    host.SetProgram(9);
    // The knobs anywhere on their scale, the effect switches on or off.
    for (int i = 0; i < 16; ++i) host.SetParameter(i, i < 8 ? float((i * 37 + 20) % 128) / 127.f : float(i % 2));
    ASSERT_TRUE(Quiet());
    for (int i = 0; i < 16; ++i) saved.values[i] = host.GetParameter(i);
    saved.program = host.GetProgram();
    saved.chunk = host.GetChunk(false);
    saved.memory = sim.ImageCopy();
    host.Close();
  }
  // Then another session moves everything elsewhere: another program, other values.
  void Move(const Saved& saved) {
    Start();
    ASSERT_TRUE(Settled());
    host.SetProgram((saved.program + 7) % 128);
    for (int i = 0; i < 16; ++i) host.SetParameter(i, 1.f - saved.values[i]);
    ASSERT_TRUE(Quiet());
    host.Close();
    ASSERT_NE(-1, DiffersAt(saved.memory));
  }
};

struct Order {
  const char* host;
  const char* product;
  int32_t version;
  // The host's calls, from the moment the plug-in is made.
  std::function<void(VstHost&, const Saved&)> calls;
};

void SetValues(VstHost& h, const Saved& s) {
  for (int i = 0; i < 16; ++i) h.SetParameter(i, s.values[i]);
}
void SetChunk(VstHost& h, const Saved& s) {
  ASSERT_EQ(1, h.SetChunk(s.chunk.data(), int32_t(s.chunk.size()), false));
}

TEST_F(HostOrders, AReopenedSessionEndsAsSavedInEveryHost) {
  const Order orders[] = {
      // Its session file keeps the values, the bank chunk and the program it read (<chunk program="N">).
      {"Ardour 7's reopen", "Ardour", 7003,
       [](VstHost& h, const Saved& s) {
         SetValues(h, s);
         SetChunk(h, s);
         h.SetProgram(s.program);
       }},
      {"the project's vsthost", "Plain Host", 1, [](VstHost& h, const Saved& s) { SetChunk(h, s); }},
      // The Part's table: the program calls that follow a chunk in these hosts are no choice of the user's.
      {"Cubase VST 0x2008", "Cubase VST", 0x2008,
       [](VstHost& h, const Saved& s) {
         SetChunk(h, s);
         h.SetProgram((s.program + 1) % 128);
         h.SetProgram((s.program + 2) % 128);
       }},
      {"Cubase VST 0x2007", "Cubase VST", 0x2007,
       [](VstHost& h, const Saved& s) {
         SetChunk(h, s);
         h.SetProgram((s.program + 1) % 128);
       }},
      {"Live", "Live", 0,
       [](VstHost& h, const Saved& s) {
         SetChunk(h, s);
         h.SetProgram((s.program + 1) % 128);
         h.SetProgram((s.program + 2) % 128);
       }},
  };
  Saved saved;
  Save(saved);
  for (const Order& order : orders) {
    SCOPED_TRACE(order.host);
    Move(saved);
    Start(order.product, order.version);
    order.calls(host, saved);
    ASSERT_TRUE(Quiet());
    EXPECT_EQ(-1, EndsAs(saved.memory)) << "the instrument's memory differs from the saved state";
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(saved.values[i], host.GetParameter(i)) << "value " << i;
    EXPECT_EQ(saved.program, host.GetProgram());
    host.Close();
  }
}

// A program call after the chunk is the host's own when it names another program, or comes after a value.
TEST_F(HostOrders, AProgramCallAfterAChunkIsTheHostsOwnUnlessItEchoesIt) {
  Saved saved;
  Save(saved);
  Start();
  ASSERT_TRUE(Settled());
  struct Case {
    const char* what;
    std::function<void()> calls;
    int program;
  } cases[] = {
      {"another program", [&] { host.SetProgram((saved.program + 3) % 128); }, (saved.program + 3) % 128},
      {"the chunk's program after a value",
       [&] {
         host.SetParameter(0, 0.f);
         host.SetProgram(saved.program);
       },
       saved.program},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetChunk(host, saved);
    c.calls();
    ASSERT_TRUE(Quiet());
    EXPECT_EQ(c.program, host.GetProgram());
    // The stored program reloaded: its edits are gone.
    EXPECT_NE(-1, DiffersAt(saved.memory));
  }
}

}  // namespace
