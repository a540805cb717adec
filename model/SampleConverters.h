#pragma once
// The instrument's built-in sample lists as list converters: mono and stereo multisamples or drum
// samples of the ROM and XL banks, and the preset drum patterns. Items are "%04u:" (patterns
// "P%03u:") followed by the catalogue's name.
#include <string>

#include "model/EnumConverterBase.h"

namespace Q52230 {

struct MultiSampleInfo;
struct DrumSampleInfo;
struct SampleRelativeInfo;
struct SampleInfo;
struct StereoSampleName;

// A mono list: multisamples (with their zones) or drum samples, over one sample table.
class CStringConverterEnumMSDSMonoBase : public CStringConverterEnumImplBaseT<CStringConverterEnumMSDSMonoBase> {
 public:
  unsigned count() const { return drumSamples ? drumCount : multiCount; }
  std::string getat(unsigned i) const;
  // Extra start points of item i; 0 beyond the list.
  int Use2ndStart(unsigned int i) const;
  // Whether item i plays a compressed sample; false beyond the list.
  bool IsCompressSample(unsigned int i) const;

 protected:
  struct Tables {
    const MultiSampleInfo* multis;
    unsigned long multiCount;
    const DrumSampleInfo* drums;
    unsigned long drumCount;
    const SampleRelativeInfo* zones;
    unsigned long zoneCount;
    const SampleInfo* samples;
    unsigned long sampleCount;
  };
  void Select(const Tables& tables, bool drums);

 private:
  bool SampleCompressed(long sample) const;

  bool drumSamples = false;
  const MultiSampleInfo* multis = nullptr;
  unsigned multiCount = 0;
  const DrumSampleInfo* drums = nullptr;
  unsigned drumCount = 0;
  const SampleRelativeInfo* zones = nullptr;
  unsigned long zoneCount = 0;
  const SampleInfo* samples = nullptr;
  unsigned long sampleCount = 0;
};

// A stereo list: entries with their own start-point count and compressed flag.
class CStringConverterEnumMSDSStereoBase
    : public CStringConverterEnumImplBaseT<CStringConverterEnumMSDSStereoBase> {
 public:
  unsigned count() const { return entryCount; }
  std::string getat(unsigned i) const;
  int Use2ndStart(unsigned int i) const;
  // True beyond the list.
  bool IsCompressSample(unsigned int i) const;

 protected:
  void Select(const StereoSampleName* list, unsigned long n) { entries = list, entryCount = unsigned(n); }

 private:
  const StereoSampleName* entries = nullptr;
  unsigned entryCount = 0;
};

// Init(false) selects the multisamples, Init(true) the drum samples.
class CStringConverterEnumMSDSROMMono : public CStringConverterEnumMSDSMonoBase {
 public:
  CStringConverterEnumMSDSROMMono() { Init(false); }
  void Init(bool drumSamples);
};
class CStringConverterEnumMSDSXLMono : public CStringConverterEnumMSDSMonoBase {
 public:
  CStringConverterEnumMSDSXLMono() { Init(false); }
  void Init(bool drumSamples);
};
class CStringConverterEnumMSDSROMStereo : public CStringConverterEnumMSDSStereoBase {
 public:
  CStringConverterEnumMSDSROMStereo() { Init(false); }
  void Init(bool drumSamples);
};
class CStringConverterEnumMSDSXLStereo : public CStringConverterEnumMSDSStereoBase {
 public:
  CStringConverterEnumMSDSXLStereo() { Init(false); }
  void Init(bool drumSamples);
};

class CStringConverterEnumPresetDrumPattern
    : public CStringConverterEnumImplBaseT<CStringConverterEnumPresetDrumPattern> {
 public:
  void Init() {}
  unsigned count() const;
  std::string getat(unsigned i) const;
};

}  // namespace Q52230
