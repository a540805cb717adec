#pragma once
// The synth model as pages, utilities, the plug-in and the sections see it, the listeners it tells,
// and the factory the plug-in shell creates it with.
//
// Settled across the subsystems:
// - RemoteSynthCreate returns null when the model cannot be built; it never throws.
// - Every IRemoteSynthSink and IRemoteSynthMIDISink call arrives on the main thread, through the
//   model's dispatcher; only IRTMIDISink::OnRTMIDIIn runs on the MIDI receive thread.
// - GetMIDIConnectionState's last pointer receives the "connection reported" flag.
// - LoadStreamFromHost takes (stream, isProgramChunk, onlyWhenChanged): the plug-in passes its
//   "is preset" for the first flag and, for hosts that hand back unchanged chunks, true for the second.
// - A lost link (the instrument's ports gone) leaves the model disconnected and posts the
//   connection event like Disconnect does.
// - Result codes and status words are 32-bit.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "remote/RemoteTypes.h"

struct MIDIDevKey;
class CLumWindow;
class AudioEffect;

namespace Q52230 {

struct CHUNK_REMOTESYNTH;
struct DEVICEINQUIRYDATA;
struct MODEANDSTATE;
class ISection;
class ISoundSection;
class IGlobalArraySection;
class IBankList;
class CStringConverterEnumDKit;
class CExBankManager;
class IRemoteSynth;
class IRestoreSession;

// What an audition previews.
enum AUDCTX : int {
  AUDCTX_NONE = 0,        // nothing: the call only reports
  AUDCTX_SOUND = 1,       // sound changes reach the instrument, not the edit buffers
  AUDCTX_SOUNDPARAM = 2,  // the current sound's edit buffer changes live
  AUDCTX_DRUMKIT = 3,
  AUDCTX_ARPPATTERN = 4,
};

// The oscillator the program pages edit.
enum eProgOscSel : int { eProgOscCommon = 0, eProgOsc1 = 1, eProgOsc2 = 2 };

// A page-state word per mode, kept in the image and opaque to the model.
using UISTATEDATA = uint32_t;

// Stream and file types.
enum FTYPE : int32_t {
  FTYPE_NONE = 0,
  FTYPE_ALL = 1,
  FTYPE_SELECTEDBANKS = 2,
  FTYPE_ALLPROGRAMS = 3,
  FTYPE_ALLCOMBIS = 4,
  FTYPE_ALLMULTIS = 5,
  FTYPE_PROGBANK = 6,
  FTYPE_COMBIBANK = 7,
  FTYPE_PROGRAM = 8,
  FTYPE_COMBI = 9,
  FTYPE_MULTI = 10,
  FTYPE_ALLDRUMKITS = 11,
  FTYPE_ALLARPPATTERNS = 12,
  FTYPE_DRUMKIT = 13,
  FTYPE_ARPPATTERN = 14,
  FTYPE_VSTBANK = 15,
  FTYPE_VSTPROGRAM = 16,
  FTYPE_VSTCOMBI = 17,
  FTYPE_VSTMULTI = 18,
  FTYPE_PCG = 19,
  FTYPE_PCG_EXPORT = 20,
  FTYPE_PCG_R17 = 21,
};

// Main thread, in the order they were advised, under the model's sink lock.
class IRemoteSynthSink {
 public:
  virtual ~IRemoteSynthSink() = default;
  virtual void OnRemoteSynthConnectionStateChanged(IRemoteSynth* synth, bool connected, bool reported) = 0;
  virtual void OnRemoteSynthExtCtlStateChanged(IRemoteSynth* synth, const SExtCtlState& state) = 0;
  virtual void OnRemoteSynthMasterVolumeChanged(IRemoteSynth* synth, unsigned int volume) = 0;
  virtual void OnRemoteSynthModeChanged(IRemoteSynth* synth, int mode) = 0;
  virtual void OnRemoteSynthCurSoundChanged(IRemoteSynth* synth, const SSoundIndex& sound) = 0;
  // Number 255: the whole bank; bank and number 255: every bank of the mode.
  virtual void OnRemoteSynthBankListChanged(IRemoteSynth* synth, eMode mode, const SSoundIndex& sound) = 0;
  virtual void OnRemoteSynthAuditionStateChanged(IRemoteSynth* synth, bool running) = 0;
  virtual void OnRemoteSynthProgramModeChanged(IRemoteSynth* synth, int oscMode) = 0;
  virtual void OnRemoteSynthBeginUIUtility(IRemoteSynth* synth) = 0;
  virtual void OnRemoteSynthEndUIUtility(IRemoteSynth* synth, bool changed) = 0;
  virtual void OnRemoteSynthSeqStateChanged(IRemoteSynth* synth, bool running) = 0;
};

// Short messages from the instrument (1 to 3 bytes), on the main thread.
class IRemoteSynthMIDISink {
 public:
  virtual ~IRemoteSynthMIDISink() = default;
  virtual void OnRemoteSynthMIDIIn(IRemoteSynth* synth, const void* data, unsigned int length) = 0;
};

// The plug-in effect's side: OnRTMIDIIn runs on the MIDI receive thread.
class IRTMIDISink {
 public:
  virtual ~IRTMIDISink() = default;
  virtual void OnRTMIDIIn(long long time, const void* data, unsigned int length) = 0;
  virtual void SetMIDIOUTtoDAW(bool on) = 0;
  virtual void SetAudioOutCh(int channel) = 0;
};

// What the model and its setup section ask of the plug-in effect about its host; the effect
// implements it beside AudioEffect. An effect without it counts as a plain VST host.
class IPlugInHostKind {
 public:
  virtual ~IPlugInHostKind() = default;
  virtual bool IsHostStandalone() const = 0;
  virtual bool IsHostAUWrapper() const = 0;
  virtual bool IsHostRTASWrapper() const = 0;
};

class IRemoteSynth {
 public:
  virtual ~IRemoteSynth() = default;

