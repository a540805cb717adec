// The instrument's side of the wire on arbitrary bytes: they leave the simulated instrument's port on the
// virtual MIDI system and pass the port's byte parser, the link's reassembly, classification and receive
// dispatch into the synth model's handlers (dumps, parameter changes, modes, notices, sample names). The
// model connects once; each input goes out whole and everything it set off ends before the next one.
// Every message the port hands the link, and every body or message the link hands the model, is copied
// into an allocation of exactly its size on the way, so a read past its end is reported.
#include <cstdlib>
#include <memory>
#include <sched.h>
#include <string>
#include <utility>
#include <vector>

#include "compat/Clock.h"
#include "compat/midi/VirtualMIDI.h"
#include "compat/toolbox/CarbonEvents.h"
#include "compat/toolbox/Headless.h"
#include "compat/toolbox/EventLoop.h"
#include "remote/RemoteMIDIImpl.h"
#include "sim/SimInstrument.h"
#include "synth/RemoteSynthImpl.h"
#include "tests/fuzz/Exact.h"
#include "tests/support/TempFolder.h"

namespace {

using fuzz::Exact;
using namespace Q52230;

// The model's handlers, each message or body they are handed in an exact copy.
class ExactCallback : public IRemoteMIDICallback {
 public:
  IRemoteMIDICallback* to = nullptr;

  int OnRcvShortMsg(IRemoteMIDI* link, long long time, const void* data, unsigned int size,
                    eChgSource source) override {
    const Exact e(data, size);
    return to->OnRcvShortMsg(link, time, e.data(), size, source);
  }
  int OnRcvProgramChange(IRemoteMIDI* link, eBankID bank, unsigned int number) override {
    return to->OnRcvProgramChange(link, bank, number);
  }
  int OnRcvModeAndState(IRemoteMIDI* link, const MODEANDSTATE* state) override {
    return to->OnRcvModeAndState(link, state);
  }
  int OnRcvCurProgDump(IRemoteMIDI* link, const void* data, unsigned int size) override {
    const Exact e(data, size);
    return to->OnRcvCurProgDump(link, e.data(), size);
  }
  int OnRcvProgDump(IRemoteMIDI* link, eBankID bank, int number, const void* data, unsigned int size) override {
    const Exact e(data, size);
    return to->OnRcvProgDump(link, bank, number, e.data(), size);
  }
  int OnRcvCurCombiDump(IRemoteMIDI* link, const void* data, unsigned int size) override {
    const Exact e(data, size);
    return to->OnRcvCurCombiDump(link, e.data(), size);
  }
  int OnRcvCombiDump(IRemoteMIDI* link, eBankID bank, int number, const void* data, unsigned int size) override {
    const Exact e(data, size);
    return to->OnRcvCombiDump(link, bank, number, e.data(), size);
  }
  int OnRcvCurSongTimbreDump(IRemoteMIDI* link, const void* data, unsigned int size) override {
    const Exact e(data, size);
    return to->OnRcvCurSongTimbreDump(link, e.data(), size);
  }
  int OnRcvSongTimbreDump(IRemoteMIDI* link, int song, const void* data, unsigned int size) override {
    const Exact e(data, size);
    return to->OnRcvSongTimbreDump(link, song, e.data(), size);
  }
  int OnRcvSongCtrlDump(IRemoteMIDI* link, int song, const void* data, unsigned int size) override {
    const Exact e(data, size);
    return to->OnRcvSongCtrlDump(link, song, e.data(), size);
  }
  int OnRcvSongEventDump(IRemoteMIDI* link, int song, const void* data, unsigned int size) override {
    const Exact e(data, size);
    return to->OnRcvSongEventDump(link, song, e.data(), size);
  }
  int OnRcvGlobalDump(IRemoteMIDI* link, const void* data, unsigned int size) override {
    const Exact e(data, size);
    return to->OnRcvGlobalDump(link, e.data(), size);
  }
  int OnRcvDrumkitDump(IRemoteMIDI* link, eBankID bank, int kit, const void* data, unsigned int size) override {
    const Exact e(data, size);
    return to->OnRcvDrumkitDump(link, bank, kit, e.data(), size);
  }
  int OnRcvArpPatternDump(IRemoteMIDI* link, int pattern, const void* data, unsigned int size) override {
    const Exact e(data, size);
    return to->OnRcvArpPatternDump(link, pattern, e.data(), size);
  }
  int OnRcvPCMBankExistInfo(IRemoteMIDI* link, int status, SMSDSBankDumpInfo* info) override {
    return to->OnRcvPCMBankExistInfo(link, status, info);
  }
  int OnRcvPCMBankInfoBankListDump(IRemoteMIDI* link, bool multisamples, SMSDSBankDumpInfo* info, const void* data,
                                   unsigned int size) override {
    const Exact e(data, size);
    return to->OnRcvPCMBankInfoBankListDump(link, multisamples, info, e.data(), size);
  }
  int OnRcvPCMBankInfoSampleNameListDump(IRemoteMIDI* link, bool multisamples, int bank, SMSDSBankDumpInfo* info,
                                         const void* data, unsigned int size) override {
    const Exact e(data, size);
    return to->OnRcvPCMBankInfoSampleNameListDump(link, multisamples, bank, info, e.data(), size);
  }
  int OnRcvNotifyExPCMBankChanged() override { return to->OnRcvNotifyExPCMBankChanged(); }
  int OnRcvMasterVolumeChange(IRemoteMIDI* link, unsigned int volume) override {
    return to->OnRcvMasterVolumeChange(link, volume);
  }
  int OnRcvModeChange(IRemoteMIDI* link, eMode mode) override { return to->OnRcvModeChange(link, mode); }
  int OnRcvParamChange(IRemoteMIDI* link, unsigned char mode, int pid, int value) override {
    return to->OnRcvParamChange(link, mode, pid, value);
  }
  int OnRcvDrumkitParamChange(IRemoteMIDI* link, unsigned int kit, unsigned int sub, int parameter,
                              int value) override {
    return to->OnRcvDrumkitParamChange(link, kit, sub, parameter, value);
  }
  int OnRcvArpPatternParamChange(IRemoteMIDI* link, unsigned int pattern, int parameter, unsigned int sub, int value,
                                 int tag) override {
    return to->OnRcvArpPatternParamChange(link, pattern, parameter, sub, value, tag);
  }
  int OnRcvTimbreSound(IRemoteMIDI* link, int mode, int track, int bank, int program) override {
    return to->OnRcvTimbreSound(link, mode, track, bank, program);
  }
  int GetCurTimbreMIDICh(IRemoteMIDI* link, int mode, int track) override {
    return to->GetCurTimbreMIDICh(link, mode, track);
  }
  int OnRcvPlayStopContinue(IRemoteMIDI* link, int status, bool running, bool previouslyRunning) override {
    return to->OnRcvPlayStopContinue(link, status, running, previouslyRunning);
  }
};

// The link, taking each message from the port in an exact copy and connecting the model through the copies.
class ExactLink : public CRemoteMIDIImpl {
 public:
  bool Connect(IRemoteMIDICallback* cb, bool standalone) override {
    return CRemoteMIDIImpl::Connect(Through(cb), standalone);
  }
  bool Connect(IRemoteMIDICallback* cb, bool standalone, std::string portName) override {
    return CRemoteMIDIImpl::Connect(Through(cb), standalone, std::move(portName));
  }
  bool Connect(IRemoteMIDICallback* cb, bool standalone, std::string inName, std::string outName) override {
    return CRemoteMIDIImpl::Connect(Through(cb), standalone, std::move(inName), std::move(outName));
  }
  void OnMIDIShort(IMIDIIn* from, long long time, const void* data, unsigned int size) override {
    const Exact e(data, size);
    CRemoteMIDIImpl::OnMIDIShort(from, time, e.data(), size);
  }
  void OnMIDILong(IMIDIIn* from, long long time, const void* data, unsigned int size) override {
    const Exact e(data, size);
    CRemoteMIDIImpl::OnMIDILong(from, time, e.data(), size);
  }

