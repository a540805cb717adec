// Bodies of the native streams: one layout per type that both the writer and the reader walk.
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "model/RemoteSynthChunk.h"
#include "persist/ArchiveMemo.h"
#include "persist/BigEndian.h"
#include "persist/PieceBuffer.h"
#include "persist/DirtyFlagSet.h"
#include "persist/Persist.h"
#include "persist/VaelArchiver.h"

namespace Q52230 {

namespace {

constexpr uint32_t kVersion1Extra = 52576;  // skipped after the patterns of old type 1, 2 and 15 streams
constexpr uint32_t kGroupSize = 8;
constexpr uint32_t OFS_PROGGROUP = OFS_CURSTATE;
constexpr uint32_t OFS_COMBIGROUP = OFS_CURSTATE + 8;
constexpr uint32_t OFS_SONGGROUP = OFS_CURSTATE + 16;
constexpr int kFirstUserPattern = 5;
constexpr int kLastUserPattern = kFirstUserPattern + int(NUM_ARPPATTERNS) - 1;

enum class Kind { Raw, Big, Zeros, TrailingZeros, Skip, Rtc };
enum class Flag { None, Program, Combination, Song, DrumKit, ArpPattern, Global, Current };

struct Item {
  Kind kind;
  uint32_t offset = 0;  // in the image
  uint32_t size = 0;
  Flag flag = Flag::None;
  int bank = 0;
};

Item Raw(uint32_t offset, uint32_t size, Flag flag, int bank = 0) { return {Kind::Raw, offset, size, flag, bank}; }
Item Big(uint32_t offset, uint32_t size, Flag flag, int bank = 0) { return {Kind::Big, offset, size, flag, bank}; }
Item Zeros(uint32_t n) { return {Kind::Zeros, 0, n}; }

uint32_t ProgBank(int b) { return OFS_PROG + uint32_t(b) * SIZE_PROGBANK; }
uint32_t CombiBank(int b) { return OFS_COMBI + uint32_t(b) * SIZE_COMBIBANK; }

bool FilterValid(const uint8_t* f) { return f[2] <= 128 && f[4] <= 128 && f[7] <= 128 && f[8] <= 48; }

// The edit buffers, the three groups, the optional global record, the mode byte and the rtc block.
void AddCurrentAndTail(std::vector<Item>& items, int version, bool global) {
  items.push_back(Raw(OFS_COMBIEDIT, SIZE_COMBI, Flag::Current));
  items.push_back(Raw(OFS_SEQEDIT, SIZE_SEQTIMBRE, Flag::Current));
  items.push_back(Raw(OFS_PROGEDIT, SIZE_PROG, Flag::Current));
  items.push_back(Raw(OFS_COMBIGROUP, kGroupSize, Flag::Current));
  items.push_back(Raw(OFS_SONGGROUP, kGroupSize, Flag::Current));
  items.push_back(Raw(OFS_PROGGROUP, kGroupSize, Flag::Current));
  if (global) {
    items.push_back(Raw(OFS_GLOBAL, SIZE_GLOBAL, Flag::Global));
    items.push_back(Zeros(2));
  }
  items.push_back(Raw(OFS_MODE, 1, Flag::Current));
  items.push_back(Zeros(3));
  if (version > 0) {
    items.push_back({Kind::Rtc, 0, 128, Flag::Current});
    items.push_back({Kind::TrailingZeros, 0, 4});
  }
}

// The body after the filter of a type 2 or 15 stream.
void AddSelected(std::vector<Item>& items, const uint8_t* f, int version) {
  for (int b = 0; b < int(NUM_COMBIBANKS); ++b)
    if (((f[0] >> b) & 1 || f[0] & 0x80) && f[2] != 0) items.push_back(Big(CombiBank(b), f[2] * SIZE_COMBI, Flag::Combination, b));
  if (f[4] != 0) items.push_back(Big(OFS_SONG, f[4] * SIZE_SONG, Flag::Song));
  for (int b = 0; b < int(NUM_PROGBANKS); ++b)
    if (((f[5] >> b) & 1 || f[5] & 0x80) && f[7] != 0) items.push_back(Big(ProgBank(b), f[7] * SIZE_PROG, Flag::Program, b));
  if (f[8] != 0) items.push_back(Big(OFS_DRUMKIT, NUM_DRUMKITS * SIZE_DRUMKIT, Flag::DrumKit));
  if (f[9] != 0) items.push_back(Big(OFS_ARPPATTERN, NUM_ARPPATTERNS * SIZE_ARPPATTERN, Flag::ArpPattern));
  if (version == 1) items.push_back({Kind::Skip, 0, kVersion1Extra});
  AddCurrentAndTail(items, version, f[10] != 0);
}

// The layout of a body (after the filter for types 2 and 15); false for a type or index it cannot take.
// bank is the program or combination bank of types 6 and 7, index the kit or pattern of 13 and 14.
bool Layout(FTYPE type, int version, const uint8_t* filter, uint32_t bank, uint32_t index, std::vector<Item>& items) {
  auto trailing = [&] { items.push_back({Kind::TrailingZeros, 0, 4}); };
  switch (type) {
    case FTYPE_ALL:
      for (int b = 0; b < int(NUM_COMBIBANKS); ++b) items.push_back(Raw(CombiBank(b), SIZE_COMBIBANK, Flag::Combination, b));
      items.push_back(Raw(OFS_SONG, NUM_SONGS * SIZE_SONG, Flag::Song));
      for (int b = 0; b < int(NUM_PROGBANKS); ++b) items.push_back(Raw(ProgBank(b), SIZE_PROGBANK, Flag::Program, b));
      items.push_back(Raw(OFS_DRUMKIT, NUM_DRUMKITS * SIZE_DRUMKIT, Flag::DrumKit));
      items.push_back(Raw(OFS_ARPPATTERN, NUM_ARPPATTERNS * SIZE_ARPPATTERN, Flag::ArpPattern));
      if (version == 1) items.push_back({Kind::Skip, 0, kVersion1Extra});
      AddCurrentAndTail(items, version, true);
      return true;
    case FTYPE_SELECTEDBANKS:
    case FTYPE_VSTBANK:
      if (!FilterValid(filter)) return false;
      AddSelected(items, filter, version);
      return true;
    case FTYPE_ALLPROGRAMS:
      for (int b = 0; b < int(NUM_PROGBANKS); ++b) items.push_back(Raw(ProgBank(b), SIZE_PROGBANK, Flag::Program, b));
      break;
    case FTYPE_ALLCOMBIS:
      for (int b = 0; b < int(NUM_COMBIBANKS); ++b) items.push_back(Raw(CombiBank(b), SIZE_COMBIBANK, Flag::Combination, b));
      break;
    case FTYPE_ALLMULTIS:
      items.push_back(Raw(OFS_SONG, NUM_SONGS * SIZE_SONG, Flag::Song));
      break;
    case FTYPE_PROGBANK:
      if (bank >= NUM_PROGBANKS) return false;
      items.push_back(Raw(ProgBank(int(bank)), SIZE_PROGBANK, Flag::Program, int(bank)));
      break;
    case FTYPE_COMBIBANK:
      if (bank >= NUM_COMBIBANKS) return false;
      items.push_back(Raw(CombiBank(int(bank)), SIZE_COMBIBANK, Flag::Combination, int(bank)));
      break;
    case FTYPE_PROGRAM:
    case FTYPE_VSTPROGRAM:
      items.push_back(Raw(OFS_PROGEDIT, SIZE_PROG, Flag::Current));
      items.push_back(Raw(OFS_PROGGROUP, kGroupSize, Flag::Current));
      break;
    case FTYPE_COMBI:
    case FTYPE_VSTCOMBI:
      items.push_back(Raw(OFS_COMBIEDIT, SIZE_COMBI, Flag::Current));
      items.push_back(Raw(OFS_COMBIGROUP, kGroupSize, Flag::Current));
      break;
    case FTYPE_MULTI:
    case FTYPE_VSTMULTI:
      items.push_back(Raw(OFS_SEQEDIT, SIZE_SEQTIMBRE, Flag::Current));
      items.push_back(Raw(OFS_SONGGROUP, kGroupSize, Flag::Current));
      break;
    case FTYPE_ALLDRUMKITS:
      items.push_back(Raw(OFS_DRUMKIT, NUM_DRUMKITS * SIZE_DRUMKIT, Flag::DrumKit));
      break;
    case FTYPE_ALLARPPATTERNS:
      items.push_back(Raw(OFS_ARPPATTERN, NUM_ARPPATTERNS * SIZE_ARPPATTERN, Flag::ArpPattern));
      break;
    case FTYPE_DRUMKIT:
      if (index >= NUM_DRUMKITS) return false;
      items.push_back(Raw(OFS_DRUMKIT + index * SIZE_DRUMKIT, SIZE_DRUMKIT, Flag::DrumKit));
      break;
    case FTYPE_ARPPATTERN:
      if (int64_t(index) < kFirstUserPattern || int64_t(index) > kLastUserPattern) return false;
      items.push_back(Raw(OFS_ARPPATTERN + (index - kFirstUserPattern) * SIZE_ARPPATTERN, SIZE_ARPPATTERN, Flag::ArpPattern));
      break;
    default:
      return false;
  }
  trailing();
  return true;
}

void Mark(CDirtyFlagSet& dirty, const Item& item) {
  switch (item.flag) {
    case Flag::Program: dirty.setProgramDirty(item.bank); break;
    case Flag::Combination: dirty.setCombinationDirty(item.bank); break;
    case Flag::Song: dirty.setSequenceDirty(0); break;
    case Flag::DrumKit: dirty.drumKitDirty = 1; break;
    case Flag::ArpPattern: dirty.arpPatternDirty = 1; break;
    case Flag::Global: dirty.globalDirty = 1; break;
    case Flag::Current: dirty.currentDirty = 1; break;
    case Flag::None: break;
  }
}

// Bytes a load reads over (the image's or the request's; null for bytes it passes over), and whether
// they changed.
struct Region {
  uint8_t* to;
  size_t size;
  bool changed = false;
};

uint8_t* At(const PERSISTPARAMS* p, uint32_t offset) { return reinterpret_cast<uint8_t*>(p->image) + offset; }

// Bytes left between the read position and the end; -1 when the stream cannot tell.
int64_t Remaining(std::istream& in) {
  const std::streampos here = in.tellg();
  if (here < 0) return -1;
  in.seekg(0, std::ios::end);
  const std::streampos end = in.tellg();
  in.seekg(here);
  return end < 0 ? -1 : int64_t(end - here);
}

// Where an item's bytes go when they are read in a span.
uint8_t* Target(PERSISTPARAMS* p, const Item& item) {
  if (item.kind == Kind::Raw) return At(p, item.offset);
  return item.kind == Kind::Rtc ? p->rtc : nullptr;
}

// How many items from `first` on are read as one span: regions and the groups of zeros between them. A
// group of zeros that ends a span is passed over by moving the read position, as is one that no region
// follows, so that it never has to be in the stream.
size_t SpanLength(const std::vector<Item>& items, size_t first) {
  size_t n = 0;
  for (size_t k = first; k < items.size(); ++k) {
    const Kind kind = items[k].kind;
    if (kind == Kind::Raw || kind == Kind::Rtc) n = k - first + 1;
    else if (kind != Kind::Zeros && kind != Kind::Skip) break;
  }
  return n;
}

// Regions whose bytes follow one another in the stream are read as one span, a piece as large as the
// buffer per read whatever the region edges inside it: a type 1 body is some twenty regions, and each
// read is a system call. Each piece is compared with (and copied over only where it differs from) the
// parts of the regions it holds while it is still in the cache.
void LoadRegions(std::istream& in, Region* regions, size_t count) {
  uint64_t total = 0;
  for (size_t i = 0; i < count; ++i) total += regions[i].size;
  CPieceBuffer piece;
  const std::streamoff start = in.tellg();
  Region* region = regions;
  size_t into = 0;  // bytes of *region already handled
  for (uint64_t done = 0; done < total;) {
    const size_t len = size_t(std::min<uint64_t>(piece.size(), total - done));
    uint8_t* bytes = piece.at(uint64_t(start) + done);
    in.read(reinterpret_cast<char*>(bytes), std::streamsize(len));
    if (size_t(in.gcount()) != len) {
      in.setstate(std::ios::failbit);  // raises the stream's failure when the caller asked for it
      throw fileioerror("load native failed");
    }
    for (size_t used = 0; used < len;) {
      const size_t k = std::min(len - used, region->size - into);
      uint8_t* to = region->to + into;
      if (region->to != nullptr && std::memcmp(to, bytes + used, k) != 0) {
        region->changed = true;
        std::memcpy(to, bytes + used, k);
      }
      used += k;
      into += k;
      if (into == region->size) {
        ++region;
        into = 0;
      }
    }
    done += len;
  }
}

}  // namespace

bool loadBlock(std::istream& in, void* region, unsigned long n) {
  Region r{static_cast<uint8_t*>(region), n};
  LoadRegions(in, &r, 1);
  return r.changed;
}

namespace {

std::atomic<uint64_t> g_archivesMade{0};
std::atomic<uint64_t> g_blocksStored{0};

using Archive = CArchiveMemo::Archive;

// Runs job(i) for every i below n on up to half the cores this thread may use (the host's audio and its other
// threads keep the rest; on a machine they fill, handing work over costs more than it saves), four at most,
// this thread among them: the large blocks of a state code and expand one apart from another, and a host waits
// for them all.
// A job that throws ends the others' share too; the first exception reaches the caller after the join.
template <class Job>
void EachAtOnce(size_t n, Job job) {
  std::atomic<size_t> next{0};
  std::mutex lock;
  std::exception_ptr thrown;
  auto work = [&] {
    try {
      for (size_t i; (i = next.fetch_add(1)) < n;) job(i);
    } catch (...) {
      next = n;
      std::lock_guard<std::mutex> hold(lock);
      if (!thrown) thrown = std::current_exception();
    }
  };
  cpu_set_t usable;
  const int cores = sched_getaffinity(0, sizeof usable, &usable) == 0 ? CPU_COUNT(&usable) : 1;
  const size_t share = size_t(std::clamp(cores / 2, 1, 4));
  const size_t helpers = std::min(n > 0 ? n - 1 : 0, share - 1);
  std::vector<std::thread> threads;
  threads.reserve(helpers);  // no allocation can fail once a thread runs
  for (size_t k = 0; k < helpers; ++k) {
    try {
      threads.emplace_back([&work] {
        pthread_setname_np(pthread_self(), "zemra-blocks");
        work();
      });
    } catch (const std::system_error&) {
      break;  // the others do its share
    }
  }
  work();
  for (std::thread& t : threads) t.join();
  if (thrown) std::rethrow_exception(thrown);
}

// A large block as a load reads it: its archive first, expanded later with the others.
struct BlockRead {
  const Item* item = nullptr;
  uint8_t* region = nullptr;
  std::unique_ptr<uint8_t[]> archive;
  uint32_t length = 0;
  bool expanded = false;
  bool changed = false;
  std::shared_ptr<const Archive> coded;  // for a memo gathering what loads read
};

// A 32-bit length and one archive that must expand to exactly the block's size; checked before anything is
// allocated.
bool ReadArchive(std::istream& in, BlockRead& block) {
  uint8_t len[4];
  in.read(reinterpret_cast<char*>(len), 4);
  if (in.gcount() != 4) return false;
  const uint32_t length = GetBE32(len);
  const uint32_t n = block.item->size;
  // An archive of n bytes is never longer than n + its header; the bytes must be there before we allocate.
  const int64_t remaining = Remaining(in);
  if (length < CVaelArchiver::kHeaderSize || length > n + CVaelArchiver::kHeaderSize || remaining < int64_t(length))
    return false;
  // Overwritten whole before it is read, so not zero-filled first.
  block.archive = std::make_unique_for_overwrite<uint8_t[]>(length);
  block.length = length;
  in.read(reinterpret_cast<char*>(block.archive.get()), std::streamsize(length));
  return in.gcount() == std::streamsize(length);
}

// The region changes only when the archive expands to exactly its size.
void Expand(BlockRead& block, bool gather) noexcept {
  const uint32_t n = block.item->size;
  unsigned int coded = 0, expanded = 0;
  if (!CVaelArchiver::getHeaderInfo(block.archive.get(), &coded, &expanded, nullptr) || expanded != n) return;
  try {
    auto out = std::make_unique_for_overwrite<uint8_t[]>(n);
    if (CVaelArchiver::extractData(block.archive.get(), block.length, out.get(), n) != n) return;
    block.changed = std::memcmp(block.region, out.get(), n) != 0;
    if (block.changed) std::memcpy(block.region, out.get(), n);
    // A stored block is left to the background, which codes it: a save should not keep it stored.
    if (gather && coded != expanded) {
      auto archive = std::make_shared<Archive>();
      archive->source = std::make_shared<const CArchiveMemo::Bytes>(out.get(), out.get() + n);
      archive->size = block.length;
      archive->bytes = std::move(block.archive);
      block.coded = std::move(archive);
    }
  } catch (const std::bad_alloc&) {
    return;
  }
  block.expanded = true;
}

// An archive made now of a block the memo lacks, kept there for the next save.
std::shared_ptr<const Archive> Code(CArchiveMemo* memo, const uint8_t* block, size_t n) {
  auto archive = CArchiveMemo::Compress(std::make_shared<const CArchiveMemo::Bytes>(block, block + n));
  ++g_archivesMade;
  if (memo) memo->Keep(block, archive);
  return archive;
}

// The encoder is deterministic: an archive from the memo is byte for byte the one made here now.
void WriteBlock(std::ostream& out, const Archive* archive, const uint8_t* bytes, unsigned long n) {
  if (archive) {
    WriteBE32(out, archive->size);
    WriteBytes(out, archive->bytes.get(), archive->size);
    return;
  }
  // The stored form, which every reader takes: coding a large block takes longer than a host may wait.
  uint8_t header[CVaelArchiver::kHeaderSize];
  CVaelArchiver::setHeaderInfo(header, unsigned(n), unsigned(n), VaelCrc16(bytes, n));
  WriteBE32(out, uint32_t(sizeof header + n));
  WriteBytes(out, header, sizeof header);
  WriteBytes(out, bytes, n);
  ++g_blocksStored;
}

}  // namespace

uint64_t ArchivesMadeBySaves() { return g_archivesMade.load(); }
uint64_t BlocksStoredBySaves() { return g_blocksStored.load(); }

std::vector<ArchiveBlock> ArchivedBlocksOfAllBanks() {
  constexpr uint8_t kEverything[12] = {0x80, 0x80, 0x80, 0xFF, 0x80, 0x80, 0x80, 0x80, 48, 0xFF, 1, 0};
  std::vector<Item> items;
  AddSelected(items, kEverything, 2);
  std::vector<ArchiveBlock> blocks;
  for (const Item& item : items)
    if (item.kind == Kind::Big) blocks.push_back({item.offset, item.size});
  return blocks;
}

bool SaveStreamNativeBody(std::ostream& out, const PERSISTPARAMS* p) {
  if (p == nullptr || p->image == nullptr || p->type <= FTYPE_NONE || p->type > FTYPE_VSTMULTI) return false;
  // Bank files hold the bank of the current program or combination.
  const uint32_t bank = p->type == FTYPE_PROGBANK ? p->image->curState.b[0] : p->image->curState.b[8];
  std::vector<Item> items;
  if (!Layout(p->type, 2, p->filter, bank, p->index, items)) return false;
  if (p->type == FTYPE_SELECTEDBANKS || p->type == FTYPE_VSTBANK) WriteBytes(out, p->filter, sizeof p->filter);
  // The large blocks' archives: the memo's, and those it lacks made at once (null: the block is stored).
  std::vector<std::shared_ptr<const Archive>> archives(items.size());
  CArchiveMemo* memo = CArchiveMemo::InUse();
  std::vector<size_t> lacking;
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].kind != Kind::Big) continue;
    if (memo) archives[i] = memo->Find(At(p, items[i].offset), items[i].size);
    if (!archives[i] && !CArchiveMemo::StoresMissing()) lacking.push_back(i);
  }
  EachAtOnce(lacking.size(), [&](size_t k) {
    const Item& item = items[lacking[k]];
    archives[lacking[k]] = Code(memo, At(p, item.offset), item.size);
  });
  static const char zeros[8] = {};
  for (size_t i = 0; i < items.size(); ++i) {
    const Item& item = items[i];
    switch (item.kind) {
      case Kind::Raw: WriteBytes(out, At(p, item.offset), item.size); break;
      case Kind::Big: WriteBlock(out, archives[i].get(), At(p, item.offset), item.size); break;
      case Kind::Rtc: WriteBytes(out, p->rtc, sizeof p->rtc); break;
      case Kind::Zeros:
      case Kind::TrailingZeros:
      case Kind::Skip: WriteBytes(out, zeros, item.size); break;
    }
  }
  return true;
}

