/*
 * Builds the synth model over one large memory image and connects its bank lists, parameter
 * sections, MIDI link and event dispatcher. The lists and sections get pointers into the image, so
 * it has to exist and be filled before they are set up. State changes are packed into a single
 * long by the code that posts them, go through the dispatcher and return in OnAsyncEvent, which
 * unpacks them and calls the registered sinks. The image is shared state: its current-state block
 * and the bank lists are guarded by imageLock, while sinkLock guards the sink lists.
 */
#include "synth/RemoteSynthImpl.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <new>

#include "framework/Trace.h"
#include "highlevel/HiLevelStorage.h"
#include "model/InitChunks.h"
#include "model/SinkCalls.h"
#include "model/TableData.h"

namespace Q52230 {

namespace {

// Offsets in the current-state block.
constexpr unsigned kCurProgBank = 0, kCurProgNumber = 1, kProgWord = 4;
// The block has one group each for program, combination and song, starting at 0, 8 and 16, with
// the UI word four bytes into its group: 8 + 4 = 12 here. A UI word at 4 or 12 therefore has four
// bytes before the next group begins.
constexpr unsigned kCurCombiBank = 8, kCurCombiNumber = 9, kCombiWord = 12;
constexpr unsigned kCurSongBank = 16, kCurSongNumber = 17, kCurSongTrack = 18, kMultiWord = 20;

// Names are separated by zero bytes and the literal adds the last one. AddBanks walks them by
// length, so each table needs at least as many names as the bank count passed with it.
constexpr char kProgBankNames[] = "A\0B\0C\0D\0E\0F";
constexpr char kPresetBankNames[] = "GM\0g(1)\0g(2)\0g(3)\0g(4)\0g(5)\0g(6)\0g(7)\0g(8)\0g(9)\0g(d)";
constexpr char kCombiBankNames[] = "A\0B\0C\0D";
constexpr unsigned kCategoryDrum = 15;

}  // namespace

// `total` is the size of the whole block, `perBank` the number of entries in a bank. With count 4
// and total 4000, each bank gets 1000 bytes and bank 2 starts at offset 2000. New banks go after
// those already listed, so repeated calls extend the list. A zero count adds nothing and never
// reaches the division.
void CBankListImpl::AddBanks(unsigned count, unsigned perBank, const char* names, void* data, unsigned total) {
  auto* bytes = static_cast<uint8_t*>(data);
  for (unsigned k = 0; k < count; ++k, names += std::strlen(names) + 1) {
    auto bank = std::make_unique<CBankImpl>();
    bank->Init(names, perBank, bytes + size_t(k) * (total / count), total / count);
    banks.push_back(std::move(bank));
  }
}

CRemoteSynthImpl::CRemoteSynthImpl(AudioEffect* effect, IRemoteMIDI* givenLink)
    : image(compat::MakeLarge<CHUNK_REMOTESYNTH>()), presetImage(compat::MakeLarge<CHUNK_REMOTESYNTH_ROM>()) {
  setupRecord = INITCHUNK_SETUP;
  InitAllChunk(image.get());
  InitHighLevelChunk();
  LoadHiLevelData(HiLevelDataPath().c_str());  // a missing or damaged file leaves the initial presets
  songControl = INITCHUNK_SEQCTRL;
  InitPresetChunk(presetImage.get());
  presetDrumKits = VINITCHUNK_DRUMKIT_Q52230;

  dispatcher.reset(AsyncDispatchCreate());
  if (dispatcher && dispatcher->CreateTimer(this, &connectionTimer)) {
  } else {
    // Zero stands for "no timer", and the destructor skips DestroyTimer for it. The model still
    // works without a dispatcher, but Post then drops its events.
    connectionTimer = 0;
  }
  // A link passed in is taken over by `link` and released with the model, so the caller must not
  // delete it. Without one the model creates its own.
  link.reset(givenLink ? givenLink : RemoteMIDICreate());
  // The instrument's own program changes and dumps around the switch to Global mode and back are
  // not the user's: the dump guard holds them off.
  sectionLink = std::make_unique<CGlobalModeEditLink>(*link, [this](bool hold) { SetDumpProgramChangeProtect(hold); });
  TRACE("RemoteSynth: SetConnected(%s)\n", "FALSE");
  // All three modes start from the mode byte of the freshly initialised image, so they agree
  // before anything is loaded.
  virtualMode = image->mode;
  soundMode = image->mode;
  publishedMode = image->mode;

  drumKitNames.Init(image->drumkit, NUM_DRUMKITS);
  // The names are given the same lock as the image, because the list was set up over the image's
  // own drum kit records.
  drumKitNames.GuardWith(&imageLock);
  exBanks.GuardWith(&imageLock);
  hiLevelNames[0].Init(true);
  hiLevelNames[1].Init(false);
  hiLevelKnobNames[0].Init(true);
  hiLevelKnobNames[1].Init(false);
  FillBankLists();
  InitSections(effect);

  // Settings can be read only once InitSections has set up `setup`, and auto-loading comes last
  // because a load calls back into the sections, the bank data and the dispatcher.
  setup.PersistLoad();
  autoLoaded = false;
  const std::string autoLoadFile = setup.GetText(SETUP_AUTOLOADFILENAME);
  // Loading a file at start needs three things: SETUP_ALLSW off, the auto-load switch on and a
  // file name present. If one is missing, autoLoaded stays false.
  if (!setup.IsOn(SETUP_ALLSW) && setup.IsOn(SETUP_AUTOLOADDATA) && !autoLoadFile.empty())
    autoLoaded = AutoLoadData(autoLoadFile.c_str());
}

// The order matters. The mode watch is detached while the sections still exist, Disconnect runs
// while the link is alive, and the timer is destroyed before its dispatcher. sectionLink was built
// on *link, so it has to go before link.
CRemoteSynthImpl::~CRemoteSynthImpl() {
  progEdit.UnadviseSink(&programModeWatch);
  ISection* oscMode = nullptr;
  if (progEdit.FindSectionByPID(0, &oscMode) && oscMode) oscMode->UnadviseSink(&programModeWatch);
  Disconnect();
  WatchMIDISetup(false);
  if (connectionTimer && dispatcher) dispatcher->DestroyTimer(connectionTimer);
  sectionLink.reset();
  link.reset();
  dispatcher.reset();
}

bool CRemoteSynthImpl::SaveHiLevelPresets() {
  const std::filesystem::path path = HiLevelDataPath();
  std::error_code failed;
  // A directory that already exists is not an error here, so later saves go on to write the file.
  // A real failure is returned as false instead of being thrown.
  std::filesystem::create_directories(path.parent_path(), failed);
  return !failed && SaveHiLevelData(path.c_str());
}

void CRemoteSynthImpl::FillBankLists() {
  // The writable banks go in first and the presets follow, so a list index follows the same order
  // as GetProgramFromStorage: A to F, then GM onwards.
  programBanks.AddBanks(NUM_PROGBANKS, NUM_PER_BANK, kProgBankNames, image->prog, NUM_PROGBANKS * SIZE_PROGBANK);
  programBanks.AddBanks(NUM_PRESET_PROGBANKS, NUM_PER_BANK, kPresetBankNames, presetImage->prog,
                        NUM_PRESET_PROGBANKS * SIZE_PROGBANK);
  combiBanks.AddBanks(NUM_COMBIBANKS, NUM_PER_BANK, kCombiBankNames, image->combi,
                      NUM_COMBIBANKS * SIZE_COMBIBANK);
  // Songs form one single bank, so this list has just the one entry, covering all NUM_SONGS
  // records.
  songBanks.AddBanks(1, NUM_SONGS, "S", image->song, NUM_SONGS * SIZE_SONG);
  // The cast holds because AddBanks puts only CBankImpl objects into these lists. A list added
  // later must be included here too, or its banks will read the image without the lock.
  for (CBankListImpl* list : {&programBanks, &combiBanks, &songBanks})
    for (unsigned b = 0; b < list->GetCount(); ++b) static_cast<CBankImpl*>(list->GetAt(b))->GuardWith(&imageLock);
}

// Every section, in the order they depend on one another (their classes: RemoteSynthSections.h).
void CRemoteSynthImpl::InitSections(AudioEffect* effect) {
  CHUNK_REMOTESYNTH* chunk = image.get();
  setup.Init(this, &setupRecord, effect);
  // Sections receive one another's addresses, some before the other section's own Init has run.
  // The addresses are valid because the sections are members of the model, but what lies behind
  // them is not ready yet.
  rtc.Init(this, &progPlay, &progEdit, &combiPlay, &combiEdit, &multi, &global);
  automation.Init(this, &rtc, &progPlay, &combiPlay, &multi);
  progStorages.Init(this, chunk, presetImage.get());
  hiLvlStorage.Init(this, &progPlay, &progEdit);
  highLevel.Init(this, &progPlay, &progEdit, &progStorages, &hiLevelNames[0], &hiLevelNames[1], &hiLevelKnobNames[0],
                 &hiLevelKnobNames[1]);
  global.Init(this, &rtc, &arpPatterns, &progPlay, &progEdit, &combiPlay, &combiEdit, &multi, chunk);
  drumKits.Init(this, chunk->drumkit, &global, exBanks.GetDSBankList());
  arpPatterns.Init(this, chunk->arppattern, &global);
  progPlay.Init(this, &rtc, &arpPatterns, &progEdit, &highLevel, chunk);
  progEdit.Init(this, &rtc, &progPlay, &highLevel, chunk, exBanks.GetMSBankList());
  combiPlay.Init(this, &rtc, &arpPatterns, &combiEdit, chunk, &progPlay, &progEdit);
  combiEdit.Init(this, &rtc, chunk);
  multi.Init(this, &rtc, chunk, &global, &progPlay, &progEdit);
  programModeWatch.Start();
  // The oscillator mode (parameter 0) lives in a sub-section, which tells its own sinks of its changes.
  progEdit.AdviseSink(&programModeWatch);
  ISection* oscMode = nullptr;
  // When the lookup returns progEdit itself, the watch is already registered there, so it is not
  // added a second time.
  if (progEdit.FindSectionByPID(0, &oscMode) && oscMode && oscMode != &progEdit) oscMode->AdviseSink(&programModeWatch);
}

// The exchange stores the new mode and returns the old one in one step, so two callers seeing the
// same change post it once. A negative mode is stored but not posted: going 0, -1, 0 posts nothing
// for -1, then posts 0 again.
void CRemoteSynthImpl::ProgramModeWatch::Check() {
  const int mode = model.progEdit.GetOSCMode();
  if (last.exchange(mode) != mode && mode >= 0) model.Post(RSEVENT_PROGRAMMODE, mode);
}

// ---- Sinks and events -------------------------------------------------------------------------------

namespace {
// Null and already listed sinks are refused with false, so a sink is never called twice for one
// event. The caller must hold the lock that guards the list.
template <typename T>
bool AddOnce(std::vector<T*>& list, T* item) {
  if (!item || std::find(list.begin(), list.end(), item) != list.end()) return false;
  list.push_back(item);
  return true;
}
template <typename T>
bool RemoveListed(std::vector<T*>& list, T* item) {
  auto it = std::find(list.begin(), list.end(), item);
  if (!item || it == list.end()) return false;
  list.erase(it);
  return true;
}
}  // namespace

// The list keeps a bare pointer and takes no ownership, so a sink must be removed with
// UnadviseSink before it is destroyed.
bool CRemoteSynthImpl::AdviseSink(IRemoteSynthSink* sink) {
  CLumAutoLock hold(sinkLock);
  return AddOnce(sinks, sink);
}

bool CRemoteSynthImpl::UnadviseSink(IRemoteSynthSink* sink) {
  CLumAutoLock hold(sinkLock);
  return RemoveListed(sinks, sink);
}

bool CRemoteSynthImpl::AdviseMIDISink(IRemoteSynthMIDISink* sink) {
  CLumAutoLock hold(sinkLock);
  return AddOnce(midiSinks, sink);
}

bool CRemoteSynthImpl::UnadviseMIDISink(IRemoteSynthMIDISink* sink) {
  CLumAutoLock hold(sinkLock);
  return RemoveListed(midiSinks, sink);
}

// There is one slot, not a list: a new sink replaces the old one, and null turns forwarding off.
bool CRemoteSynthImpl::SetRTMIDISink(IRTMIDISink* sink) {
  rtMIDISink = sink;
  return true;
}

void CRemoteSynthImpl::Post(long event, long param) {
  if (dispatcher) dispatcher->NotifyEvent(this, event, param, false);
}

template <typename F>
void CRemoteSynthImpl::ForEachSink(F f) {
  CallSinks(sinkLock, sinks, f);
}

// Bit 8 says whether the connection state has been reported and the low byte whether the link is
// connected. Connected and reported gives 0x101, reported without a connection 0x100.
void CRemoteSynthImpl::PostConnectionState() {
  Post(RSEVENT_CONNECTION, (long(connectionReported.load()) << 8) | long(connected.load()));
}

void CRemoteSynthImpl::OnAsyncEvent(long event, long param) {
  // This reading of the two low bytes as bank and number has meaning only for the events that
  // carry a sound; the other cases ignore it.
  const auto sound = SSoundIndex{uint8_t(param >> 8), uint8_t(param)};
  switch (event) {
    // Bits 16 to 23 hold the reason. Reason 0 has a mode in the low byte and reason 1 a sound in
    // the low two bytes, so 0x010205 ends the audition and selects bank 2, number 5. Another
    // reason just ends it.
    case RSEVENT_ABORTAUDITION: {
      // The audition may have ended while the event was waiting. Leaving here keeps a late event
      // from changing the mode or sound.
      if (!GetAuditionState()) return;
      EndAudition(false);
      const long reason = (param >> 16) & 0xFF;
      if (reason == 0) {
        TRACE("RemoteSynth: AM_ABORTAUDITION(ABORTAUD_BYMODE)\n");
        PutMode(eMode(param & 0xFF));
      } else if (reason == 1) {
        TRACE("RemoteSynth: AM_ABORTAUDITION(ABORTAUD_BYSOUND)\n");
        PutCurSound(sound);
      }
      return;
    }
    case RSEVENT_CONNECTION:
      ForEachSink([&](IRemoteSynthSink* s) {
        s->OnRemoteSynthConnectionStateChanged(this, (param & 0xFF) != 0, (param >> 8) != 0);
      });
      return;
    case RSEVENT_MASTERVOLUME:
      ForEachSink([&](IRemoteSynthSink* s) { s->OnRemoteSynthMasterVolumeChanged(this, unsigned(param)); });
      return;
    case RSEVENT_MODE:
      ForEachSink([&](IRemoteSynthSink* s) { s->OnRemoteSynthModeChanged(this, int(param)); });
      return;
    case RSEVENT_CURSOUND:
      ForEachSink([&](IRemoteSynthSink* s) { s->OnRemoteSynthCurSoundChanged(this, sound); });
      return;
    case RSEVENT_BANKLIST:
      ForEachSink([&](IRemoteSynthSink* s) {
        s->OnRemoteSynthBankListChanged(this, eMode((param >> 16) & 0xFF), sound);
      });
      return;
    case RSEVENT_AUDITION:
      ForEachSink([&](IRemoteSynthSink* s) { s->OnRemoteSynthAuditionStateChanged(this, param != 0); });
      return;
    // Undoes the packing in FireOnRemoteSynthMIDIIn: three message bytes from the top down, then
    // the length. 0x903C6403 gives 90 3C 64 with length 3. The uint8_t casts drop all higher bits,
    // so the sign of the long does not matter.
    case RSEVENT_MIDIIN: {
      const uint8_t message[3] = {uint8_t(param >> 24), uint8_t(param >> 16), uint8_t(param >> 8)};
      const unsigned length = std::min<unsigned>(unsigned(param & 0xFF), 3);
      CallSinks(sinkLock, midiSinks, [&](IRemoteSynthMIDISink* s) { s->OnRemoteSynthMIDIIn(this, message, length); });
      return;
    }
    case RSEVENT_BEGINUTILITY:
      ForEachSink([&](IRemoteSynthSink* s) { s->OnRemoteSynthBeginUIUtility(this); });
      return;
    case RSEVENT_ENDUTILITY:
      ForEachSink([&](IRemoteSynthSink* s) { s->OnRemoteSynthEndUIUtility(this, param != 0); });
      return;
    case RSEVENT_SEQSTATE:
      ForEachSink([&](IRemoteSynthSink* s) { s->OnRemoteSynthSeqStateChanged(this, param != 0); });
      return;
    case RSEVENT_PROGRAMMODE:
      ForEachSink([&](IRemoteSynthSink* s) { s->OnRemoteSynthProgramModeChanged(this, int(param)); });
      return;
    case RSEVENT_MIDISETUP:
      // The state is tested again because it may have changed since the event was posted. During
      // initialisation the notice is ignored, so the connection being set up is not dropped
      // halfway.
      if (connected && !nowInitializing && InstrumentGone()) DropLostConnection();
      return;
    case RSEVENT_PCMBANKCHANGED:
      if (connected && !AskSyncSampleNames())
        TRACE("RemoteSynth: HandleReceivePCMSampleNames() after a bank change failed\n");
      return;
    default:
      return;
  }
}

// Once the connection is reported the timer has nothing more to do: a lost instrument is noticed through the
// MIDI system's notifications (WatchMIDISetup), not by looking every period.
void CRemoteSynthImpl::OnAsyncTimer(long timerId) {
  if (timerId != connectionTimer) return;
  // The first tick marks the state as reported even when nothing is connected, so sinks can tell
  // "not connected" from "not known yet". Later ticks only stop the timer again.
  if (!connectionReported) {
    connectionReported = true;
    Post(RSEVENT_CONNECTION, (1L << 8) | long(GetConnected()));
  }
  if (dispatcher) dispatcher->SetTimerPeriod(connectionTimer, 0);
}

// Packs up to three bytes and the length into one long. Missing bytes become zero: C0 05 with
// length 2 is posted as 0xC0050002. Of a longer message only the first three bytes pass, with
// length 3.
void CRemoteSynthImpl::FireOnRemoteSynthMIDIIn(const void* data, unsigned int length) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  long word = 0;
  for (unsigned i = 0; i < 3; ++i) word = (word << 8) | (i < length ? bytes[i] : 0);
  Post(RSEVENT_MIDIIN, (word << 8) | long(std::min(length, 3u)));
}

