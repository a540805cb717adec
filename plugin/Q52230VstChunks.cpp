// The plug-in's state in the host's song: chunks out and in.
#include <memory>
#include <mutex>
#include <sstream>
#include <vector>

#include "compat/toolbox/EventLoop.h"
#include "compat/toolbox/IdleWork.h"
#include "framework/LumLock.h"
#include "framework/MessageThread.h"
#include "framework/Trace.h"
#include "plugin/ArchiveWorker.h"
#include "plugin/ChunkReader.h"
#include "plugin/Q52230Vst.h"
#include "remote/IHostProxy.h"

using namespace Q52230;

namespace {

// How soon after a change the blocks are looked at: a run of changes (a receive, a transfer) is one look. A
// look costs a compare of the blocks, a fraction of a millisecond; while copies are in work it is repeated at
// this pace, for blocks that changed again meanwhile.
constexpr EventTimerInterval kArchivePace = 200 * kEventDurationMillisecond;
// The first look, after the start: a host that restores a session gives its chunk now, and reading it should
// have the processor.
constexpr EventTimerInterval kArchiveFirstLook = 1 * kEventDurationSecond;

// The lock the MIDI thread writes the image under; null where no other thread writes it.
CLumCriticalSection* ImageLockOf(IRemoteSynth* synth) {
  auto* proxy = dynamic_cast<IHostProxy*>(synth);
  return proxy ? proxy->GetImageLock() : nullptr;
}

// Loads with `load`; the archives the chunk held are those of the state it put in place, and a save need
// not code them again.
template <class Load>
bool LoadTakingArchives(CArchiveMemo* memo, Load load) {
  std::vector<CArchiveMemo::Read> read;
  {
    CArchiveMemo::Gather gather(memo ? &read : nullptr);
    if (!load()) return false;
  }
  if (memo) memo->Take(std::move(read));
  return true;
}

}  // namespace

void Q52230Vst::StartChunkArchives() {
  chunkArchives = std::make_shared<CArchiveMemo>(synth->GetRawChunkPtr(), ArchivedBlocksOfAllBanks());
  zemra::archive_worker::Acquire();
  archiveWorker = true;
  // A one-shot timer that changes arm: no look runs while nothing changes.
  if (InstallEventLoopTimer(GetCurrentEventLoop(), kEventDurationForever, 0, &OnArchiveTimer, this, &archiveTimer) !=
      noErr)
    archiveTimer = nullptr;
  ArmArchiveLook(kArchiveFirstLook);
  for (ISection* section : ArchivedSections()) section->AdviseSink(this);
}

void Q52230Vst::StopChunkArchives() {
  if (synth)
    for (ISection* section : ArchivedSections()) section->UnadviseSink(this);
  if (archiveTimer) RemoveEventLoopTimer(archiveTimer);
  archiveTimer = nullptr;
  archiveLookArmed = false;
  // The jobs queued for this instance hold the memo, not the instance.
  if (archiveWorker) zemra::archive_worker::Release();
  archiveWorker = false;
  chunkArchives.reset();
}

std::vector<ISection*> Q52230Vst::ArchivedSections() const {
  std::vector<ISection*> sections;
  if (!synth) return sections;
  for (ISection* section : {static_cast<ISection*>(synth->GetDrumKits()), static_cast<ISection*>(synth->GetArpPatterns())})
    if (section) sections.push_back(section);
  return sections;
}

void Q52230Vst::OnSectionChanged(ISection* section) {
  for (ISection* archived : ArchivedSections())
    if (section == archived) return ArchiveChangesSoon();
  RefreshParameterMirror();
}

void Q52230Vst::ArchiveChangesSoon() {
  // One event for a run of changes; the main thread runs it at once when it is the caller.
  if (!dispatch || archiveLookAsked.exchange(true)) return;
  dispatch->NotifyEvent(this, kEventArchiveLook, 0, false);
}

void Q52230Vst::ArmArchiveLook(EventTimerInterval delay) {
  if (!archiveTimer || archiveLookArmed) return;
  if (SetEventLoopTimerNextFireTime(archiveTimer, delay) == noErr) archiveLookArmed = true;
}

