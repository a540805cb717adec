// The page's event queue: what each notification replays, and the collapsing of runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Source/Common/Layers/framework/XERemoteSynthEventHandler.h"

namespace {

class Recorder : public XERemoteSynthEventHandler {
 public:
  std::vector<std::string> log;
  // Runs once, from inside the first replayed event, so that a test can post while the queue is
  // being drained.
  std::function<void()> onReplay;
  void OnIdleRemoteSynthCurSoundChanged(IRemoteSynth*, const Q52230::SSoundIndex& s) override {
    Note("sound " + std::to_string(s.bank) + "/" + std::to_string(s.number));
  }
  void OnIdleSectionReinitialized(ISection* s) override { Note("reinit " + Name(s)); }
  void OnIdleSectionParamChanged(ISection* s, int pid) override { Note("param " + Name(s) + " " + std::to_string(pid)); }
  void OnIdleSectionParamPropsChanged(ISection* s, int pid) override {
    Note("props " + Name(s) + " " + std::to_string(pid));
  }
  void OnIdleRemoteSynthBankListChanged(IRemoteSynth*, int mode, const Q52230::SSoundIndex& s) override {
    Note("banks " + std::to_string(mode) + " " + std::to_string(s.bank) + "/" + std::to_string(s.number));
  }
  void OnIdleRemoteSynthExtCtlStateChanged(IRemoteSynth*, const Q52230::SExtCtlState& s) override {
    Note("extctl " + std::to_string(s.flag) + " " + std::to_string(s.byte) + " " + std::to_string(s.midiClock));
  }

