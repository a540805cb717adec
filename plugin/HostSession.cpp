/*
 * Decides what each host call does in the session's present state, and keeps the restore a host
 * handed over until it has been sent. State derives the state afresh on every query, and What
 * looks the call up in the table. A restore passes through RestoreTaken, which stores its bytes,
 * RestoreRead, which makes it pending, SendRestore, and RestoreSendEnds, which clears the pending
 * mark on success. The skip counts and program number noted along the way let ProgramCallIsEcho
 * tell a host's echo from a real program change.
 */
#include "plugin/HostSession.h"

#include "compat/toolbox/EventLoop.h"
#include "framework/Trace.h"
#include "remote/IRemoteSynth.h"

namespace zemra::plugin {

namespace {

using S = SessionState;
using D = Does;

// One row a call, one column a state, in the order of SessionState:
//   Loaded, Connecting, Receiving, Restoring, Connected, InTransfer, Closing.
// A restore taken while connecting is the connection's to send; once connected, a send at the top level
// (a transfer running, the user's or a send of an older restore, stops for it). A preset loads at once only
// where nothing runs under the call and no send is queued before it.
constexpr Does kTable[kHostCalls][kSessionStates] = {
    /* SetBankChunk   */ {D::HoldRestore, D::HoldRestore, D::HoldRestoreStopReceive, D::RestoreAndSend,
                          D::RestoreAndSend, D::RestoreAndSend, D::Nothing},
    /* SetPresetChunk */ {D::LoadNow, D::DecodeThenLoadLater, D::DecodeThenLoadLater, D::DecodeThenLoadLater,
                          D::LoadNow, D::DecodeThenLoadLater, D::Nothing},
    /* GetBankChunk   */ {D::GiveRestore, D::GiveRestore, D::GiveRestore, D::GiveRestore, D::Save, D::Save,
                          D::Nothing},
    /* GetPresetChunk */ {D::Save, D::Save, D::Save, D::Save, D::Save, D::Save, D::Nothing},
    /* SetProgram     */ {D::QueueInOrder, D::QueueInOrder, D::QueueInOrder, D::QueueInOrder, D::QueueInOrder,
                          D::QueueInOrder, D::Nothing},
    /* SetValue       */ {D::Mark, D::Mark, D::Mark, D::Mark, D::Mark, D::Mark, D::Nothing},
    /* Close          */ {D::StopAndClose, D::StopAndClose, D::StopAndClose, D::StopAndClose, D::StopAndClose,
                          D::StopAndClose, D::Nothing},
};

}  // namespace

// The enum values are the indices, so a new call or state needs its row or column at the same
// place, and its entry in the name lists below.
Does What(HostCall call, SessionState state) { return kTable[int(call)][int(state)]; }

const char* Name(SessionState state) {
  static const char* const kNames[kSessionStates] = {"loaded",    "connecting", "receiving", "restoring",
                                                     "connected", "in a transfer", "closing"};
  return kNames[int(state)];
}

const char* Name(HostCall call) {
  static const char* const kNames[kHostCalls] = {"effSetChunk (bank)", "effSetChunk (preset)", "effGetChunk (bank)",
                                                 "effGetChunk (preset)", "effSetProgram", "setParameter",
                                                 "effClose"};
  return kNames[int(call)];
}

const char* Name(Does does) {
  switch (does) {
    case D::HoldRestore: return "held restore";
    case D::HoldRestoreStopReceive: return "held restore, receive stops";
    case D::RestoreAndSend: return "restore, sent at top level";
    case D::LoadNow: return "loaded now";
    case D::DecodeThenLoadLater: return "checked now, loaded at top level";
    case D::GiveRestore: return "the held restore, else a save";
    case D::Save: return "saved now";
    case D::QueueInOrder: return "queued in order";
    case D::Mark: return "marked";
    case D::StopAndClose: return "stop, close at top level";
    case D::Nothing: return "nothing";
  }
  return "";
}

// The order of the tests is the precedence: closing beats everything, a running connection beats
// one still ahead, and a restore being sent hides the nested event loop that would otherwise read
// as a transfer.
SessionState HostSession::State() const {
  if (closing || !synth) return S::Closing;
  if (synth->Connecting()) return synth->ReceivingAll() ? S::Receiving : S::Connecting;
  if (connectionAhead) return S::Loaded;
  if (restoreSends > 0) return S::Restoring;
  if (compat::EventLoopDepth() > 1) return S::InTransfer;
  return S::Connected;
}

Does HostSession::What(HostCall call) const {
  const SessionState state = State();
  const Does does = zemra::plugin::What(call, state);
  TRACE("%s while %s: %s\n", Name(call), Name(state), Name(does));
  return does;
}

void HostSession::ConnectionOver() {
  connectionAhead = false;
  std::vector<std::function<void()>> calls;
  // Swapped out before running, so a call that holds another one does not change the vector being
  // walked. The flag is cleared first, so the calls no longer find the session Loaded.
  calls.swap(heldCalls);
  for (const std::function<void()>& call : calls) call();
}

void HostSession::RestoreTaken(const void* data, size_t size, int program, const HostKind& kind) {
  restoreChunk.assign(static_cast<const char*>(data), size);
  // Assigned, not added: a new chunk starts the count afresh, whatever was left from the one
  // before.
  setChunkSkip = kind.setChunkBaseCount;
  echoProgram = program;
}

void HostSession::ChunkLoaded(int program, const HostKind& kind) {
  setChunkSkip = kind.setChunkBaseCount;
  echoProgram = program;
}

const std::string* HostSession::HeldRestore() const {
  if (restoreChunk.empty() || !pending) return nullptr;
  // Once connected the table answers Save, so the caller gets null even while a restore is still
  // pending.
  return What(HostCall::GetBankChunk) == Does::GiveRestore ? &restoreChunk : nullptr;
}

bool HostSession::RestoreRead(bool taken) {
  reading = false;
  if (!taken) return false;
  // Program calls queued before this point carry the older number, and ProgramCallIsEcho drops
  // them by it.
  ++restores;
  pending = true;
  // Connected and nothing received: nothing is under way to hold off.
  const bool receiving = synth && synth->ReceivingAll();
  if (!receiving && !(synth && synth->Connecting())) return false;
  dumpsHeldOff = true;
  if (receiving) receiveStopped = true;
  // True only when a receive was running and has to stop; a plain connection under way holds off
  // the dumps but returns false.
  return receiving;
}

void HostSession::SendRestore() {
  if (!synth || !pending) return;
  SendQueued();
  synth->SendRestore();
  SendOver();
}

void HostSession::RestoreSendEnds(bool reached) {
  dumpsHeldOff = false;
  // A send that did not get through leaves the restore pending, so SendRestore can send it again
  // and HeldRestore can still give it.
  if (reached) pending = false;
}

bool HostSession::ProgramCallIsEcho(int program, unsigned restoresWhenQueued) {
  // A call overtaken by a newer restore is dropped before it can use up a skip or the echo number,
  // which belong to that restore.
  if (restoresWhenQueued != restores.load()) return true;
  const int echo = echoProgram;
  // Used up by the first current call, even when a skip count swallows that call. With a skip of 2
  // and echo program 5, two calls are ignored whatever they name, and a third naming 5 counts as
  // real.
  echoProgram = -1;
  if (setChunkSkip > 0) {
    --setChunkSkip;
    return true;
  }
  if (getChunkSkip > 0) {
    --getChunkSkip;
    return true;
  }
  // With no skips left, a call repeating the noted program is ignored once; -1 means none was
  // noted.
  return echo >= 0 && program == echo;
}

}  // namespace zemra::plugin
