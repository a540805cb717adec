// Seeded random sequences of a host's calls (values, programs, good and bad chunks, getChunk, the editor,
// notes and automation from the audio thread, the close) against a small model of what the instrument must
// end with: once the plug-in's thread has drained, the instrument's memory is the image the model names and
// the knobs read the model's. A failure names its seed and its steps; ZEMRA_MODEL_SEED=N runs that one
// sequence alone, ZEMRA_MODEL_SEQUENCES=N runs N from the first, ZEMRA_MODEL_TRACE=1 prints each one's steps.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "compat/midi/VirtualMIDI.h"
#include "framework/MessageThread.h"
#include "sim/SimMemory.h"
#include "tests/plugin/HostOrders.h"
#include "tests/plugin/PluginFixture.h"

namespace {

namespace mt = zemra::message_thread;
using Bytes = std::vector<uint8_t>;

// The values the sequences move: the eight knobs (0..127). They are no part of the instrument's memory,
// which is compared byte for byte instead; the effect switches (8-15) live there.
constexpr int kKnobs = 8;
// The programs the sequences choose from; the first is where each sequence starts.
constexpr int kPrograms[] = {0, 3, 7};
constexpr int kSequencesInCi = 8;
constexpr int kStepsPerSequence = 14;

// What the instrument must end with: a memory image the model measured, and the knobs.
struct Expected {
  int image = 0;     // into HostSessionModel::images
  int program = -1;  // the program it is the sound of; -1 for one a connection left
  std::array<int, kKnobs> knobs{};
};

// The audio thread of the host: each block the host thread lets it run takes the notes and values queued
// for it; the host thread goes on at once (notes) or waits for the block (a value, so its place among the
// host's calls is known).
class AudioThread {
 public:
  explicit AudioThread(VstHost& host) : host(host), thread([this] { Run(); }) {}
  ~AudioThread() {
    {
      std::lock_guard<std::mutex> hold(lock);
      ending = true;
    }
    wake.notify_all();
    thread.join();
  }
  void Notes(std::vector<VstHost::MidiEvent> events) {
    std::lock_guard<std::mutex> hold(lock);
    for (auto& e : events) notes.push_back(e);
    ++blocksAllowed;
    wake.notify_all();
  }
  void Automate(int index, float value) {
    std::unique_lock<std::mutex> hold(lock);
    automation.emplace_back(index, value);
    const long wanted = ++blocksAllowed;
    wake.notify_all();
    done.wait(hold, [&] { return blocksRun >= wanted; });
  }

 private:
  void Run() {
    std::unique_lock<std::mutex> hold(lock);
    for (;;) {
      wake.wait(hold, [&] { return ending || blocksRun < blocksAllowed; });
      if (ending) return;
      std::vector<VstHost::MidiEvent> block;
      block.swap(notes);
      auto values = std::move(automation);
      automation.clear();
      hold.unlock();
      for (auto& [index, value] : values) host.Effect()->setParameter(host.Effect(), index, value);
      host.Process(256, block);
      hold.lock();
      ++blocksRun;
      done.notify_all();
    }
  }

  VstHost& host;
  std::mutex lock;
  std::condition_variable wake, done;
  std::vector<VstHost::MidiEvent> notes;
  std::vector<std::pair<int, float>> automation;
  long blocksAllowed = 0, blocksRun = 0;
  bool ending = false;
  std::thread thread;
};

class HostSessionModel : public plugintest::ConnectedPlugin {
 protected:
  HostSessionModel() { entry = &plugintest::OnMessageThread; }

