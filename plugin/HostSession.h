#pragma once
// The plug-in's session with its host: where it stands (loaded, connecting, receiving, restoring, connected,
// in a transfer, closing), what each host call that changes or reads the state does in each of those, and
// the facts behind both: the restore a host gave until the instrument holds it, the program calls that
// echo a chunk, and the host's program changes and chunks queued for the plug-in's thread. The table in
// HostSession.cpp is the one answer to "what does this call do now"; docs/architecture.md shows it beside
// the plug-in's threads. The synth model keeps no flag of the restore's: it asks the session and tells it
// each step (IRestoreSession). Everything here runs on the plug-in's thread except what is atomic: the
// queue count, the restore count and the restore's flags the link's threads and a host's file load read.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "plugin/HostKind.h"
#include "remote/IRestoreSession.h"

namespace Q52230 {
class IRemoteSynth;
}

namespace zemra::plugin {

enum class SessionState { Loaded, Connecting, Receiving, Restoring, Connected, InTransfer, Closing };
constexpr int kSessionStates = 7;

enum class HostCall { SetBankChunk, SetPresetChunk, GetBankChunk, GetPresetChunk, SetProgram, SetValue, Close };
constexpr int kHostCalls = 7;

// What a call does. Every chunk is first checked whole; what is not ours, or not of the kind, is answered 0.
enum class Does {
  HoldRestore,         // decoded into the image; the connection sends it instead of receiving
  HoldRestoreStopReceive,  // as HoldRestore, and the receive running stops and drops what it still gets
  RestoreAndSend,      // decoded into the image, sent at the loop's top level (a transfer running stops first)
  LoadNow,             // decoded and loaded, what it changes sent at once
  DecodeThenLoadLater, // decoded into scratch to answer, loaded at the loop's top level
  GiveRestore,         // the restore as the host gave it (until the instrument holds it), else a save
  Save,                // the state saved now
  QueueInOrder,        // at the loop's top level, in the host's order with its values and chunks
  Mark,                // set from the host's thread, applied at top level once no call queued before it waits
  StopAndClose,        // transfers stop, questions take their default, the effect closes at top level
  Nothing,             // after effClose: answered 0, nothing done
};

const char* Name(SessionState state);
const char* Name(HostCall call);
const char* Name(Does does);
// The table: what `call` does in `state`.
Does What(HostCall call, SessionState state);

class HostSession final : public Q52230::IRestoreSession {
 public:
  explicit HostSession(Q52230::IRemoteSynth* synth) : synth(synth) {}

  SessionState State() const;
  // What `call` does now; traced with the state.
  Does What(HostCall call) const;

  // The connection's start and end (it runs once, on the plug-in's thread); the close's start.
  void ConnectionOver();
  // A host call that waits for the connection's end, run then in the order held.
  void HoldUntilConnected(std::function<void()> call) { heldCalls.push_back(std::move(call)); }
  void Closing() { closing = true; }

  // A bank chunk taken as the restore, byte for byte, and the program its state selects.
  void RestoreTaken(const void* data, size_t size, int program, const HostKind& kind);
  // A preset chunk loaded, naming `program`.
  void ChunkLoaded(int program, const HostKind& kind);
  void ChunkSaved(const HostKind& kind) { getChunkSkip = kind.getChunkBaseCount; }
  // What effGetChunk hands back for a bank: the restore as given while the instrument has still to get it.
  const std::string* HeldRestore() const;
  void ForgetRestore() { restoreChunk.clear(); }
  const std::string& Restore() const { return restoreChunk; }
  // A send of the restore queued for the top level, and its end.
  void SendQueued() { ++restoreSends; }
  void SendOver() { --restoreSends; }
  // The loop's top level: the pending restore goes to the instrument, the session restoring meanwhile.
  void SendRestore();

  // A host program call: true when it is an echo of the chunk before it and changes nothing. The Part's
  // skip counts for their hosts; for every host, the first program call after a chunk naming the program
  // the chunk selects, with no other change between (a host that lists the chunk, then the program it read
  // at the save, reopens so: reloading the stored program would put it over the restored edit buffer).
  // A program call queued before a restore the plug-in took since (`restoresWhenQueued`) is done by it: the
  // restore, which the host gave later, holds the whole state (Ardour 7 reopens with the program, then the
  // chunk, and the plug-in takes the chunk while the program call waits for the connection's end).
  bool ProgramCallIsEcho(int program, unsigned restoresWhenQueued);

  // ---- The restore in the model (IRestoreSession): a restore read stops a receive running, whoever
  // started it, and holds off what it still brings until the restore has gone out. ----
  bool RestorePending() const override { return pending.load(); }
  bool DumpsHeldOff() const override { return dumpsHeldOff.load(); }
  bool ReadingRestore() const override { return reading.load(); }
  unsigned RestoresTaken() const override { return restores.load(); }
  void RestoreReadBegins() override { reading = true; }
  bool RestoreRead(bool taken) override;
  void RestoreUnsent() override { pending = true; }
  void ConnectionEnded() override { dumpsHeldOff = false; }
  bool RestoreSendBegins() override { return receiveStopped.exchange(false); }
  void RestoreSendEnds(bool reached) override;
  // A host value or other change: a program call after it is the host's own.
  void Changed() { echoProgram = -1; }

  // Program changes and chunks queued for the top level: values the host sets after them wait until they
  // have run, whichever the loop runs first (a timer, a job).
  void CallQueued() { ++queuedCalls; }
  void QueuedCallRan() { --queuedCalls; }
  bool CallsQueued() const { return queuedCalls.load() > 0; }

 private:
  Q52230::IRemoteSynth* synth;
  std::string restoreChunk;
  bool connectionAhead = true;
  bool closing = false;
  int restoreSends = 0;
  int setChunkSkip = 0, getChunkSkip = 0;
  int echoProgram = -1;
  // Counted as the model reads them in, under its image lock; read on the host's thread as it queues a
  // program call.
  std::atomic<unsigned> restores{0};
  std::atomic<bool> pending{false};       // the image holds a restore the instrument has still to get
  std::atomic<bool> dumpsHeldOff{false};  // a receive stopped for the restore, or the connection runs
  std::atomic<bool> receiveStopped{false};  // that stop was the restore's, lifted before it goes out
  std::atomic<bool> reading{false};       // the model reads a restore in: its load sends nothing
  std::atomic<int> queuedCalls{0};
  std::vector<std::function<void()>> heldCalls;
};

}  // namespace zemra::plugin
