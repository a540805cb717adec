// The manager's side of the maker's controller devices: discovery among the MIDI endpoints, the
// exchanges that switch a controller into its exclusive mode, the replies, and the LED and display
// queues that the plug-in fills.
#include <algorithm>
#include <chrono>
#include <iterator>

#include "compat/Clock.h"
#include "compat/Thread.h"
#include "platform/TMWUtils.h"
#include "standalone/midi/ControllerMessages.h"
#include "standalone/midi/PatinaHostMIDIManager.h"

namespace standalone {
namespace {

// Discovery sets hasExclusive on kSourceController1 sources too, so Idle and the channel change
// test the kind as well: only these two kinds get the mode exchange on a channel change and the
// LED and LCD messages sent from ledQueue and lcdQueue.
bool IsExclusiveController(int kind) { return kind == kSourceController0 || kind == kSourceController2; }
uint8_t SubOf(int kind) { return kind == kSourceController0 ? kControllerSub0 : kControllerSub2; }

// A reply may not come: the window is a time-out, which keeps its real length on a clock that runs fast.
uint64_t ReplyWindowMicros() { return compat::TimeoutMicros(kControllerReplyMicros); }

// A confirmation waits this many windows for a controller already heard from: longer than any lateness
// that made its reply miss its window, short beside a rebuild.
constexpr unsigned kConfirmWindows = 10;

// The timespec is reread as a steady_clock time point, so RealDeadline has to count from the same
// epoch as steady_clock.
std::chrono::steady_clock::time_point ReplyDeadline(unsigned windows) {
  const timespec ts = compat::RealDeadline(ReplyWindowMicros() * windows);
  return std::chrono::steady_clock::time_point(std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec));
}

}  // namespace

// Asks the system afresh on each call. A destination of 0 is reported absent even if a lookup
// yields 0 for an endpoint that vanished after the count was taken.
bool PatinaHostMIDIManager::DestinationPresent(MIDIEndpointRef destination) {
  const ItemCount n = MIDIGetNumberOfDestinations();
  for (ItemCount i = 0; i < n; ++i)
    if (MIDIGetDestination(i) == destination) return destination != 0;
  return false;
}

void PatinaHostMIDIManager::Send(MIDIEndpointRef destination, const std::vector<uint8_t>& bytes) {
  alignas(MIDIPacketList) Byte buffer[MIDIPacketListSize(1)];
  auto* list = reinterpret_cast<MIDIPacketList*>(buffer);
  MIDIPacket* p = MIDIPacketListInit(list);
  // A message too long for the one-packet buffer makes MIDIPacketListAdd return null, so it throws
  // before anything is sent.
  TMW_THROW_IF_NULL(MIDIPacketListAdd(list, sizeof buffer, p, 0, bytes.size(), bytes.data()));
  TMW_THROW_IF_OSERR(MIDISend(outputPort, destination, list));
}

// Sends one request and waits for its reply. The setup callback arms the expected values under
// stateLock before the send, so even an immediate reply finds them ready; HandleSysEx stores the
// result, clears waiting and notifies. The done callback then reads the result under the same
// lock, after a time-out too, when the flags are still as setup left them. The caller must hold
// exchangeLock, because all exchanges share one waiting flag and one expectedSource.
template <class Setup, class Done>
bool PatinaHostMIDIManager::Exchange(MIDIEndpointRef destination, const std::vector<uint8_t>& bytes, Setup setup,
                                     Done done, unsigned windows) {
  {
    std::lock_guard<std::mutex> guard(stateLock);
    setup();
    waiting = true;
  }
  try {
    Send(destination, bytes);
  } catch (...) {
    // A failed send skips done, so anything else that setup armed is left to the caller to undo,
    // as ConfirmDestination does with confirming.
    std::lock_guard<std::mutex> guard(stateLock);
    waiting = false;
    throw;
  }
  std::unique_lock<std::mutex> l(stateLock);
  // The predicate covers spurious wake-ups and a reply that came before this wait began.
  replied.wait_until(l, ReplyDeadline(windows), [&] { return !waiting; });
  waiting = false;
  expectedSource = 0;
  return done();
}