 private:
  // Turns the pointer's number into a letter, 0 into A and 2 into C, without following the
  // pointer.
  static std::string Name(ISection* s) { return std::string(1, char('A' + reinterpret_cast<intptr_t>(s))); }
  void Note(const std::string& s) {
    log.push_back(s);
    // The exchange empties onReplay before the call, so the events that the callback posts do not
    // run it again when they are replayed.
    if (onReplay) std::exchange(onReplay, nullptr)();
  }
};

// The result can be passed on and compared but not dereferenced, and S(0) is a null pointer. The
// queue therefore has to carry sections without looking into them.
Q52230::ISection* S(int n) { return reinterpret_cast<Q52230::ISection*>(intptr_t(n)); }

TEST(EventQueue, RunsCollapseAsTheRulesSay) {
  struct Case {
    const char* what;
    std::function<void(Recorder&)> post;
    std::vector<std::string> replayed;
  };
  // Reinitialisations and sound changes collapse when they directly follow one of their own kind,
  // and the last one stays. One parameter change between two reinitialisations is enough to keep
  // both.
  const Case cases[] = {
      {"three reinitialisations replay once, for the last section",
       [](Recorder& r) { r.OnSectionReinitialized(S(0)), r.OnSectionReinitialized(S(1)), r.OnSectionReinitialized(S(2)); },
       {"reinit C"}},
      {"a change between reinitialisations keeps all three",
       [](Recorder& r) { r.OnSectionReinitialized(S(0)), r.OnSectionParamChanged(S(0), 5), r.OnSectionReinitialized(S(1)); },
       {"reinit A", "param A 5", "reinit B"}},
      {"two sound changes replay the second",
       [](Recorder& r) { r.OnRemoteSynthCurSoundChanged(nullptr, {1, 2}), r.OnRemoteSynthCurSoundChanged(nullptr, {3, 4}); },
       {"sound 3/4"}},
      {"parameter changes are never collapsed",
       [](Recorder& r) { r.OnSectionParamChanged(S(0), 9), r.OnSectionParamChanged(S(0), 9); },
       {"param A 9", "param A 9"}},
      {"utility brackets are dropped",
       [](Recorder& r) { r.OnRemoteSynthBeginUIUtility(nullptr), r.OnRemoteSynthEndUIUtility(nullptr, true); }, {}},
      {"bank lists carry mode, bank and number",
       [](Recorder& r) { r.OnRemoteSynthBankListChanged(nullptr, Q52230::eModeProgPlay, {3, 255}); }, {"banks 2 3/255"}},
      {"the external-control flag replays as 0 or 1",
       [](Recorder& r) { r.OnRemoteSynthExtCtlStateChanged(nullptr, {0x40, 7, 2}); }, {"extctl 1 7 2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Recorder r;
    c.post(r);
    // Posting must leave the log empty: the handlers run in ProcessEventQueue and not within the
    // notification.
    EXPECT_TRUE(r.log.empty()) << "nothing is replayed inside a notification";
    r.ProcessEventQueue();
    EXPECT_EQ(r.log, c.replayed);
    EXPECT_EQ(r.GetQueuedEventCount(), 0u);
  }
}

TEST(EventQueue, AnEventPostedDuringTheReplayIsReplayedInTheSameCall) {
  Recorder r;
  // The new event joins the queue while "reinit A" is being handled, so the drain has to go on
  // until the queue is empty and not stop at the count it began with.
  r.onReplay = [&] { r.OnSectionParamChanged(S(1), 3); };
  r.OnSectionReinitialized(S(0));
  r.ProcessEventQueue();
  EXPECT_EQ(r.log, (std::vector<std::string>{"reinit A", "param B 3"}));
}

TEST(EventQueue, AFloodPastTheBoundGivesWayToOneReinitialisation) {
  Recorder r;
  r.OnRemoteSynthCurSoundChanged(nullptr, {1, 1});
  // The sound change and these kQueueBound changes make one event too many, so the changes shrink
  // to a single reinitialisation of section C.
  for (size_t i = 0; i < XERemoteSynthEventHandler::kQueueBound; ++i) r.OnSectionParamChanged(S(2), int(i));
  EXPECT_LE(r.GetQueuedEventCount(), XERemoteSynthEventHandler::kQueueBound);
  r.ProcessEventQueue();
  EXPECT_EQ(r.log, (std::vector<std::string>{"sound 1/1", "reinit C"})) << "other notifications stay in order";
}

// Past the bound a hidden page's queue may hold thousands of other notifications (reinitialisations from
// program changes); only parameter changes give way, and each one that comes later gives way at its place.
TEST(EventQueue, PastTheBoundOnlyParameterChangesGiveWay) {
  // The expected tails rely on the bound being a multiple of 128. After kBound events the pattern
  // starts over, so event kBound + 1 reads "sound 0/1" and event kBound - 1 reads "sound 0/127".
  constexpr size_t kBound = XERemoteSynthEventHandler::kQueueBound;
  using Strings = std::vector<std::string>;
  // Notifications that never collapse into each other: a reinitialisation and a sound change in turn.
  const auto others = [](Recorder& r, size_t count) {
    // Even steps post a reinitialisation and odd steps a sound change, so no two neighbours are of
    // one kind. The number wraps at 128 to fit the byte.
    for (size_t i = 0; i < count; ++i) {
      if (i % 2 == 0)
        r.OnSectionReinitialized(S(0));
      else
        r.OnRemoteSynthCurSoundChanged(nullptr, {0, uint8_t(i % 128)});
    }
  };
  struct Case {
    const char* what;
    std::function<void(Recorder&)> post;
    size_t queued;
    Strings tail;  // the last events replayed; no parameter change is among them
  };
  const Case cases[] = {
      {"others alone are all kept",
       [&](Recorder& r) { others(r, kBound + 3); },
       kBound + 3,
       {"reinit A", "sound 0/1", "reinit A"}},
      {"a later change gives way to its section's reinitialisation at its place",
       [&](Recorder& r) {
         // The queue is already past its bound here, so the change is turned into "reinit B" on
         // arrival and the sound change still follows it: kBound + 2 others and two more.
         others(r, kBound + 2);
         r.OnSectionParamChanged(S(1), 7);
         r.OnRemoteSynthCurSoundChanged(nullptr, {9, 9});
       },
       kBound + 4,
       {"sound 0/1", "reinit B", "sound 9/9"}},
      {"a change queued below the bound gives way when others carry the queue past it",
       [&](Recorder& r) {
         // This change is first in the queue, yet its reinitialisation comes out last, because it
         // is added when the final one of the others takes the queue past the bound.
         r.OnSectionParamChanged(S(2), 1);
         others(r, kBound);
       },
       kBound + 1,
       {"reinit A", "sound 0/127", "reinit C"}},
      {"changes already replayed leave the others alone",
       [&](Recorder& r) {
         r.OnSectionParamChanged(S(2), 1);
         // The change is replayed and gone before the flood. Were it still counted, a stray
         // "reinit C" would turn up among the others.
         r.ProcessEventQueue();
         r.log.clear();
         others(r, kBound + 2);
         r.OnSectionParamChanged(S(3), 4);
       },
       kBound + 3,
       {"reinit A", "sound 0/1", "reinit D"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Recorder r;
    c.post(r);
    EXPECT_EQ(r.GetQueuedEventCount(), c.queued);
    r.ProcessEventQueue();
    // Fails first if the log is too short, since stepping back further than its start would give
    // an invalid iterator.
    ASSERT_GE(r.log.size(), c.tail.size());
    // Just the end is compared, as the log runs to more than kBound lines.
    EXPECT_EQ(Strings(r.log.end() - std::ptrdiff_t(c.tail.size()), r.log.end()), c.tail);
    EXPECT_TRUE(std::none_of(r.log.begin(), r.log.end(), [](const std::string& s) { return s.starts_with("param"); }));
  }
}

// The bound itself: a queue of exactly kQueueBound events keeps every parameter change; the event that takes it
// one past the bound turns them into one reinitialisation. Property changes count as parameter changes.
TEST(EventQueue, TheBoundHoldsExactlyItsCountOfParameterChanges) {
  constexpr size_t kBound = XERemoteSynthEventHandler::kQueueBound;
  struct Case {
    const char* what;
    size_t changes;
    bool props;  // property changes in place of value changes
    bool soundAfter;
    size_t queued, replayed;
  };
  // At the bound nothing is lost. One more event, even a sound change, turns all the changes into
  // one reinitialisation: kBound changes and a sound leave 2 events, kBound + 1 changes leave 1.
  const Case cases[] = {
      {"one below the bound", kBound - 1, false, false, kBound - 1, kBound - 1},
      {"exactly at the bound", kBound, false, false, kBound, kBound},
      {"one below, then a sound change reaching it", kBound - 1, false, true, kBound, kBound},
      {"one past the bound", kBound + 1, false, false, 1, 1},
      {"at the bound, then a sound change past it", kBound, false, true, 2, 2},
      {"property changes one past the bound", kBound + 1, true, false, 1, 1},
      {"property changes at the bound", kBound, true, false, kBound, kBound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Recorder r;
    // Each change has its own parameter id, so the one with id 0 can be looked for by itself in
    // the log.
    for (size_t i = 0; i < c.changes; ++i) {
      if (c.props) r.OnSectionParamPropsChanged(S(2), int(i));
      else r.OnSectionParamChanged(S(2), int(i));
    }
    if (c.soundAfter) r.OnRemoteSynthCurSoundChanged(nullptr, {5, 6});
    EXPECT_EQ(r.GetQueuedEventCount(), c.queued);
    r.ProcessEventQueue();
    EXPECT_EQ(r.log.size(), c.replayed);
    const auto replayed = [&](const std::string& s) { return std::count(r.log.begin(), r.log.end(), s); };
    // Fewer events queued than changes posted means that the changes were merged. With kBound - 1
    // changes and a sound the queue holds kBound, so that row counts as not merged.
    const bool collapsed = c.queued < c.changes;
    EXPECT_EQ(replayed("reinit C"), collapsed ? 1 : 0);
    // The first change stands for all of them: present once if they were kept, absent if they were
    // merged. Counts are checked here, not the order of the sound and the reinitialisation.
    EXPECT_EQ(replayed(c.props ? "props C 0" : "param C 0"), collapsed ? 0 : 1);
    EXPECT_EQ(replayed("sound 5/6"), c.soundAfter ? 1 : 0);
  }
}

}  // namespace