// ---- Small accessors ---------------------------------------------------------------------------------

bool CRemoteSynthImpl::GetMIDIConnectionState(MIDIDevKey* outKey, MIDIDevKey* inKey, DEVICEINQUIRYDATA* inquiry,
                                              MODEANDSTATE* modeAndState, bool* reported) const {
  if (reported) *reported = connectionReported;
  return link->GetConnectionState(outKey, inKey, inquiry, modeAndState);
}

namespace {
// Play and edit keys share a word: 0 and 1 map to offset 12, 2 and 3 to offset 4, and 4 to offset
// 20. Any other key gives -1, which the callers must test before adding it to the block's address.
int UIWordOffset(unsigned char key) {
  if (key <= 1) return kCombiWord;
  if (key <= 3) return kProgWord;
  if (key == 4) return kMultiWord;
  return -1;
}
}  // namespace

bool CRemoteSynthImpl::LoadUIState(unsigned char key, UISTATEDATA* out) {
  const int at = UIWordOffset(key);
  if (at < 0 || !out) return false;
  CLumAutoLock imageGuard(imageLock);
  std::memcpy(out, CurState() + at, sizeof *out);
  return true;
}

// Because keys share words, saving under key 2 also changes what LoadUIState returns for key 3.
bool CRemoteSynthImpl::SaveUIState(unsigned char key, const UISTATEDATA& word) {
  const int at = UIWordOffset(key);
  if (at < 0) return false;
  CLumAutoLock imageGuard(imageLock);
  std::memcpy(CurState() + at, &word, sizeof word);
  return true;
}