int PatinaHostMIDIManager::DeviceInquiry(MIDIEndpointRef source, MIDIEndpointRef destination) {
  const std::vector<uint8_t> request(kIdentityRequest, kIdentityRequest + sizeof kIdentityRequest);
  int channel = -1;
  const bool ok = Exchange(
      destination, request,
      [&] {
        // A real channel is 0 to 15, so -1 still standing after the wait means that no identity
        // reply came.
        globalChannel = -1;
        expectedSource = source;
      },
      [&] {
        channel = globalChannel;
        return channel >= 0;
      });
  if (!ok) throw TMWIfNotException("DeviceInquiry", "no identity reply");
  return channel;
}

// The headerChannel is the one the controller listens on at that moment, which need not be
// c.channel. An acknowledgement counts only if it reports the state asked for, so a late answer to
// an opposite request is passed over.
void PatinaHostMIDIManager::ChangeExclusiveMode(const Controller& c, uint8_t headerChannel, bool on) {
  const bool ok = Exchange(
      c.destination, SetMIDIPacketListSpecialMode(headerChannel, c.sub, on),
      [&] {
        modeAcknowledged = false;
        modeExpectedOn = on;
        expectedSource = c.source;
      },
      [&] { return modeAcknowledged; });
  if (!ok) throw TMWIfNotException("ChangeExclusiveMode", "no acknowledgement");
}

// Mode on and step 0 go out on headerChannel, and step 0 carries c.channel; steps 1 to 3 are then
// addressed to c.channel. With headerChannel 0 and c.channel 5, the third message byte is 0x40 for
// the first two messages and 0x45 for the rest.
void PatinaHostMIDIManager::ExclusiveInitialize(const Controller& c, uint8_t headerChannel) {
  ChangeExclusiveMode(c, headerChannel, true);
  try {
    for (int step = 0; step < 4; ++step) {
      const bool ok = Exchange(
          c.destination, ExclusiveInitialMessage(step, c.sub, headerChannel, c.channel),
          [&] {
            expectedSource = c.source;
            expectedStep = step;
            stepAcknowledged = false;
            stepOk = false;
          },
          [&] { return stepAcknowledged && stepOk; });
      // A refused step ends the wait at once, an unanswered one at the end of the window; both
      // abandon the sequence.
      if (!ok) throw TMWIfNotException("ExclusiveInitialize", "step not acknowledged");
    }
  } catch (...) {
    try {
      // Tries to leave exclusive mode again. A second failure is swallowed so that the caller sees
      // the first one.
      ChangeExclusiveMode(c, c.channel, false);
    } catch (...) {
    }
    throw;
  }
}

// Takes exchangeLock first and midiLock only for short stretches inside it. Keep that order, and
// do not hold midiLock across an exchange, which can block for a whole reply window.
void PatinaHostMIDIManager::ActivateController(SourceData* s) {
  std::lock_guard<std::mutex> exchange(exchangeLock);
  Controller c{};
  MIDIEndpointRef next = 0;
  int kind;
  {
    std::lock_guard<std::mutex> guard(midiLock);
    TMW_THROW_IF_NOT(s->hasExclusive);
    kind = s->kind;
    c = {s->endpoint, s->exclusive.destination, SubOf(kind), 0};
    next = s->exclusive.nextSource;
    // The source listed after the controller is connected along with it. It stays connected on
    // success until DeactivateController, and is disconnected below on failure.
    if (next) Connect(next);
  }
  try {
    const int global = DeviceInquiry(c.source, c.destination);
    // Channel 1 stands if there is no plug-in or it leaves the value alone; a value above 15, such
    // as 16, becomes 0.
    uint8_t channel = 1;
    if (plugin) plugin->GetCombiMIDIChannel(&channel);
    if (channel > 15) channel = 0;
    c.channel = channel;
    {
      std::lock_guard<std::mutex> guard(midiLock);
      s->exclusive.channel = channel;
    }
    // HandleSysEx passes this to ParseControllerMessage, where it changes how function 0x08
    // numbers are read.
    lastActivatedKind6 = kind == kSourceController2;
    ExclusiveInitialize(c, uint8_t(global));
  } catch (...) {
    std::lock_guard<std::mutex> guard(midiLock);
    if (next) Disconnect(next);
    throw;
  }
  // Reached only after all four steps were acknowledged. exchangeLock is still held and is not
  // recursive, so the callback must not start another exchange on this thread.
  if (plugin) plugin->OnControllerConnected(kind == kSourceController0 ? 0 : 2, c.source);
}

