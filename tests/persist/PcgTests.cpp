// The .PCG writer's layout, the reader's acceptance rules, its errors and its dirty flags, from memory and
// from real files.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <utility>

#include "persist/BigEndian.h"
#include "persist/DirtyFlagSet.h"
#include "persist/FileInStream.h"
#include "persist/Pcg.h"
#include "persist/PieceBuffer.h"
#include "tests/framework/TestTempDir.h"
#include "tests/persist/PcgBuilder.h"

using namespace Q52230;
using namespace persist_test;

namespace {

Bytes WritePcg(CHUNK_REMOTESYNTH* image) {
  std::stringstream out(std::ios::in | std::ios::out | std::ios::binary);
  EXPECT_TRUE(CExportPcg(image, out).saveAs(FTYPE_PCG_EXPORT));
  return BytesOf(out);
}

struct ImportResult {
  bool ok;
  std::string error;
  CDirtyFlagSet dirty;
};

ImportResult Import(CHUNK_REMOTESYNTH* image, const Bytes& file) {
  ImportResult r;
  std::stringstream in = StreamOf(file);
  CImportPcg reader(image, r.dirty);
  r.ok = reader.import(in);
  r.error = reader.lastError();
  return r;
}

}  // namespace

TEST(PcgWriter, WritesTheFixedLayoutForAnyImage) {
  Image image = RandomImage(1);
  const Bytes f = WritePcg(image.get());
  ASSERT_EQ(f.size(), kPcgFileSize);
  const uint8_t header[16] = {'V', 'A', 'E', 'L', 0x95, 0, 2, 0};
  EXPECT_EQ(0, std::memcmp(f.data(), header, 16));

  struct Expect {
    size_t offset;
    const char* tag;
    uint32_t size;
    uint16_t version;
    uint8_t nesting;
  } chunks[] = {
      {16, "PCG1", 4451436, 0, 4},          {28, "PRG1", 1447056, 0, 4},         {40, "PBK1", 241164, 0x30, 0},
      {1447096, "CMB1", 1345632, 0x30, 4},  {1447108, "CBK1", 336396, 0x30, 0}, {2792740, "DKT1", 1205424, 0x30, 4},
      {2792752, "DBK1", 803596, 0x30, 0},   {3596360, "DBK1", 401804, 0x30, 0}, {3998176, "ARP1", 435920, 0x30, 4},
      {3998188, "ABK1", 381612, 0x30, 0},   {4379812, "ABK1", 54284, 0x30, 0},  {4434108, "GLB1", 17344, 0x30, 0},
  };
  for (const Expect& c : chunks) {
    SCOPED_TRACE(c.offset);
    EXPECT_EQ(0, std::memcmp(&f[c.offset], c.tag, 4));
    EXPECT_EQ(c.size, GetBE32(&f[c.offset + 4]));
    EXPECT_EQ(c.version, GetBE16(&f[c.offset + 8]));
    EXPECT_EQ(c.nesting, f[c.offset + 10]);
    EXPECT_EQ(0, f[c.offset + 11]);
  }
  // Sub-headers: count, record size, bank id.
  const struct {
    size_t offset;
    uint32_t count, size, id;
  } subs[] = {{52, 128, 1884, 0},        {40 + 5 * 241176 + 12, 128, 1884, 5}, {3596372, 16, 25112, 0x20000},
              {2792764, 32, 25112, 0},   {4379824, 128, 424, 0x20000},         {3998200, 900, 424, 0}};
  for (const auto& s : subs) {
    SCOPED_TRACE(s.offset);
    EXPECT_EQ(s.count, GetBE32(&f[s.offset]));
    EXPECT_EQ(s.size, GetBE32(&f[s.offset + 4]));
    EXPECT_EQ(s.id, GetBE32(&f[s.offset + 8]));
  }
  EXPECT_EQ(0, std::memcmp(&f[4434120], image->global.b, SIZE_GLOBAL));
  EXPECT_EQ(0, std::memcmp(&f[3596384], image->drumkit[32].b, SIZE_DRUMKIT));
  EXPECT_EQ(f, WritePcg(image.get()));
}

