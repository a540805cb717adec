#pragma once
// The section of the 48 user drum kits: one kit (and one of its 128 keys) selected at a time,
// 169 parameters per key, eight sample layers per key whose sample lists follow the layer's bank.
// Edits go to the instrument as drum-kit parameter changes addressed by kit, key and parameter;
// a change the instrument reports for another kit makes that kit current.
#include <cstdint>
#include <memory>

#include "model/EnumConverters.h"
#include "model/SampleConverters.h"
#include "model/SectionImpl.h"
#include "model/Sound.h"

namespace Q52230 {

class CExBankList;
class CGlobalSectionImpl;

class CDrumKitSectionImpl : public CSectionImplBaseT<CDrumKitSectionImpl, IGlobalArraySection> {
  using Base = CSectionImplBaseT<CDrumKitSectionImpl, IGlobalArraySection>;

 public:
  static constexpr unsigned kLastKit = 47;
  static constexpr unsigned kLastKey = 127;

  // kits: the image's kit array; drumSamples: the expansion drum-sample banks (may be null).
  bool Init(IHostProxy* host, void* kits, CGlobalSectionImpl* global, CExBankList* drumSamples);

  std::pair<unsigned, unsigned> Select(unsigned kit, unsigned key) override;
  std::pair<unsigned, unsigned> GetSelection() const override { return {currentKit, currentKey}; }
  unsigned GetCurSel() const override { return currentKit; }
  unsigned PutCurSel(unsigned kit) override { return Select(kit, 0).first; }
  IBank* GetNames() override { return &kitNames; }
  unsigned GetCurrentDataSize() override { return 0; }
  void* GetCurrentData() override { return nullptr; }
  int GetCurStep() const override { return 0; }

  bool PrepareParamDesc(unsigned index, PARAMDESC* out) const;
  void OnParamChanged(int pid, eChgSource source);
  void SendMIDIParam(const PARAMDESC& d);
  // A change the instrument reported for kit 0..47 (the synth model refuses others).
  void OnRcvMIDIGlobalArrayParam(int pid, unsigned kit, int value, eChgSource source);

 private:
  uint8_t* KitRecord(unsigned kit) const { return static_cast<uint8_t*>(data) + kit * SIZE_DRUMKIT; }
  // The layer's bank and raw sample number in the current kit.
  int LayerBank(int key, int layer) const;
  int LayerSampleRaw(int key, int layer) const;
  const IStringConverter* SampleList(int bank) const;
  void PrepareLayer(int key, int layer, int part, PARAMDESC* out) const;
  // Number of extra start points and whether the sample is compressed; false when unknown.
  bool SampleInfo(int bank, int sampleRaw, int* starts, bool* compressed) const;

  unsigned currentKit = 0;
  unsigned currentKey = 0;
  unsigned lastSentKit = 255;
  unsigned lastSentKey = 255;
  CGlobalSectionImpl* global = nullptr;
  CStringConverterEnumMSDSROMMono romMono;
  CStringConverterEnumMSDSROMStereo romStereo;
  CStringConverterEnumMSDSXLMono xlMono;
  CStringConverterEnumMSDSXLStereo xlStereo;
  IStringConverter* kitNameConverter = nullptr;
  CBankImpl kitNames;
  // [1] the selected key, [2] the selected kit, as the two selection rows show them.
  mutable uint8_t selection[3] = {};
  CExBankList* exBanks = nullptr;
  mutable CStringConverterEnumBankList bankConverter;
  // The bank and sample rows read through the section's own accessors: the table's list reader
  // knows only the four built-in banks, and the table's accessors are shared by every section
  // over it, which must not keep this section's bank list or sample bank.
  std::unique_ptr<CAccessorU8ExBank> bankAccessor;
  std::unique_ptr<CAcccessorU16ExBankSampleNum> sampleAccessor;
};

}  // namespace Q52230
