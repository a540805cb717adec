/*
 * Presents one selected kit of the image's kit array as a section. The low byte of an id is the
 * parameter and the next byte the key; the kit is not in the id, so every record access depends on
 * currentKit. Descriptors are rebuilt from the record on each request, because a layer's bank
 * decides its sample list and the sample decides its start and compression rows. Changes therefore
 * announce the dependent rows and reset their values, while edits are sent with kit, key and
 * parameter.
 */
#include "model/DrumKitSection.h"

#include "model/ExBank.h"
#include "model/FXBus.h"
#include "model/InitChunks.h"
#include "model/Tables.h"
#include "remote/IRemoteSynth.h"

namespace Q52230 {
namespace {

constexpr int kSelectedKit = 1, kSelectedKey = 2;
// Sub-id 75 is 62 past the first layer sub-id, so layer 3, part 2, the sample. The last layer
// starts at 153 and ends at 169, so it has parts 0 to 16 only.
constexpr int kFirstLayerSub = 13, kLayerSubs = 20, kLayers = 8, kLastSub = 169;
// Parts of a layer's sub-ids, counted from its switch.
constexpr int kSwitch = 0, kBank = 1, kSample = 2, kStart = 3, kUncompressedOnly = 4, kLastLocked = 16;
constexpr int kNamePid = static_cast<int>(0xFFFF0000u);

int SubOf(int pid) { return pid & 0xFF; }
int KeyOf(int pid) { return (pid >> 8) & 0xFF; }
int LayerOf(int sub) { return sub >= kFirstLayerSub ? (sub - kFirstLayerSub) / kLayerSubs : -1; }
int PartOf(int sub) { return (sub - kFirstLayerSub) % kLayerSubs; }
int LayerSub(int layer, int part) { return kFirstLayerSub + kLayerSubs * layer + part; }

}  // namespace

bool CDrumKitSectionImpl::Init(IHostProxy* h, void* kits, CGlobalSectionImpl* g, CExBankList* drumSamples) {
  currentKit = currentKey = 0;
  // 255 is neither a kit nor a key, so the first Select always counts as a change.
  lastSentKit = lastSentKey = 255;
  global = g;
  auto* synth = dynamic_cast<IRemoteSynth*>(h);
  kitNameConverter = synth ? synth->GetDrumKitName() : nullptr;
  // The table describes a single kit, hence the size of one record; PrepareParamDesc moves the
  // data pointer to the selected kit.
  Base::Init(h, TABLEDESC_DRUMKIT, eModeGlobal, 0, kits, SIZE_DRUMKIT, INITCHUNK_DRUMKIT.b);
  if (kits) kitNames.Init("Drumkits", NUM_DRUMKITS, kits, NUM_DRUMKITS * SIZE_DRUMKIT);
  kitNames.GuardWith(imageLock);
  romMono.Init(true);
  romStereo.Init(true);
  xlMono.Init(true);
  xlStereo.Init(true);
  exBanks = drumSamples;
  bankConverter.Init(exBanks);
  const unsigned char pmid = h ? h->GetPMID() : 0;
  // The first layer's rows supply the bit ranges for accessors that serve all eight layers. The
  // byte to read still comes from each descriptor's offset. A missing row leaves its accessor
  // null, which PrepareLayer checks for.
  for (int sub : {LayerSub(0, kBank), LayerSub(0, kSample)}) {
    const int index = table ? table->PIDToIndex(sub) : -1;
    const PARAMDESC* row = index >= 0 ? table->GetAt(static_cast<unsigned>(index)) : nullptr;
    if (!row) continue;
    if (sub == LayerSub(0, kBank)) {
      bankAccessor = std::make_unique<CAccessorU8ExBank>(pmid, row->firstBit, row->lastBit);
      bankAccessor->InitBankList(exBanks);
    } else {
      sampleAccessor = std::make_unique<CAcccessorU16ExBankSampleNum>(pmid, row->firstBit, row->lastBit);
      sampleAccessor->InitBankList(exBanks);
    }
  }
  return data != nullptr;
}

std::pair<unsigned, unsigned> CDrumKitSectionImpl::Select(unsigned kit, unsigned key) {
  // Values out of range are clamped, not refused: kit 60 selects kit 47.
  currentKit = std::min(kit, kLastKit);
  currentKey = std::min(key, kLastKey);
  // These bytes back the two selection rows, so they must change together with currentKit and
  // currentKey.
  selection[1] = static_cast<uint8_t>(currentKey);
  selection[2] = static_cast<uint8_t>(currentKit);
  // Selecting the same pair again sends nothing, though listeners are still told to reinitialise
  // below. One message is enough for both numbers, since the kit is part of its address.
  if (currentKit != lastSentKit || currentKey != lastSentKey) {
    if (IRemoteMIDI* link = host ? host->GetRemoteMidi() : nullptr)
      link->SendDrumkitParamChange(currentKit, currentKey, kSelectedKey, static_cast<int>(currentKey));
    lastSentKit = currentKit;
    lastSentKey = currentKey;
  }
  FireOnSectionReinitialized();
  return GetSelection();
}

// ---- Descriptors -----------------------------------------------------------------------------------

// The bank's index: the record holds an expansion bank by its id (an unknown id reads as 255).
int CDrumKitSectionImpl::LayerBank(int key, int layer) const {
  const uint8_t* kit = KitRecord(currentKit);
  // Layer fields in the record are 20 bytes apart, the same step as the sub-ids. The bank is byte
  // 1 of a layer and the sample number bytes 2 and 3.
  const int raw = kit[OFS_DRUMKIT_KEYS + SIZE_DRUMKIT_KEY * key + kLayerSubs * layer + 1];
  if (raw < NUM_OF_DEFAULTBANKS) return raw;
  const int position = exBanks ? exBanks->GetBankIndexFromExId(raw) : -1;
  // The list position is placed after the built-in banks: position 2 becomes NUM_OF_DEFAULTBANKS +
  // 2.
  return position < 0 ? 255 : NUM_OF_DEFAULTBANKS + position;
}

int CDrumKitSectionImpl::LayerSampleRaw(int key, int layer) const {
  const uint8_t* at = KitRecord(currentKit) + OFS_DRUMKIT_KEYS + SIZE_DRUMKIT_KEY * key + kLayerSubs * layer + 2;
  // The low byte comes first: 0x34, 0x12 reads as 0x1234.
  return at[0] | at[1] << 8;
}

const IStringConverter* CDrumKitSectionImpl::SampleList(int bank) const {
  switch (bank) {
    case 0: return &romMono;
    case 1: return &romStereo;
    case 2: return &xlMono;
    case 3: return &xlStereo;
    default: {
      CExBank* exBank = exBanks ? exBanks->GetExBankFromBankIndex(bank - NUM_OF_DEFAULTBANKS) : nullptr;
      return exBank ? exBank->GetNameConverter() : nullptr;
    }
  }
}

bool CDrumKitSectionImpl::SampleInfo(int bank, int sampleRaw, int* starts, bool* compressed) const {
  const unsigned sample = static_cast<unsigned>(sampleRaw);
  if (bank == 0) {
    *starts = romMono.Use2ndStart(sample);
    *compressed = romMono.IsCompressSample(sample);
    return true;
  }
  if (bank == 1) {
    *starts = romStereo.Use2ndStart(sample);
    *compressed = romStereo.IsCompressSample(sample) != 0;
    return true;
  }
  if (bank < NUM_OF_DEFAULTBANKS) return false;  // the XL banks offer neither option
  CExBank* exBank = exBanks ? exBanks->GetExBankFromBankIndex(bank - NUM_OF_DEFAULTBANKS) : nullptr;
  const SExBankNameEntry* entry = exBank ? exBank->GetSampleNameEntryFromSampleNumber(sampleRaw) : nullptr;
  if (!entry) return false;
  *starts = entry->secondStart;
  *compressed = entry->compressed != 0;
  return true;
}

bool CDrumKitSectionImpl::PrepareParamDesc(unsigned index, PARAMDESC* out) const {
  if (!Base::PrepareParamDesc(index, out)) return false;
  // The selection rows live in the section, not in a kit, so they must return before the data
  // pointer is moved to the record.
  if (out->flags & PFLAG_OWNBUFFER2) {
    const int sub = SubOf(out->pid);
    out->data = &selection[sub == kSelectedKit ? 2 : 1];
    if (sub == kSelectedKit && kitNameConverter) {
      out->ptype = PTYPE_LIST;
      out->converter = kitNameConverter;
    }
    return true;
  }
  // Table offsets count from the start of one kit, so this line alone makes every row follow the
  // selection.
  out->data = data ? KitRecord(currentKit) : nullptr;
  if (out->pid == kNamePid || !data) return true;
  const int sub = SubOf(out->pid);
  const int layer = LayerOf(sub);
  if (layer >= 0 && layer < kLayers) PrepareLayer(KeyOf(out->pid), layer, PartOf(sub), out);
  return true;
}

void CDrumKitSectionImpl::PrepareLayer(int key, int layer, int part, PARAMDESC* out) const {
  // Both threads prepare descriptors: the shared sample accessor is set and read one at a time.
  CLumAutoLock hold(StateLock());
  const int bank = LayerBank(key, layer);
  if (part == kBank) {
    if (bankAccessor) out->accessor = bankAccessor.get();
    out->converter = &bankConverter;
    // With two expansion banks the highest index is NUM_OF_DEFAULTBANKS + 1.
    out->maxValue = (exBanks ? exBanks->GetNumOfBanks() : 0) + NUM_OF_DEFAULTBANKS - 1;
  } else if (part == kSample) {
    if (const IStringConverter* list = SampleList(bank)) {
      out->ptype = PTYPE_LIST;
      out->converter = const_cast<IStringConverter*>(list);
      std::tie(out->minValue, out->maxValue) = list->Range();
    }
    // Expansion sample numbers read as positions in the bank's list.
    if (sampleAccessor) {
      // The bank must be set before the descriptor is used, because the same accessor serves every
      // layer.
      sampleAccessor->SetBankIndex(bank);
      out->accessor = sampleAccessor.get();
    }
    // An empty list gives a maximum below the minimum; the row then collapses to one value and is
    // locked.
    if (out->maxValue < out->minValue) {
      out->maxValue = out->minValue;
      out->flags |= PFLAG_READONLY | PFLAG_READONLY2;
    }
  } else if (part == kStart || part == kUncompressedOnly) {
    int starts = 0;
    bool compressed = true;
    // When the sample can't be looked up, the initial values stand and both rows are locked.
    const bool known = SampleInfo(bank, LayerSampleRaw(key, layer), &starts, &compressed);
    if (part == kStart) {
      if (known) out->maxValue = starts;
      if (known && starts == 0) {
        // A sample without extra start points plays from its start: the stored offset follows.
        const auto* field = static_cast<const IAccessorI*>(out->accessor);
        // Preparing this row can write to the record, although the method is const. The zero is
        // stored directly, without a notification or a message to the instrument.
        if (field && field->GetRaw(out->data, out->offset) != 0) field->PutRaw(out->data, out->offset, 0);
      }
      if (!known || starts == 0) out->flags |= PFLAG_READONLY | PFLAG_READONLY2;
    } else if (!known || compressed) {
      out->flags |= PFLAG_READONLY | PFLAG_READONLY2;
    }
  }
  // A layer switched off keeps only its velocity split editable.
  if (part != kSwitch && part <= kLastLocked) {
    // Parts 1 to 16 are locked while the switch bit is 0; the switch itself stays editable so that
    // the layer can be turned on again.
    const uint8_t* kit = KitRecord(currentKit);
    if (!(kit[OFS_DRUMKIT_KEYS + SIZE_DRUMKIT_KEY * key + kLayerSubs * layer] & 1))
      out->flags |= PFLAG_READONLY | PFLAG_READONLY2;
  }
}

// ---- Changes ---------------------------------------------------------------------------------------

void CDrumKitSectionImpl::OnParamChanged(int pid, eChgSource source) {
  FireOnSectionParamChanged(pid);
  const int sub = SubOf(pid);
  const int layer = LayerOf(sub);
  if (pid == kNamePid || layer < 0 || layer >= kLayers) return;
  // Keeps the key bits, so that the follow-up ids address the same key.
  const int keyBase = pid & ~0xFF;
  const int part = PartOf(sub);
  auto props = [&](int p) { FireOnSectionParamPropsChanged(keyBase | LayerSub(layer, p)); };
  if (part == kSwitch) {
    // The switch locks or frees the other rows, so all are announced. The second bound stops the
    // last layer at part 16, where its sub-ids end.
    for (int p = kBank; p < kLayerSubs && LayerSub(layer, p) <= kLastSub; ++p) props(p);
  } else if (part == kBank) {
    props(kSample);
    props(kStart);
    props(kUncompressedOnly);
    PutParamIEx(keyBase | LayerSub(layer, kStart), 0, PUTFLAG_NOTIFY, source);
    // A new bank makes the old sample number meaningless, so a local change resets it. After a
    // received change it is left alone. For key 36, layer 1, bank id 0x2422 resets start 0x2424
    // and then sample 0x2423.
    if (source != eChgReceived) PutParamIEx(keyBase | LayerSub(layer, kSample), 0, PUTFLAG_DEFAULT, source);
  } else if (part == kSample) {
    props(kStart);
    // The start offset belonged to the previous sample, so it returns to 0 whatever the source of
    // the change.
    PutParamIEx(keyBase | LayerSub(layer, kStart), 0, PUTFLAG_NOTIFY, source);
    props(kUncompressedOnly);
  }
}

void CDrumKitSectionImpl::SendMIDIParam(const PARAMDESC& d) {
  const int sub = SubOf(d.pid);
  // The name, negative ids, sub-id 0 and the kit selection are never sent as parameter changes.
  if (!host || d.pid == kNamePid || d.pid < 0 || sub == 0 || sub == kSelectedKit) return;
  const auto* field = sectiondetail::IntAccessor(d);
  if (!field) return;
  // The record and the instrument may number effect buses differently; the row's flags decide
  // whether the value is converted, and reception applies the reverse.
  const int value = FXBusToInstrument(d.flags, field->GetRaw(d.data, d.offset));
  if (IRemoteMIDI* link = host->GetRemoteMidi())
    link->SendDrumkitParamChange(currentKit, static_cast<unsigned>(KeyOf(d.pid)), sub, value);
}

void CDrumKitSectionImpl::OnRcvMIDIGlobalArrayParam(int pid, unsigned kit, int value, eChgSource source) {
  if (kit > kLastKit) return;
  const bool switched = kit != currentKit;
  if (switched) {
    // The kit must change before the descriptor is fetched, or the value would be written into the
    // kit selected before.
    currentKit = kit;
    currentKey = 0;
    selection[2] = static_cast<uint8_t>(kit);
  }
  PARAMDESC d;
  const auto* field = GetParamDesc(pid, &d) && !sectiondetail::IsReadOnly(d) ? sectiondetail::IntAccessor(d) : nullptr;
  if (field) {
    // Writing through the accessor stores the value without sending it back to the instrument.
    field->PutRaw(d.data, d.offset, FXBusFromInstrument(d.flags, value));
    // After a kit switch the reinitialisation below refreshes every row, so the single change is
    // not announced and its follow-up resets do not run.
    if (!switched) OnParamChanged(pid, source);
  }
  if (switched) FireOnSectionReinitialized();
}

}  // namespace Q52230