TEST(PcgWriter, RefusesOtherTypesAndNoImage) {
  Image image = RandomImage(2);
  for (FTYPE t : {FTYPE_PCG_R17, FTYPE_ALL, FTYPE_PCG}) {
    std::stringstream out;
    EXPECT_FALSE(CExportPcg(image.get(), out).saveAs(t));
    EXPECT_TRUE(out.str().empty());
  }
  std::stringstream out;
  EXPECT_FALSE(CExportPcg(nullptr, out).saveAs(FTYPE_PCG_EXPORT));
}

TEST(PcgReader, ReadsBackWhatWasWrittenAndMarksOnlyChanges) {
  Image written = RandomImage(3);
  const Bytes f = WritePcg(written.get());
  Image target = RandomImage(4);
  const ImportResult first = Import(target.get(), f);
  ASSERT_TRUE(first.ok) << first.error;
  // Everything but the songs, edit buffers and current state comes from the file.
  Image expected = CopyOf(*written);
  std::memcpy(expected->song, target->song, OFS_RESERVED + 1 - OFS_SONG);
  EXPECT_TRUE(Same(*expected, *target));
  EXPECT_EQ(0x3F, first.dirty.programDirty.to_ulong());
  EXPECT_EQ(0xF, first.dirty.combinationDirty.to_ulong());
  EXPECT_TRUE(first.dirty.drumKitDirty && first.dirty.arpPatternDirty && first.dirty.globalDirty);
  EXPECT_FALSE(first.dirty.currentDirty || first.dirty.sequenceDirty.any());

  const ImportResult again = Import(target.get(), f);
  ASSERT_TRUE(again.ok);
  EXPECT_FALSE(again.dirty.isDirty());
}

