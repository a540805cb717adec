#pragma once
// The editor commands' tests: a link double that writes every transfer, request, caption and
// progress-window call into one log, answers each operation with a result the test chooses, and can
// play the instrument's reply back into the model before the request returns.
#include <cstring>
#include <functional>
#include <map>
#include <string>

#include "synth/RemoteSynthCommands.h"
#include "tests/synth/SynthTestSupport.h"

namespace synthtest {

class CommandLink : public fake::RemoteMIDI {
 public:
  Log log;
  std::map<std::string, int32_t> results;  // by operation name; 0 when not listed
  // Run inside an operation before it returns (a reply arriving), by operation name.
  std::map<std::string, std::function<void()>> replies;
  // The body of the last dump of each kind, as it went out.
  std::map<std::string, std::vector<uint8_t>> bodies;
  bool opensWindow = true;
  bool windowOpen = false;

  bool UIActivate() override {
    log.push_back("activate");
    if (windowOpen || !opensWindow) return false;
    return windowOpen = true;
  }
  void UIDeactivate() override {
    log.push_back("deactivate");
    windowOpen = false;
  }
  bool UIConfigure(const char* caption, unsigned, unsigned, unsigned) override {
    log.push_back(std::string("caption ") + caption);
    return true;
  }
  void UIProgress(unsigned, unsigned, const char* text) override { log.push_back(std::string("text ") + text); }
  bool Connect(Q52230::IRemoteMIDICallback*, bool) override { return true; }

  int32_t SendCurProgDumpReq() override { return Op("SendCurProgDumpReq"); }
  int32_t SendProgDumpReq(Q52230::eBankID b, int n) override { return Op("SendProgDumpReq", b, n); }
  int32_t SendCurCombiDumpReq() override { return Op("SendCurCombiDumpReq"); }
  int32_t SendCombiDumpReq(Q52230::eBankID b, int n) override { return Op("SendCombiDumpReq", b, n); }
  int32_t SendCurSongTimbreDumpReq() override { return Op("SendCurSongTimbreDumpReq"); }
  int32_t SendSongTimbreCtrlDumpReq(int s) override { return Op("SendSongTimbreCtrlDumpReq", s); }
  int32_t SendSongDeleteDump(int s, const void*) override { return Op("SendSongDeleteDump", s); }
  int32_t SendGlobalDumpReq() override { return Op("SendGlobalDumpReq"); }
  int32_t SendDrumkitDumpReq(Q52230::eBankID b, int k) override { return Op("SendDrumkitDumpReq", b, k); }
  int32_t SendArpPatternDump(int p, const void*, unsigned size, bool store) override {
    return Op("SendArpPatternDump", p, int(size), store);
  }
  int32_t SendArpPatternDumpReq(int p) override { return Op("SendArpPatternDumpReq", p); }
  int32_t SendProgWriteReq(Q52230::eBankID b, int n) override { return Op("SendProgWriteReq", b, n); }
  int32_t SendCombiWriteReq(Q52230::eBankID b, int n) override { return Op("SendCombiWriteReq", b, n); }
  int32_t SendCurSongTimbreStoreReq() override { return Op("SendCurSongTimbreStoreReq"); }
  int32_t SendDrumKitStoreBankReq() override { return Op("SendDrumKitStoreBankReq"); }
  int32_t SendCurProgDump(const void* data, unsigned size) override {
    Keep("SendCurProgDump", data, size);
    return Op("SendCurProgDump", int(size));
  }
  int32_t SendProgDump(Q52230::eBankID b, int n, const void*, unsigned size, bool store) override {
    return Op("SendProgDump", b, n, int(size), store);
  }
  int32_t SendCurCombiDump(const void* data, unsigned size) override {
    Keep("SendCurCombiDump", data, size);
    return Op("SendCurCombiDump", int(size));
  }
  int32_t SendCombiDump(Q52230::eBankID b, int n, const void*, unsigned size, bool store) override {
    return Op("SendCombiDump", b, n, int(size), store);
  }
  int32_t SendCurSongTimbreDump(const void* data, unsigned size) override {
    Keep("SendCurSongTimbreDump", data, size);
    return Op("SendCurSongTimbreDump", int(size));
  }
  int32_t SendSongSetDump(int s, const void*, unsigned size, const void*, unsigned ctrl, const void*, unsigned events,
                          bool initialise) override {
    return Op("SendSongSetDump", s, int(size), int(ctrl), int(events), initialise);
  }
  int32_t SendSongTimbreDump(int s, const void*, unsigned size) override { return Op("SendSongTimbreDump", s, int(size)); }
  int32_t SendGlobalDump(const void*, unsigned size) override { return Op("SendGlobalDump", int(size)); }
  int32_t SendDrumkitDump(Q52230::eBankID b, int k, const void*, unsigned size, bool store) override {
    return Op("SendDrumkitDump", b, k, int(size), store);
  }
  int32_t SendGMSystemOn() override { return Op("SendGMSystemOn"); }
  int32_t SendSongSelect(unsigned char s) override { return Op("SendSongSelect", s); }
  int32_t SendModeChange(unsigned char) override { return 0; }
  int32_t SendParamChange(unsigned char mode, int id, int value) override {
    fake::RemoteMIDI::SendParamChange(mode, id, value);
    return 0;
  }
  // Short messages (the realtime knobs' control changes), kept apart from the transfer log.
  std::vector<std::vector<uint8_t>> shortMessages;
  int32_t SendShortMsg(long long, const void* data, unsigned size) override {
    const auto* b = static_cast<const uint8_t*>(data);
    shortMessages.emplace_back(b, b + size);
    return 0;
  }

