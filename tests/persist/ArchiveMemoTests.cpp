// The memo of archives behind a bank chunk: a save that takes its archives from the memo writes the bytes a
// save made fresh writes, whatever changed since, and compresses only the blocks the memo does not hold.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <sstream>
#include <thread>
#include <vector>

#include "model/RemoteSynthChunk.h"
#include "persist/DirtyFlagSet.h"
#include "persist/ArchiveMemo.h"
#include "persist/Persist.h"
#include "tests/persist/PcgBuilder.h"

using namespace Q52230;
using namespace persist_test;

namespace {

constexpr uint8_t kAllSelected[12] = {0x80, 0x80, 128, 0, 128, 0x80, 0x80, 128, 48, 1, 1, 0};

// Initial records with names spread over the banks, so that every block takes the coded form.
Image EditedImage() {
  Image image = std::make_unique<CHUNK_REMOTESYNTH>();
  InitAllChunk(image.get());
  for (int bank = 0; bank < int(NUM_PROGBANKS); ++bank)
    for (int n = 0; n < 128; n += 7)
      std::snprintf(reinterpret_cast<char*>(image->prog[bank][n].b), 24, "Prog %d-%03d", bank, n);
  for (int bank = 0; bank < int(NUM_COMBIBANKS); ++bank)
    for (int n = 0; n < 128; n += 5)
      std::snprintf(reinterpret_cast<char*>(image->combi[bank][n].b), 24, "Combi %d-%03d", bank, n);
  image->drumkit[40].b[100] = 9;
  return image;
}

// A bank chunk's stream; the blocks' archives from `memo` where it holds them (null: all made now), the others
// made now or, with `storeMissing`, stored.
Bytes Save(CHUNK_REMOTESYNTH* image, CArchiveMemo* memo, bool storeMissing = false) {
  PERSISTPARAMS p{};
  p.type = FTYPE_VSTBANK;
  p.image = image;
  std::memcpy(p.filter, kAllSelected, sizeof p.filter);
  std::stringstream out(std::ios::in | std::ios::out | std::ios::binary);
  CArchiveMemo::Use use(memo, storeMissing);
  EXPECT_EQ(1, PersistSaveStream(out, &p));
  return BytesOf(out);
}

// Reads a bank chunk's stream over the image; whether it was taken.
bool LoadInto(CHUNK_REMOTESYNTH* image, const Bytes& stream) {
  std::stringstream in(std::string(stream.begin(), stream.end()), std::ios::in | std::ios::binary);
  PERSISTPARAMS p{};
  p.image = image;
  CDirtyFlagSet dirty;
  try {
    return PersistLoadStream(in, &p, dirty) == 1;
  } catch (const std::exception&) {
    return false;  // a stream cut short
  }
}

// The image a bank chunk's stream gives, read over a blank one.
Image Load(const Bytes& stream) {
  Image image = std::make_unique<CHUNK_REMOTESYNTH>();
  InitAllChunk(image.get());
  EXPECT_TRUE(LoadInto(image.get(), stream));
  return image;
}

// The plug-in's background: the copies of the changed blocks compressed on a thread of their own, after
// each other, as its worker does.
void Make(CArchiveMemo& memo, const std::vector<CArchiveMemo::Work>& work) {
  std::thread worker([&] {
    for (const CArchiveMemo::Work& w : work) memo.Make(w);
  });
  worker.join();
}

void Rename(CHUNK_REMOTESYNTH& image, const char* name) {
  std::memcpy(image.prog[3][100].b, name, std::strlen(name));
}

}  // namespace