  // False for null or an already listed sink / a sink not listed.
  virtual bool AdviseSink(IRemoteSynthSink* sink) = 0;
  virtual bool UnadviseSink(IRemoteSynthSink* sink) = 0;
  virtual bool AdviseMIDISink(IRemoteSynthMIDISink* sink) = 0;
  virtual bool UnadviseMIDISink(IRemoteSynthMIDISink* sink) = 0;
  virtual bool SetRTMIDISink(IRTMIDISink* sink) = 0;

  // Connection (main thread; blocks while the link's transfers run).
  virtual bool Connect(bool standalone, bool synchronise) = 0;
  virtual void Disconnect() = 0;
  // Any thread: a transfer's progress window is up on the main thread.
  virtual bool TransferRunning() const { return false; }
  // Any thread: a receive of the instrument's whole memory is filling the image.
  virtual bool ReceivingAll() const { return false; }
  // Any thread: ends the transfer whose window is up as the window's Cancel does. `closing`: the model is
  // about to be closed: also a transfer whose window is not up yet, every later one, and no question is asked.
  virtual void StopTransfers(bool /*closing*/) {}
  // Main thread: Connect is under way (from its start until it returns).
  virtual bool Connecting() const { return false; }
  // Main thread: a state the host restored (a bank chunk's stream) goes into the image without being sent,
  // and stays pending for the instrument: the connection under way sends it instead of receiving (a receive
  // already running ends), and otherwise SendRestore does. False when the stream could not be read
  // (nothing changed then).
  virtual bool TakeRestore(std::istream& /*stream*/) { return false; }
  // Main thread, outside any transfer: sends the pending restored state; true when the instrument took it.
  virtual bool SendRestore() { return false; }
  // Main thread, before the connection: the host's session, which owns where a restore stands (it outlives
  // the model). A model given none takes no restore.
  virtual void SetRestoreSession(IRestoreSession* /*session*/) {}
  // Each pointer may be null; `reported` receives the connection-reported flag.
  virtual bool GetMIDIConnectionState(MIDIDevKey* outKey, MIDIDevKey* inKey, DEVICEINQUIRYDATA* inquiry,
                                      MODEANDSTATE* modeAndState, bool* reported) const = 0;
  virtual int GetGlobalChannel() const = 0;
  virtual SExtCtlState GetExtCtlState() const = 0;
  virtual bool GetConnected() const = 0;
  // Keys 0 and 1 Combination, 2 and 3 Program, 4 Multi; false for other keys.
  virtual bool LoadUIState(unsigned char key, UISTATEDATA* out) = 0;
  virtual bool SaveUIState(unsigned char key, const UISTATEDATA& word) = 0;

  // Modes, current sound, audition.
  virtual unsigned int GetMasterVolume() const = 0;
  virtual void PutMasterVolume(unsigned int volume) = 0;
  virtual int GetMode() const = 0;
  virtual int PutMode(eMode mode) = 0;
  virtual int GetVirtualMode() const = 0;
  // 0 combination, 2 program, 4 multi (the raw mode byte after a disconnect in Global mode).
  virtual int GetSoundMode() const = 0;
  virtual int GetProgramMode(eBankID bank, int number) = 0;
  virtual void SetCurrentArpStep(int step) = 0;
  virtual eProgOscSel GetProgOsc() const = 0;
  virtual void SetProgOsc(eProgOscSel osc) = 0;
  virtual SSoundIndex GetCurSound(bool unused) const = 0;
  virtual SSoundIndex PutCurSound(const SSoundIndex& sound) = 0;
  virtual bool BeginAudition(AUDCTX context) = 0;
  virtual bool EndAudition(bool keep) = 0;
  virtual bool GetAuditionState() const = 0;
  virtual bool MIDIOut(const void* data, unsigned int length) = 0;
  virtual bool RTMIDIOut(long long time, const void* data, unsigned int length, eChgSource source) = 0;

