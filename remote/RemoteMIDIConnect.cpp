// Finding the instrument, opening its pair, and letting go of it again.
#include <cstring>
#include <utility>

#include "compat/Clock.h"
#include "remote/RemoteMIDIImpl.h"
#include "remote/RemoteResult.h"
#include "framework/Trace.h"

namespace Q52230 {

namespace {
constexpr unsigned int kHeadReserve = 2048;
constexpr int kInputArgA = 1024, kInputArgB = 2048;
constexpr int kOutputArgA = 4, kOutputArgB = 1024, kOutputQueue = 1024;
constexpr unsigned int kIdentityTimeoutMs = 1000;
// Two seconds, before compat::TimeoutMicros is applied: how long ReleaseWaitingSession polls for
// another thread to leave its session.
constexpr uint64_t kReleaseWaitMicros = 2000000;

// A known mode returns a literal and leaves the buffer alone. Other values, 5 among them, are
// printed into the buffer as hex: 5 gives "0x05", five bytes with the terminator. That result
// lives only as long as the caller's buffer.
const char* ModeName(unsigned char mode, char* buffer, size_t size) {
  switch (mode) {
    case 0: return "COMBIPLAY";
    case 1: return "COMBIEDIT";
    case 2: return "PROGPLAY";
    case 3: return "PROGEDIT";
    case 4: return "MULTI";
    case 6: return "GLOBAL";
    default: std::snprintf(buffer, size, "0x%02X", mode); return buffer;
  }
}
}  // namespace

// The returned string copies the text before the local buffer goes out of scope.
std::string formatmode(unsigned char mode) {
  char buffer[8];
  return ModeName(mode, buffer, sizeof buffer);
}

// The caller owns the returned port. One that does not open is deleted here, so null means there
// is nothing to release.
IMIDIIn* CRemoteMIDIImpl::OpenInput(const MIDIDevKey& key) {
  IMIDIIn* input = MIDIInCreate();
  if (input && input->Open(&key, this, kInputArgA, kInputArgB)) return input;
  delete input;
  return nullptr;
}

CMIDIOut* CRemoteMIDIImpl::OpenOutput(const MIDIDevKey& key) {
  CMIDIOut* output = new CMIDIOut();
  if (output->Open(&key, kOutputArgA, kOutputArgB, kOutputQueue)) return output;
  delete output;
  return nullptr;
}

// The Connect overloads keep pointers to entries of these two lists while they search, so a
// rebuild during a search would leave them dangling.
void CRemoteMIDIImpl::buildMidiDeviceArray() {
  inKeys.clear();
  outKeys.clear();
  if (IMIDIIn* probe = MIDIInCreate()) {
    probe->AppendEnumDevices(&inKeys);
    delete probe;
  }
  if (IMIDIOut* probe = MIDIOutCreate()) {
    probe->AppendEnumDevices(&outKeys);
    delete probe;
  }
}

bool CRemoteMIDIImpl::Prepare(IRemoteMIDICallback* cb, bool isStandalone) {
  // Must come first: it clears the callback, the flags and the receive reserve that the lines
  // below set, and joins an earlier sender thread before a new one starts.
  Disconnect();
  callback = cb;
  rcv.reserve(kHeadReserve, SXRcvCtx::kBodyReserve);
  session.progress.Initialize(isStandalone);
  // The last disconnection sets sendRequest to wake the sender for its exit and may set sendDone
  // to free a waiting session. Both are cleared before the thread runs, so it does not take an old
  // signal for a new one.
  sendRequest.Reset();
  sendDone.Reset();
  threadRunning = 1;
  senderThread.Run(this, "zemra-link-send");
  standalone = isStandalone;
  connected = false;
  notifier.Start(cb);
  bool windowOpened = UIActivate();
  buildMidiDeviceArray();
  return windowOpened;
}

// An answered inquiry is not enough: the mode and state request must also return 0. Every false
// result passes through Disconnect, which undoes what Prepare started.
bool CRemoteMIDIImpl::Finish(bool windowOpened) {
  if (windowOpened) UIDeactivate();
  if (!connected) {
    Disconnect();
    return false;
  }
  if (SendModeAndStateReq() != 0) {
    Disconnect();
    return false;
  }
  char buffer[8];
  TRACE("RemoteMIDI: Mode And State\n");
  TRACE("  mode=%s\n", ModeName(modeAndState.mode, buffer, sizeof buffer));
  TRACE("  protect=%s\n", modeAndState.memoryProtect ? "on" : "off");
  return true;
}

// Makes the pair current, sends the inquiry and waits up to a second for the reply. Without an
// answer `in` and `out` still point at the pair, so each caller has to settle who closes it.
bool CRemoteMIDIImpl::IdentityExchange(IMIDIIn* input, CMIDIOut* output, const MIDIDevKey& inK,
                                       const MIDIDevKey& outK, unsigned int step, unsigned int total,
                                       bool traceVersion) {
  const std::string text = "\"" + outK.name + "\" -> \"" + inK.name + "\"";
  UIProgress(total, step, text.c_str());
  TRACE("%s\n", text.c_str());
  UIWait(50);
  in = input;
  out = output;
  static const uint8_t kIdentityRequest[6] = {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};
  identityPending = true;
  int r = DoSXSession_No_Connect_lookup(kSXTransmit | kSXWaitReply, 6, kIdentityRequest, 6, nullptr, 0, 15,
                                        SXSig(6, 0xF0, 0x7E, 0xFF, 0x06, 0x02, 0x42), SXSig(), kIdentityTimeoutMs);
  // Lowered before the result is looked at, so a try without an answer does not leave it set.
  identityPending = false;
  if (r != 0) return false;
  memberCode = SysEx::MemberCode(inquiry);
  outKey = outK;
  inKey = inK;
  TRACE("RemoteMIDI: Device Inquiry\n");
  if (traceVersion) TRACE("  Zemra version = %08X\n", GetSystemVersion());
  TRACE("  globalchannel=%u\n", unsigned(globalChannel));
  TRACE("  membercode=%u\n", unsigned(memberCode));
  connected = true;
  return true;
}

// Takes the first port with each name and looks no further, even if that one does not open. The
// inquiry goes out only when both ports opened.
bool CRemoteMIDIImpl::Connect(IRemoteMIDICallback* cb, bool isStandalone, std::string inName, std::string outName) {
  if (inName.empty() || outName.empty()) return false;
  bool windowOpened = Prepare(cb, isStandalone);
  IMIDIIn* input = nullptr;
  const MIDIDevKey* inK = nullptr;
  for (const MIDIDevKey& key : inKeys) {
    if (key.name == inName) {
      inK = &key;
      input = OpenInput(key);
      break;
    }
  }
  CMIDIOut* output = nullptr;
  const MIDIDevKey* outK = nullptr;
  for (const MIDIDevKey& key : outKeys) {
    if (key.name == outName) {
      outK = &key;
      output = OpenOutput(key);
      break;
    }
  }
  if (input && output) {
    UIConfigure("Searching...", 1, 1, 0);
    UIProgress(1, 0, nullptr);
    // Answered or not, the pair now belongs to the link; a failure's disconnection closes it.
    IdentityExchange(input, output, *inK, *outK, 0, 1, false);
  } else {
    // At most one of the two is open here, and deleting null does nothing. The link never took
    // either, so Disconnect would not free them.
    delete input;
    delete output;
  }
  return Finish(windowOpened);
}

bool CRemoteMIDIImpl::Connect(IRemoteMIDICallback* cb, bool isStandalone, std::string portName) {
  if (portName.empty()) return false;
  bool windowOpened = Prepare(cb, isStandalone);
  IMIDIIn* input = nullptr;
  const MIDIDevKey* inK = nullptr;
  for (const MIDIDevKey& key : inKeys) {
    if (MIDIPortName(inKeys, key) == portName) {
      inK = &key;
      if (key.type == 1) input = OpenInput(key);
      break;
    }
  }
  bool answered = false;
  if (input) {
    for (const MIDIDevKey& key : outKeys) {
      if (MIDIPortName(outKeys, key) != portName || key.type != inK->type) continue;
      CMIDIOut* output = OpenOutput(key);
      if (!output) break;
      UIConfigure("Searching...", 1, 1, 0);
      answered = IdentityExchange(input, output, *inK, key, 0, 1, true);
      break;
    }
    // If no exchange ran, the link never took the input and it is closed here. After an unanswered
    // exchange `in` holds it and Disconnect closes it; doing both would delete it twice.
    if (!answered && in != input) {
      input->Close();
      delete input;
    }
  }
  return Finish(windowOpened);
}

// Opens all usable inputs once, then one output at a time, and tries each output with the inputs
// of its type until a pair answers or the user cancels.
bool CRemoteMIDIImpl::Connect(IRemoteMIDICallback* cb, bool isStandalone) {
  bool windowOpened = Prepare(cb, isStandalone);
  std::vector<std::pair<IMIDIIn*, const MIDIDevKey*>> inputs;
  for (const MIDIDevKey& key : inKeys) {
    if (key.type != 1) continue;
    if (IMIDIIn* input = OpenInput(key)) inputs.emplace_back(input, &key);
  }
  // An upper bound: 3 outputs and 2 inputs give 6, but pairs of unlike type are skipped without a
  // step, so the bar may stop short.
  const unsigned int total = unsigned(outKeys.size() * inputs.size());
  UIConfigure("Searching...", total, total, 0);
  unsigned int step = 0;
  for (const MIDIDevKey& outK : outKeys) {
    if (connected || UIIsAborted()) break;
    CMIDIOut* output = OpenOutput(outK);
    out = output;
    if (!output) continue;
    for (auto it = inputs.begin(); it != inputs.end() && !UIIsAborted(); ++it) {
      if (it->second->type != outK.type) continue;
      if (IdentityExchange(it->first, output, *it->second, outK, step++, total, true)) {
        // The link owns this input now, so it leaves the list before the loop below deletes the
        // rest. The erase invalidates the iterator, hence the break.
        inputs.erase(it);
        break;
      }
      in = nullptr;
    }
    if (!connected) {
      out = nullptr;
      delete output;
    }
  }
  for (auto& [input, key] : inputs) {
    input->Close();
    delete input;
  }
  // A cancel also undoes a pair that has just answered: Finish then disconnects and closes it.
  if (UIIsAborted()) connected = false;
  return Finish(windowOpened);
}

void CRemoteMIDIImpl::ReleaseWaitingSession() {
  if (!session.IsActive()) return;
  // Mended: a caller still waiting in a session learns that the link went away.
  session.progress.NotifyEnd(kRemoteFailed);
  sendDone.Set();
  // A session that is not held by another thread is ended here, as waiting for it would only use
  // up the deadline.
  if (!session.IsActiveElsewhere()) {
    session.End();
    return;
  }
  const uint64_t deadline = compat::NowMicros() + compat::TimeoutMicros(kReleaseWaitMicros);
  while (session.IsActive() && compat::NowMicros() < deadline) compat::SleepMicros(1000);
}

// The order matters: the sender is joined and a waiting session released before the ports they use
// are deleted. It also runs on a link that was never opened, since Prepare calls it first.
void CRemoteMIDIImpl::Disconnect() {
  if (senderThread.IsRunning()) {
    // Mended: a transfer in progress stops at its next block, so the join does not wait for all of it.
    stopSending = true;
    // Cleared before the event is set, so the woken thread finds it already 0.
    threadRunning = 0;
    sendRequest.Set();
    senderThread.Join();
  }
  stopSending = false;
  ReleaseWaitingSession();
  notifier.Stop();
  // The exchange empties `in` before the port is closed, so a later reader finds null and not a
  // deleted port.
  if (IMIDIIn* input = in.exchange(nullptr)) {
    input->Close();
    delete input;
  }
  if (out) {
    out->Close();
    delete out;
    out = nullptr;
  }
  connected = false;
  standalone = false;
  rcv.reserve(0, 0);
  SetGlobalChannel(0);
  SetSound(songSound, 0xFF, 0xFF);
  SetSound(progSound, 0xFF, 0xFF);
  SetSound(combiSound, 0xFF, 0xFF);
  inquiry = DEVICEINQUIRYDATA{};
  modeAndState = MODEANDSTATE{};
  mode = 0;
  bankMap = 0;
  ResetBankSelects();
  ExpectLateReply(SXSig(), 0);
  rcv.End();
  callback = nullptr;
  inKey = MIDIDevKey();
  outKey = MIDIDevKey();
}

}  // namespace Q52230
