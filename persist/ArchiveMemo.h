#pragma once
// Archives of a state's large blocks (the banks, songs, kits and patterns a bank chunk holds compressed),
// each kept with a copy of the bytes it was made from. A save reuses the archive of every block whose bytes
// still equal that copy and compresses only the others: compressing the whole state takes far longer than a
// host may wait for its chunk. Copies of the blocks that changed are compressed off the saving thread
// (TakeChanged there, Make on a worker), so the memo is current soon after the state settles. While a
// receive of everything fills the image, a save stores the ones the memo lacks as they are instead. A state
// loaded from a chunk brings its own archives (Gather, Take).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace Q52230 {

struct CHUNK_REMOTESYNTH;

// A block of the image: where it starts and how long it is.
struct ArchiveBlock {
  uint32_t offset;
  uint32_t size;
};

// Every block a save of a bank chunk compresses when everything is selected (the selection only leaves
// blocks out, never shortens one).
std::vector<ArchiveBlock> ArchivedBlocksOfAllBanks();
// Blocks that saves in this process compressed themselves because no memo held them.
uint64_t ArchivesMadeBySaves();
// Blocks that saves storing what the memo lacks wrote in the stored form.
uint64_t BlocksStoredBySaves();

class CArchiveMemo {
 public:
  using Bytes = std::vector<uint8_t>;
  struct Archive {
    std::shared_ptr<const Bytes> source;  // the bytes it was made from
    std::unique_ptr<unsigned char[]> bytes;
    unsigned size = 0;
  };
  // A copy of a block on its way to the worker.
  struct Work {
    size_t slot;
    std::shared_ptr<const Bytes> copy;
  };

  CArchiveMemo(const CHUNK_REMOTESYNTH* image, const std::vector<ArchiveBlock>& blocks);

  static std::shared_ptr<const Archive> Compress(std::shared_ptr<const Bytes> source);

  // The saving thread, with the image held still.
  // The archive made from exactly the n bytes at `block`; null when none was.
  std::shared_ptr<const Archive> Find(const void* block, size_t n) const;
  // An archive a save made of the bytes now at `block`: a copy still in work is older and is dropped.
  void Keep(const void* block, std::shared_ptr<const Archive> archive);
  // Copies of the blocks that neither their archive nor a copy in work was made from. One copy of a block
  // is in work at a time: a block that keeps changing (a transfer fills it) is copied again once it is made.
  std::vector<Work> TakeChanged();
  // Whether every block has its archive.
  bool Current() const;
  // Any thread: whether a copy taken by TakeChanged is still to be made (its block may have changed meanwhile).
  bool Working() const;

  // A coded archive a load read, with the offset in the image of the block it expands to.
  struct Read {
    uint32_t offset;
    std::shared_ptr<const Archive> archive;
  };
  // Archives of a load that put them into the image: each serves saves while its block holds what it expands to.
  void Take(std::vector<Read> read);
  // Loads on this thread hand the coded archives they read to `into` (null: nowhere) while the scope lasts.
  class Gather {
   public:
    explicit Gather(std::vector<Read>* into);
    ~Gather();
    Gather(const Gather&) = delete;
    Gather& operator=(const Gather&) = delete;

   private:
    std::vector<Read>* previous;
  };
  static std::vector<Read>* Gathering();

  // Any thread: compresses the copy and keeps the archive unless a newer copy or a save's archive came since.
  void Make(const Work& work);

  // Saves on this thread look in `memo` (null: none) while the scope lasts; with `storeMissing`, a block the
  // memo holds no archive of is stored as it is rather than compressed (and left to the background).
  class Use {
   public:
    explicit Use(CArchiveMemo* memo, bool storeMissing = false);
    ~Use();
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

   private:
    CArchiveMemo* previous;
    bool previousStores;
  };
  static CArchiveMemo* InUse();
  static bool StoresMissing();

 private:
  struct Slot {
    const uint8_t* block;
    size_t size;
    std::shared_ptr<const Archive> kept;
    std::shared_ptr<const Bytes> inWork;
  };
  const Slot* SlotOf(const void* block, size_t n) const;
  std::shared_ptr<const Archive> Kept(const Slot& slot) const;
  static bool Holds(const Archive* archive, const Slot& slot);

  const uint8_t* base;  // the image the blocks lie in: a load names a block by its offset
  // Made once: only the two pointers of a slot change, under `lock`, which no compression or compare holds.
  std::vector<Slot> slots;
  mutable std::mutex lock;
};

}  // namespace Q52230