  // Every call the host made has run on the plug-in's thread (values included), and the instrument has
  // handled every byte that reached its port.
  bool Drained() {
    for (int round = 0; round < 1000; ++round) {
      const uint32_t handled = sim.MessagesHandled();
      if (host.Effect()) {
        mt::Call([] {}, mt::When::TopLevel);
        // The plug-in's thread's own look at values the host set: any still waiting land now.
        mt::Call([&] { effect->setParameter(1, effect->getParameter(1)); }, mt::When::TopLevel);
      }
      if (!compat::midi::WaitEndpointIdle(sim.Destination(), testsupport::kGenerousMicros)) return false;
      if (handled == sim.MessagesHandled() && (!host.Effect() || !effect->HasPendingChunk())) return true;
    }
    return false;
  }
  // Once drained, the instrument's memory as `want` has it: short messages wait for a sending thread of
  // their own, so what is still on its way lands within the limit.
  Bytes Settled(const std::function<bool(const Bytes&)>& want) {
    Bytes held;
    testsupport::WaitFor([&] { return Drained() && want(held = sim.ImageCopy()); }, kSettleMicros);
    return held;
  }
  static constexpr uint64_t kSettleMicros = 20000000;

  bool NoRestoreHeld() {
    bool none = false;
    mt::Call([&] { none = !effect->GetSynth()->GetRecallPending(); });
    return none;
  }
  std::array<int, kKnobs> KnobsNow() {
    std::array<int, kKnobs> v{};
    for (int i = 0; i < kKnobs; ++i) v[size_t(i)] = int(std::lround(host.GetParameter(i) * 127));
    return v;
  }
  // A value the plug-in may hold already: a program call right after it is the host's own, never an echo
  // of a chunk before it.
  void ForgetEcho() { host.SetParameter(kKnobs - 1, host.GetParameter(kKnobs - 1)); }
  int ImageIndex(const Bytes& held) {
    for (size_t i = 0; i < images.size(); ++i)
      if (held == images[i]) return int(i);
    images.push_back(held);
    return int(images.size()) - 1;
  }

  // Each program's image and knobs as a program call leaves them; the first program last, as the
  // instrument may hold it already and each image differs from the one before.
  void Measure() {
    for (int p : {kPrograms[1], kPrograms[2], kPrograms[0]}) {
      ForgetEcho();
      host.SetProgram(p);
      const Bytes before = images.empty() ? Bytes() : images.back();
      Expected e;
      e.image = ImageIndex(Settled([&](const Bytes& held) { return held != before; }));
      e.program = p;
      e.knobs = KnobsNow();
      afterProgram[p] = e;
    }
    presetChunk = host.GetChunk(true);
    ASSERT_FALSE(presetChunk.empty());
  }

  // Where each sequence starts: the first program, its knobs at the middle.
  Expected Start() {
    ForgetEcho();
    host.SetProgram(kPrograms[0]);
    Expected e = afterProgram[kPrograms[0]];
    for (int i = 0; i < kKnobs; ++i) {
      host.SetParameter(i, 64 / 127.f);
      e.knobs[size_t(i)] = 64;
    }
    return e;
  }

  // Compares the instrument and the knobs with the model; false (with the failure reported) on a mismatch.
  bool Holds(const Expected& want, const std::string& where, bool withKnobs = true) {
    const Bytes& image = images[size_t(want.image)];
    const Bytes held = Settled([&](const Bytes& now) { return now == image; });
    std::ostringstream wrong;
    const auto knobs = withKnobs ? KnobsNow() : want.knobs;
    for (int i = 0; i < kKnobs; ++i)
      if (knobs[size_t(i)] != want.knobs[size_t(i)])
        wrong << " knob value " << i << " is " << knobs[size_t(i)] << ", not " << want.knobs[size_t(i)] << ";";
    size_t differing = 0, first = 0;
    for (size_t i = held.size(); i-- > 0;)
      if (held[i] != image[i]) ++differing, first = i;
    if (differing)
      wrong << " " << differing << " bytes of the memory differ from the sound of "
            << (want.program >= 0 ? "program " + std::to_string(want.program) : "the connection") << ", the first at "
            << first << ";";
    if (wrong.str().empty()) return true;
    ADD_FAILURE() << where << ":" << wrong.str();
    return false;
  }