TEST(ArchiveMemo, ASaveFromTheMemoIsTheSaveMadeFreshAndCompressesOnlyWhatChanged) {
  const struct {
    const char* what;
    // After the background made every archive: what happens before the save.
    std::function<void(CHUNK_REMOTESYNTH&, CArchiveMemo&)> meanwhile;
    uint64_t compressed;  // blocks the save compresses itself
  } cases[] = {
      {"nothing changed", [](CHUNK_REMOTESYNTH&, CArchiveMemo&) {}, 0},
      {"a program bank changed", [](CHUNK_REMOTESYNTH& image, CArchiveMemo&) { Rename(image, "Changed Meanwhile"); },
       1},
      {"two blocks changed",
       [](CHUNK_REMOTESYNTH& image, CArchiveMemo&) {
         Rename(image, "Changed Meanwhile");
         image.arppattern[2].b[30] ^= 0x40;
       },
       2},
      {"a bank changed and changed back",
       [](CHUNK_REMOTESYNTH& image, CArchiveMemo&) {
         const CHUNK_PROG kept = image.prog[3][100];
         Rename(image, "Changed Meanwhile");
         image.prog[3][100] = kept;
       },
       0},
      {"a changed bank made again in the background",
       [](CHUNK_REMOTESYNTH& image, CArchiveMemo& memo) {
         Rename(image, "Changed Meanwhile");
         Make(memo, memo.TakeChanged());
       },
       0},
      // The copy in work is older than the save's archive: it must not replace it.
      {"a bank changed again while its copy was in work",
       [](CHUNK_REMOTESYNTH& image, CArchiveMemo& memo) {
         Rename(image, "First Change");
         const std::vector<CArchiveMemo::Work> work = memo.TakeChanged();
         Rename(image, "Second Change");
         Save(&image, &memo);
         Make(memo, work);
       },
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Image image = EditedImage();
    CArchiveMemo memo(image.get(), ArchivedBlocksOfAllBanks());
    EXPECT_FALSE(memo.Current());
    Make(memo, memo.TakeChanged());
    ASSERT_TRUE(memo.Current());
    EXPECT_TRUE(memo.TakeChanged().empty()) << "a block is copied again though its archive is current";
    c.meanwhile(*image, memo);
    const uint64_t before = ArchivesMadeBySaves();
    const Bytes saved = Save(image.get(), &memo);
    EXPECT_EQ(c.compressed, ArchivesMadeBySaves() - before);
    const Bytes fresh = Save(image.get(), nullptr);
    EXPECT_TRUE(saved == fresh) << "the save from the memo differs from the one made fresh";
    ASSERT_LT(fresh.size(), sizeof(CHUNK_REMOTESYNTH) / 4) << "the blocks were stored, not coded";
    EXPECT_TRUE(memo.Current()) << "the save left the memo behind";
  }
}

// A save that may not wait (a receive is filling the image) stores the blocks the memo lacks: it compresses
// nothing, holds the state a fresh save holds, and leaves the memo to the background.
TEST(ArchiveMemo, ASaveThatStoresWhatTheMemoLacksHoldsTheSameState) {
  Image image = EditedImage();
  CArchiveMemo memo(image.get(), ArchivedBlocksOfAllBanks());
  Make(memo, memo.TakeChanged());
  Rename(*image, "Changed Meanwhile");
  image->drumkit[3].b[7] ^= 0x21;
  const uint64_t compressed = ArchivesMadeBySaves(), stored = BlocksStoredBySaves();
  const Bytes saved = Save(image.get(), &memo, true);
  EXPECT_EQ(compressed, ArchivesMadeBySaves()) << "the save compressed a block";
  EXPECT_EQ(stored + 2, BlocksStoredBySaves());
  const Bytes fresh = Save(image.get(), nullptr);
  EXPECT_EQ(0, std::memcmp(Load(saved).get(), Load(fresh).get(), sizeof(CHUNK_REMOTESYNTH)))
      << "the stored blocks hold another state";
  EXPECT_EQ(0, std::memcmp(Load(saved).get(), image.get(), sizeof(CHUNK_REMOTESYNTH))) << "the save lost a change";
  EXPECT_FALSE(memo.Current()) << "a stored block was taken as its archive";
  Make(memo, memo.TakeChanged());
  EXPECT_TRUE(Save(image.get(), &memo, true) == fresh) << "once caught up, the save differs from the one made fresh";
}

// A chunk's coded archives are those of the state it loads: handed to the memo, they serve the next save, which
// then compresses nothing and writes the chunk's own bytes. Stored blocks are left to the background (a save
// should not keep them stored), and a load that fails hands over nothing.
TEST(ArchiveMemo, ALoadHandsTheMemoTheArchivesItRead) {
  Image saved = EditedImage();
  const Bytes coded = Save(saved.get(), nullptr);
  CArchiveMemo none(saved.get(), ArchivedBlocksOfAllBanks());
  const Bytes stored = Save(saved.get(), &none, true);
  const size_t blocks = ArchivedBlocksOfAllBanks().size();
  const struct {
    const char* what;
    Bytes chunk;
    bool loads;
    size_t taken;
  } cases[] = {
      {"a coded chunk", coded, true, blocks},
      {"a stored chunk", stored, true, 0},
      {"a chunk cut short", Bytes(coded.begin(), coded.begin() + long(coded.size()) * 3 / 4), false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Image image = std::make_unique<CHUNK_REMOTESYNTH>();
    InitAllChunk(image.get());
    CArchiveMemo memo(image.get(), ArchivedBlocksOfAllBanks());
    std::vector<CArchiveMemo::Read> read;
    {
      CArchiveMemo::Gather gather(&read);
      EXPECT_EQ(c.loads, LoadInto(image.get(), c.chunk));
    }
    EXPECT_EQ(c.taken, read.size());
    memo.Take(std::move(read));
    if (!c.loads) continue;
    EXPECT_EQ(c.taken == blocks, memo.Current()) << "the memo holds the wrong archives after the load";
    const uint64_t before = ArchivesMadeBySaves();
    const Bytes again = Save(image.get(), &memo);
    EXPECT_EQ(blocks - c.taken, ArchivesMadeBySaves() - before);
    EXPECT_TRUE(again == coded) << "the save after the load differs from the chunk coded fresh";
  }
}
