// Loading streams into the model: read into a working copy, send what the instrument must get, then
// put the copy (or the part the type covers) into the image under the image lock.
#include <cstring>
#include <fstream>
#include <memory>

#include "compat/Clock.h"
#include "framework/Trace.h"
#include "model/RemoteSynthChunk.h"
#include "persist/DirtyFlagSet.h"
#include "persist/FileLoader.h"
#include "persist/Persist.h"
#include "remote/IRemoteMIDI.h"

namespace Q52230 {

namespace {

constexpr eBankID kAllBanks = eBankID(-1);
constexpr int kCurProgBank = 0, kCurProgNumber = 1;
constexpr int kCurCombiBank = 8, kCurCombiNumber = 9;
constexpr int kCurSong = 17, kSongGroupTrack = 18;
constexpr int kFirstUserPattern = 5;
constexpr uint32_t kSendPauseMicros = 100000;
// The shortest song event block the instrument takes: an empty event list.
constexpr uint8_t MINIMUM_SEQEVENT[24] = {};

class ImageLock {
 public:
  explicit ImageLock(IFileLoadHost& host) : host(host) { host.LockImage(); }
  ~ImageLock() { host.UnlockImage(); }

 private:
  IFileLoadHost& host;
};

int SoundModeOf(int mode) {
  if (mode == eModeCombiPlay || mode == eModeCombiEdit) return 0;
  if (mode == eModeProgPlay || mode == eModeProgEdit) return 2;
  return mode == eModeMulti ? 4 : 255;
}

bool Failed(int32_t result) { return result < 0; }

// The song to select after loading all songs: the current one when the loaded set uses it, else the
// first song in use, else song 0.
int SongToSelect(const CHUNK_REMOTESYNTH& copy, int current) {
  auto used = [&](int s) { return s >= 0 && s < int(NUM_SONGS) && copy.song[s].trailer[0] == 0; };
  if (used(current)) return current;
  for (int s = 0; s < int(NUM_SONGS); ++s)
    if (used(s)) return s;
  return 0;
}

}  // namespace

void CFileLoader::Commit(CHUNK_REMOTESYNTH& copy, const PERSISTPARAMS& params, bool loadOnly) {
  int mode;
  {
    ImageLock lock(host);
    CHUNK_REMOTESYNTH& image = *host.Image();
    image = copy;
    if (image.mode == eModeProgEdit) image.mode = eModeProgPlay;
    if (image.mode == eModeCombiEdit) image.mode = eModeCombiPlay;
    mode = image.mode;
  }
  host.SetModes(mode, SoundModeOf(mode));
  host.ApplyAll();
  if (mode != eModeMulti) host.RestoreRealtimeState(params.rtc);
  if (!host.Connected() || loadOnly) host.SetPendingRealtimeState(params.rtc);
}

int CFileLoader::Apply(CHUNK_REMOTESYNTH& copy, PERSISTPARAMS& p, const CDirtyFlagSet& changes, bool loadOnly,
                       bool fromHost) {
  const bool send = host.Connected() && !loadOnly;
  IRemoteMIDI* link = host.Link();
  CHUNK_REMOTESYNTH& image = *host.Image();
  uint8_t* cur = image.curState.b;
  auto reloadProgramEdit = [&] { host.LoadProgram(&image.progEdit, image, cur[kCurProgBank], cur[kCurProgNumber] & 0x7F); };
  auto currentCombi = [&]() -> CHUNK_COMBI& { return image.combi[cur[kCurCombiBank] & 3][cur[kCurCombiNumber] & 0x7F]; };

  switch (p.type) {
    case FTYPE_ALL:
    case FTYPE_PCG_EXPORT:
    case FTYPE_PCG_R17: {
      if (copy.mode > eModeMulti) copy.mode = eModeCombiPlay;
      uint8_t* c = copy.curState.b;
      if (!host.IsEnableProgramBank(c[kCurProgBank])) c[kCurProgBank] = 0;
      if (p.type != FTYPE_ALL) {
        // A .PCG file has no edit buffers: they take the copy's current sounds.
        host.LoadProgram(&copy.progEdit, copy, c[kCurProgBank], c[kCurProgNumber] & 0x7F);
        copy.combiEdit = copy.combi[c[kCurCombiBank] & 3][c[kCurCombiNumber] & 0x7F];
      }
      if (send && Failed(host.SendAllByDirtyFlags(&copy, changes))) return 0;
      Commit(copy, p, loadOnly);
      return 1;
    }
    case FTYPE_SELECTEDBANKS:
    case FTYPE_VSTBANK: {
      if (copy.mode > eModeMulti) copy.mode = eModeCombiPlay;
      uint8_t* c = copy.curState.b;
      if (host.Connected() && !host.Initializing()) {
        if (!host.IsEnableProgramBank(c[kCurProgBank])) c[kCurProgBank] = 0;
        if (!loadOnly && Failed(host.SendAllBySetup(&copy))) return 0;
      } else if (c[kCurProgBank] > eBankGD) {
        c[kCurProgBank] = 0;
      }
      Commit(copy, p, loadOnly);
      return 1;
    }
    case FTYPE_ALLPROGRAMS:
      if (send && Failed(link->SendProgDump(kAllBanks, -1, copy.prog, sizeof copy.prog, true))) return 0;
      {
        ImageLock lock(host);
        std::memcpy(image.prog, copy.prog, sizeof image.prog);
        reloadProgramEdit();
      }
      host.PostBankList(0x2FFFF);
      host.PostCurSound();
      return 1;
    case FTYPE_ALLCOMBIS:
      if (send && Failed(link->SendCombiDump(kAllBanks, -1, copy.combi, sizeof copy.combi, true))) return 0;
      {
        ImageLock lock(host);
        std::memcpy(image.combi, copy.combi, sizeof image.combi);
        image.combiEdit = currentCombi();
      }
      host.PostBankList(0x0FFFF);
      host.PostCurSound();
      return 1;
    case FTYPE_ALLMULTIS: {
      if (send) {
        const int song = SongToSelect(copy, cur[kCurSong]);
        int32_t r = link->SendSongSetDump(-1, copy.song, sizeof copy.song, host.SongControl(), SIZE_SEQCTRL,
                                          MINIMUM_SEQEVENT, sizeof MINIMUM_SEQEVENT, false);
        if (!Failed(r)) {
          compat::SleepMicros(kSendPauseMicros);
          r = link->SendProgramChange(eBankA, unsigned(song));
          compat::SleepMicros(kSendPauseMicros);
          if (!Failed(r)) r = link->SendCurSongTimbreStoreReq();
        }
        if (Failed(r)) return 0;
      }
      int track;
      {
        ImageLock lock(host);
        std::memcpy(image.song, copy.song, sizeof image.song);
        const CHUNK_SONG& current = image.song[cur[kCurSong] & 0x7F];
        image.seqEdit = current.timbre;
        track = current.trailer[1] & 0x0F;
      }
      host.SetMultiTrack(track);
      host.MultiReloaded();
      host.PostBankList(0x4FFFF);
      host.PostCurSound();
      return 1;
    }
    case FTYPE_PROGBANK:
      if (send && Failed(link->SendProgDump(eBankID(p.index), -1, copy.prog[p.index], SIZE_PROGBANK, true))) return 0;
      {
        ImageLock lock(host);
        std::memcpy(image.prog[p.index], copy.prog[p.index], SIZE_PROGBANK);
        if (p.index == cur[kCurProgBank]) reloadProgramEdit();
      }
      host.PostBankList(long(0x20000 + (p.index << 8) + 0xFF));
      host.PostCurSound();
      return 1;
    case FTYPE_COMBIBANK:
      if (send && Failed(link->SendCombiDump(eBankID(p.index), -1, copy.combi[p.index], SIZE_COMBIBANK, true))) return 0;
      {
        ImageLock lock(host);
        std::memcpy(image.combi[p.index], copy.combi[p.index], SIZE_COMBIBANK);
        if (p.index == cur[kCurCombiBank]) image.combiEdit = currentCombi();
      }
      host.PostBankList(long((p.index << 8) + 0xFF));
      host.PostCurSound();
      return 1;
    case FTYPE_PROGRAM:
    case FTYPE_VSTPROGRAM: {
      const int bank = cur[kCurProgBank], number = cur[kCurProgNumber] & 0x7F;
      // A preset bank cannot be written: the program goes to the edit buffer only.
      const bool stored = bank < int(NUM_PROGBANKS);
      if (send) {
        if (stored && Failed(link->SendProgDump(eBankID(bank), number, copy.progEdit.b, SIZE_PROG, !fromHost))) return 0;
        if (Failed(link->SendCurProgDump(copy.progEdit.b, SIZE_PROG))) return 0;
      }
      {
        ImageLock lock(host);
        if (stored) image.prog[bank][number] = copy.progEdit;
        image.progEdit = copy.progEdit;
      }
      host.ProgramReloaded();
      host.PostBankList(long(eModeProgPlay << 16 | bank << 8 | number));
      host.PostCurSound();
      return 1;
    }
    case FTYPE_COMBI:
    case FTYPE_VSTCOMBI: {
      const int bank = cur[kCurCombiBank] & 3, number = cur[kCurCombiNumber] & 0x7F;
      if (send) {
        if (Failed(link->SendCombiDump(eBankID(bank), number, copy.combiEdit.b, SIZE_COMBI, !fromHost))) return 0;
        if (Failed(link->SendCurCombiDump(copy.combiEdit.b, SIZE_COMBI))) return 0;
      }
      {
        ImageLock lock(host);
        image.combi[bank][number] = copy.combiEdit;
        image.combiEdit = copy.combiEdit;
      }
      host.CombinationReloaded();
      host.PostBankList(long(eModeCombiPlay << 16 | bank << 8 | number));
      host.PostCurSound();
      return 1;
    }
    case FTYPE_MULTI:
    case FTYPE_VSTMULTI: {
      const int song = cur[kCurSong] & 0x7F;
      const int track = copy.curState.b[kSongGroupTrack] & 0x0F;
      CHUNK_SONG record = image.song[song];
      record.timbre = copy.seqEdit;
      record.trailer[1] = uint8_t(track);
      if (send) {
        int32_t r = link->SendSongSetDump(song, &record, SIZE_SONG, host.SongControl(), SIZE_SEQCTRL,
                                          MINIMUM_SEQEVENT, sizeof MINIMUM_SEQEVENT, false);
        compat::SleepMicros(kSendPauseMicros);
        if (!Failed(r)) r = link->SendCurSongTimbreStoreReq();
        if (Failed(r)) return 0;  // the song record stays as it was
      }
      {
        ImageLock lock(host);
        image.song[song] = record;
        image.seqEdit = copy.seqEdit;
      }
      host.SetMultiTrack(track);
      host.MultiReloaded();
      host.PostCurSound();
      return 1;
    }
    case FTYPE_ALLDRUMKITS:
      if (send && Failed(link->SendDrumkitDump(kAllBanks, -1, copy.drumkit, sizeof copy.drumkit, true))) return 0;
      {
        ImageLock lock(host);
        std::memcpy(image.drumkit, copy.drumkit, sizeof image.drumkit);
      }
      host.DrumKitsReloaded();
      return 1;
    case FTYPE_ALLARPPATTERNS:
      if (send && Failed(link->SendArpPatternDump(-1, copy.arppattern, sizeof copy.arppattern, true))) return 0;
      {
        ImageLock lock(host);
        std::memcpy(image.arppattern, copy.arppattern, sizeof image.arppattern);
      }
      host.ArpPatternsReloaded();
      return 1;
    case FTYPE_DRUMKIT:
      if (send && Failed(link->SendDrumkitDump(kAllBanks, int(p.index), copy.drumkit[p.index].b, SIZE_DRUMKIT, true))) return 0;
      {
        ImageLock lock(host);
        image.drumkit[p.index] = copy.drumkit[p.index];
      }
      host.DrumKitsReloaded();
      return 1;
    case FTYPE_ARPPATTERN: {
      const uint32_t pattern = p.index - kFirstUserPattern;
      if (send && Failed(link->SendArpPatternDump(int(pattern), copy.arppattern[pattern].b, SIZE_ARPPATTERN, true))) return 0;
      {
        ImageLock lock(host);
        image.arppattern[pattern] = copy.arppattern[pattern];
      }
      host.ArpPatternsReloaded();
      return 1;
    }
    default:
      return 0;
  }
}

int CFileLoader::LoadStream(std::istream& in, unsigned int index, bool loadOnly, bool fromHost, CDirtyFlagSet& dirty) {
  TRACE("LoadStream() : m_connected = %d, index = %d, bLoadOnly = %d\n", int(host.Connected()), int(index), int(loadOnly));
  const std::streampos start = in.tellg();
  in.seekg(0, std::ios::end);
  const std::streampos end = in.tellg();
  in.seekg(start);
  if (end < 5) return 1;

  std::unique_ptr<CHUNK_REMOTESYNTH> copy;
  {
    ImageLock lock(host);
    copy = std::make_unique<CHUNK_REMOTESYNTH>(*host.Image());
  }
  PERSISTPARAMS params{};
  params.index = index;
  params.image = copy.get();
  host.SaveRealtimeState(params.rtc);
  CDirtyFlagSet changes;
  PersistLoadStream(in, &params, changes);
  if (fromHost && changes.isDirty()) TRACE("LoadStream ****Dirty****\n");
  const int result = Apply(*copy, params, changes, loadOnly, fromHost);
  if (result == 1) {
    dirty.programDirty |= changes.programDirty;
    dirty.combinationDirty |= changes.combinationDirty;
    dirty.sequenceDirty |= changes.sequenceDirty;
    dirty.drumKitDirty |= changes.drumKitDirty;
    dirty.globalDirty |= changes.globalDirty;
    dirty.arpPatternDirty |= changes.arpPatternDirty;
    dirty.currentDirty |= changes.currentDirty;
  }
  return result;
}

bool CFileLoader::LoadStreamFromHost(std::istream& in, bool isProgramChunk, bool onlyWhenChanged) {
  CDirtyFlagSet dirty;
  try {
    if (LoadStream(in, 0, false, true, dirty) != 1) return false;
  } catch (const std::exception& e) {
    TRACE("LoadStreamFromHost: %s\n", e.what());
    return false;
  }
  if (isProgramChunk) return true;
  if (host.Connected() && !host.Initializing()) return true;
  if (onlyWhenChanged && !dirty.isDirty()) return true;
  host.SetRecallPending();
  return true;
}

int CFileLoader::SaveStream(std::ostream& out, FTYPE type, unsigned int index) {
  PERSISTPARAMS params{};
  params.type = type;
  params.index = index;
  params.image = host.Image();
  host.BuildFilter(params.filter);
  host.SaveRealtimeState(params.rtc);
  // The stream records an edit mode as such; the image keeps its own mode byte.
  ImageLock lock(host);
  const uint8_t mode = params.image->mode;
  params.image->mode = uint8_t(host.VirtualMode());
  const int result = PersistSaveStream(out, &params);
  params.image->mode = mode;
  return result;
}

int CFileLoader::LoadFile(const char* path, unsigned int index) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw fileioerror("unknown format");
  CDirtyFlagSet dirty;
  return LoadStream(in, index, false, false, dirty);
}

int CFileLoader::SaveFile(const char* path, FTYPE type, unsigned int index) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return 0;
  return SaveStream(out, type, index);
}

bool CFileLoader::AutoLoadData(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  CDirtyFlagSet dirty;
  int result = 0;
  try {
    result = LoadStream(in, 0, true, false, dirty);
  } catch (const std::exception& e) {
    TRACE("AutoLoadData: %s\n", e.what());
    return false;
  }
  if (result != 1) return false;
  int track;
  {
    ImageLock lock(host);
    CHUNK_REMOTESYNTH& image = *host.Image();
    image.curState = CHUNK_CURSTATE{};
    image.mode = eModeProgPlay;
    image.progEdit = image.prog[0][0];
    image.combiEdit = image.combi[0][0];
    image.seqEdit = image.song[0].timbre;
    track = image.song[0].trailer[1] & 0x0F;
  }
  host.SetMultiTrack(track);
  host.SetModes(eModeProgPlay, 2);
  host.ApplyAll();
  return true;
}

}  // namespace Q52230
