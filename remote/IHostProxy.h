#pragma once
// The synth model as the parameter sections see it.
#include "remote/RemoteTypes.h"

class IAsyncDispatch;
class CLumCriticalSection;

namespace Q52230 {

class IRemoteMIDI;
struct CHUNK_REMOTESYNTH;
struct CHUNK_REMOTESYNTH_ROM;
struct CHUNK_PROG;

class IHostProxy {
 public:
  virtual ~IHostProxy() = default;
  // The synth model's dispatcher: every section notification goes through it to the main thread.
  virtual IAsyncDispatch* GetDisp() = 0;
  // The model id byte; selects the variant of a format string.
  virtual unsigned char GetPMID() const = 0;
  virtual eMode GetRemoteMode() const = 0;
  virtual eMode GetRemoteVirtualMode() const = 0;
  virtual eMode GetRemoteSoundMode() const = 0;
  // Tempo x 100 of the current sound mode; 12000 in any other.
  virtual int GetRemoteTempo() const = 0;
  virtual IRemoteMIDI* GetRemoteMidi() = 0;
  virtual CHUNK_REMOTESYNTH* GetRawChunk() const = 0;
  virtual CHUNK_REMOTESYNTH_ROM* GetRawChunkROM() const = 0;
  virtual void SetExtCtlState(MIDIClock clock) = 0;
  virtual void SetBankMap(BankMap map) = 0;
  virtual void SetGlobalChannel(int channel) = 0;
  virtual bool GetStandAlone() const = 0;
  virtual CHUNK_PROG* GetProgramBankFromStorage(eBankID bank) = 0;
  // Banks 0 to 5 in the image, 6 to 16 in the preset image; null for other banks.
  virtual CHUNK_PROG* GetProgramFromStorage(eBankID bank, int number) = 0;
  virtual bool SetProgramToStorage(eBankID bank, int number, CHUNK_PROG* record) = 0;
  virtual CHUNK_PROG* GetProgramFromBuffer(CHUNK_REMOTESYNTH* image, eBankID bank, int number) = 0;
  virtual bool LoadProgramFromStorage(CHUNK_PROG* dst, const CHUNK_PROG* src) = 0;
  // The lock the receive handlers write the image under on the MIDI thread: the sections take it
  // around their own reads and writes of it. Null where no other thread writes the image.
  virtual CLumCriticalSection* GetImageLock() { return nullptr; }
};

}  // namespace Q52230
