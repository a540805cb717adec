#pragma once
// One timbre of the combination edit buffer as the combination edit section edits it: 112 bytes,
// ids 0x0C00 + 0x100 t + k. Its bus select offers "L/R" to "Off" only ("DKit" does not apply in
// Combination edit), through a sparse mapping in front of the row's own accessor and converter.
#include <cstdint>

#include "model/SectionImpl.h"
#include "model/SparseMapping.h"

namespace Q52230 {

constexpr uint32_t OFS_COMBI_TIMBRE = 836;
constexpr uint32_t SIZE_TIMBRE = 112;
constexpr unsigned NUM_TIMBRES = 16;
constexpr uint32_t OFS_TIMBRE_TONEADJUST = 48;  // the tone-adjust block inside a timbre
constexpr uint32_t SIZE_TONEADJUST = 64;

class CTrackSectionImpl : public CSectionImplBaseT<CTrackSectionImpl, ISection> {
  using Base = CSectionImplBaseT<CTrackSectionImpl, ISection>;

 public:
  bool Init(IHostProxy* host, const TABLEDESC& table, eMode mode, int pidBase, void* data, unsigned size,
            const void* initData);

  bool PrepareParamDesc(unsigned index, PARAMDESC* out) const;
  void OnParamChanged(int pid, eChgSource source);

 private:
  SparseMapping busMapping;
  CAccessorSparseWrap busAccessor;
  CStringConverterSparseWrap busConverter;
  // The solo switch is not part of the record (its row says so); it must never reach byte 0,
  // which holds the program.
  mutable uint8_t solo = 0;
};

}  // namespace Q52230