void Q52230Vst::OnArchiveLookAsked() {
  archiveLookAsked = false;
  ArmArchiveLook(kArchivePace);
}

// Copies of the blocks that changed go to the worker; the image is held still only for the compare and copy.
void Q52230Vst::OnArchiveTimer(EventLoopTimerRef, void* self) {
  auto* effect = static_cast<Q52230Vst*>(self);
  effect->archiveLookArmed = false;
  const std::shared_ptr<CArchiveMemo>& memo = effect->chunkArchives;
  if (!memo || !effect->synth) return;
  std::vector<CArchiveMemo::Work> changed;
  {
    CLumOptionalAutoLock still(ImageLockOf(effect->synth));
    changed = memo->TakeChanged();
  }
  for (CArchiveMemo::Work& work : changed)
    zemra::archive_worker::Post([memo, work = std::move(work)] { memo->Make(work); });
  // A block copied earlier and still in work is not copied again until it is made: look again then.
  if (!changed.empty() || memo->Working()) effect->ArmArchiveLook(kArchivePace);
}

bool Q52230Vst::ChunkArchivesBusy() const {
  return archiveLookArmed || archiveLookAsked.load() || (chunkArchives && chunkArchives->Working());
}

bool Q52230Vst::ChunkArchivesCurrent() {
  if (!chunkArchives || !synth) return false;
  CLumOptionalAutoLock still(ImageLockOf(synth));
  return chunkArchives->Current();
}

int32_t Q52230Vst::getChunk(void** data, bool isPreset) {
  using zemra::plugin::HostCall;
  *data = nullptr;
  if (!synth || !session) return 0;
  TakeHostParametersForSave();
  // Until the instrument holds a restored state, the host reads back what it gave, not what it replaces.
  if (!isPreset) {
    if (const std::string* held = session->HeldRestore()) {
      session->ChunkSaved(GetHostKind());
      *data = const_cast<char*>(held->data());
      return int32_t(held->size());
    }
    session->ForgetRestore();
  }
  FTYPE type = FTYPE_SELECTEDBANKS;
  if (isPreset) {
    switch (synth->GetSoundMode()) {
      case eModeProgPlay:
        type = FTYPE_PROGRAM;
        break;
      case eModeCombiPlay:
        type = FTYPE_COMBI;
        break;
      case eModeMulti:
        type = FTYPE_MULTI;
        break;
      default:
        type = FTYPE_NONE;
        break;
    }
  }
  // The stream grows as it is written: no state is too large for it.
  std::ostringstream out(std::ios::binary);
  // While a receive fills the image the background cannot keep up, and compressing a changed block here (the
  // drum kits alone) takes longer than a host may wait: such a chunk stores those blocks as they are.
  const bool storesMissing = synth->ReceivingAll();
  CArchiveMemo::Use archives(chunkArchives.get(), storesMissing);
  if (!synth->SaveStream(out, type, 0)) return 0;
  // What it stored as it is the background makes for the next chunk.
  if (storesMissing) ArchiveChangesSoon();
  std::string& buffer = isPreset ? presetChunk : bankChunk;
  buffer = std::move(out).str();
  session->ChunkSaved(GetHostKind());
  *data = buffer.data();
  return int32_t(buffer.size());
}

// A value the host set from another thread just before saving belongs in the save, not only after the next
// tick. Inside a transfer's loop it stays pending as well: what the transfer brings in would overwrite it,
// and the tick after the transfer applies it again.
void Q52230Vst::TakeHostParametersForSave() {
  if (compat::EventLoopDepth() <= 1) return ApplyHostParameters();
  const uint32_t set = hostParametersSet.load();
  for (int32_t index = 0; index < kNumParams; ++index)
    if (set & (1u << index)) ApplyParameter(index, hostParameters[index].load());
}