bool LoadStreamNativeBody(std::istream& in, int version, PERSISTPARAMS* p, CDirtyFlagSet& dirty) {
  if (p == nullptr || p->image == nullptr) return false;
  const bool selected = p->type == FTYPE_SELECTEDBANKS || p->type == FTYPE_VSTBANK;
  if (selected) {
    in.read(reinterpret_cast<char*>(p->filter), sizeof p->filter);
    if (!FilterValid(p->filter)) return false;
  }
  std::vector<Item> items;
  if (!Layout(p->type, version, p->filter, p->index, p->index, items)) return false;
  std::vector<Region> span;
  std::vector<BlockRead> blocks;
  for (size_t i = 0; i < items.size();) {
    const Item& item = items[i];
    if (const size_t n = SpanLength(items, i); n > 0) {
      span.clear();
      for (size_t k = i; k < i + n; ++k) span.push_back({Target(p, items[k]), items[k].size});
      LoadRegions(in, span.data(), span.size());
      for (const Region& r : span) {
        if (r.changed) Mark(dirty, items[i]);
        ++i;
      }
      continue;
    }
    switch (item.kind) {
      case Kind::Big:
        blocks.emplace_back();
        blocks.back().item = &item;
        blocks.back().region = At(p, item.offset);
        if (!ReadArchive(in, blocks.back())) return false;
        break;
      case Kind::Raw:
      case Kind::Rtc: break;  // always in a span
      case Kind::Zeros:
      case Kind::Skip: in.seekg(item.size, std::ios::cur); break;
      case Kind::TrailingZeros: break;
    }
    ++i;
  }
  std::vector<CArchiveMemo::Read>* gathering = CArchiveMemo::Gathering();
  EachAtOnce(blocks.size(), [&](size_t k) { Expand(blocks[k], gathering != nullptr); });
  for (BlockRead& block : blocks) {
    if (!block.expanded) return false;
    if (block.changed) Mark(dirty, *block.item);
  }
  if (gathering)
    for (BlockRead& block : blocks)
      if (block.coded) gathering->push_back({block.item->offset, std::move(block.coded)});
  return true;
}

}  // namespace Q52230
