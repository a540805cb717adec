#pragma once
// A stand-in for the synth model's receiving side: every dump the link hands over is checked against its
// record size and copied into a memory image of the editor's layout. Used by the receive tool and the
// link's tests; the real synth model comes with its own subsystem.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "model/RemoteSynthChunk.h"
#include "remote/IRemoteMIDI.h"

namespace zemra::tools {

class ImageReceiver : public Q52230::IRemoteMIDICallback {
 public:
  // Called on the MIDI receive thread after each accepted dump: what it was and its body size.
  using Listener = std::function<void(const std::string& what, uint32_t bytes)>;

  ImageReceiver();
  void SetListener(Listener l) { listener = std::move(l); }

  const Q52230::CHUNK_REMOTESYNTH& Image() const { return *image; }
  uint64_t BytesReceived() const { return bytes; }
  uint32_t DumpsReceived() const { return dumps; }
  uint32_t DumpsRefused() const { return refused; }
  // Compares what was received with the instrument's memory, read through `read(offset, size)` in the
  // image layout: every area the whole-memory steps fill, and each song the instrument holds (only those).
  // Returns the names of the areas that differ.
  std::vector<std::string> Differences(const std::function<std::vector<uint8_t>(size_t, size_t)>& read) const;

  int OnRcvShortMsg(Q52230::IRemoteMIDI*, long long, const void*, unsigned int, Q52230::eChgSource) override;
  int OnRcvProgramChange(Q52230::IRemoteMIDI*, Q52230::eBankID, unsigned int) override;
  int OnRcvModeAndState(Q52230::IRemoteMIDI*, const Q52230::MODEANDSTATE*) override;
  int OnRcvCurProgDump(Q52230::IRemoteMIDI*, const void*, unsigned int) override;
  int OnRcvProgDump(Q52230::IRemoteMIDI*, Q52230::eBankID, int, const void*, unsigned int) override;
  int OnRcvCurCombiDump(Q52230::IRemoteMIDI*, const void*, unsigned int) override;
  int OnRcvCombiDump(Q52230::IRemoteMIDI*, Q52230::eBankID, int, const void*, unsigned int) override;
  int OnRcvCurSongTimbreDump(Q52230::IRemoteMIDI*, const void*, unsigned int) override;
  int OnRcvSongTimbreDump(Q52230::IRemoteMIDI*, int, const void*, unsigned int) override;
  int OnRcvSongCtrlDump(Q52230::IRemoteMIDI*, int, const void*, unsigned int) override;
  int OnRcvSongEventDump(Q52230::IRemoteMIDI*, int, const void*, unsigned int) override;
  int OnRcvGlobalDump(Q52230::IRemoteMIDI*, const void*, unsigned int) override;
  int OnRcvDrumkitDump(Q52230::IRemoteMIDI*, Q52230::eBankID, int, const void*, unsigned int) override;
  int OnRcvArpPatternDump(Q52230::IRemoteMIDI*, int, const void*, unsigned int) override;
  int OnRcvPCMBankExistInfo(Q52230::IRemoteMIDI*, int, Q52230::SMSDSBankDumpInfo*) override;
  int OnRcvPCMBankInfoBankListDump(Q52230::IRemoteMIDI*, bool, Q52230::SMSDSBankDumpInfo*, const void*,
                                   unsigned int) override;
  int OnRcvPCMBankInfoSampleNameListDump(Q52230::IRemoteMIDI*, bool, int, Q52230::SMSDSBankDumpInfo*, const void*,
                                         unsigned int) override;
  int OnRcvNotifyExPCMBankChanged() override;
  int OnRcvMasterVolumeChange(Q52230::IRemoteMIDI*, unsigned int) override;
  int OnRcvModeChange(Q52230::IRemoteMIDI*, Q52230::eMode) override;
  int OnRcvParamChange(Q52230::IRemoteMIDI*, unsigned char, int, int) override;
  int OnRcvDrumkitParamChange(Q52230::IRemoteMIDI*, unsigned int, unsigned int, int, int) override;
  int OnRcvArpPatternParamChange(Q52230::IRemoteMIDI*, unsigned int, int, unsigned int, int, int) override;
  int OnRcvTimbreSound(Q52230::IRemoteMIDI*, int, int, int, int) override;
  int GetCurTimbreMIDICh(Q52230::IRemoteMIDI*, int, int) override;
  int OnRcvPlayStopContinue(Q52230::IRemoteMIDI*, int, bool, bool) override;

 private:
  // Copies a body of exactly `size` bytes to `to`; refuses any other length.
  int Take(const std::string& what, void* to, uint32_t size, const void* data, unsigned int received);

  std::unique_ptr<Q52230::CHUNK_REMOTESYNTH> image;
  Listener listener;
  uint64_t bytes = 0;
  uint32_t dumps = 0;
  uint32_t refused = 0;
};

struct ReceiveStep {
  const char* what;
  int32_t (*run)(Q52230::IRemoteMIDI& link);
};

// Every bank dump of the instrument's memory in turn, then its three edit buffers.
const std::vector<ReceiveStep>& WholeMemorySteps();

}  // namespace zemra::tools