// Works from a copy of the controller's data, so it needs no SourceData. The neighbouring source
// is disconnected first, even when the controller itself is gone. Throws if a controller that is
// still present does not acknowledge.
void PatinaHostMIDIManager::DeactivateController(const Controller& c, MIDIEndpointRef next) {
  {
    std::lock_guard<std::mutex> guard(midiLock);
    if (next) Disconnect(next);
  }
  // A controller that went away has nobody to answer: no wait for it.
  if (!DestinationPresent(c.destination)) return;
  std::lock_guard<std::mutex> exchange(exchangeLock);
  ChangeExclusiveMode(c, c.channel, false);
}

void PatinaHostMIDIManager::SetCombiMIDIChannel_patinavstinterface1(uint8_t channel) {
  try {
    std::lock_guard<std::mutex> exchange(exchangeLock);
    std::vector<Controller> changing;
    {
      std::lock_guard<std::mutex> guard(midiLock);
      for (const SlotData& slot : slots) {
        SourceData* s = slot.source;
        if (s && slot.active && s->hasExclusive && IsExclusiveController(s->kind) && s->exclusive.channel != channel)
          changing.push_back({s->endpoint, s->exclusive.destination, SubOf(s->kind), s->exclusive.channel});
      }
    }
    // Each controller is addressed on its former channel and told the new one: going from 1 to 4,
    // mode on and step 0 use channel 1 and the later steps channel 4. The first failure ends the
    // loop, so controllers after it are not changed.
    for (Controller c : changing) {
      if (!DestinationPresent(c.destination)) continue;
      const uint8_t former = c.channel;
      {
        std::lock_guard<std::mutex> guard(midiLock);
        // Looked up again because midiLock was released after the list was made and the source may
        // have gone since.
        if (SourceData* s = FindLocked(c.source)) s->exclusive.channel = channel;
      }
      c.channel = channel;
      ExclusiveInitialize(c, former);
    }
  } catch (...) {
    // The plug-in is not told; the controller stays as the failed exchange left it.
  }
}

// ---- the source list and discovery ----

void PatinaHostMIDIManager::RebuildDataList(const std::vector<MIDIEndpointRef>& endpoints, std::function<void()> done) {
  // The earlier discovery works on the list about to be replaced, and assigning over a thread that
  // is still joinable would terminate the program.
  WaitDiscovery();
  for (int i = 0; i < PatinaHostMIDIManager_MIDIReveiveSlotCount; ++i) {
    MIDIEndpointRef e;
    {
      std::lock_guard<std::mutex> guard(midiLock);
      e = slots[i].source ? slots[i].source->endpoint : 0;
    }
    // Slots point straight at entries of sources, so a slot whose endpoint is gone is cleared
    // before the swap below frees that entry.
    if (e && std::find(endpoints.begin(), endpoints.end(), e) == endpoints.end()) {
      try {
        SetSource(i, 0, false);
      } catch (...) {
      }
    }
  }
  {
    std::lock_guard<std::mutex> guard(midiLock);
    std::vector<std::unique_ptr<SourceData>> list;
    for (MIDIEndpointRef e : endpoints) {
      // Entries already moved out are null, hence the test of s. An endpoint listed twice
      // therefore gets a fresh entry the second time. Moving the unique_ptr keeps the SourceData
      // address, so slots that point at it remain valid.
      auto it = std::find_if(sources.begin(), sources.end(), [&](const auto& s) { return s && s->endpoint == e; });
      if (it != sources.end()) {
        list.push_back(std::move(*it));
        list.back()->knownBefore = true;
      } else {
        list.push_back(std::make_unique<SourceData>());
        list.back()->endpoint = e;
      }
    }
    sources.swap(list);  // entries not carried over are freed with `list`
    // Each endpoint is connected while discovery runs so that its replies are heard; Discover
    // disconnects the same list at its end.
    for (auto& s : sources) Connect(s->endpoint);
    discovering = true;
  }
  // The done callback runs on the discovery thread after Discover has released its locks. It must
  // not call WaitDiscovery or RebuildDataList, which would make the thread join itself.
  discoveryThread = std::thread([this, endpoints, done = std::move(done)] {
    compat::NameThisThread("zemra-discovery");
    Discover(endpoints);
    if (done) done();
  });
}