int CRemoteSynthImpl::GetProgramMode(eBankID bank, int number) {
  CLumAutoLock imageGuard(imageLock);
  // The selected program may have unsaved edits, so its mode is taken from the edit buffer and not
  // from the stored record. For other programs the stored record is used, and an unknown bank
  // returns 0, which looks the same as mode 0.
  if (bank == CurState()[kCurProgBank] && number == CurState()[kCurProgNumber]) return image->progEdit.GetOSCMode();
  const CHUNK_PROG* stored = GetProgramFromStorage(bank, number);
  return stored ? stored->GetOSCMode() : 0;
}

IBankList* CRemoteSynthImpl::GetAllSounds(int mode) {
  switch (mode) {
    case eModeCombiPlay:
    case eModeCombiEdit: return &combiBanks;
    case eModeProgPlay:
    case eModeProgEdit: return &programBanks;
    case eModeMulti: return &songBanks;
    default: return nullptr;
  }
}

ISoundSection* CRemoteSynthImpl::GetEditBuffer(int mode) {
  switch (mode) {
    case eModeCombiPlay: return &combiPlay;
    case eModeCombiEdit: return &combiEdit;
    case eModeProgPlay: return &progPlay;
    case eModeProgEdit: return &progEdit;
    case eModeMulti: return &multi;
    default: return nullptr;
  }
}