 private:
  IRemoteMIDICallback* Through(IRemoteMIDICallback* cb) {
    if (!cb || cb == &copies) return cb;
    copies.to = cb;
    return &copies;
  }
  ExactCallback copies;
};

// An undefined system common status: ends a message the input left open without delivering anything.
constexpr uint8_t kEndOpenMessage = 0xF5;

struct Connected {
  Connected() {
    // Preferences and data of this run only.
    const std::string& dir = testsupport::ProcessTempFolder("zemra-fuzz-link");
    if (dir.empty()) std::abort();
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    setenv("XDG_DATA_HOME", dir.c_str(), 1);
    compat::SetTimeScale(20);
    // Questions the bytes raise (a sample bank changed, ...) are answered as a user who cancels.
    compat::headless::SetUnscriptedModalHandler([](const std::string&) {});
    if (!sim.Register()) std::abort();
    link = new ExactLink;
    model = std::make_unique<Q52230::CRemoteSynthImpl>(nullptr, link);
    if (!model->Connect(false, false)) std::abort();
  }

  // Until the port has delivered everything, the instrument has answered what the model asked, the
  // notices are handled and the main thread has run every event posted meanwhile. A fault is then charged
  // to the input that caused it, not to the next one, and libFuzzer's leak check (a scan of the whole
  // heap after any input that ends with more allocations than it freed) runs only where something stayed.
  void Settle() {
    for (int round = 0; round < 100000; ++round) {
      // The source again after the destination: the instrument answers on it while it reads.
      if (!compat::midi::WaitEndpointIdle(sim.Source(), 60'000'000) ||
          !compat::midi::WaitEndpointIdle(sim.Destination(), 60'000'000) ||
          !compat::midi::WaitEndpointIdle(sim.Source(), 60'000'000))
        std::abort();
      if (!link->NoticesHandled()) {
        sched_yield();
        continue;
      }
      compat::PumpPendingEvents();
      if (GetNumEventsInQueue(GetMainEventQueue()) == 0 && link->NoticesHandled()) return;
    }
    std::abort();  // the link never came to rest
  }

  zemra::sim::SimInstrument sim{zemra::sim::SimInstrument::Options{.seed = 7, .globalChannel = 0, .portName = ""}};
  Q52230::CRemoteMIDIImpl* link = nullptr;  // the model's
  std::unique_ptr<Q52230::CRemoteSynthImpl> model;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto* world = new Connected;
  if (size == 0) return 0;
  // Each input stands alone: nothing it leaves unfinished runs on into the next.
  std::vector<uint8_t> bytes(data, data + size);
  bytes.push_back(kEndOpenMessage);
  compat::midi::VirtualDeviceSend(world->sim.Device(), 0, bytes.data(), bytes.size());
  world->Settle();
  return 0;
}