void PatinaHostMIDIManager::WaitDiscovery() {
  if (discoveryThread.joinable()) discoveryThread.join();
}

void PatinaHostMIDIManager::SetProbeWait(ProbeWait wait) {
  // The discovery thread reads probeWait without a lock, so it is replaced only once that thread
  // has ended.
  WaitDiscovery();
  probeWait = std::move(wait);
}

// Finds which destination belongs to which source by timing: a query reply does not name its
// destination, so HandleSysEx counts it against the one in probing. Both messages go to each
// destination in turn, so three reachable destinations cost six windows before confirmation
// starts. The pairings are then confirmed, and kinds and port numbers are given out under
// midiLock.
void PatinaHostMIDIManager::Discover(std::vector<MIDIEndpointRef> endpoints) {
  std::lock_guard<std::mutex> exchange(exchangeLock);
  std::vector<MIDIEndpointRef> destinations;
  for (ItemCount i = 0, n = MIDIGetNumberOfDestinations(); i < n; ++i) destinations.push_back(MIDIGetDestination(i));
  {
    std::lock_guard<std::mutex> guard(stateLock);
    found.clear();
  }
  const std::vector<uint8_t> identity(kIdentityRequest, kIdentityRequest + sizeof kIdentityRequest);
  const std::vector<uint8_t> query(kDiscoveryQuery, kDiscoveryQuery + sizeof kDiscoveryQuery);
  for (const std::vector<uint8_t>* message : {&identity, &query}) {
    for (MIDIEndpointRef d : destinations) {
      {
        std::lock_guard<std::mutex> guard(stateLock);
        probing = d;
      }
      try {
        Send(d, *message);
      } catch (...) {
        continue;  // a destination that went away costs no wait
      }
      if (probeWait)
        probeWait(d, ReplyWindowMicros());
      else
        compat::SleepMicros(ReplyWindowMicros());
    }
  }
  std::map<MIDIEndpointRef, Found> answers;
  {
    std::lock_guard<std::mutex> guard(stateLock);
    probing = 0;
    answers.swap(found);
  }
  // Mended: a reply later than its window was counted against the next destination probed, and the
  // controller paired with it stayed unusable until the next rebuild. Each pairing is confirmed first.
  for (auto a = answers.begin(); a != answers.end();) {
    a->second.destination = ConfirmDestination(a->first, destinations, a->second.destination);
    // A pairing that no destination confirms is dropped, and its source is not set up as a
    // controller in this pass.
    a = a->second.destination ? std::next(a) : answers.erase(a);
  }

  std::lock_guard<std::mutex> guard(midiLock);
  // Numbering goes on from the highest port carried over: if ports 1 and 2 are known, a new
  // kSourceController0 gets 3.
  int controllers = 0, rt18s = 0;
  for (auto& s : sources) {
    if (!s->knownBefore) continue;
    if (s->kind == kSourceController0) controllers = std::max(controllers, s->port);
    if (s->kind == kSourceController1) rt18s = std::max(rt18s, s->port);
  }
  for (size_t i = 0; i < sources.size(); ++i) {
    SourceData& s = *sources[i];
    auto a = answers.find(s.endpoint);
    if (a == answers.end()) continue;
    if (s.knownBefore && s.kind != kSourceGeneric) continue;  // carried over: keeps its kind and number
    const Found& f = a->second;
    s.kind = f.kind;
    s.hasExclusive = true;
    s.exclusive = {0, f.destination, 0, 0};
    if (f.kind == kSourceController1) {
      s.port = ++rt18s;
      continue;
    }
    // Only kSourceController0 advances the count. A kSourceController2 takes the count as it
    // stands, so it shares the latest number, or gets 0 if there is none.
    if (f.kind == kSourceController0) ++controllers;
    s.port = controllers;
    auto d = std::find(destinations.begin(), destinations.end(), f.destination);
    if (d != destinations.end() && d != destinations.begin()) s.exclusive.previousDestination = *(d - 1);
    if (i + 1 < sources.size()) s.exclusive.nextSource = sources[i + 1]->endpoint;
    const bool sub0 = f.kind == kSourceController0;
    // The neighbours in the list are marked as belonging to the controller and share its port. For
    // sources A, C, B with C the first kSourceController0, A becomes kSourceBefore0 and B
    // kSourceAfter0, all with port 1.
    if (i > 0) {
      sources[i - 1]->kind = sub0 ? kSourceBefore0 : kSourceBefore2;
      sources[i - 1]->port = s.port;
    }
    if (i + 1 < sources.size()) {
      sources[i + 1]->kind = sub0 ? kSourceAfter0 : kSourceAfter2;
      sources[i + 1]->port = s.port;
    }
  }
  // Generic sources are renumbered from 1 in list order each time, so a carried-over one may
  // change its number.
  int generic = 0;
  for (auto& s : sources)
    if (s->kind == kSourceGeneric) s->port = ++generic;
  discovering = false;
  for (MIDIEndpointRef e : endpoints) Disconnect(e);
}