TEST(PcgReader, RefusesMalformedFilesWithTheirTexts) {
  Image image = RandomImage(5);
  const Bytes global = Chunk("GLB1", 0x30, Bytes(SIZE_GLOBAL, 0x11));
  const Bytes good = PcgFile(0x95, global);
  auto with = [&](size_t at, uint8_t v) {
    Bytes f = good;
    f[at] = v;
    return f;
  };
  Bytes oversized = good;
  PutBE32(&oversized[20], uint32_t(good.size() - 28 + 1));
  Bytes emptyPcg = PcgFile(0x95, {});
  Bytes chunkTooLong = good;
  PutBE32(&chunkTooLong[32], SIZE_GLOBAL + 1);
  Bytes badBank = PcgFile(0x95, Chunk("PRG1", 0, Bank("PBK1", 0x30, 0, 1884, Bytes(1884))));
  PutBE32(&badBank[28 + 12 + 12], 2);  // two records announced, one present
  Bytes cutHeader = PcgFile(0x95, Chunk("PRG1", 0, Bytes(8)));

  const struct {
    const char* name;
    Bytes file;
    const char* error;
  } cases[] = {
      {"27 bytes", Bytes(good.begin(), good.begin() + 27), "[Import PCG] illegal size"},
      {"magic", with(0, 'W'), "[Import PCG] unknown format"},
      {"product", with(4, 0x90), "[Import PCG] unknown product ID"},
      {"file type", with(5, 1), "[Import PCG] unknown format"},
      {"major version", with(6, 3), "[Import PCG] unknown version number"},
      {"minor version", with(7, 1), "[Import PCG] unknown version number"},
      {"first chunk not PCG1", with(19, '2'), "[Import PCG] unknown format"},
      {"PCG1 version", with(25, 1), "[Import PCG] unknown PCG version number"},
      {"PCG1 one byte over the file", oversized, "[Import PCG] illegal parameter size"},
      {"empty PCG1", emptyPcg, "[Import PCG] illegal parameter size"},
      {"chunk longer than PCG1", chunkTooLong, "[Import PCG] illegal parameter size"},
      {"records past their bank", badBank, "[Import PCG] illegal parameter size"},
      {"bank header cut short", cutHeader, "[Import PCG] illegal parameter size"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Image before = CopyOf(*image);
    const ImportResult r = Import(image.get(), c.file);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(c.error, r.error);
    EXPECT_TRUE(Same(*before, *image));
    EXPECT_FALSE(r.dirty.isDirty());
  }
}

TEST(PcgReader, SkipsWhatItDoesNotAcceptAndReadsOn) {
  Image image = RandomImage(6);
  const Bytes kit(SIZE_DRUMKIT, 0x22);
  Bytes twentyKits;
  for (int i = 0; i < 20; ++i) twentyKits.insert(twentyKits.end(), kit.begin(), kit.end());
  const Bytes prog(SIZE_PROG, 0x33);
  const Bytes global(SIZE_GLOBAL, 0x44);

  struct Case {
    const char* name;
    Bytes file;
    std::function<void(const CHUNK_REMOTESYNTH& before, const CHUNK_REMOTESYNTH& after)> check;
  } cases[] = {
      {"unknown chunk then global", PcgFile(0x95, Concat({Chunk("XYZ1", 7, Bytes(100, 9)), Chunk("GLB1", 0x30, global)})),
       [&](auto&, auto& after) { EXPECT_EQ(0, std::memcmp(after.global.b, global.data(), SIZE_GLOBAL)); }},
      {"second kit bank of 20 kits", PcgFile(0x95, Chunk("DKT1", 0x30, Bank("DBK1", 0x30, 0x20000, SIZE_DRUMKIT, twentyKits))),
       [&](auto& before, auto& after) {
         for (int k = 0; k < 48; ++k) {
           const uint8_t* want = k >= 32 ? kit.data() : before.drumkit[k].b;
           EXPECT_EQ(0, std::memcmp(after.drumkit[k].b, want, SIZE_DRUMKIT)) << k;
         }
       }},
      {"R17 product with this model's versions", PcgFile(0x85, Concat({Chunk("PRG1", 0, Bank("PBK1", 0x30, 0, SIZE_PROG, prog)), Chunk("GLB1", 0x30, global)})),
       [&](auto& before, auto& after) { EXPECT_TRUE(Same(before, after)); }},
      {"combination bank inside PRG1", PcgFile(0x95, Chunk("PRG1", 0, Bank("CBK1", 0x30, 0, SIZE_PROG, prog))),
       [&](auto& before, auto& after) { EXPECT_TRUE(Same(before, after)); }},
      {"program bank id 6", PcgFile(0x95, Chunk("PRG1", 0, Bank("PBK1", 0x30, 6, SIZE_PROG, prog))),
       [&](auto& before, auto& after) { EXPECT_TRUE(Same(before, after)); }},
      {"program of another size", PcgFile(0x95, Chunk("PRG1", 0, Bank("PBK1", 0x30, 1, 1788, Bytes(1788, 1)))),
       [&](auto& before, auto& after) { EXPECT_TRUE(Same(before, after)); }},
      {"program bank F, record 0", PcgFile(0x95, Chunk("PRG1", 0, Bank("PBK1", 0x30, 5, SIZE_PROG, prog))),
       [&](auto&, auto& after) { EXPECT_EQ(0, std::memcmp(after.prog[5][0].b, prog.data(), SIZE_PROG)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Image before = CopyOf(*image);
    const ImportResult r = Import(image.get(), c.file);
    EXPECT_TRUE(r.ok) << r.error;
    c.check(*before, *image);
  }
}

TEST(PcgReader, RecognisesStreamsOfBothModels) {
  const struct {
    uint8_t product;
    bool ok;
    int kind;
  } cases[] = {{0x95, true, 2}, {0x85, true, 0}, {0x90, false, -1}};
  for (const auto& c : cases) {
    std::stringstream in = StreamOf(PcgFile(c.product, Chunk("GLB1", 0x30, Bytes(4))));
    int kind = -1;
    EXPECT_EQ(c.ok, CImportPcg::getPcgStreamInfoEx(in, &kind));
    EXPECT_EQ(c.kind, kind);
  }
  std::stringstream shortStream = StreamOf(Bytes(27, 0));
  int kind = -1;
  EXPECT_FALSE(CImportPcg::getPcgStreamInfoEx(shortStream, &kind));
}

namespace {

std::string Flags(const CDirtyFlagSet& d) {
  return "programs " + d.programDirty.to_string() + " combinations " + d.combinationDirty.to_string() + " kits " +
         std::to_string(d.drumKitDirty) + " patterns " + std::to_string(d.arpPatternDirty) + " global " +
         std::to_string(d.globalDirty) + " current " + std::to_string(d.currentDirty) + " songs " +
         d.sequenceDirty.to_string();
}

// The bank and index of the record whose bytes cross the end of the reader's first window over a data
// chunk of banks, each a 24-byte header and 128 (kits: 32) records.
std::pair<int, int> RecordAcrossTheWindow(size_t recordSize, size_t perBank) {
  const size_t window = CPieceBuffer::kPieceBytes, bankBytes = 24 + perBank * recordSize;
  const size_t bank = window / bankBytes, into = window - bank * bankBytes;
  return {int(bank), int((into < 24 ? 0 : into - 24) / recordSize)};
}

}  // namespace

// A record that differs marks its own bank and nothing else, wherever it falls among the reader's pieces,
// read from memory or from a real file.
TEST(PcgReader, AChangedRecordMarksItsBankWhereverItFallsInTheReads) {
  const Image written = RandomImage(11);
  const Bytes f = WritePcg(written.get());
  TestTempDir dir;
  const std::string path = dir.path + "/changes.PCG";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(f.data()), std::streamsize(f.size()));
  const auto [progBank, progIndex] = RecordAcrossTheWindow(SIZE_PROG, NUM_PER_BANK);
  const auto [combiBank, combiIndex] = RecordAcrossTheWindow(SIZE_COMBI, NUM_PER_BANK);
  const int kitAcross = RecordAcrossTheWindow(SIZE_DRUMKIT, 32).second;

  const struct {
    const char* name;
    std::function<uint8_t&(CHUNK_REMOTESYNTH&)> byte;
    std::function<void(CDirtyFlagSet&)> expect;
  } cases[] = {
      {"first program of bank A", [](auto& i) -> uint8_t& { return i.prog[0][0].b[0]; }, [](auto& d) { d.setProgramDirty(0); }},
      {"last byte of the last program", [](auto& i) -> uint8_t& { return i.prog[5][127].b[SIZE_PROG - 1]; }, [](auto& d) { d.setProgramDirty(5); }},
      {"program across the window, first byte", [&](auto& i) -> uint8_t& { return i.prog[progBank][progIndex].b[0]; },
       [&](auto& d) { d.setProgramDirty(progBank); }},
      {"program across the window, last byte", [&](auto& i) -> uint8_t& { return i.prog[progBank][progIndex].b[SIZE_PROG - 1]; },
       [&](auto& d) { d.setProgramDirty(progBank); }},
      {"combination across the window", [&](auto& i) -> uint8_t& { return i.combi[combiBank][combiIndex].b[SIZE_COMBI - 1]; },
       [&](auto& d) { d.setCombinationDirty(combiBank); }},
      {"last combination", [](auto& i) -> uint8_t& { return i.combi[3][127].b[SIZE_COMBI - 1]; }, [](auto& d) { d.setCombinationDirty(3); }},
      {"kit across the window", [&](auto& i) -> uint8_t& { return i.drumkit[kitAcross].b[SIZE_DRUMKIT - 1]; }, [](auto& d) { d.drumKitDirty = 1; }},
      {"last kit", [](auto& i) -> uint8_t& { return i.drumkit[NUM_DRUMKITS - 1].b[SIZE_DRUMKIT - 1]; }, [](auto& d) { d.drumKitDirty = 1; }},
      {"last pattern", [](auto& i) -> uint8_t& { return i.arppattern[NUM_ARPPATTERNS - 1].b[SIZE_ARPPATTERN - 1]; },
       [](auto& d) { d.arpPatternDirty = 1; }},
      {"last byte of the global record", [](auto& i) -> uint8_t& { return i.global.b[SIZE_GLOBAL - 1]; }, [](auto& d) { d.globalDirty = 1; }},
  };
  for (const bool fromFile : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (fromFile ? ", from a file" : ", from memory"));
      Image target = CopyOf(*written);
      c.byte(*target) ^= 0x01;
      CDirtyFlagSet dirty, expected;
      c.expect(expected);
      CFileInStream file(path.c_str());
      std::stringstream memory = StreamOf(f);
      std::istream& in = fromFile ? static_cast<std::istream&>(file) : memory;
      CImportPcg reader(target.get(), dirty);
      ASSERT_TRUE(reader.import(in)) << reader.lastError();
      EXPECT_EQ(Flags(expected), Flags(dirty));
      EXPECT_TRUE(Same(*written, *target));
    }
  }
}