// Unlike GetEditBuffer, this returns the play section for the edit modes as well, so a caller
// reaches the same object whether the user is playing or editing.
ISoundSection* CRemoteSynthImpl::GetFakeEditBuffer(int mode) {
  switch (mode) {
    case eModeCombiPlay:
    case eModeCombiEdit: return &combiPlay;
    case eModeProgPlay:
    case eModeProgEdit: return &progPlay;
    case eModeMulti: return &multi;
    default: return nullptr;
  }
}

bool CRemoteSynthImpl::IsEnableSyncSampleNames() {
  GetSystemVersion();
  return true;
}

// The bank range is checked only in the two program modes; for other modes any bank value is
// accepted.
bool CRemoteSynthImpl::IsEnableProgramChangeBank(eMode mode, eBankID bank) {
  if (mode == eModeProgPlay || mode == eModeProgEdit) return bank >= eBankA && bank <= eBankGD;
  return true;
}

// In multi mode a song can be chosen only while its trailer[0] is 0. SetMultiEmptyStat writes that
// 0, and ClearMultiEmptyStat writes 1. Other modes accept any number.
bool CRemoteSynthImpl::IsEnableProgramChangeProgram(eMode mode, int number) {
  if (mode != eModeMulti) return true;
  return number >= 0 && number < int(NUM_SONGS) && image->song[number].trailer[0] == 0;
}