  // The log without the progress-window lines.
  Log Transfers() const {
    Log out;
    for (const std::string& line : log)
      if (line.rfind("caption", 0) && line.rfind("text", 0) && line != "activate" && line != "deactivate")
        out.push_back(line);
    return out;
  }

 private:
  void Keep(const std::string& name, const void* data, unsigned size) {
    const auto* b = static_cast<const uint8_t*>(data);
    bodies[name].assign(b, b + size);
  }
  template <typename... A>
  int32_t Op(const std::string& name, A... args) {
    std::string line = name;
    ((line += " " + std::to_string(int(args))), ...);
    log.push_back(line);
    if (auto reply = replies.find(name); reply != replies.end() && reply->second) reply->second();
    auto found = results.find(name);
    return found == results.end() ? 0 : found->second;
  }
};

// A model over a command link, with its current sound mode and sound chosen by the test.
class CommandTest : public testing::Test {
 protected:
  static constexpr uint32_t kUntouched = 0x12345678u;

  void InMode(Q52230::eMode mode) { model->OnRcvModeChange(link, mode); }
  uint8_t* Cur() { return image.curState.b; }
  void SetCurrentProgram(int bank, int number) {
    Cur()[Q52230::OFS_CUR_PROGBANK] = uint8_t(bank);
    Cur()[Q52230::OFS_CUR_PROGNUMBER] = uint8_t(number);
  }
  void SetCurrentCombi(int bank, int number) {
    Cur()[Q52230::OFS_CUR_COMBIBANK] = uint8_t(bank);
    Cur()[Q52230::OFS_CUR_COMBINUMBER] = uint8_t(number);
  }
  void SetCurrentSong(int song) { Cur()[Q52230::OFS_CUR_SONGNUMBER] = uint8_t(song); }
  // Fills `size` bytes at `at` with a run that starts at `seed`, so that every byte tells where it came from.
  static void Mark(uint8_t* at, unsigned size, uint8_t seed) {
    for (unsigned i = 0; i < size; ++i) at[i] = uint8_t(seed + i);
  }
  bool Exec(int command, int a1 = 0, int a2 = 0, int a3 = 0, int a4 = 0) {
    status = kUntouched;
    return model->ExecCommand(command, a1, a2, a3, a4, &status);
  }

  TempPreferences preferences;
  RecordingSink sink;
  CommandLink* link = new CommandLink;
  std::unique_ptr<Q52230::CRemoteSynthImpl> model = std::make_unique<Q52230::CRemoteSynthImpl>(nullptr, link);
  Q52230::CHUNK_REMOTESYNTH& image = *model->GetRawChunkPtr();
  uint32_t status = kUntouched;
};

}  // namespace synthtest
