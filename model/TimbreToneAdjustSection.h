#pragma once
// The tone adjust of a combination timbre or a multi track: the 64-byte block inside the timbre,
// evaluated against the timbre's own program. That program is read from a private copy of its
// record, never by swapping it into the shared program edit buffer, which dumps write from the
// receive thread.

#include "model/RemoteSynthChunk.h"
#include "model/ToneAdjustSection.h"

namespace Q52230 {

class CTimbreStdSectionImpl;

// The oscillator rows of one program record, read on a copy the owner fills.
class CProgramRecordView : public CSectionImplBaseT<CProgramRecordView, ISoundSectionWithoutFX> {
 public:
  void Init(IHostProxy* host);
  CHUNK_PROG record{};

  bool FindSectionByPID(int, ISection** found) override { return (*found = this) != nullptr; }
  ISection* GetOSC() override { return this; }
  ISectionList* GetTrack() override { return nullptr; }
  int GetOSCMode() override { return record.GetOSCMode(); }
  using ISection::GetOSCMode;
};

class CTimbreToneAdjustSectionImpl : public CToneAdjustSectionImpl {
 public:
  // loadSwitch: the sound's "load the program's tone adjust" switch.
  explicit CTimbreToneAdjustSectionImpl(int loadSwitch) : loadSwitch(loadSwitch) {}

  // pidBase: the block of timbre `index` (0x1C00 + 0x100 i in a combination, 0x2B00 + 0x100 i in a
  // multi). The program play and edit sections are not kept: the rules read the timbre's own program.
  bool Init(IHostProxy* host, const TABLEDESC& table, eMode mode, int pidBase, void* data, unsigned size,
            const void* initData, int index, CHUNK_REMOTESYNTH* image, ISection* sound, ISection* timbre,
            ISection* progPlay, ISection* progEdit);

  // Oscillator mode of the timbre's program; 0 when it has no record.
  int GetOSCMode() const override;
  int GetToneAdjustSysExPId(int subId) const override { return pidBase + subId; }
  int GetTimbre() const override { return index; }
  // The view of the timbre's program while GetResetValue or GetProgOscBank evaluates; else null.
  ISection* GetProgEditSection() const override;
  int GetProgOscBank(int osc) const override;
  int GetResetValue(int assign) override;
  void OnParamChangedForToneAdjust(int pid, int newValue, int oldValue, eChgSource source) override;
  int PutParamIEx(int pid, int value, unsigned flags, eChgSource source) override;

  // The timbre's program changed: with the sound's load switch on, its tone adjust is taken over.
  void OnTimbreProgChanged(int newProgram, int oldProgram);
  // Copies a program's switch and knob assigns (and switch values) into this block: stored and
  // notified, never sent.
  void LoadProgToneAdjust(int program);

 private:
  const CHUNK_PROG* ProgramRecord(int program) const;
  int TimbreProgram() const;
  // Runs f with the view holding a copy of the timbre's program (GetProgEditSection answers it).
  template <typename F>
  int WithTimbreProgram(F f) const;

  int loadSwitch;
  int index = 0;
  ISection* sound = nullptr;
  CTimbreStdSectionImpl* timbreSection = nullptr;
  // Under the section's state lock, which every thread that prepares its descriptors takes.
  mutable CProgramRecordView view;
  mutable bool viewHeld = false;
};

class CCombiToneAdjustSectionImpl : public CTimbreToneAdjustSectionImpl {
 public:
  CCombiToneAdjustSectionImpl() : CTimbreToneAdjustSectionImpl(0x0112) {}
};

class CMultiToneAdjustSectionImpl : public CTimbreToneAdjustSectionImpl {
 public:
  CMultiToneAdjustSectionImpl() : CTimbreToneAdjustSectionImpl(0x000F) {}
};

}  // namespace Q52230
