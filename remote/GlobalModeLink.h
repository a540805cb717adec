/*
 * Wraps one IRemoteMIDI in another, so that a caller can use this object wherever it would use the
 * link. Most overrides hand their arguments to `inner` and its result back unchanged. The two
 * single-parameter edits of kits and patterns are defined in the .cpp instead and go through
 * InGlobalMode, which tries the edit as it is and changes mode only on a kRemoteWrongMode answer.
 * Connection, mode and bank state stay with `inner`; nothing is cached here.
 */
#pragma once
// Drum-kit and arpeggio-pattern edits reach the instrument only in Global mode, and the link
// refuses them in any other mode. The synth model hands its sections this link over its own:
// around such an edit made in another mode it switches the instrument to Global mode and back,
// so that an edit of a kit or a pattern is never refused or lost. Everything else passes through.
#include <functional>
#include <utility>

#include "remote/IRemoteMIDI.h"

namespace Q52230 {

// A pure virtual added to IRemoteMIDI needs a forwarder here too, or this class becomes abstract
// and can no longer be created. A message that also needs Global mode should go through
// InGlobalMode rather than be forwarded plainly.
class CGlobalModeEditLink : public IRemoteMIDI {
 public:
  // `holdReplies(true)` before the switch to Global mode and `holdReplies(false)` once the
  // instrument is back: what it sends on its own around the switch is not the user's.
  explicit CGlobalModeEditLink(IRemoteMIDI& inner, std::function<void(bool)> holdReplies = {})
      : inner(inner), holdReplies(std::move(holdReplies)) {}

