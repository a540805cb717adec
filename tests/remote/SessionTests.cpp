// Session pieces without a link: signatures, the streaming packer and unpacker, the receive buffer and
// the wait object's end and time-out rules, and what its window shows of a dump.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "compat/Clock.h"
#include "compat/toolbox/CarbonEvents.h"
#include "compat/toolbox/EventLoop.h"
#include "compat/toolbox/MacWindows.h"
#include "compat/window/HeadlessWindows.h"
#include "framework/MessageThread.h"
#include "remote/ProgressWithUI.h"
#include "remote/RemoteResult.h"
#include "remote/SXSession.h"
#include "remote/SysExPack.h"
#include "tests/support/HeldClock.h"

namespace {

using namespace Q52230;
using Bytes = std::vector<uint8_t>;

TEST(SXSig, MatchesPrefixWithWildcards) {
  const Bytes dump = {0xF0, 0x42, 0x30, 0x00, 0x01, 0x15, 0x73, 0x0F, 0x00};
  struct Case {
    SXSig sig;
    unsigned size;
    bool match;
  } cases[] = {
      {SXSig(8, 0xF0, 0x42, 0x30, 0x00, 0x01, 0x15, 0x73, 0xFF), 9, true},
      {SXSig(8, 0xF0, 0x42, 0x30, 0x00, 0x01, 0x15, 0x73, 0x00), 9, false},
      {SXSig(8, 0xF0, 0x42, 0x31, 0x00, 0x01, 0x15, 0x73, 0xFF), 9, false},
      {SXSig(7, 0xF0, 0x42, 0x30, 0x00, 0x01, 0x15, 0x73), 6, false},  // longer than the message
      {SXSig(), 9, false},
      {SXSig(dump.data(), 3), 3, true},
  };
  for (const Case& c : cases) EXPECT_EQ(c.sig.Match(dump.data(), c.size), c.match) << c.sig.Bytes().size();
}

Bytes Pattern(size_t n) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t(i * 37 + (i >> 3));
  return b;
}

TEST(Chunk, PacksAndUnpacksInAnyPieces) {
  for (size_t size : {0u, 1u, 7u, 8u, 1884u, 241152u}) {
    const Bytes body = Pattern(size);
    for (unsigned block : {1u, 5u, 1024u}) {
      ChunkEncode packer(body.data(), unsigned(body.size()));
      Bytes wire(block);
      Bytes packed;
      while (unsigned n = packer.Read(wire.data(), block)) packed.insert(packed.end(), wire.begin(), wire.begin() + n);
      ASSERT_EQ(packed, SysEx::Pack7(body.data(), body.size())) << size << " in blocks of " << block;

      for (unsigned piece : {1u, 3u, 8u, 4097u}) {
        ChunkDecode decoder;
        decoder.Begin();
        for (size_t at = 0; at < packed.size(); at += piece) {
          const unsigned n = unsigned(std::min<size_t>(piece, packed.size() - at));
          decoder.Write(packed.data() + at, n, at + n == packed.size());
        }
        if (packed.empty()) decoder.Write(nullptr, 0, true);
        EXPECT_EQ(decoder.Body(), body) << size << " in pieces of " << piece;
      }
    }
  }
}

TEST(Chunk, LoneLeadingByteAtTheEndGivesNothing) {
  ChunkDecode decoder;
  decoder.Begin();
  const Bytes wire = {0x01, 0x7F, 1, 2, 3, 4, 5, 6, 0x00};
  decoder.Write(wire.data(), unsigned(wire.size()), true);
  EXPECT_EQ(decoder.Body(), Bytes({0xFF, 1, 2, 3, 4, 5, 6}));
}

// A whole memory's dump leaves megabytes behind when it ends: they go back; a small dump's buffer stays for
// the next.
TEST(Chunk, ALargeBodysMemoryGoesBackWhenTheDumpEnds) {
  for (const auto& [size, kept] : {std::pair{size_t(1884), true}, {size_t(2000000), false}}) {
    const Bytes packed = SysEx::Pack7(Pattern(size).data(), size);
    ChunkDecode decoder;
    decoder.Begin(unsigned(packed.size()));
    decoder.Write(packed.data(), unsigned(packed.size()), true);
    ASSERT_EQ(decoder.Body().size(), size);
    decoder.End();
    EXPECT_EQ(decoder.Body().capacity() != 0, kept) << size;
  }
}