// Every chunk is checked whole before it is answered: one that is not ours, not of the kind the call names, or
// that does not decode to its last byte changes nothing and sends nothing.
int32_t Q52230Vst::setChunk(void* data, int32_t size, bool isPreset) {
  using zemra::plugin::Does;
  using zemra::plugin::HostCall;
  const vstchunk::Kind kind = isPreset ? vstchunk::Kind::Preset : vstchunk::Kind::Bank;
  if (const char* refused = vstchunk::CheckChunk(data, size, kind)) {
    TRACE("SetChunk refused: %s\n", refused);
    return 0;
  }
  if (!synth || !session) return 0;
  const Does does = session->What(isPreset ? HostCall::SetPresetChunk : HostCall::SetBankChunk);
  if (does == Does::Nothing) return 0;
  // While a song plays the instrument cannot take a state: keep it for when the song stops.
  if (synth->GetMode() == eModeMulti && synth->GetSongRunning()) {
    if (const char* refused = vstchunk::DecodeChunk(data, size, kind)) {
      TRACE("SetChunk refused: %s\n", refused);
      return 0;
    }
    std::lock_guard<std::mutex> hold(pendingLock);
    pendingChunk.assign(static_cast<const char*>(data), size_t(size));
    pendingIsPreset = isPreset;
    return 1;
  }
  {
    std::lock_guard<std::mutex> hold(pendingLock);
    pendingChunk.clear();
  }
  if (!isPreset) return TakeRestore(data, size_t(size), does == Does::RestoreAndSend);
  if (does == Does::LoadNow) return LoadChunk(data, size_t(size), isPreset);
  // Loaded once what runs under the call is over: checked now, so that the answer says whether it will be.
  if (const char* refused = vstchunk::DecodeChunk(data, size, kind)) {
    TRACE("SetChunk refused: %s\n", refused);
    return 0;
  }
  LoadChunkLater(data, size_t(size));
  return 1;
}

void Q52230Vst::LoadChunkLater(const void* data, size_t size) {
  auto bytes = std::make_shared<std::string>(static_cast<const char*>(data), size);
  session->CallQueued();
  zemra::message_thread::Post([this, bytes] {
    session->QueuedCallRan();
    LoadChunk(bytes->data(), bytes->size(), true);
    if (hostParametersSet.load()) compat::RequestIdleTick();
  });
}

int32_t Q52230Vst::TakeRestore(const void* data, size_t size, bool send) {
  TRACE("SetChunk(restore)\n");
  vstchunk::BoundedReader in(data, size);
  if (!LoadTakingArchives(chunkArchives.get(), [&] { return synth->TakeRestore(in); })) return 0;
  ArchiveChangesSoon();
  session->RestoreTaken(data, size, synth->GetCurSound(true).number, GetHostKind());
  RefreshParameterMirror();
  if (send) {
    session->SendQueued();
    zemra::message_thread::Post([this] {
      session->SendOver();
      session->SendRestore();
    });
  }
  return 1;
}

int32_t Q52230Vst::LoadChunk(const void* data, size_t size, bool isPreset) {
  TRACE("SetChunk(%s)\n", isPreset ? "preset" : "bank");
  vstchunk::BoundedReader in(data, size);
  if (!LoadTakingArchives(chunkArchives.get(), [&] { return synth->LoadStreamFromHost(in, isPreset, IsHostRTASWrapper()); }))
    return 0;
  ArchiveChangesSoon();
  (isPreset ? presetChunk : bankChunk).assign(static_cast<const char*>(data), size);
  session->ChunkLoaded(synth->GetCurSound(true).number, GetHostKind());
  TRACE("ChunkBaseCount = %d\n", GetHostKind().setChunkBaseCount);
  return 1;
}

void Q52230Vst::OnRemoteSynthSeqStateChanged(IRemoteSynth*, bool songRunning) {
  if (songRunning) return;
  std::string chunk;
  bool isPreset;
  {
    std::lock_guard<std::mutex> hold(pendingLock);
    chunk.swap(pendingChunk);
    isPreset = pendingIsPreset;
  }
  if (!chunk.empty()) LoadChunk(chunk.data(), chunk.size(), isPreset);
}
