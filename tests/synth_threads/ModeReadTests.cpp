// The instrument's own mode change lands on the MIDI thread under the image lock; the main thread then
// begins an audition, connects or disconnects, each of which reads the mode without that lock. Between
// the two threads there is only a relaxed flag, which orders nothing: ThreadSanitizer reports a read of
// the image's mode byte itself, and each case checks that the mode read is the one that landed.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "tests/synth/SynthTestSupport.h"

using namespace Q52230;

namespace {

// A link whose global dump during a connection is where the instrument's mode change comes in.
class GlobalDumpLink : public synthtest::RecordingLink {
 public:
  std::function<void()> onGlobalDump;
  int32_t SendGlobalDump(const void*, unsigned) override {
    if (onGlobalDump) onGlobalDump();
    return 0;
  }
  std::string LastModeSent() const {
    for (auto it = sent.rbegin(); it != sent.rend(); ++it)
      if (it->rfind("mode ", 0) == 0) return *it;
    return "";
  }
};

class ModeChangeOnTheMIDIThread : public testing::Test {
 protected:
  ~ModeChangeOnTheMIDIThread() override {
    if (midi.joinable()) midi.join();
  }
  // Returns once the change has landed on a thread of its own.
  void Land(eMode mode) {
    landed.store(false, std::memory_order_relaxed);
    midi = std::thread([&, mode] {
      model->OnRcvModeChange(link, mode);
      landed.store(true, std::memory_order_relaxed);
    });
    while (!landed.load(std::memory_order_relaxed)) std::this_thread::yield();
  }

  synthtest::TempPreferences preferences;
  GlobalDumpLink* link = new GlobalDumpLink;
  std::unique_ptr<CRemoteSynthImpl> model = std::make_unique<CRemoteSynthImpl>(nullptr, link);
  std::atomic<bool> landed{false};
  std::thread midi;
};

TEST_F(ModeChangeOnTheMIDIThread, AnAuditionBeginsInTheModeThatLanded) {
  struct Case {
    const char* name;
    eMode landed;
    AUDCTX context;
  } cases[] = {
      {"drum kit", eModeGlobal, AUDCTX_DRUMKIT},  // only in Global mode
      {"sound", eModeCombiPlay, AUDCTX_SOUND},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model->OnRcvModeChange(link, eModeProgPlay);
    Land(c.landed);
    EXPECT_TRUE(model->BeginAudition(c.context));
    midi.join();
    EXPECT_TRUE(model->EndAudition(true));
  }
}

TEST_F(ModeChangeOnTheMIDIThread, AConnectionLeavesTheInstrumentInTheModeThatLanded) {
  model->OnRcvModeChange(link, eModeProgPlay);
  link->onGlobalDump = [&] { Land(eModeMulti); };
  ASSERT_TRUE(model->Connect(false, false));
  EXPECT_EQ(link->LastModeSent(), "mode 4");
}

// A connection resets the image, whose mode byte is then Program Play again: that is the mode every
// reader without the lock sees and the one the instrument is left in, not the one that landed before.
TEST_F(ModeChangeOnTheMIDIThread, AConnectionThatResetsTheImagePublishesItsMode) {
  Land(eModeMulti);
  ASSERT_TRUE(model->Connect(false, false));
  EXPECT_EQ(model->GetMode(), eModeProgPlay);
  EXPECT_EQ(link->LastModeSent(), "mode 2");
}

// The sound mode a disconnection keeps is the one the change already set, so only ThreadSanitizer
// judges this case.
TEST_F(ModeChangeOnTheMIDIThread, ADisconnectionReadsTheModeThatLanded) {
  model->OnRcvModeChange(link, eModeProgPlay);
  Land(eModeMulti);
  model->Disconnect();
  EXPECT_EQ(model->GetSoundMode(), eModeMulti);
}

}  // namespace