// Asks the candidate first and then each earlier destination back to the first, returning the one
// that answers. With D0, D1, D2 and candidate D1, it asks D1, then D0, and D2 not at all. The
// result 0 makes Discover drop the pairing.
MIDIEndpointRef PatinaHostMIDIManager::ConfirmDestination(MIDIEndpointRef source,
                                                          const std::vector<MIDIEndpointRef>& destinations,
                                                          MIDIEndpointRef candidate) {
  const std::vector<uint8_t> query(kDiscoveryQuery, kDiscoveryQuery + sizeof kDiscoveryQuery);
  auto at = std::find(destinations.begin(), destinations.end(), candidate);
  if (at == destinations.end()) return 0;
  // A late reply belongs to a probe sent before the one it was counted against.
  for (auto d = std::make_reverse_iterator(at + 1); d != destinations.rend(); ++d) {
    bool answered = false;
    try {
      answered = Exchange(
          *d, query,
          [&] {
            expectedSource = source;
            confirming = true;
            queryAnswered = false;
          },
          [&] {
            confirming = false;
            return queryAnswered;
          },
          kConfirmWindows);
    } catch (...) {
      std::lock_guard<std::mutex> guard(stateLock);
      // Exchange does not run done when the send fails, so confirming is cleared here before the
      // next destination is tried.
      confirming = false;
    }
    if (answered) return *d;
  }
  return 0;
}

// ---- replies and control messages ----