struct RcvFixture : ::testing::Test {
  SXRcvCtx rcv;
  void SetUp() override { rcv.reserve(2048, SXRcvCtx::kBodyReserve); }
  void Feed(const Bytes& b, bool last) { rcv.Write(b.data(), unsigned(b.size()), last); }
};

TEST_F(RcvFixture, DumpRecognisedOnceMoreThanItsHeadArrived) {
  const Bytes head = {0xF0, 0x42, 0x30, 0x00, 0x01, 0x15, 0x73, 0x00, 0x00, 0x00, 0x05, 0x00};
  const Bytes body = Pattern(20);
  const Bytes packed = SysEx::Pack7(body.data(), body.size());
  rcv.Begin();
  Feed(head, false);
  rcv.Estimated(2167, 12, false);
  unsigned estimate = 0;
  EXPECT_FALSE(rcv.GetEstimation(&estimate, nullptr)) << "exactly the head is not yet a dump";

  Feed(packed, true);
  rcv.Estimated(2167, 12, true);
  SXSig sig;
  ASSERT_TRUE(rcv.GetEstimation(&estimate, &sig));
  EXPECT_EQ(estimate, 2167u);
  EXPECT_EQ(sig.Bytes(), head);
  EXPECT_EQ(rcv.Head(), head);
  EXPECT_EQ(rcv.Decoder().Body(), body);
  EXPECT_EQ(rcv.Received(), head.size() + packed.size());
  rcv.End();
  EXPECT_FALSE(rcv.InSysEx());
}

TEST_F(RcvFixture, EndlessMessageIsCutOffNotGrown) {
  rcv.Begin();
  const Bytes chunk(4096, 0x11);
  for (unsigned i = 0; i < SXRcvCtx::kMaxHead / 4096 + 4; ++i) Feed(chunk, false);
  EXPECT_LE(rcv.Head().size(), SXRcvCtx::kMaxHead);
  rcv.End();
  Feed({0xF0, 0x7E}, false);
  EXPECT_TRUE(rcv.Head().empty()) << "nothing is taken outside a message";
}

TEST(Progress, FirstEndWinsAndCancelDoesNotOverturnSuccess) {
  ProgressWithUI progress(0xFF);
  progress.MarkPending();
  progress.NotifyEnd(0);
  progress.NotifyEnd(kRemoteProtected);
  progress.OnAsyncCanceled();
  EXPECT_EQ(progress.Wait(1000, false), 0);
  EXPECT_TRUE(progress.IsCancelled()) << "the click is still remembered for the next session";

  progress.MarkPending();
  progress.OnAsyncCanceled();
  EXPECT_EQ(progress.Wait(1000, false), kRemoteCancelled);
}

// A stop from another thread (a host closing the plug-in) ends the wait that runs, and the next session's
// too, even when it comes before that session marked itself pending.
TEST(Progress, AStopEndsTheRunningWaitAndTheNextOne) {
  ProgressWithUI progress(0xFF);
  progress.MarkPending();
  auto waiting = std::async(std::launch::async, [&] { return progress.Wait(10000, false); });
  progress.Stop();
  EXPECT_EQ(waiting.get(), kRemoteCancelled);
  progress.MarkPending();
  EXPECT_EQ(progress.Wait(10000, false), kRemoteCancelled);
}

TEST(Progress, TimeOutCountsFromTheLastSignOfLife) {
  // The clock moves only as the test says, and the waiter looks at it after each move: a 1000 ms wait that
  // hears from the transfer every 999 ms never ends, and ends 1000 ms after the last report to the microsecond.
  const testsupport::HeldClock clock;
  testsupport::HeldClock::ToWholeMillisecond();
  testsupport::ClockWatch watch;
  ProgressWithUI progress(0xFF);
  progress.MarkPending();
  std::atomic<bool> ended{false};
  uint64_t endedAt = 0;
  auto waiting = std::async(std::launch::async, [&] {
    const int r = progress.Wait(1000, false);
    endedAt = compat::NowMicros();
    ended = true;
    return r;
  });
  // Should it never end on the held clock, it ends on the running one before the test's locals go.
  struct Release {
    ~Release() { compat::HoldClock(false); }
  } release;
  ASSERT_TRUE(watch.Looked([&] { return ended.load(); }, 1));
  uint64_t lastLife = compat::NowMicros();
  for (int report = 0; report < 4; ++report) {
    watch.Advance(999000);
    ASSERT_TRUE(watch.Looked([&] { return ended.load(); }));
    EXPECT_FALSE(ended) << "report " << report;
    progress.RestartClock();
    lastLife = compat::NowMicros();
  }
  watch.Advance(999000);
  ASSERT_TRUE(watch.Looked([&] { return ended.load(); }));
  EXPECT_FALSE(ended) << "a millisecond before the time-out";
  watch.Advance(1000);
  ASSERT_EQ(waiting.wait_for(std::chrono::minutes(1)), std::future_status::ready);
  EXPECT_EQ(waiting.get(), kRemoteTimeout);
  EXPECT_EQ(endedAt - lastLife, 1000000u);
}