bool CRemoteSynthImpl::IsEnableProgramChangeProgBank(eMode mode, eBankID bank, int number) {
  return IsEnableProgramChangeBank(mode, bank) && IsEnableProgramChangeProgram(mode, number);
}

// A negative `song` means all songs, and one past the last is ignored. Besides setting the flag,
// this overwrites the name at the start of the record with spaces.
void CRemoteSynthImpl::ClearMultiEmptyStat(int song) {
  if (song > int(NUM_SONGS) - 1) return;
  const int first = song < 0 ? 0 : song, last = song < 0 ? int(NUM_SONGS) - 1 : song;
  for (int s = first; s <= last; ++s) {
    image->song[s].trailer[0] = 1;
    std::memset(image->song[s].timbre.b, ' ', SIZE_NAME);
  }
}

void CRemoteSynthImpl::SetMultiEmptyStat(int song) {
  if (song >= 0 && song < int(NUM_SONGS)) image->song[song].trailer[0] = 0;
}

void CRemoteSynthImpl::RenameMultiName(int song, const char* name) {
  if (song < 0 || song >= int(NUM_SONGS) || !name) return;
  // The name field has a fixed width, is padded with spaces and has no terminator. Filling it
  // first removes the rest of a longer old name, and strnlen cuts the new one to SIZE_NAME.
  std::memset(image->song[song].timbre.b, ' ', SIZE_NAME);
  std::memcpy(image->song[song].timbre.b, name, strnlen(name, SIZE_NAME));
}

