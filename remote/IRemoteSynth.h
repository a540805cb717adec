#pragma once
// The synth model as pages, utilities, the plug-in and the sections see it: the operations the
// GUI framework, the link and the parameter model rely on. The synth model adds the rest of its
// interface with its own subsystem.
#include <vector>

#include "remote/RemoteTypes.h"

struct MIDIDevKey;

namespace Q52230 {

struct CHUNK_REMOTESYNTH;
struct SExtCtlState;
class ISection;
class ISoundSection;
class IGlobalArraySection;
class IBankList;
class CStringConverterEnumDKit;

class IRemoteSynth {
 public:
  virtual ~IRemoteSynth() = default;
  // eMode 0 to 4: the mode the editor currently works in.
  virtual int GetSoundMode() const = 0;
  // 0 combination play, 1 combination edit, 2 program play, 3 program edit, 4 multi; null otherwise.
  virtual ISoundSection* GetEditBuffer(int mode) = 0;
  // The play section of a mode's family; null for other modes.
  virtual ISoundSection* GetFakeEditBuffer(int mode) = 0;
  // Combination banks (0, 1), program banks (2, 3), multis (4); null otherwise.
  virtual IBankList* GetAllSounds(int mode) = 0;
  virtual CHUNK_REMOTESYNTH* GetRawChunkPtr() = 0;
  virtual ISection* GetGlobal() = 0;
  virtual IGlobalArraySection* GetDrumKits() = 0;
  virtual IGlobalArraySection* GetArpPatterns() = 0;
  virtual IGlobalArraySection* GetHighLevelStorage() = 0;
  virtual ISection* GetHighLevelParams() = 0;
  virtual ISection* GetAutomation() = 0;
  virtual SExtCtlState GetExtCtlState() const = 0;
  virtual std::vector<MIDIDevKey>* GetMIDIInKeyDevArray() = 0;
  virtual std::vector<MIDIDevKey>* GetMIDIOutKeyDevArray() = 0;
  virtual CStringConverterEnumDKit* GetDrumKitName() = 0;
  virtual void SetSeqCurTrack(int track) = 0;
  virtual void SetSeqArpCurTempo(int tempo) = 0;
  virtual int GetSeqArpCurTempo() = 0;
  virtual bool GetSongRunning() = 0;
};

}  // namespace Q52230
