#pragma once
// The rules every timbre of a combination and every track of a multi shares: dependencies between
// a timbre's own parameters, the filter of the control changes the timbre follows, the bus codes on
// the wire and the program hook. The combination and multi flavours supply the knob, switch and
// global lookups and what follows a program change.
#include <array>
#include <atomic>
#include <cstdint>

#include "model/RemoteSynthChunk.h"
#include "model/SectionImpl.h"

namespace Q52230 {

class CRTCSectionImpl;

// Sub-ids of a timbre (the low byte of its ids).
namespace timbre {
constexpr int kProgram = 0x00;
constexpr int kPan = 0x01;
constexpr int kVolume = 0x02;
constexpr int kStatus = 0x03;
constexpr int kChannel = 0x04;
constexpr int kBankMsb = 0x05;
constexpr int kBankLsb = 0x06;
constexpr int kPortamento = 0x0A;
constexpr int kDelay = 0x0E;
constexpr int kBaseNote = 0x0F;
constexpr int kTempoSync = 0x10;
constexpr int kNoteTimes = 0x11;
constexpr int kFirstFilter = 0x13;
constexpr int kDamper = 0x15;
constexpr int kPortaSw = 0x16;
constexpr int kJsPlusY = 0x18;
constexpr int kJsMinusY = 0x19;
constexpr int kRibbon = 0x1A;
constexpr int kFirstKnobFilter = 0x1B;
constexpr int kFirstSwitchFilter = 0x23;
constexpr int kFootSwitch = 0x25;
constexpr int kFootPedal = 0x26;
constexpr int kOtherCC = 0x27;
constexpr int kSolo = 0x29;
constexpr int kEqFollowsProgram = 0x2A;
constexpr int kFirstEq = 0x2B;
constexpr int kBusSelect = 0x39;
constexpr int kFxCtrlBus = 0x3A;
constexpr int kSend1 = 0x3B;
constexpr int kSend2 = 0x3C;
constexpr int kFirstKitPatch = 0x3D;
constexpr int kLastKitPatch = 0x41;
constexpr int kCount = 0x43;
}  // namespace timbre

// Controller tables of the realtime knobs, shared by the timbres and the realtime-control section.
namespace rtcknob {
constexpr int kNone = 255;
constexpr int kMasterVolume = 254;
constexpr int kLastAssign = 143;
extern const uint8_t RTCKNOBTABLE_PAGEA_CC[4];
// For page B knob j: the assignment id of a program, a combination and a multi.
extern const int RTCKNOBTABLE_PAGEB_ASSIGNPID[4][3];
extern const std::array<uint8_t, 144> RTCKNOBTABLE_PAGEB_CC;
// The controller of a page B assignment: 0..127, kMasterVolume or kNone.
int PageBController(int assignment);
}  // namespace rtcknob

class CTimbreStdSectionImpl : public CSectionImplBaseT<CTimbreStdSectionImpl, ISection> {
  using Base = CSectionImplBaseT<CTimbreStdSectionImpl, ISection>;

 public:
  bool Init(IHostProxy* host, const TABLEDESC& table, eMode mode, int pidBase, void* data, unsigned size,
            const void* initData, ISection* progEdit, CRTCSectionImpl* rtc, int index);

  // The controller of realtime knob j (0..7) or panel switch j (0, 1) of this sound; -1 for none.
  virtual int GetKnobControlChange(int knob) = 0;
  virtual int GetSwitchControlChange(int sw) = 0;
  // A global parameter's value; -1 when no section owns the id.
  virtual int GetGlobalParameter(int pid) = 0;
  virtual int GetTimbre0ParamIdBase() = 0;
  virtual void PutParamPropsChangedForTimbreParam(int pid) = 0;
  virtual void OnParamChangedForTimbreProgNum(int pid, int newValue, int oldValue, eChgSource source);
  virtual void OnParamChanged(int pid, eChgSource source);
  virtual bool PrepareParamDesc(unsigned index, PARAMDESC* out) const;
  // Called by the owning sound section after a dump or a mode change.
  virtual void OnReinitialized(SModeChangeInfo* info);

  // "DKit" (a stored 0) reads as "L/R" unless the timbre plays a drum program.
  int GetParamI(int pid) const override;
  void SendMIDIParam(const PARAMDESC& d);
  void OnRcvMIDIParam(int pid, int value, eChgSource source);

  // Recomputes the controllers this timbre follows; only the id's high byte is used.
  void SetupControlChangeFilter(int pid);
  bool IsEnableControlChange(unsigned cc) const;
  static int GetSwitchCCNumFromAssign(int assign, int sw);

  // Oscillator mode 0..3 of a program; 0 when there is no record.
  int GetProgOscMode(eBankID bank, int number) const;
  int GetCurTimbreProgOscMode(int pid) const;
  // The record of a program value: the edit buffer for the current program, else the stored one.
  const CHUNK_PROG* GetChunkProg(int program) const;

  int GetTimbreIndex() const { return timbreIndex; }
  int Pid(int k) const { return sectiondetail::AddBase(k, pidBase); }

 protected:
  // What a combination timbre and a multi track share. A program write tells
  // OnParamChangedForTimbreProgNum (flag bit 0) the old and the new program.
  int PutParamIExWithProgramHook(int pid, int value, unsigned flags, eChgSource source);
  // This timbre's program changed: its tone adjust hears of it and, with "EQ follows program" on,
  // the timbre takes the program's EQ (stored and notified, not sent).
  void FollowProgramChange(int newProgram, int oldProgram, eChgSource source);
  // A status change frees or locks the two bank bytes, which only the status `ex2` uses.
  void OnStatusChangedForBankBytes(int pid);
  bool BankBytesLocked(int sub, int ex2) const;

  using Bits = std::array<uint32_t, 4>;
  static void CheckAndSetSpecifiedLocalFilter(int cc, bool enable, Bits& passed, Bits& governed);
  int Sub(int pid) const { return sectiondetail::SubBase(pid, pidBase); }
  bool IsDrumKitPatchFree(int patch) const;
  // Knobs 0-3 their fixed controllers, 4-7 the controller of the sound's page B assignment
  // (`column` of RTCKNOBTABLE_PAGEB_ASSIGNPID); -1 for none.
  static int KnobControlChangeOf(const ISection* sound, int column, int knob);
  // The value of an id through the sub-section of `sound` that owns it; -1 when none does.
  static int ValueThrough(ISoundSection* sound, int pid);
  static void PropsChangedThrough(ISoundSection* sound, int pid);

  int timbreIndex = 0;
  ISection* toneAdjust = nullptr;
  ISection* progEditSection = nullptr;
  CRTCSectionImpl* rtcSection = nullptr;

 private:
  // Written on the thread that recomputes it, read by the receive thread: whole words only.
  std::array<std::atomic<uint32_t>, 4> ccMask{};
};

}  // namespace Q52230