  std::vector<Bytes> images;
  std::map<int, Expected> afterProgram;
  std::string presetChunk;
};

// A bank chunk the host took, and what the instrument must end with once it is given back.
struct Chunk {
  std::string bytes;
  Expected state;
};

// A chunk that is not whole or not of its kind, from `random`: random bytes (1, 4, 1,024, 65,536), zeros,
// a taken chunk cut or with bytes after it, a preset chunk.
std::string BadChunk(std::mt19937& random, const std::string& whole, const std::string& preset, std::string* what) {
  const int kind = int(random() % 8);
  const size_t sizes[] = {1, 4, 1024, 65536};
  std::string bad;
  if (kind < 4) {
    bad.resize(sizes[kind]);
    for (char& b : bad) b = char(random());
    *what = "random";
  } else if (kind == 4) {
    bad.assign(size_t(1 + random() % 64), '\0');
    *what = "zeros";
  } else if (kind == 5 && !whole.empty()) {
    bad = whole.substr(0, whole.size() * size_t(1 + random() % 9) / 10);
    *what = "cut";
  } else if (kind == 6 && !whole.empty()) {
    bad = whole + std::string(size_t(1 + random() % 16), '\x55');
    *what = "long";
  } else {
    bad = preset;
    *what = "preset";
  }
  *what += "," + std::to_string(bad.size());
  return bad;
}

TEST_F(HostSessionModel, SeededHostCallSequencesEndAsTheModelSays) {
  ASSERT_NO_FATAL_FAILURE(Measure());
  int first = 1, count = kSequencesInCi;
  if (const char* one = std::getenv("ZEMRA_MODEL_SEED")) first = std::atoi(one), count = 1;
  if (const char* many = std::getenv("ZEMRA_MODEL_SEQUENCES")) count = std::atoi(many);
  auto audio = std::make_unique<AudioThread>(host);

  for (int seed = first; seed < first + count; ++seed) {
    std::mt19937 random{uint32_t(seed)};
    auto pick = [&](int n) { return int(random() % uint32_t(n)); };
    std::ostringstream steps;
    auto where = [&] { return "seed " + std::to_string(seed) + ":" + steps.str(); };
    Expected want = Start();
    std::vector<Chunk> chunks;
    std::optional<int> echo;  // the program the last chunk selects, while no value came after it
    bool restoreSet = false;  // a chunk given since the start or the last connection
    bool editorOpen = false;
    bool held = true;
    for (int step = 0; step < kStepsPerSequence && held; ++step) {
      const int roll = pick(100);
      if (roll < 28) {
        const int i = pick(kKnobs), v = pick(128);
        steps << " value(" << i << "," << v << ")";
        if (roll < 20)
          host.SetParameter(i, float(v) / 127.f);
        else
          audio->Automate(i, float(v) / 127.f), steps << "@audio";
        want.knobs[size_t(i)] = v;
        echo.reset();
      } else if (roll < 42) {
        const int p = kPrograms[pick(int(std::size(kPrograms)))];
        steps << " program(" << p << ")";
        host.SetProgram(p);
        // The program call a host makes right after a chunk, naming the program the chunk selects, is
        // already done.
        if (echo == p)
          steps << "=echo";
        else
          want = afterProgram[p];
        echo.reset();
      } else if (roll < 52) {
        // While a restore is being sent, a save gives the restore back as the host gave it, whatever the
        // host asked after it: the calls queued behind the send have not run, and a save cannot wait for
        // them. The host's save comes once the instrument holds the restore.
        steps << " getChunk";
        if (!testsupport::WaitFor([&] { return NoRestoreHeld(); })) ADD_FAILURE() << where() << ": a restore never sent";
        chunks.push_back({host.GetChunk(false), want});
        EXPECT_FALSE(chunks.back().bytes.empty()) << where();
      } else if (roll < 60 && !chunks.empty()) {
        const int k = pick(int(chunks.size()));
        steps << " setChunk(" << k << ")";
        const Chunk& c = chunks[size_t(k)];
        EXPECT_EQ(1, host.SetChunk(c.bytes.data(), int32_t(c.bytes.size()), false)) << where() << ": refused";
        want = c.state;
        echo = c.state.program;
        restoreSet = true;
        // As hosts do: a program call naming the chunk's program at once, or a bad chunk while the restore
        // is being sent.
        const int then = pick(3);
        if (then == 0 && c.state.program >= 0) {
          steps << " program(" << c.state.program << ")=echo";
          host.SetProgram(c.state.program);
          echo.reset();
        } else if (then == 1) {
          std::string what;
          const std::string bad = BadChunk(random, c.bytes, presetChunk, &what);
          steps << " badChunk(" << what << ")";
          EXPECT_EQ(0, host.SetChunk(bad.data(), int32_t(bad.size()), false)) << where() << ": taken";
        }
      } else if (roll < 72) {
        std::string what;
        const std::string bad = BadChunk(random, chunks.empty() ? "" : chunks.back().bytes, presetChunk, &what);
        steps << " badChunk(" << what << ")";
        EXPECT_EQ(0, host.SetChunk(bad.data(), int32_t(bad.size()), false)) << where() << ": taken";
      } else if (roll < 82) {
        steps << (editorOpen ? " editorClose" : " editorOpen");
        int token = 0;
        if (editorOpen)
          host.CloseEditor();
        else
          EXPECT_TRUE(host.OpenEditor(&token)) << where();
        editorOpen = !editorOpen;
      } else if (roll < 95) {
        const uint8_t note = uint8_t(36 + pick(48));
        steps << " notes(" << int(note) << ")";
        audio->Notes({{0, 0, {0x90, note, 100}}, {128, 0, {0x80, note, 0}}});
      } else {
        // The close, once the calls before it have run (a program change still queued is lost with the
        // link the close ends): the instrument keeps what it holds, but for a restore being sent, which the
        // close stops. The next instance's connection leaves the instrument as connections do.
        steps << " close";
        ASSERT_TRUE(Drained()) << where();
        audio.reset();
        host.Close();
        editorOpen = false;
        if (!restoreSet) held = Holds(want, where(), false);
        ASSERT_TRUE(host.Start(entry)) << host.Error();
        effect = plugintest::EffectOf(host);
        ASSERT_TRUE(plugintest::WaitConnected(host));
        audio = std::make_unique<AudioThread>(host);
        want.image = ImageIndex(Settled([](const Bytes&) { return true; }));
        want.program = -1;
        want.knobs = KnobsNow();
        chunks.clear();
        echo.reset();
        restoreSet = false;
      }
    }
    if (editorOpen) host.CloseEditor();
    if (std::getenv("ZEMRA_MODEL_TRACE")) std::fprintf(stderr, "%s\n", where().c_str());
    if (!held || !Holds(want, where())) break;
  }
}

}  // namespace