// On the plug-in's own thread a wait without the window runs the host's calls, and the reply, which comes from
// another thread, ends it at once. Nothing else wakes that thread here: slept through, the wait would end only
// when its loop's longest wait does (a minute, on the unscaled clock of this test).
TEST(Progress, OnThePlugInsThreadAWaitServesCallsAndEndsWithTheReply) {
  namespace mt = zemra::message_thread;
  const double scale = compat::TimeScale();
  compat::SetTimeScale(1);
  ASSERT_TRUE(mt::Acquire());
  ProgressWithUI progress(0xFF);
  std::promise<int> ended;
  std::future<int> result = ended.get_future();
  mt::Post([&] {
    progress.MarkPending();
    ended.set_value(progress.Wait(120000, false));
  });
  // Queued behind the waiting job: it can run only inside the wait (or after a time-out, which fails below).
  bool served = false;
  mt::Call([&] { served = true; });
  EXPECT_TRUE(served);
  const uint64_t start = compat::NowMicros();
  progress.NotifyEnd(kRemoteOK);
  EXPECT_EQ(result.get(), kRemoteOK);
  EXPECT_LT(compat::NowMicros() - start, 30000000u) << "the reply did not wake the wait";
  mt::Release();
  compat::ClaimEventLoopThread();
  compat::SetTimeScale(scale);
}

// Whatever code the reply's handler gave: 1 is what an absent option bank answers.
TEST(Progress, ReplyBeforeTheWaitIsNotLost) {
  for (int code : {kRemoteNotExist, 0, 1}) {
    SCOPED_TRACE(code);
    ProgressWithUI progress(0xFF);
    progress.MarkPending();
    progress.NotifyEnd(code);
    // A minute's window, so that only a wait for its end, never a loaded machine, fails the bound.
    const uint64_t start = compat::NowMicros();
    EXPECT_EQ(progress.Wait(60000, false), code);
    EXPECT_LT(compat::NowMicros() - start, 60000000u) << "it waited out the window";
  }
}

// A dump reports every piece and the window's line is built once a redraw turn; the report that was not
// passed on reaches the window when the dump ends, so the window shows where the dump ended.
TEST(Progress, TheWindowShowsTheDumpsLastPieceWhenTheWaitEnds) {
  ProgressWithUI progress(0xFF);
  ASSERT_TRUE(progress.UIActivate(nullptr));
  progress.UIConfigure("Receiving...", 1, 1, 0);
  compat::HoldClock(true);
  compat::AdvanceHeldClock(50000);
  progress.MarkPending();
  // The pieces arrive inside the modal loop, as they do from the receive thread.
  EventLoopTimerRef pieces = nullptr;
  InstallEventLoopTimer(
      GetMainEventLoop(), 0, 0,
      [](EventLoopTimerRef, void* p) {
        auto* wait = static_cast<ProgressWithUI*>(p);
        for (unsigned int got = 4096; got <= 40960; got += 4096) wait->NotifyPos(40960, got, nullptr);
        wait->NotifyEnd(0);
      },
      &progress, &pieces);
  EXPECT_EQ(progress.Wait(5000, true), 0);
  RemoveEventLoopTimer(pieces);
  const auto windows = compat::headless::VisibleWindows();
  ASSERT_FALSE(windows.empty());
  const ControlID lineId{MakeOSType("????"), 100};
  ControlRef line = nullptr;
  GetControlByID(windows.back(), &lineId, &line);
  EXPECT_EQ(compat::headless::ControlText(line), "Receiving...\n100 %  (40960 of 40960 bytes)");
  compat::HoldClock(false);
  progress.EndModal();
}

}  // namespace
