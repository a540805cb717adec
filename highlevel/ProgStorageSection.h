#pragma once
// A read-only view of one stored program (a user bank of the image or a preset bank of the preset
// image). The macro knobs read the stored value of every target through it, so a knob always
// computes from the program as it was stored, never from what it wrote before. Lookups by id go to
// the oscillator part, which reads the record exactly as the program oscillator section reads the
// edit buffer; enumeration by index sees only the name. Nothing is ever sent to the instrument.
#include <utility>

#include "model/RemoteSynthChunk.h"
#include "model/SectionImpl.h"

namespace Q52230 {

class CProgStorageOSCSectionImpl : public CSectionImplBaseT<CProgStorageOSCSectionImpl, ISection> {
 public:
  bool OSCInit(IHostProxy* host, eMode mode, CHUNK_PROG* record);
  int GetOSCMode() const override { return record ? record->GetOSCMode() : 0; }

  // Hook of the framework: the stored program is never the instrument's.
  void SendMIDIParam(const PARAMDESC&) {}

 private:
  CHUNK_PROG* record = nullptr;
};

class CProgStorageSectionImpl : public CSectionImplBaseT<CProgStorageSectionImpl, IGlobalArraySection> {
  using Base = CSectionImplBaseT<CProgStorageSectionImpl, IGlobalArraySection>;

 public:
  // Views user bank A, program 0.
  bool Init(IHostProxy* host, CHUNK_REMOTESYNTH* image, CHUNK_REMOTESYNTH_ROM* presetImage);
  void ReInitBuf(IHostProxy* host, CHUNK_PROG* record);
  // Index = bank * 128 + number: user banks 0..5 in the image, preset banks 6..16 in the preset
  // image; null beyond them.
  static CHUNK_PROG* GetCurBuffer(unsigned index, CHUNK_REMOTESYNTH* image, CHUNK_REMOTESYNTH_ROM* presetImage);

  int GetIndexByParamID(int pid) const override { return osc.GetIndexByParamID(pid); }
  bool GetParamDesc(int pid, PARAMDESC* out) const override { return osc.GetParamDesc(pid, out); }
  int GetParamI(int pid) const override { return osc.GetParamI(pid); }
  // The section's own table is the name alone, which holds no number; oscillator ids are not its own.
  int GetParamI_AvoidToCallISectionsPrepareParamDesc(int) const override { return 0; }
  int PutParamIEx(int, int, unsigned, eChgSource) override { return 0; }
  std::string GetParamS(int pid) const override { return osc.GetParamS(pid); }
  std::string PutParamSEx(int, const char*, unsigned, eChgSource) override { return sectiondetail::EmptyPair(); }

  // A selection without a record (bank above 16, number above 127) is refused: the view stays.
  std::pair<unsigned, unsigned> Select(unsigned bank, unsigned number) override;
  std::pair<unsigned, unsigned> GetSelection() const override { return {bank, number}; }
  unsigned GetCurSel() const override { return bank; }
  unsigned PutCurSel(unsigned index) override { return Select(index, 0).first; }
  IBank* GetNames() override { return nullptr; }
  unsigned GetCurrentDataSize() override { return 0; }
  void* GetCurrentData() override { return nullptr; }
  int GetCurStep() const override { return 0; }

  // Every id belongs to the oscillator part.
  bool FindSectionByPID(int pid, ISection** found);
  CProgStorageOSCSectionImpl& OSC() { return osc; }

  // Hook of the framework: the section's own notification, then its oscillator part's.
  void OnReinitialized(SModeChangeInfo* info);

 private:
  CProgStorageOSCSectionImpl osc;
  unsigned bank = 0;
  unsigned number = 0;
  CHUNK_REMOTESYNTH* image = nullptr;
  CHUNK_REMOTESYNTH_ROM* presetImage = nullptr;
};

}  // namespace Q52230