int CRemoteSynthImpl::GetCurTimbreMIDICh(int mode, int track) {
  return mode == eModeMulti ? multi.GetTrackMIDICh(track) : link->GetGlobalChannel();
}

void CRemoteSynthImpl::PutCurTimbreSound(int mode, int track, int program) {
  if (mode == eModeMulti) multi.PutTrackSound(track, program);
}

void CRemoteSynthImpl::PutCurTimbreSound(int mode, int track, SSoundIndex& sound) {
  if (mode == eModeMulti) multi.PutTrackSound(track, sound);
}

void CRemoteSynthImpl::CopySeqCurTrack2CURRENTSTAT() {
  CLumAutoLock imageGuard(imageLock);
  CurState()[kCurSongTrack] = uint8_t(multi.GetCurTrack());
}

void CRemoteSynthImpl::SetSeqCurTrack(int track) {
  CLumAutoLock imageGuard(imageLock);
  // Writes to the selected song's own record, whereas CopySeqCurTrack2CURRENTSTAT writes to the
  // current-state block. The mask keeps the track within 0 to 15, so 17 is stored as 1.
  image->song[CurState()[kCurSongNumber] & 127].trailer[1] = uint8_t(track & 15);
}

void CRemoteSynthImpl::SetSeqArpCurTempo(int tempo) {
  CLumAutoLock imageGuard(imageLock);
  TableData::PutU16L(&image->song[CurState()[kCurSongNumber] & 127], OFS_PROG_TEMPO, uint16_t(tempo));
}

