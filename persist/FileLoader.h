#pragma once
// Loading and saving the synth model's streams and files: every load reads into a working copy of the
// image, sends it to the instrument when required and only then puts it into the image, so a load
// that fails at any point leaves the image, the caller's flags and the current sounds as they were.
#include <cstdint>
#include <atomic>
#include <istream>
#include <memory>
#include <ostream>
#include <string>

#include "persist/PersistTypes.h"

namespace Q52230 {

class CDirtyFlagSet;
class IRemoteMIDI;
struct CHUNK_PROG;
struct CHUNK_SEQCTRL;
struct CHUNK_SONG;

// What the file operations need of the synth model. Called on the loading thread (main thread for
// files and the auto-load, the host's thread for chunks).
class IFileLoadHost {
 public:
  virtual ~IFileLoadHost() = default;
  virtual CHUNK_REMOTESYNTH* Image() = 0;
  // Loads a stored program into dst: banks 0 to 5 of `from`, 6 to 16 of the preset image; false otherwise.
  virtual bool LoadProgram(CHUNK_PROG* dst, CHUNK_REMOTESYNTH& from, int bank, int number) = 0;
  virtual IRemoteMIDI* Link() = 0;
  // Opens the link's progress window; the model's form first holds back the notes a host is playing.
  virtual bool OpenProgressWindow();
  virtual const CHUNK_SEQCTRL* SongControl() = 0;
  virtual bool Connected() = 0;
  virtual bool Initializing() = 0;
  virtual int VirtualMode() = 0;
  virtual void SetModes(int virtualMode, int soundMode) = 0;
  virtual bool IsEnableProgramBank(int bank) = 0;
  virtual void SetMultiTrack(int track) = 0;
  // The 12-byte selection of a bank chunk and the 128-byte realtime-control state.
  virtual void BuildFilter(uint8_t* filter) = 0;
  virtual void SaveRealtimeState(uint8_t* rtc) = 0;
  virtual void RestoreRealtimeState(const uint8_t* rtc) = 0;
  virtual void SetPendingRealtimeState(const uint8_t* rtc) = 0;
  // Whole-image sends of a working copy; negative when they failed.
  virtual int SendAllByDirtyFlags(CHUNK_REMOTESYNTH* copy, const CDirtyFlagSet& dirty) = 0;
  virtual int SendAllBySetup(CHUNK_REMOTESYNTH* copy) = 0;
  // Brackets every write of the image, so the MIDI thread's handlers never meet half a load.
  virtual void LockImage() = 0;
  virtual void UnlockImage() = 0;
  // After the image changed: every section (ApplyAll), or the sections of one kind.
  virtual void ApplyAll() = 0;
  virtual void ProgramReloaded() = 0;
  virtual void CombinationReloaded() = 0;
  virtual void MultiReloaded() = 0;
  virtual void DrumKitsReloaded() = 0;
  virtual void ArpPatternsReloaded() = 0;
  // Events 8 (current sound) and 9 (bank list, mode << 16 | bank << 8 | number) of the model.
  virtual void PostCurSound() = 0;
  virtual void PostBankList(long param) = 0;
  virtual void SetRecallPending() = 0;
  // A sentence for the user when a load reached the instrument only in part or not at all.
  virtual void Report(const std::string& sentence) = 0;
};

class CFileLoader {
 public:
  explicit CFileLoader(IFileLoadHost& host) : host(host) {}
  ~CFileLoader();

  // 1 on success or for an empty stream; 0 when the type cannot be applied or a send failed. A stream
  // that cannot be read raises the reader's exception. Flags reach `dirty` only on success.
  int LoadStream(std::istream& in, unsigned int index, bool loadOnly, bool fromHost, CDirtyFlagSet& dirty);
  // A host chunk; sets recall pending when the instrument must get it later. Never throws; false when
  // the stream could not be read or applied (nothing changed then).
  bool LoadStreamFromHost(std::istream& in, bool isProgramChunk, bool onlyWhenChanged);
  int SaveStream(std::ostream& out, FTYPE type, unsigned int index);
  // A file that cannot be opened or read raises fileioerror with a sentence for the user.
  int LoadFile(const char* path, unsigned int index);
  int SaveFile(const char* path, FTYPE type, unsigned int index);
  // Loads without talking to the instrument and starts from program A000 in Program Play.
  bool AutoLoadData(const char* path);

 private:
  int Apply(CHUNK_REMOTESYNTH& copy, PERSISTPARAMS& params, const CDirtyFlagSet& changes, bool loadOnly,
            bool fromHost);
  // Puts the copy into the image: all of it, or only the banks `changed` names and the edit buffers,
  // current state and mode.
  void Commit(CHUNK_REMOTESYNTH& copy, const PERSISTPARAMS& params, bool loadOnly,
              const CDirtyFlagSet* changed = nullptr);
  // Reports `sentence` and returns 0, the result of a failed load.
  int Reported(const char* sentence) {
    host.Report(sentence);
    return 0;
  }
  int PartlySent(bool fromHost);
  // Songs go one by one so that a cancel leaves both sides agreeing; returns how many were loaded.
  int SendAllSongs(const CHUNK_REMOTESYNTH& copy, int currentSong, bool& selected);
  int32_t SendSong(int song, const CHUNK_SONG& record);


  IFileLoadHost& host;
  // The last load's working copy, kept: the next load (a host's restore while it waits) copies the image into
  // memory already in use instead of faulting in megabytes of fresh pages. A load that comes while one runs
  // takes a copy of its own.
  std::unique_ptr<CHUNK_REMOTESYNTH> workingCopy;
  std::atomic<bool> workingCopyInUse{false};
};

}  // namespace Q52230