namespace {

// Ardour's reopen as recorded (tests/plugin/HostOrders.h), replayed against a fresh instrument: once the
// connection is over and every call has run, the instrument holds the saved memory and the 16 values read
// the saved ones.
TEST_F(HostSessionModel, ArdoursRecordedReopenEndsAsSaved) {
  // The session as saved: the knobs moved and the first insert effect switched, in the sound's edit buffer.
  host.SetParameter(0, 90 / 127.f);
  host.SetParameter(4, 102 / 127.f);
  host.SetParameter(6, 20 / 127.f);
  host.SetParameter(8, host.GetParameter(8) < 0.5f ? 1.f : 0.f);
  const Bytes start = sim.ImageCopy();
  const Bytes saved = Settled([&](const Bytes& held) { return held != start; });
  hostorders::SavedSession session;
  for (int i = 0; i < 16; ++i) session.values[i] = host.GetParameter(i);
  session.chunk = host.GetChunk(false);
  host.Close();

  // Reopened against a fresh instrument, the plug-in's calls in Ardour's order.
  sim.WithMemory([](zemra::sim::SimMemory& memory) { zemra::sim::SeedMemory(memory, 1, 0); });
  ASSERT_TRUE(host.Start(entry)) << host.Error();
  effect = plugintest::EffectOf(host);
  EXPECT_TRUE(hostorders::Replay(host, hostorders::kArdourReopen, session));
  ASSERT_TRUE(plugintest::WaitConnected(host));
  const Bytes held = Settled([&](const Bytes& now) { return now == saved; });
  size_t differing = 0;
  for (size_t i = 0; i < held.size(); ++i) differing += held[i] != saved[i];
  EXPECT_EQ(0u, differing) << "bytes of the instrument's memory differ from the saved session's";
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(session.values[i], host.GetParameter(i)) << "value " << i;
}

}  // namespace
