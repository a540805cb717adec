/*
 * Serves the arpeggio patterns as one numbered list: 0 to 4 come from a constant preset table, 5
 * to 1032 from the user records of the image. The shared state is the selection, which follows the
 * global current pattern. PrepareParamDesc aims a descriptor at the selected record and marks what
 * may not be edited; sending and receiving then read or write the field through that descriptor's
 * accessor. Init has to run first, as it supplies the records and the global section.
 */
#include "model/ArpPatSection.h"

#include <algorithm>

#include "model/GlobalSection.h"
#include "model/InitChunks.h"
#include "model/Tables.h"

namespace Q52230 {
namespace {

constexpr int kCurrentPattern = 0x7300;
constexpr int kToneMode = 0x03, kFixedNoteMode = 0x04, kFixedNote = 0x05;
constexpr uint32_t kToneModeByte = 24, kToneModeBit = 0x10;

}  // namespace

// Returns false without user patterns, yet the preset names are registered by then and the presets
// stay readable.
bool CArpPatSectionImpl::Init(IHostProxy* h, void* userPatterns, CGlobalSectionImpl* g) {
  currentStep = 0;
  selection = 0;
  arpChoice = 0;
  global = g;
  Base::Init(h, TABLEDESC_ARPPATTERN, eModeGlobal, 0, userPatterns, SIZE_ARPPATTERN, INITCHUNK_ARPPATTERN.b);
  // The names only read the records; the preset ones are never written through them.
  names.Init("Arp.Patterns", kPresets, const_cast<CHUNK_ARPPATTERN*>(VINITCHUNK_ARPPATTERN_ROM),
             kPresets * SIZE_ARPPATTERN);
  if (userPatterns) names.AddSounds(NUM_ARPPATTERNS, userPatterns, NUM_ARPPATTERNS * SIZE_ARPPATTERN);
  names.GuardWith(imageLock);
  return userPatterns != nullptr;
}

std::pair<unsigned, unsigned> CArpPatSectionImpl::Select(unsigned index, unsigned) {
  index = std::min(index, kLastPattern);
  // Sent to the instrument; the global section's own change handler would select again.
  if (global) global->PutParamIEx(kCurrentPattern, static_cast<int>(index), PUTFLAG_SEND, eChgEdit);
  selection = index;
  FireOnSectionReinitialized();
  return GetSelection();
}

void CArpPatSectionImpl::SetCurrentArpStep(int step) { currentStep = std::clamp(step, 0, kLastStep); }

// User records start at index 5, so index 7 is record 2, at 2 * SIZE_ARPPATTERN. Presets need no
// image.
const void* CArpPatSectionImpl::GetArpPatData(unsigned index) const {
  if (index < kPresets) return VINITCHUNK_ARPPATTERN_ROM[index].b;
  if (index > kLastPattern || !data) return nullptr;
  return static_cast<const uint8_t*>(data) + (index - kPresets) * SIZE_ARPPATTERN;
}

// The opposite direction to Select: takes the selection from the global section and sends nothing.
// Without a global section it falls back to pattern 0.
void CArpPatSectionImpl::APATUpdateSel() {
  const int index = global ? global->GetParamI(kCurrentPattern) : 0;
  selection = static_cast<unsigned>(std::clamp(index, 0, static_cast<int>(kLastPattern)));
  FireOnSectionReinitialized();
}

bool CArpPatSectionImpl::PrepareParamDesc(unsigned index, PARAMDESC* out) const {
  if (!Base::PrepareParamDesc(index, out)) return false;
  // The choice lives in this object, not in a pattern record, so it leaves before the preset check
  // and stays editable while a preset is selected.
  if (out->pid == kArpChoice) {
    out->data = &arpChoice;
    // A program has only arpeggiator A.
    out->maxValue = host && host->GetRemoteSoundMode() == eModeProgPlay ? 0 : 1;
    return true;
  }
  // Read once, so that the record and the read-only flags belong to the same pattern even if the
  // atomic selection changes meanwhile.
  const unsigned sel = selection;
  out->data = const_cast<void*>(GetArpPatData(sel));
  if (sel < kPresets) out->flags |= PFLAG_READONLY | PFLAG_READONLY2;
  const int low = out->pid & 0xFF;
  if ((out->pid == kFixedNoteMode || low == kFixedNote) && out->data &&
      !(static_cast<const uint8_t*>(out->data)[kToneModeByte] & kToneModeBit))
    out->flags |= PFLAG_READONLY | PFLAG_READONLY2;
  return true;
}

void CArpPatSectionImpl::OnParamChanged(int pid, eChgSource) {
  FireOnSectionParamChanged(pid);
  if (pid == kArpChoice) APATUpdateSel();
  else if (pid == kToneMode) FireOnSectionReinitialized();  // the fixed notes change their editability
}

void CArpPatSectionImpl::SendMIDIParam(const PARAMDESC& d) {
  if (!host || d.pid < 0) return;
  const unsigned sel = selection;
  if (d.pid != kArpChoice && sel < kPresets) return;
  const auto* field = sectiondetail::IntAccessor(d);
  IRemoteMIDI* link = host->GetRemoteMidi();
  if (!field || !link) return;
  const unsigned pattern = d.pid == kArpChoice ? 0 : sel - kPresets;
  const int parameter = d.pid & 0x7F;
  // Parameters 5 to 21 carry their step or note above the low byte: id 0x0306 is parameter 6, step
  // 3. Others send step 0.
  const unsigned step = parameter >= kFixedNote && parameter <= 21 ? static_cast<unsigned>(d.pid) >> 8 : 0;
  link->SendArpPatternParamChange(pattern, parameter, step, field->GetRaw(d.data, d.offset), arpChoice);
  if (d.pid == kArpChoice && global) global->OnReinitialized(nullptr);
}

void CArpPatSectionImpl::OnRcvMIDIGlobalArrayParam(int pid, unsigned index, int value, eChgSource source) {
  index = std::min(index, kLastPattern);
  const bool switched = index != selection;
  // Must precede GetParamDesc, because the descriptor points into the selected pattern's record.
  // The selection moves even if the value is then refused as read-only.
  if (switched) selection = index;
  PARAMDESC d;
  const auto* field = GetParamDesc(pid, &d) && !sectiondetail::IsReadOnly(d) ? sectiondetail::IntAccessor(d) : nullptr;
  if (field) field->PutRaw(d.data, d.offset, value);
  // The choice is not tied to a pattern, so the selection is read again from the global section
  // and replaces the reported index.
  if (field && pid == kArpChoice) {
    APATUpdateSel();
    if (global) global->OnReinitialized(nullptr);
  } else if (switched) {
    FireOnSectionReinitialized();
  } else if (field) {
    OnParamChanged(pid, source);
  }
}

}  // namespace Q52230
