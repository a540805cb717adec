// What a file load needs of the model when nothing else listens: an image, no link, and every notice and
// send taken and dropped. Tools and fuzz targets override what they watch.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "model/RemoteSynthChunk.h"
#include "persist/FileLoader.h"

namespace Q52230 {

class QuietFileLoadHost : public IFileLoadHost {
 public:
  // Borrows the image: the pointer is kept and handed out by Image(), never freed here, so the
  // image must outlive the host's use.
  explicit QuietFileLoadHost(CHUNK_REMOTESYNTH* image) : image_(image) {}
  CHUNK_SEQCTRL control{};

  CHUNK_REMOTESYNTH* Image() override { return image_; }
  bool LoadProgram(CHUNK_PROG* dst, CHUNK_REMOTESYNTH& from, int bank, int number) override {
    // A bank or number equal to its count is already out of range: it is refused before the array
    // is indexed, and dst stays as it was.
    if (bank < 0 || bank >= int(NUM_PROGBANKS) || number < 0 || number >= int(NUM_PER_BANK)) return false;
    *dst = from.prog[bank][number];
    return true;
  }
  IRemoteMIDI* Link() override { return nullptr; }
  // Hands out the public member itself, so what a test writes in control is what the loader reads.
  const CHUNK_SEQCTRL* SongControl() override { return &control; }
  bool Connected() override { return false; }
  bool Initializing() override { return false; }
  int VirtualMode() override { return 2; }
  void SetModes(int, int) override {}
  // Both ends count, so 0 to 16 are seventeen banks; LoadProgram checks against NUM_PROGBANKS
  // instead.
  bool IsEnableProgramBank(int bank) override { return bank >= 0 && bank <= 16; }
  void SetMultiTrack(int) override {}
  // The caller's buffer must hold at least 12 bytes.
  void BuildFilter(uint8_t* filter) override { std::memset(filter, 0, 12); }
  // Writes 128 zero bytes into the caller's buffer, and RestoreRealtimeState drops whatever comes
  // back.
  void SaveRealtimeState(uint8_t* rtc) override { std::memset(rtc, 0, 128); }
  void RestoreRealtimeState(const uint8_t*) override {}
  void SetPendingRealtimeState(const uint8_t*) override {}
  int SendAllByDirtyFlags(CHUNK_REMOTESYNTH*, const CDirtyFlagSet&) override { return 0; }
  int SendAllBySetup(CHUNK_REMOTESYNTH*) override { return 0; }
  void LockImage() override {}
  void UnlockImage() override {}
  void ApplyAll() override {}
  void ProgramReloaded() override {}
  void CombinationReloaded() override {}
  void MultiReloaded() override {}
  void DrumKitsReloaded() override {}
  void ArpPatternsReloaded() override {}
  void PostCurSound() override {}
  void PostBankList(long) override {}
  void SetRecallPending() override {}
  void Report(const std::string&) override {}

 private:
  CHUNK_REMOTESYNTH* image_;
};

}  // namespace Q52230