void PatinaHostMIDIManager::HandleSysEx(MIDIEndpointRef source, const uint8_t* m, size_t n, bool fromActive) {
  const ControllerMessage r = ParseControllerMessage(m, n, lastActivatedKind6);
  std::unique_lock<std::mutex> l(stateLock);
  // Only kFunction gets past this switch. Replies are used under stateLock and dropped if nobody
  // is waiting for them or they come from another source.
  switch (r.type) {
    case ControllerMessage::kIgnored: return;
    case ControllerMessage::kIdentityReply:
      if (waiting && expectedSource == source) {
        globalChannel = r.channel;
        waiting = false;
        replied.notify_all();
      }
      return;
    case ControllerMessage::kQueryReply:
      if (waiting && confirming && expectedSource == source) {
        queryAnswered = true;
        waiting = false;
        replied.notify_all();
        return;
      }
      // The first reply from a source fixes its pairing and later ones are ignored. During
      // confirmation probing is 0, so nothing new is recorded.
      if (discovering && probing && !found.count(source)) {
        const int kind = r.sub == kControllerSub0 ? kSourceController0
                         : r.sub == kControllerSub2 ? kSourceController2 : kSourceController1;
        found[source] = {kind, probing};
      }
      return;
    case ControllerMessage::kModeAck:
      if (waiting && expectedSource == source && r.on == modeExpectedOn) {
        modeAcknowledged = true;
        waiting = false;
        replied.notify_all();
      }
      return;
    case ControllerMessage::kInitialAck:
      if (waiting && expectedSource == source && r.step == expectedStep) {
        stepAcknowledged = true;
        stepOk = r.ok;
        waiting = false;
        replied.notify_all();
      }
      return;
    case ControllerMessage::kFunction: break;
  }
  // Released before the plug-in is called, so a callback that leads to stateLock does not
  // deadlock.
  l.unlock();
  if (!plugin || !fromActive || discovering) return;
  switch (r.function) {
    case 0x03: plugin->OnExclusiveFunction03(source, r.a, r.b); break;
    case 0x05: plugin->OnExclusiveFunction05(source, r.a, r.b, r.c); break;
    case 0x04: plugin->OnExclusiveFunction04(source, uint8_t(r.a), r.b); break;
    case 0x06: plugin->OnExclusiveFunction06(source, r.a != 0, uint8_t(r.b)); break;
    case 0x07: plugin->OnExclusiveFunction07(source, r.a != 0, uint8_t(r.b)); break;
    case 0x08: plugin->OnExclusiveFunction08(source, r.a, r.b != 0); break;
    case 0x0B: plugin->OnExclusiveFunction0B(source, r.a, r.b); break;
    default: break;
  }
}

// Copies the active targets and swaps the queues out under the locks, then sends without them, so
// the plug-in can go on queueing meanwhile. It waits for no reply and so needs no exchangeLock.
// Entries whose target is not active are discarded with the local vectors.
void PatinaHostMIDIManager::Idle() {
  struct Target {
    MIDIEndpointRef endpoint, destination;
    int kind;
    uint8_t channel;
  };
  std::vector<Target> targets;
  std::vector<LedData> leds, rt18s;
  std::vector<LcdData> lcds;
  {
    std::lock_guard<std::mutex> guard(midiLock);
    for (const SlotData& slot : slots)
      if (slot.source && slot.active && slot.source->hasExclusive)
        targets.push_back({slot.source->endpoint, slot.source->exclusive.destination, slot.source->kind,
                           slot.source->exclusive.channel});
    // Taken inside midiLock; code that needs both must keep this order.
    std::lock_guard<std::mutex> display(displayLock);
    leds.swap(ledQueue);
    lcds.swap(lcdQueue);
    rt18s.swap(rt18Queue);
  }
  try {
    for (const Target& t : targets) {
      if (IsExclusiveController(t.kind)) {
        for (const LedData& d : leds)
          if (d.target == t.endpoint)
            Send(t.destination, SetMIDIPacketListDispLED(t.channel, SubOf(t.kind), uint8_t(d.led), d.state, d.value));
        for (const LcdData& d : lcds)
          if (d.target == t.endpoint)
            Send(t.destination, SetMIDIPacketListDispLCD(t.channel, SubOf(t.kind), d.colour, d.display, d.text));
      } else if (t.kind == kSourceController1) {
        for (const LedData& d : rt18s)
          if (d.target == t.endpoint) Send(t.destination, SetMIDIPacketListDispLEDRT18(uint8_t(d.led), d.state, d.value));
      }
    }
  } catch (...) {
    // A failing send ends this pass; the rest of the queue is dropped with it.
  }
}

}  // namespace standalone
