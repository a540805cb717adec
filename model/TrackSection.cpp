#include "model/TrackSection.h"

#include <algorithm>

namespace Q52230 {
namespace {

constexpr int kProgram = 0x00;
constexpr int kBusSelect = 0x39;
constexpr int kFirstDrumKitPatch = 0x3D;
constexpr int kDKit = 0;  // inner bus-select value that the mapping hides

}  // namespace

bool CTrackSectionImpl::Init(IHostProxy* h, const TABLEDESC& desc, eMode m, int base, void* d, unsigned n,
                             const void* init) {
  Base::Init(h, desc, m, base, d, n, init);
  const int index = table ? table->PIDToIndex(kBusSelect) : -1;
  const PARAMDESC* row = index >= 0 ? table->GetAt(static_cast<uint32_t>(index)) : nullptr;
  if (!row || !sectiondetail::IntAccessor(*row)) return true;
  busMapping.Resize(static_cast<unsigned>(std::max(row->maxValue, 0)) + 1, true);
  // Hidden here rather than at the first description, so that preparing a description writes
  // nothing: it runs on the main thread and on the MIDI receive thread.
  busMapping.EnableItem(kDKit, false);
  busAccessor.inner = static_cast<IAccessorI*>(row->accessor);
  busAccessor.mapping = &busMapping;
  busConverter.inner = row->converter;
  busConverter.mapping = &busMapping;
  return true;
}

bool CTrackSectionImpl::PrepareParamDesc(unsigned index, PARAMDESC* out) const {
  if (!Base::PrepareParamDesc(index, out)) return false;
  if (out->pid == -1) return true;
  const int k = sectiondetail::SubBase(out->pid, pidBase);
  if (out->flags & PFLAG_OWNBUFFER) out->data = &solo;
  if (k == kBusSelect && busAccessor.inner) {
    out->accessor = const_cast<CAccessorSparseWrap*>(&busAccessor);
    out->converter = const_cast<CStringConverterSparseWrap*>(&busConverter);
    out->minValue = 0;
    out->maxValue = static_cast<int>(busMapping.OuterCount()) - 1;
    out->resetValue = busMapping.vi2vo(out->resetValue);
  } else if (k == kFirstDrumKitPatch) {
    out->flags |= PFLAG_READONLY | PFLAG_READONLY2;
  }
  return true;
}

void CTrackSectionImpl::OnParamChanged(int pid, eChgSource) {
  const int k = sectiondetail::SubBase(pid, pidBase);
  if (k == kProgram) {
    // The pages re-read the whole timbre after a program change.
    FireOnSectionReinitialized();
    return;
  }
  if (k == kBusSelect) FireOnSectionParamPropsChanged(sectiondetail::AddBase(kFirstDrumKitPatch, pidBase));
  FireOnSectionParamChanged(pid);
}

}  // namespace Q52230