  // The progress window belongs to the wrapped link: a session begun through this object is the
  // same one seen through `inner`.
  bool UIActivate() override { return inner.UIActivate(); }
  void UIDeactivate() override { inner.UIDeactivate(); }
  bool UIIsActive() const override { return inner.UIIsActive(); }
  bool UIIsAborted() const override { return inner.UIIsAborted(); }
  bool UIConfigure(const char* text, unsigned int units, unsigned int span, unsigned int base) override {
    return inner.UIConfigure(text, units, span, base);
  }
  void UIProgress(unsigned int total, unsigned int position, const char* text) override {
    inner.UIProgress(total, position, text);
  }
  int UIWait(unsigned int ms) override { return inner.UIWait(ms); }
  // The callback is handed on as it is. This object does not put itself in the receive path, so
  // incoming messages reach the synth model without passing through here.
  bool Connect(IRemoteMIDICallback* callback, bool standalone) override { return inner.Connect(callback, standalone); }
  bool Connect(IRemoteMIDICallback* callback, bool standalone, std::string portName) override {
    return inner.Connect(callback, standalone, portName);
  }
  bool Connect(IRemoteMIDICallback* callback, bool standalone, std::string inName, std::string outName) override {
    return inner.Connect(callback, standalone, inName, outName);
  }
  void Disconnect() override { inner.Disconnect(); }
  // The output pointers go straight to `inner`, which alone decides what is filled in and what the
  // result means.
  bool GetConnectionState(MIDIDevKey* outKey, MIDIDevKey* inKey, DEVICEINQUIRYDATA* inquiry,
                          MODEANDSTATE* modeAndState) const override {
    return inner.GetConnectionState(outKey, inKey, inquiry, modeAndState);
  }
  void OnModeChanged() override { inner.OnModeChanged(); }
  void OnReinitialized() override { inner.OnReinitialized(); }
  // Asked afresh at each call, so during an edit's detour it gives whatever mode the link reports
  // at that moment, not the one the user was in.
  unsigned char GetMode() const override { return inner.GetMode(); }
  BnkPgmPair GetBnkPgmPair() const override { return inner.GetBnkPgmPair(); }
  int GetGlobalChannel() const override { return inner.GetGlobalChannel(); }
  // The pointer is the link's own; no copy is made here, so it lasts no longer than the link keeps
  // it.
  const MODEANDSTATE* GetModeAndState() const override { return inner.GetModeAndState(); }
  BankMap GetBankMap() override { return inner.GetBankMap(); }
  void SetBankMap(BankMap map) override { inner.SetBankMap(map); }
  void SetGlobalChannel(int channel) override { inner.SetGlobalChannel(channel); }
  int GetDevType() override { return inner.GetDevType(); }
  void SetPrgChgToGUI(bool on) override { inner.SetPrgChgToGUI(on); }
  bool GetSongRunning() override { return inner.GetSongRunning(); }
  unsigned int GetSystemVersion() const override { return inner.GetSystemVersion(); }
  // A refusal of this or another plainly forwarded message comes back to the caller as it is,
  // without a second try.
  int32_t SendShortMsg(long long time, const void* data, unsigned int size) override {
    return inner.SendShortMsg(time, data, size);
  }
  int32_t SendProgramChange(eBankID bank, unsigned int number) override {
    return inner.SendProgramChange(bank, number);
  }
  int32_t SendModeAndStateReq() override { return inner.SendModeAndStateReq(); }
  int32_t SendCurProgDumpReq() override { return inner.SendCurProgDumpReq(); }
  int32_t SendProgDumpReq(eBankID bank, int number) override { return inner.SendProgDumpReq(bank, number); }
  int32_t SendCurCombiDumpReq() override { return inner.SendCurCombiDumpReq(); }
  int32_t SendCombiDumpReq(eBankID bank, int number) override { return inner.SendCombiDumpReq(bank, number); }
  int32_t SendCurSongTimbreDumpReq() override { return inner.SendCurSongTimbreDumpReq(); }
  int32_t SendSongTimbreDumpReq(int song) override { return inner.SendSongTimbreDumpReq(song); }
  int32_t SendSongTimbreCtrlDumpReq(int song) override { return inner.SendSongTimbreCtrlDumpReq(song); }
  int32_t SendSongDeleteDump(int song, const void* data) override { return inner.SendSongDeleteDump(song, data); }
  int32_t SendGlobalDumpReq() override { return inner.SendGlobalDumpReq(); }
  int32_t SendDrumkitDumpReq(eBankID bank, int kit) override { return inner.SendDrumkitDumpReq(bank, kit); }
  // Whole pattern dumps take no detour through Global mode; only the single-parameter edit does.
  int32_t SendArpPatternDump(int pattern, const void* data, unsigned int size, bool store) override {
    return inner.SendArpPatternDump(pattern, data, size, store);
  }
  int32_t SendArpPatternDumpReq(int pattern) override { return inner.SendArpPatternDumpReq(pattern); }
  int32_t SendSongControlDumpReq(int song) override { return inner.SendSongControlDumpReq(song); }
  int32_t SendSongEventDumpReq(int song) override { return inner.SendSongEventDumpReq(song); }
  int32_t SendLocalBankExistReq() override { return inner.SendLocalBankExistReq(); }
  int32_t SendLocalBankInfoReq(bool multisamples, int size) override {
    return inner.SendLocalBankInfoReq(multisamples, size);
  }
  int32_t SendLocalSampleInfoReq(bool multisamples, int bank, int size) override {
    return inner.SendLocalSampleInfoReq(multisamples, bank, size);
  }
  SMSDSBankDumpInfo* GetMSDSBankDumpInfo() override { return inner.GetMSDSBankDumpInfo(); }
  int32_t SendProgWriteReq(eBankID bank, int number) override { return inner.SendProgWriteReq(bank, number); }
  int32_t SendCombiWriteReq(eBankID bank, int number) override { return inner.SendCombiWriteReq(bank, number); }
  int32_t SendProgBankStoreReq(eBankID bank) override { return inner.SendProgBankStoreReq(bank); }
  int32_t SendCombiBankStoreReq(eBankID bank) override { return inner.SendCombiBankStoreReq(bank); }
  int32_t SendCurSongTimbreStoreReq() override { return inner.SendCurSongTimbreStoreReq(); }
  int32_t SendDrumKitStoreBankReq() override { return inner.SendDrumKitStoreBankReq(); }
  int32_t SendArpPatStoreBankReq() override { return inner.SendArpPatStoreBankReq(); }
  int32_t SendCurProgDump(const void* data, unsigned int size) override { return inner.SendCurProgDump(data, size); }
  int32_t SendProgDump(eBankID bank, int number, const void* data, unsigned int size, bool write) override {
    return inner.SendProgDump(bank, number, data, size, write);
  }
  int32_t SendCurCombiDump(const void* data, unsigned int size) override { return inner.SendCurCombiDump(data, size); }
  int32_t SendCombiDump(eBankID bank, int number, const void* data, unsigned int size, bool write) override {
    return inner.SendCombiDump(bank, number, data, size, write);
  }
  int32_t SendCurSongTimbreDump(const void* data, unsigned int size) override {
    return inner.SendCurSongTimbreDump(data, size);
  }
  int32_t SendSongSetDump(int song, const void* timbres, unsigned int timbresSize, const void* control,
                          unsigned int controlSize, const void* events, unsigned int eventsSize,
                          bool initialise) override {
    return inner.SendSongSetDump(song, timbres, timbresSize, control, controlSize, events, eventsSize, initialise);
  }
  int32_t SendSongTimbreDump(int song, const void* data, unsigned int size) override {
    return inner.SendSongTimbreDump(song, data, size);
  }
  int32_t SendSongControlDump(int song, const void* data, unsigned int size) override {
    return inner.SendSongControlDump(song, data, size);
  }
  int32_t SendSongEventDump(int song, const void* data, unsigned int size) override {
    return inner.SendSongEventDump(song, data, size);
  }
  int32_t SendGlobalDump(const void* data, unsigned int size) override { return inner.SendGlobalDump(data, size); }
  // As with pattern dumps, a whole kit is sent in the current mode and the link's answer is
  // returned.
  int32_t SendDrumkitDump(eBankID bank, int kit, const void* data, unsigned int size, bool store) override {
    return inner.SendDrumkitDump(bank, kit, data, size, store);
  }
  int32_t SendMasterVolumeChange(unsigned int level) override { return inner.SendMasterVolumeChange(level); }
  int32_t SendGMSystemOn() override { return inner.SendGMSystemOn(); }
  // A mode change asked for by the caller does not touch `holdReplies`, so what the instrument
  // sends after it is handled as usual.
  int32_t SendModeChange(unsigned char mode) override { return inner.SendModeChange(mode); }
  // `mode` is only an argument of the message: it is passed on without being compared with the
  // current mode, and nothing is switched for it.
  int32_t SendParamChange(unsigned char mode, int id, int value) override {
    return inner.SendParamChange(mode, id, value);
  }
  // When GetMode() gives 2 and the link refuses the edit, `inner` gets the edit, mode 6, the edit
  // again and mode 2. In a mode where the edit is accepted it gets the edit alone.
  int32_t SendDrumkitParamChange(unsigned int kit, unsigned int sub, int parameter, int value) override;
  // Takes the same path as the kit edit. `tag` is passed on unchanged both times, so a retried
  // edit carries the same one.
  int32_t SendArpPatternParamChange(unsigned int pattern, int parameter, unsigned int sub, int value, int tag) override;
  int32_t SendSongSelect(unsigned char song) override { return inner.SendSongSelect(song); }
  std::vector<MIDIDevKey>* GetMIDIInKeyDevArray() override { return inner.GetMIDIInKeyDevArray(); }
  std::vector<MIDIDevKey>* GetMIDIOutKeyDevArray() override { return inner.GetMIDIOutKeyDevArray(); }

 private:
  // Sends; when the link refuses for the mode, sends again inside Global mode and returns to the
  // previous mode whatever the result.
  template <class Send>
  int32_t InGlobalMode(Send send);

  // Not owned: the link must outlive this object, which never deletes it.
  IRemoteMIDI& inner;
  // May be empty, and calling an empty std::function throws, so InGlobalMode tests it before each
  // call. Once it is called with true, the matching call with false follows even when the mode
  // change or the edit fails; an early return added between the two would leave replies held.
  std::function<void(bool)> holdReplies;
};

}  // namespace Q52230