int CRemoteSynthImpl::GetSeqArpCurTempo() {
  CLumAutoLock imageGuard(imageLock);
  // The tempo is two bytes, low byte first: E0 2E reads as 0x2EE0, which is 12000.
  const uint8_t* b = image->song[CurState()[kCurSongNumber] & 127].timbre.b + OFS_PROG_TEMPO;
  return b[0] | (b[1] << 8);
}

void CRemoteSynthImpl::SetMIDIOUTtoDAW(bool on) {
  // The pointer is read once into a local, so the null test and the call use the same sink even if
  // SetRTMIDISink runs in between.
  if (IRTMIDISink* sink = rtMIDISink) sink->SetMIDIOUTtoDAW(on);
}

void CRemoteSynthImpl::SetAudioOutCh(int channel) {
  if (IRTMIDISink* sink = rtMIDISink) sink->SetAudioOutCh(channel);
}

void CRemoteSynthImpl::SetParentWindow(CLumWindow* window) {
  // The link holds its own copy of the window pointer, so both must be changed together.
  parentWindow = window;
  link->parentWindow = window;
  TRACE("***** [CRemoteSynth::SetParentWindow] BackgroundLayer --> parentWindow (0x%08X)\n",
        unsigned(reinterpret_cast<uintptr_t>(window)));
}

