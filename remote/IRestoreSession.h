#pragma once
// A state the host restored, from its read into the image until the instrument holds it. Its one owner is the
// plug-in's session with its host, which decides each step: the model asks it where the restore stands and
// tells it what happened, and keeps no flag of the restore's own. A model no session was given (a tool, a
// test of the model alone) has no restore: NoRestoreSession answers for it.

namespace Q52230 {

class IRestoreSession {
 public:
  virtual ~IRestoreSession() = default;

  // Any thread: the image holds a state the host gave that the instrument has still to get.
  virtual bool RestorePending() const = 0;
  // The link's thread: the instrument's dumps are dropped, since what a receive stopped for a restore still
  // brings would land over it.
  virtual bool DumpsHeldOff() const = 0;
  // A restore is being read into the image: the load sends nothing.
  virtual bool ReadingRestore() const = 0;
  // The restores taken so far, read under the image lock: one taken since a count was read replaced the image.
  virtual unsigned RestoresTaken() const = 0;

  // Under the image lock, around the read of a restore. RestoreRead, with `taken` false when the stream could
  // not be read, answers whether the receive running stops for it; its dumps are held off from then.
  virtual void RestoreReadBegins() = 0;
  virtual bool RestoreRead(bool taken) = 0;
  // A state from the host is in the image and not on the instrument: read while not connected, or its send
  // was cut short.
  virtual void RestoreUnsent() = 0;
  // A connection is over, however it ended: the instrument's dumps land again.
  virtual void ConnectionEnded() = 0;
  // The restore's send begins: true when the stop that ended a receive was for it, and is to be lifted.
  virtual bool RestoreSendBegins() = 0;
  // The send is over and no newer restore came meanwhile; `reached` when the instrument took it.
  virtual void RestoreSendEnds(bool reached) = 0;
};

class NoRestoreSession : public IRestoreSession {
 public:
  bool RestorePending() const override { return false; }
  bool DumpsHeldOff() const override { return false; }
  bool ReadingRestore() const override { return false; }
  unsigned RestoresTaken() const override { return 0; }
  void RestoreReadBegins() override {}
  bool RestoreRead(bool) override { return false; }
  void RestoreUnsent() override {}
  void ConnectionEnded() override {}
  bool RestoreSendBegins() override { return false; }
  void RestoreSendEnds(bool) override {}
};

}  // namespace Q52230
