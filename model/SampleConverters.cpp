/*
 * Presents the built-in sample catalogue as indexed lists of names, with a start-point value and a
 * compression flag for each sample entry. The Init methods only point a list at catalogue arrays
 * and their lengths, so those arrays must outlive the converter, and calling Init again switches
 * the list in place. Queries then read the selected arrays on demand. getat has no range check, so
 * its index must be below count(), while the other queries answer for indices beyond the end.
 */
#include "model/SampleConverters.h"

#include "model/StringUtils.h"
#include "model/data/Catalogue.h"

namespace Q52230 {
namespace {

// The name as the catalogue holds it, padding included, like every name taken from a record.
std::string Item(bool pattern, unsigned i, const char* name) {
  // Index 7 gives the prefix "0007:", or "P007:" for a pattern. The widths are minimums, so a
  // larger number is not cut.
  return makemultisz((formatstring(pattern ? "P%03u:" : "%04u:", i) + extractchunkname(name)).c_str(), nullptr);
}

}  // namespace

void CStringConverterEnumMSDSMonoBase::Select(const Tables& t, bool drumList) {
  drumSamples = drumList;
  multis = t.multis, multiCount = unsigned(t.multiCount);
  drums = t.drums, drumCount = unsigned(t.drumCount);
  zones = t.zones, zoneCount = t.zoneCount;
  samples = t.samples, sampleCount = t.sampleCount;
}

std::string CStringConverterEnumMSDSMonoBase::getat(unsigned i) const {
  return Item(false, i, drumSamples ? drums[i].name : multis[i].name);
}

int CStringConverterEnumMSDSMonoBase::Use2ndStart(unsigned int i) const {
  if (i >= count()) return 0;
  return drumSamples ? drums[i].secondStart : multis[i].secondStart;
}

bool CStringConverterEnumMSDSMonoBase::SampleCompressed(long sample) const {
  // A negative or too large number counts as uncompressed, and testing it first keeps it from
  // indexing the table. Bit 0 of the flags marks compression.
  return sample >= 0 && static_cast<unsigned long>(sample) < sampleCount && (samples[sample].flags & 1) != 0;
}

bool CStringConverterEnumMSDSMonoBase::IsCompressSample(unsigned int i) const {
  if (i >= count()) return false;
  if (drumSamples) return SampleCompressed(drums[i].sample);
  const MultiSampleInfo& m = multis[i];
  // The zones of a multisample lie in a row: firstZone 10 with zoneCount 3 visits 10, 11 and 12,
  // or fewer if the zone table ends earlier. One compressed zone is enough.
  for (unsigned long z = m.firstZone; z < m.firstZone + m.zoneCount && z < zoneCount; ++z) {
    if (zones[z].sample < 0) return false;
    if (SampleCompressed(zones[z].sample)) return true;
  }
  return false;
}

std::string CStringConverterEnumMSDSStereoBase::getat(unsigned i) const { return Item(false, i, entries[i].name); }

int CStringConverterEnumMSDSStereoBase::Use2ndStart(unsigned int i) const {
  return i < entryCount ? entries[i].secondStart : 0;
}

bool CStringConverterEnumMSDSStereoBase::IsCompressSample(unsigned int i) const {
  return i >= entryCount || entries[i].compressed != 0;
}

void CStringConverterEnumMSDSROMMono::Init(bool drumList) {
  Select({aoMultiSampleInfo, ulMultiSampleSize, aoDrumSampleInfo, ulDrumSampleSize, aoSampleRelativeInfo,
          ulSampleRelativeSize, aoSampleInfo, ulSampleSize},
         drumList);
}

void CStringConverterEnumMSDSXLMono::Init(bool drumList) {
  Select({aoXLMultiSampleInfo, ulXLMultiSampleSize, aoXLDrumSampleInfo, ulXLDrumSampleSize, aoXLSampleRelativeInfo,
          ulXLSampleRelativeSize, aoXLSampleInfo, ulXLSampleSize},
         drumList);
}

void CStringConverterEnumMSDSROMStereo::Init(bool drumList) {
  if (drumList) Select(SAMPLENAMES_DS_Q52230_STEREO, ulStereoDrumSampleSize);
  else Select(SAMPLENAMES_MS_Q52230_STEREO, ulStereoMultiSampleSize);
}

void CStringConverterEnumMSDSXLStereo::Init(bool drumList) {
  if (drumList) Select(SAMPLENAMES_DS_Q52230_XLSTEREO, ulXLStereoDrumSampleSize);
  else Select(SAMPLENAMES_MS_Q52230_XLSTEREO, ulXLStereoMultiSampleSize);
}

unsigned CStringConverterEnumPresetDrumPattern::count() const { return unsigned(ulPresetPatternSize); }

std::string CStringConverterEnumPresetDrumPattern::getat(unsigned i) const {
  return Item(true, i, PRESETPATTERNNAMES[i]);
}

}  // namespace Q52230
