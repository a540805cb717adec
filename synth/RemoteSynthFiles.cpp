// The synth model's side of loading and saving: the file operations run in CFileLoader over the
// model, which gives it the image, the link, the sections and its events.
#include <cstring>

#include "persist/DirtyFlagSet.h"
#include "persist/FileLoader.h"
#include "synth/RemoteSynthImpl.h"

namespace Q52230 {

// Each entry point below builds one on the stack for a single call. It holds a plain reference and
// no state of its own, so it must not outlive the model or be kept between operations.
class CRemoteSynthImpl::FileHost : public IFileLoadHost {
 public:
  explicit FileHost(CRemoteSynthImpl& model) : m(model) {}

  CHUNK_REMOTESYNTH* Image() override { return m.image.get(); }
  // Banks up to eBankF are read from `from`, the image handed in, while later banks come from the
  // model's own storage. A bank that neither lookup accepts gives false. The drum track check in
  // LoadProgramFromStorage looks in the model's banks even when the program itself came from
  // `from`.
  bool LoadProgram(CHUNK_PROG* dst, CHUNK_REMOTESYNTH& from, int bank, int number) override {
    const CHUNK_PROG* src = bank <= eBankF ? m.GetProgramFromBuffer(&from, eBankID(bank), number)
                                           : m.GetProgramFromStorage(eBankID(bank), number);
    return src && m.LoadProgramFromStorage(dst, src);
  }
  IRemoteMIDI* Link() override { return m.link.get(); }
  bool OpenProgressWindow() override { return m.OpenProgressWindow(); }
  const CHUNK_SEQCTRL* SongControl() override { return &m.songControl; }
  // A restored state is read in without being sent: the connection or SendRestore sends it.
  bool Connected() override { return m.connected && !m.Restore().ReadingRestore(); }
  bool Initializing() override { return m.nowInitializing; }
  int VirtualMode() override { return m.virtualMode; }
  void SetModes(int virtualMode, int soundMode) override {
    m.virtualMode = uint8_t(virtualMode);
    m.soundMode = uint8_t(soundMode);
  }
  bool IsEnableProgramBank(int bank) override { return m.IsEnableProgramChangeBank(eModeProgPlay, eBankID(bank)); }
  void SetMultiTrack(int track) override { m.multi.SetCurTrack(track); }
  // `filter` must have room for the whole of f.b, since the copy takes no length from the caller.
  // Byte 10 is set after m.setup.BuildFilter so that this value is the one that stands.
  void BuildFilter(uint8_t* filter) override {
    FXBFILTERINFO f{};
    m.setup.BuildFilter(&f);
    // The global record travels in the bank chunk when its transfer switch is on.
    f.b[10] = m.setup.IsOn(SETUP_ALLSW) || m.setup.IsOn(SETUP_GLOBALSW) ? 1 : 0;
    std::memcpy(filter, f.b, sizeof f.b);
  }
  void SaveRealtimeState(uint8_t* rtc) override { m.rtc.SaveStat(rtc); }
  void RestoreRealtimeState(const uint8_t* rtc) override { m.rtc.RestoreStat(rtc, 0xFF); }
  // Connect reads it on the main thread; a host's chunk may load on another.
  void SetPendingRealtimeState(const uint8_t* rtc) override {
    CLumAutoLock imageGuard(m.imageLock);
    std::memcpy(m.savedRTCStat, rtc, sizeof m.savedRTCStat);
  }
  int SendAllByDirtyFlags(CHUNK_REMOTESYNTH* copy, const CDirtyFlagSet& dirty) override {
    return m.HandleSendAll_withDirtyFlag(*copy, "Transmitting...", true, dirty);
  }
  int SendAllBySetup(CHUNK_REMOTESYNTH* copy) override {
    return m.HandleSendAll_withSoftwareSetup(*copy, "Transmitting...", false);
  }
  void LockImage() override { m.imageLock.Lock(); }
  void UnlockImage() override {
    // PublishMode runs before the unlock, so no other thread can take the image lock between the
    // end of the change and this call. Swapping the two lines would open that gap.
    m.PublishMode();
    m.imageLock.Unlock();
  }
  void ApplyAll() override { m.OnApplyAll(); }
  // The solo state is reset before the sections are told of the new data, and tone adjust is set
  // up last. CombinationReloaded follows the same order but has no tone adjust step.
  void ProgramReloaded() override {
    m.progPlay.InitSolo();
    m.progPlay.OnReinitialized(nullptr);
    m.progEdit.OnReinitialized(nullptr);
    m.progPlay.InitToneAdjust();
  }
  void CombinationReloaded() override {
    m.combiPlay.InitSolo();
    m.combiPlay.OnReinitialized(nullptr);
    m.combiEdit.OnReinitialized(nullptr);
  }
  void MultiReloaded() override { m.multi.OnReinitialized(nullptr); }
  void DrumKitsReloaded() override { m.drumKits.FireOnSectionReinitialized(); }
  void ArpPatternsReloaded() override { m.arpPatterns.FireOnSectionReinitialized(); }
  void PostCurSound() override {
    // Bank and number are packed into one long for OnAsyncEvent to split again: bank 2, number 5
    // becomes 0x0205.
    const SSoundIndex sound = m.GetCurSound(true);
    m.Post(RSEVENT_CURSOUND, (long(sound.bank) << 8) | sound.number);
  }
  // `param` must already be packed as OnAsyncEvent expects: mode in bits 16 to 23, bank in bits 8
  // to 15 and number in the low byte.
  void PostBankList(long param) override { m.Post(RSEVENT_BANKLIST, param); }
  void SetRecallPending() override { m.Restore().RestoreUnsent(); }
  void Report(const std::string& sentence) override { m.SetStatus(sentence.c_str()); }

 private:
  CRemoteSynthImpl& m;
};

int CRemoteSynthImpl::LoadStream(std::istream& stream, unsigned int index, bool loadOnly, bool fromHost,
                                 CDirtyFlagSet& dirty) {
  FileHost host(*this);
  return CFileLoader(host).LoadStream(stream, index, loadOnly, fromHost, dirty);
}

bool CRemoteSynthImpl::LoadStreamFromHost(std::istream& stream, bool isProgramChunk, bool onlyWhenChanged) {
  FileHost host(*this);
  return CFileLoader(host).LoadStreamFromHost(stream, isProgramChunk, onlyWhenChanged);
}

int CRemoteSynthImpl::SaveStream(std::ostream& stream, FTYPE type, unsigned int index) {
  FileHost host(*this);
  return CFileLoader(host).SaveStream(stream, type, index);
}

int CRemoteSynthImpl::LoadFile(const char* path, unsigned int index) {
  // The old status is cleared first, so whatever Report sets during the load belongs to this file.
  // The stream versions above leave the status as it was.
  SetStatus("");
  FileHost host(*this);
  return CFileLoader(host).LoadFile(path, index);
}

int CRemoteSynthImpl::SaveFile(const char* path, FTYPE type, unsigned int index) {
  SetStatus("");
  FileHost host(*this);
  return CFileLoader(host).SaveFile(path, type, index);
}

// The constructor calls this as its last step and keeps the result in autoLoaded. The status text
// is not cleared here, unlike in LoadFile.
bool CRemoteSynthImpl::AutoLoadData(const char* path) {
  FileHost host(*this);
  return CFileLoader(host).AutoLoadData(path);
}

}  // namespace Q52230