  // Editor commands: true when carried out; on failure the status word holds the result code.
  virtual bool ExecCommand(int command, int a1, int a2, int a3, int a4, uint32_t* status) = 0;

  // Streams and files.
  // True when the stream was read and taken; on false nothing of the state changed.
  virtual bool LoadStreamFromHost(std::istream& stream, bool isProgramChunk, bool onlyWhenChanged) = 0;
  virtual int SaveStream(std::ostream& stream, FTYPE type, unsigned int index) = 0;
  virtual int LoadFile(const char* path, unsigned int index) = 0;
  virtual int SaveFile(const char* path, FTYPE type, unsigned int index) = 0;
  virtual int SelectFileName(const char* path, unsigned int unused) = 0;
  // The sentence of the last load or save that failed in part or whole (empty when none said why).
  virtual const std::string& GetStatusText() const {
    static const std::string none;
    return none;
  }
  virtual bool AutoLoadData(const char* path) = 0;

  // Bracket a utility-menu action; the sinks hear of both.
  virtual void BeginUtility() = 0;
  virtual void EndUtility(bool changed) = 0;

  virtual CHUNK_REMOTESYNTH* GetRawChunkPtr() = 0;
  // Combination banks (0, 1), program banks (2, 3), songs (4); null otherwise.
  virtual IBankList* GetAllSounds(int mode) = 0;
  // 0 combination play, 1 combination edit, 2 program play, 3 program edit, 4 multi; null otherwise.
  virtual ISoundSection* GetEditBuffer(int mode) = 0;
  // The play section of a mode's family; null for other modes.
  virtual ISoundSection* GetFakeEditBuffer(int mode) = 0;
  virtual ISection* GetRealtimeControl() = 0;
  virtual ISection* GetAutomation() = 0;
  virtual ISection* GetGlobal() = 0;
  virtual IGlobalArraySection* GetDrumKits() = 0;
  virtual IGlobalArraySection* GetArpPatterns() = 0;
  virtual ISection* GetSetup() = 0;
  virtual ISection* GetHighLevelParams() = 0;
  virtual IGlobalArraySection* GetHighLevelStorage() = 0;
  virtual IGlobalArraySection* GetProgStorages() = 0;
  virtual BankMap GetBankMap() = 0;
  virtual unsigned int GetSystemVersion() = 0;
  virtual bool IsEnableSyncSampleNames() = 0;
  virtual CStringConverterEnumDKit* GetDrumKitName() = 0;
  virtual CExBankManager* GetExBankManager() = 0;
  virtual bool IsEnableProgramChangeBank(eMode mode, eBankID bank) = 0;
  virtual bool IsEnableProgramChangeProgram(eMode mode, int number) = 0;
  virtual bool IsEnableProgramChangeProgBank(eMode mode, eBankID bank, int number) = 0;

  // Songs (multis): n 0 to 127.
  virtual void ClearMultiEmptyStat(int song) = 0;  // negative: all songs
  virtual void SetMultiEmptyStat(int song) = 0;
  virtual void RenameMultiName(int song, const char* name) = 0;
  virtual int GetCurTimbreMIDICh(int mode, int track) = 0;
  virtual void PutCurTimbreSound(int mode, int track, int program) = 0;
  virtual void PutCurTimbreSound(int mode, int track, SSoundIndex& sound) = 0;
  virtual void CopySeqCurTrack2CURRENTSTAT() = 0;
  virtual void SetSeqCurTrack(int track) = 0;
  // Tempo of the current song in 1/100 BPM.
  virtual void SetSeqArpCurTempo(int tempo) = 0;
  virtual int GetSeqArpCurTempo() = 0;

  virtual std::vector<MIDIDevKey>* GetMIDIInKeyDevArray() = 0;
  virtual std::vector<MIDIDevKey>* GetMIDIOutKeyDevArray() = 0;
  virtual void SetMIDIOUTtoDAW(bool on) = 0;
  virtual void SetPrgChgToGUI(bool on) = 0;
  virtual bool GetSongRunning() = 0;
  // The window that owns the model's and the link's message boxes and progress window.
  virtual void SetParentWindow(CLumWindow* window) = 0;
};

// The plug-in shell's one model; null when it cannot be built. Deleted through IRemoteSynth.
IRemoteSynth* RemoteSynthCreate(AudioEffect* effect);

}  // namespace Q52230