// The tempo comes from the section of the current sound mode; other modes return the fixed 12000.
// The casts are there because this method is const while GetParamI is called on a non-const
// section.
int CRemoteSynthImpl::GetRemoteTempo() const {
  switch (soundMode) {
    case eModeCombiPlay: return const_cast<Sections::CombiPlay&>(combiPlay).GetParamI(2048);
    case eModeProgPlay: return const_cast<Sections::ProgPlay&>(progPlay).GetParamI(1536);
    case eModeMulti: return const_cast<Sections::Multi&>(multi).GetParamI(15105);
    default: return 12000;
  }
}

// ---- Stored programs ---------------------------------------------------------------------------------

CHUNK_PROG* CRemoteSynthImpl::GetProgramFromStorage(eBankID bank, int number) {
  // Returns a pointer into the live image or the preset image, not a copy, so writing through it
  // changes the stored program. No lock is taken here; GetProgramMode, for one, holds imageLock
  // around its call. The number wraps at 128, so 130 means program 2.
  if (bank < eBankA || bank > eBankGD) return nullptr;
  if (bank <= eBankF) return &image->prog[bank][number & 127];
  return &presetImage->prog[bank - eBankGM][number & 127];
}

bool CRemoteSynthImpl::SetProgramToStorage(eBankID bank, int number, CHUNK_PROG* record) {
  // Only banks A to F can be written. A preset bank or a null record returns false and changes
  // nothing.
  if (!record || bank < eBankA || bank > eBankF) return false;
  image->prog[bank][number & 127] = *record;
  return true;
}

CHUNK_PROG* CRemoteSynthImpl::GetProgramFromBuffer(CHUNK_REMOTESYNTH* buffer, eBankID bank, int number) {
  if (!buffer || bank < eBankA || bank > eBankF) return nullptr;
  return &buffer->prog[bank][number & 127];
}

bool CRemoteSynthImpl::LoadProgramFromStorage(CHUNK_PROG* dst, const CHUNK_PROG* src) {
  if (!dst || !src) return false;
  // `dst` and `src` may be the same record; then nothing is copied and only the drum track
  // reference below is checked.
  if (dst != src) std::memmove(dst->b, src->b, SIZE_PROG);
  const CHUNK_PROG* drum =
      GetProgramFromStorage(eBankID(dst->b[OFS_PROG_DRUMTRACK_BANK]), dst->b[OFS_PROG_DRUMTRACK_PROG] & 0x7F);
  // A bank byte outside the known range finds no program and is left as it is. A reference to a
  // program of the drum category needs no change.
  if (!drum || drum->GetCategory() == int(kCategoryDrum)) return true;
  // Otherwise the first drum program, counting from bank A number 0, takes its place. If that is
  // bank 0, number 40, the two reference bytes become 0 and 40. When no bank has one, the old
  // reference stays, and the load still succeeds.
  for (int bank = eBankA; bank <= eBankGD; ++bank) {
    for (int number = 0; number < int(NUM_PER_BANK); ++number) {
      if (GetProgramFromStorage(eBankID(bank), number)->GetCategory() != int(kCategoryDrum)) continue;
      dst->b[OFS_PROG_DRUMTRACK_BANK] = uint8_t(bank);
      dst->b[OFS_PROG_DRUMTRACK_PROG] = uint8_t(number & 0x7F);
      return true;
    }
  }
  return true;
}

// ---- Factory -----------------------------------------------------------------------------------------

IRemoteSynth* RemoteSynthCreate(AudioEffect* effect) {
  // Failures while building the model, such as running out of memory for the images, become a null
  // return that the caller must test. On success the caller owns the object.
  try {
    return new CRemoteSynthImpl(effect);
  } catch (const std::exception& e) {
    TRACE("RemoteSynthCreate failed: %s\n", e.what());
    return nullptr;
  }
}

}  // namespace Q52230
