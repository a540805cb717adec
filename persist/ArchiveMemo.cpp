/*
 * Each slot pairs one image block with its last archive and, while a worker has it, the copy being
 * compressed. An archive counts only if its source bytes equal the block now, so edits to the
 * image need no notification. TakeChanged hands out copies and Make turns them into archives,
 * while Keep and Take put in archives made elsewhere. Thread-local pointers, set by the Use and
 * Gather scopes, tell saves and loads on that thread which memo or list to work with.
 */
#include "persist/ArchiveMemo.h"

#include <cstring>

#include "persist/VaelArchiver.h"

namespace Q52230 {

namespace {
thread_local CArchiveMemo* t_inUse = nullptr;
thread_local bool t_storesMissing = false;
thread_local std::vector<CArchiveMemo::Read>* t_gathering = nullptr;
}  // namespace

CArchiveMemo::CArchiveMemo(const CHUNK_REMOTESYNTH* image, const std::vector<ArchiveBlock>& blocks)
    : base(reinterpret_cast<const uint8_t*>(image)) {
  for (const ArchiveBlock& b : blocks) slots.push_back({base + b.offset, b.size, nullptr, nullptr});
}

std::shared_ptr<const CArchiveMemo::Archive> CArchiveMemo::Compress(std::shared_ptr<const Bytes> source) {
  auto made = std::make_shared<Archive>();
  // The source is read here, before the next line moves the pointer away.
  made->bytes.reset(CVaelArchiver::compressData(source->data(), unsigned(source->size()), &made->size));
  made->source = std::move(source);
  return made;
}

const CArchiveMemo::Slot* CArchiveMemo::SlotOf(const void* block, size_t n) const {
  // Both start and length must match a slot exactly; a pointer into the middle of a block finds
  // nothing.
  for (const Slot& slot : slots)
    if (slot.block == block && slot.size == n) return &slot;
  return nullptr;
}

std::shared_ptr<const CArchiveMemo::Archive> CArchiveMemo::Kept(const Slot& slot) const {
  std::lock_guard<std::mutex> hold(lock);
  // The returned reference keeps the archive alive, so callers can compare it after the lock is
  // released even if another thread replaces it.
  return slot.kept;
}

bool CArchiveMemo::Holds(const Archive* archive, const Slot& slot) {
  return archive && archive->source->size() == slot.size &&
         std::memcmp(archive->source->data(), slot.block, slot.size) == 0;
}

std::shared_ptr<const CArchiveMemo::Archive> CArchiveMemo::Find(const void* block, size_t n) const {
  const Slot* slot = SlotOf(block, n);
  if (!slot) return nullptr;
  std::shared_ptr<const Archive> kept = Kept(*slot);
  return Holds(kept.get(), *slot) ? kept : nullptr;
}

void CArchiveMemo::Keep(const void* block, std::shared_ptr<const Archive> archive) {
  const Slot* found = SlotOf(block, archive->source->size());
  if (!found) return;
  Slot& slot = slots[size_t(found - slots.data())];
  std::lock_guard<std::mutex> hold(lock);
  slot.kept.swap(archive);  // the archive it replaces is freed after the lock
  // Clearing this makes Make discard the older copy when its compression ends.
  slot.inWork = nullptr;
}

std::vector<CArchiveMemo::Work> CArchiveMemo::TakeChanged() {
  std::vector<Work> changed;
  for (size_t i = 0; i < slots.size(); ++i) {
    Slot& slot = slots[i];
    std::shared_ptr<const Archive> kept;
    {
      std::lock_guard<std::mutex> hold(lock);
      if (slot.inWork) continue;
      kept = slot.kept;
    }
    if (Holds(kept.get(), slot)) continue;
    // Comparing and copying run without the lock, so the image must stay unchanged through both.
    auto copy = std::make_shared<const Bytes>(slot.block, slot.block + slot.size);
    {
      std::lock_guard<std::mutex> hold(lock);
      // Slot and work item share one pointer, which Make uses to recognise its copy.
      slot.inWork = copy;
    }
    changed.push_back({i, std::move(copy)});
  }
  return changed;
}

bool CArchiveMemo::Current() const {
  for (const Slot& slot : slots)
    if (!Holds(Kept(slot).get(), slot)) return false;
  return true;
}

bool CArchiveMemo::Working() const {
  std::lock_guard<std::mutex> hold(lock);
  for (const Slot& slot : slots)
    if (slot.inWork) return true;
  return false;
}

void CArchiveMemo::Make(const Work& work) {
  std::shared_ptr<const Archive> made = Compress(work.copy);
  Slot& slot = slots[work.slot];
  std::lock_guard<std::mutex> hold(lock);
  // Identity is compared, not content: if Keep cleared the slot meanwhile, this result is dropped
  // and the newer archive stays.
  if (slot.inWork != work.copy) return;
  slot.kept.swap(made);  // the archive it replaces is freed after the lock
  slot.inWork = nullptr;
}

void CArchiveMemo::Take(std::vector<Read> read) {
  // An offset that is not the start of a block, or a source of another length, is ignored by Keep.
  for (Read& r : read)
    if (r.archive) Keep(base + r.offset, std::move(r.archive));
}

CArchiveMemo::Gather::Gather(std::vector<Read>* into) : previous(t_gathering) { t_gathering = into; }
CArchiveMemo::Gather::~Gather() { t_gathering = previous; }
std::vector<CArchiveMemo::Read>* CArchiveMemo::Gathering() { return t_gathering; }

CArchiveMemo::Use::Use(CArchiveMemo* memo, bool storeMissing) : previous(t_inUse), previousStores(t_storesMissing) {
  t_inUse = memo;
  // Without a memo the flag stays false, so a nested Use(nullptr, true) does not switch storing
  // on.
  t_storesMissing = memo && storeMissing;
}
CArchiveMemo::Use::~Use() {
  // Restoring the earlier values lets scopes nest, provided they end in reverse order on the
  // thread that opened them.
  t_inUse = previous;
  t_storesMissing = previousStores;
}
CArchiveMemo* CArchiveMemo::InUse() {
  return t_inUse;
}
bool CArchiveMemo::StoresMissing() {
  return t_storesMissing;
}

}  // namespace Q52230
