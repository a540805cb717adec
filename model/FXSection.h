#pragma once
// One effect slot of a sound: the slot's 64-byte parameter block, laid out by the table of the
// effect type it holds. The owning sound section tells it the type; on top of the framework it
// keeps the time-over indicators of the tempo-synchronised delays, the graphic EQ's band captions
// and the auto reverse's time range in step with the parameters they depend on.
#include <cstdint>

#include "model/SectionImpl.h"

namespace Q52230 {

class CMIDIFXUtil {
 public:
  static constexpr unsigned get_NumOfFX() { return 194; }
};

class CFXSectionImpl : public CSectionImplBaseT<CFXSectionImpl, ISection> {
 public:
  static constexpr unsigned kBlockSize = 64;
  static constexpr unsigned kLastFXType = CMIDIFXUtil::get_NumOfFX() - 1;

  bool Init(IHostProxy* host, unsigned int type, eMode mode, int pidBase, void* block);
  // Swaps the table; neither touches the block nor notifies.
  void InitFXType(unsigned int type);
  // What an owner does when a slot's type changes: the block becomes the type's initial block,
  // the table is swapped and every listener rebuilds its view.
  void ResetFXType(unsigned int type);
  unsigned int GetFXType() const { return fxType; }

  // Hooks of the framework.
  bool PrepareParamDesc(unsigned index, PARAMDESC* out) const;
  void OnParamChanged(int pid, eChgSource source);
  void OnReinitialized(SModeChangeInfo* info);

  void updatetimeoverhelper();
  // True when the delay of `times` notes of `baseNote` (adjusted by `adjust` hundredths of a
  // percent) at the tempo in use exceeds `limit` samples at 48 kHz. Tempos are in hundredths of a
  // beat per minute; an effect BPM of 3999 or less follows the sound's tempo.
  static bool timeoverhelper(int limit, int tempo, int bpm, int baseNote, int times, int adjust);

 private:
  static unsigned ClampType(unsigned type) { return type > kLastFXType ? kLastFXType : type; }
  int Pid(int sub) const { return sectiondetail::AddBase(sub, pidBase); }

  unsigned int fxType = 0;
};

// A sound section that owns its eight effect slots: IFX1-5, MFX1, MFX2 and TFX.
class ISoundSectionWithFX : public ISoundSection {
 public:
  static constexpr int kSlots = 8;
  static constexpr int kFirstDoubleSizeFX = 172;  // effect types from here on take two slots
  ISection* GetIFX1() override { return &slots[0]; }
  ISection* GetIFX2() override { return &slots[1]; }
  ISection* GetIFX3() override { return &slots[2]; }
  ISection* GetIFX4() override { return &slots[3]; }
  ISection* GetIFX5() override { return &slots[4]; }
  ISection* GetMFX1() override { return &slots[5]; }
  ISection* GetMFX2() override { return &slots[6]; }
  ISection* GetTFX() override { return &slots[7]; }
  ISection* GetOSC() override { return nullptr; }

 protected:
  CFXSectionImpl slots[kSlots];
};

}  // namespace Q52230
