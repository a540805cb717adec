// The .PCG writer's layout, the reader's acceptance rules, its errors and its dirty flags, from memory and
// from real files.
#include <gtest/gtest.h>

#include <algorithm>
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

// Writes instrument images out as .PCG bytes, reads such bytes back into other images, and checks
// the stored layout, the error texts, the untouched memory and the change flags. Input comes
// either from the writer or from small files put together chunk by chunk, often with one byte or
// length altered afterwards. Import runs a file against a target image and hands back the outcome
// with the flags. The last part first walks a written file to place its records and notes where
// the reader's windows end, then changes single bytes around those places to see which flag each
// one raises.
Bytes WritePcg(CHUNK_REMOTESYNTH* image) {
  std::stringstream out(std::ios::in | std::ios::out | std::ios::binary);
  EXPECT_TRUE(CExportPcg(image, out).saveAs(FTYPE_PCG_EXPORT));
  return BytesOf(out);
}

// Keeps the outcome, the text and the flags of one import together, so that a test can check a
// refusal and its side effects from one value.
struct ImportResult {
  bool ok;
  std::string error;
  CDirtyFlagSet dirty;
};

// Changes the caller's image in place. The flags start fresh on each call, so they show what this
// import marked and nothing from an earlier one.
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
  // The total follows from the chunks below: PCG1 starts at 16, its body at 28, and 28 + 4451436
  // gives 4451464, which is also where GLB1 ends (4434108 + 12 + 17344).
  ASSERT_EQ(f.size(), kPcgFileSize);
  // The eight bytes not listed are zero by aggregate initialization, so the comparison also
  // requires zeros up to the first chunk at 16.
  const uint8_t header[16] = {'V', 'A', 'E', 'L', 0x95, 0, 2, 0};
  EXPECT_EQ(0, std::memcmp(f.data(), header, 16));

  // Each size counts the body without the 12-byte chunk header. A PBK1 body is a 12-byte
  // sub-header plus 128 * 1884 bytes, which is 241164, and six such banks with their headers make
  // PRG1's 1447056. Chunks that hold other chunks carry 4 at byte 10, while banks and GLB1 carry
  // 0.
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
    // Each offset is a bank chunk's start plus 12. The sixth program bank starts at 40 + 5 *
    // 241176, where 241176 is one bank body and its chunk header.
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
  // GLB1 has no sub-header, so its record starts 12 bytes after the chunk, at 4434108 + 12.
  EXPECT_EQ(0, std::memcmp(&f[4434120], image->global.b, SIZE_GLOBAL));
  // The first record of the second kit bank starts 24 bytes after 3596360, past both headers, and
  // comes from slot 32 because the first bank takes slots 0 to 31.
  EXPECT_EQ(0, std::memcmp(&f[3596384], image->drumkit[32].b, SIZE_DRUMKIT));
  // A second write of the same image must give the same bytes, so nothing in the file may depend
  // on the run.
  EXPECT_EQ(f, WritePcg(image.get()));
}

TEST(PcgWriter, RefusesOtherTypesAndNoImage) {
  Image image = RandomImage(2);
  // A refused type must leave the stream empty, so the type has to be checked before the first
  // byte goes out.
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
  // A different seed gives the target other contents than the file, so every bank the file carries
  // has something to change.
  Image target = RandomImage(4);
  const ImportResult first = Import(target.get(), f);
  ASSERT_TRUE(first.ok) << first.error;
  // Everything but the songs, edit buffers and current state comes from the file.
  Image expected = CopyOf(*written);
  // The range runs from the songs up to and including the byte at OFS_RESERVED, hence the + 1.
  // These bytes keep the target's values; the rest of the image must match the file.
  std::memcpy(expected->song, target->song, OFS_RESERVED + 1 - OFS_SONG);
  EXPECT_TRUE(Same(*expected, *target));
  // One bit per bank: 0x3F stands for the six program banks and 0xF on the next line for the four
  // combination banks.
  EXPECT_EQ(0x3F, first.dirty.programDirty.to_ulong());
  EXPECT_EQ(0xF, first.dirty.combinationDirty.to_ulong());
  EXPECT_TRUE(first.dirty.drumKitDirty && first.dirty.arpPatternDirty && first.dirty.globalDirty);
  EXPECT_FALSE(first.dirty.currentDirty || first.dirty.sequenceDirty.any());

  // The target now equals the file, so a flag raised here would mean that records are marked for
  // being read and not for being different.
  const ImportResult again = Import(target.get(), f);
  ASSERT_TRUE(again.ok);
  EXPECT_FALSE(again.dirty.isDirty());
}

TEST(PcgReader, RefusesMalformedFilesWithTheirTexts) {
  Image image = RandomImage(5);
  // The chunk after PCG1 starts at 28, its size field at 32 and its body at 40; the edits below
  // rely on these offsets.
  const Bytes global = Chunk("GLB1", 0x30, Bytes(SIZE_GLOBAL, 0x11));
  const Bytes good = PcgFile(0x95, global);
  auto with = [&](size_t at, uint8_t v) {
    Bytes f = good;
    f[at] = v;
    return f;
  };
  Bytes oversized = good;
  // Offset 20 holds PCG1's size. The true body is everything after the first 28 bytes, so this
  // announces exactly one byte more than the file has.
  PutBE32(&oversized[20], uint32_t(good.size() - 28 + 1));
  Bytes emptyPcg = PcgFile(0x95, {});
  Bytes chunkTooLong = good;
  // Offset 32 is the size of GLB1, which now reaches one byte past the end of PCG1 while PCG1
  // itself still fits the file.
  PutBE32(&chunkTooLong[32], SIZE_GLOBAL + 1);
  Bytes badBank = PcgFile(0x95, Chunk("PRG1", 0, Bank("PBK1", 0x30, 0, 1884, Bytes(1884))));
  // The count sits past the PRG1 header at 28 and the PBK1 header at 40, at offset 52. Two records
  // of 1884 bytes would need 3768, and the bank has 1884.
  PutBE32(&badBank[28 + 12 + 12], 2);  // two records announced, one present
  // Eight bytes of body are fewer than the 12 a bank's chunk header takes.
  Bytes cutHeader = PcgFile(0x95, Chunk("PRG1", 0, Bytes(8)));

  // Most rows alter one field, so each text can be tied to one check. The 27-byte row is one byte
  // short of the 28 that the file header and the PCG1 header take together.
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
    // The image is shared by all rows, so this copy shows that a refused file wrote nothing before
    // its fault was found.
    Image before = CopyOf(*image);
    const ImportResult r = Import(image.get(), c.file);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(c.error, r.error);
    EXPECT_TRUE(Same(*before, *image));
    EXPECT_FALSE(r.dirty.isDirty());
  }
}

// Each length a bank chunk carries, at its limit and one past: the chunk's body, the bank's own size and the
// bytes its records take. A file within every limit is read (its record stored where it fits); one past any
// limit is refused whole and changes nothing.
TEST(PcgReader, BankLengthsAtTheirLimits) {
  const Bytes record(SIZE_PROG, 0x5A);
  const auto prg = [](const Bytes& body) { return PcgFile(0x95, Chunk("PRG1", 0, body)); };
  const auto withBE32 = [](Bytes f, size_t at, uint32_t v) {
    PutBE32(&f[at], v);
    return f;
  };
  // Offsets in a file of one PRG1 chunk holding one bank: the bank's size, its record count.
  constexpr size_t kBankSize = 44, kCount = 52;
  // Bank id 1 aims the record at prog[1][0], the slot checked at the end of the loop.
  const Bytes oneRecord = prg(Bank("PBK1", 0x30, 1, SIZE_PROG, record));
  Bytes spare = record;
  spare.resize(SIZE_PROG + 5, 0);  // five bytes after the record, inside the bank
  const Bytes withSpare = prg(Bank("PBK1", 0x30, 1, SIZE_PROG, spare));
  struct Case {
    const char* what;
    Bytes file;
    // ok is whether the import succeeds, and stored is whether the record reaches its slot. They
    // differ for files that are well formed but hold no record.
    bool ok, stored;
  };
  // The last row asks for two records, 12 + 2 * 1884 = 3780 bytes, from a bank of 12 + 1889 =
  // 1901. The same bank with its count of one is accepted, so spare bytes alone are no error.
  const Case cases[] = {
      {"an empty PRG1", prg({}), true, false},
      {"a PRG1 of 11 bytes: no bank header fits", prg(Bytes(11, 0)), false, false},
      {"a bank of its sub-header alone", prg(Bank("PBK1", 0x30, 1, SIZE_PROG, {})), true, false},
      {"a bank of 11 bytes", prg(Chunk("PBK1", 0x30, Bytes(11, 0))), false, false},
      {"a bank of one record", oneRecord, true, true},
      {"the bank's size one past its chunk", withBE32(oneRecord, kBankSize, 12 + SIZE_PROG + 1), false, false},
      {"the bank's size one short of its record", withBE32(oneRecord, kBankSize, 12 + SIZE_PROG - 1), false, false},
      {"records with spare bytes after them", withSpare, true, true},
      {"one record more than the spare bytes hold", withBE32(withSpare, kCount, 2), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh image for each row keeps a record stored by one row from passing for the result of
    // the next.
    Image image = RandomImage(8);
    Image before = CopyOf(*image);
    const ImportResult r = Import(image.get(), c.file);
    EXPECT_EQ(c.ok, r.ok) << r.error;
    if (!c.ok) {
      EXPECT_EQ("[Import PCG] illegal parameter size", r.error);
      EXPECT_TRUE(Same(*before, *image));
      continue;
    }
    // The random contents of the slot differ from the 0x5A record, so this comparison is false for
    // rows that store nothing.
    EXPECT_EQ(c.stored, std::memcmp(image->prog[1][0].b, record.data(), SIZE_PROG) == 0);
    // The next slot must stay as it was, which would fail if the five spare bytes were taken for
    // the start of a second record.
    EXPECT_EQ(0, std::memcmp(image->prog[1][1].b, before->prog[1][1].b, SIZE_PROG));
  }
}

TEST(PcgReader, SkipsWhatItDoesNotAcceptAndReadsOn) {
  Image image = RandomImage(6);
  const Bytes kit(SIZE_DRUMKIT, 0x22);
  Bytes twentyKits;
  // The second kit bank has room for 16 kits, slots 32 to 47, so four of these twenty have no
  // place.
  for (int i = 0; i < 20; ++i) twentyKits.insert(twentyKits.end(), kit.begin(), kit.end());
  const Bytes prog(SIZE_PROG, 0x33);
  const Bytes global(SIZE_GLOBAL, 0x44);
  // Two records more than a bank holds, each its own bytes: a bank that differs is read straight into place.
  Bytes programs(SIZE_PROG * 130);
  // Adding the record number keeps the records distinct. With i * 7 alone each record would start
  // 132 higher modulo 256 and record 64 would repeat record 0; with it the step is 133, which is
  // odd and does not repeat within 130 records.
  for (size_t i = 0; i < programs.size(); ++i) programs[i] = uint8_t(i * 7 + i / SIZE_PROG);

  struct Case {
    const char* name;
    Bytes file;
    // Gets the image from just before the import and from after it, so a row can require that
    // skipped data changed nothing.
    std::function<void(const CHUNK_REMOTESYNTH& before, const CHUNK_REMOTESYNTH& after)> check;
  } cases[] = {
      {"unknown chunk then global", PcgFile(0x95, Concat({Chunk("XYZ1", 7, Bytes(100, 9)), Chunk("GLB1", 0x30, global)})),
       [&](auto&, auto& after) { EXPECT_EQ(0, std::memcmp(after.global.b, global.data(), SIZE_GLOBAL)); }},
      {"second kit bank of 20 kits", PcgFile(0x95, Chunk("DKT1", 0x30, Bank("DBK1", 0x30, 0x20000, SIZE_DRUMKIT, twentyKits))),
       [&](auto& before, auto& after) {
         for (int k = 0; k < 48; ++k) {
           // Slots below 32 belong to the other bank and must keep their old kits; from 32 on each
           // slot holds the new one.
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
      {"130 programs in bank B, then global", PcgFile(0x95, Concat({Chunk("PRG1", 0, Bank("PBK1", 0x30, 1, SIZE_PROG, programs)), Chunk("GLB1", 0x30, global)})),
       [&](auto& before, auto& after) {
         EXPECT_EQ(0, std::memcmp(after.prog[1], programs.data(), SIZE_PROGBANK));
         // Records 128 and 129 would land at the start of the next bank if the reader trusted the
         // file's count.
         EXPECT_EQ(0, std::memcmp(after.prog[2], before.prog[2], SIZE_PROGBANK));
         // The global chunk is found only if the reader steps over the two surplus records by the
         // bank's length.
         EXPECT_EQ(0, std::memcmp(after.global.b, global.data(), SIZE_GLOBAL));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The image carries over from row to row, so each check compares with this copy and not with
    // the first state.
    Image before = CopyOf(*image);
    const ImportResult r = Import(image.get(), c.file);
    // Skipped content is not an error: the import still succeeds, unlike the broken lengths in the
    // tests above.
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
    // A four-byte GLB1 is far shorter than a global record, so recognition must rest on the
    // headers and not on the content.
    std::stringstream in = StreamOf(PcgFile(c.product, Chunk("GLB1", 0x30, Bytes(4))));
    // The start value shows whether the call wrote a kind; for the unknown product it must still
    // be -1.
    int kind = -1;
    EXPECT_EQ(c.ok, CImportPcg::getPcgStreamInfoEx(in, &kind));
    EXPECT_EQ(c.kind, kind);
  }
  std::stringstream shortStream = StreamOf(Bytes(27, 0));
  int kind = -1;
  EXPECT_FALSE(CImportPcg::getPcgStreamInfoEx(shortStream, &kind));
}

namespace {

// A record of a written file: where its bytes are in the file and in the image, and the flag it marks.
struct PlacedRecord {
  std::string name;
  // fileOffset counts from the start of the file and imageOffset from the start of the image, so a
  // byte at distance n into the record is at both offsets plus n.
  size_t fileOffset, size, imageOffset;
  std::function<void(CDirtyFlagSet&)> mark;
};

// Every record of a file as the writer lays it out, found by walking its chunk and bank headers.
std::vector<PlacedRecord> RecordsOf(const CHUNK_REMOTESYNTH& image, const Bytes& f) {
  const CHUNK_REMOTESYNTH* base = &image;
  auto offsetOf = [&](const uint8_t* p) { return size_t(p - reinterpret_cast<const uint8_t*>(base)); };
  std::vector<PlacedRecord> records;
  // Starts behind the PCG1 header and steps by header plus body: 28 + 12 + 1447056 gives 1447096,
  // where CMB1 begins.
  for (size_t chunk = 28; chunk + 12 <= f.size(); chunk += 12 + GetBE32(&f[chunk + 4])) {
    const std::string tag(f.begin() + long(chunk), f.begin() + long(chunk) + 4);
    const size_t end = chunk + 12 + GetBE32(&f[chunk + 4]);
    if (tag == "GLB1") {
      // The global record follows its chunk header directly, so the bank walk below must not run
      // on it.
      records.push_back({"global", chunk + 12, SIZE_GLOBAL, offsetOf(base->global.b), [](auto& d) { d.globalDirty = 1; }});
      continue;
    }
    for (size_t bank = chunk + 12; bank < end; bank += 12 + GetBE32(&f[bank + 4])) {
      const uint32_t count = GetBE32(&f[bank + 12]), size = GetBE32(&f[bank + 16]), id = GetBE32(&f[bank + 20]);
      for (uint32_t i = 0; i < count; ++i) {
        // Skips the bank's chunk header and sub-header, 12 bytes each. Record 1 of the first
        // program bank is at 40 + 24 + 1884 = 1948.
        const size_t at = bank + 24 + size_t(i) * size;
        const std::string name = tag + " bank " + std::to_string(id) + " record " + std::to_string(i);
        // Programs and combinations use the bank id as an index. For kits and patterns a nonzero
        // id means the second bank, whose records follow the first 32 kits or 900 patterns in one
        // array.
        if (tag == "PRG1")
          records.push_back({name, at, size, offsetOf(base->prog[id][i].b), [id](auto& d) { d.setProgramDirty(int(id)); }});
        else if (tag == "CMB1")
          records.push_back({name, at, size, offsetOf(base->combi[id][i].b), [id](auto& d) { d.setCombinationDirty(int(id)); }});
        else if (tag == "DKT1")
          records.push_back({name, at, size, offsetOf(base->drumkit[(id ? 32 : 0) + i].b), [](auto& d) { d.drumKitDirty = 1; }});
        else if (tag == "ARP1")
          records.push_back({name, at, size, offsetOf(base->arppattern[(id ? 900 : 0) + i].b), [](auto& d) { d.arpPatternDirty = 1; }});
      }
    }
  }
  return records;
}

// The file offsets at which the reader's windows over the file end, read over the image it was written from.
std::vector<size_t> WindowEnds(const Bytes& f, const CHUNK_REMOTESYNTH& written) {
  // Importing over a copy of the written image leaves it equal, so the windows noted are those of
  // a read that finds no change, close to the reads of the one-byte cases below.
  Image image = CopyOf(written);
  ReadEndsBuf buf(f);
  std::istream in(&buf);
  CDirtyFlagSet dirty;
  EXPECT_TRUE(CImportPcg(image.get(), dirty).import(in));
  return buf.ends;
}

}  // namespace

// A record that differs marks its own bank and nothing else, wherever it falls among the reader's pieces,
// read from memory or from a real file.
TEST(PcgReader, AChangedRecordMarksItsBankWhereverItFallsInTheReads) {
  const Image written = RandomImage(11);
  const Bytes f = WritePcg(written.get());
  TestTempDir dir;
  const std::string path = dir.path + "/changes.PCG";
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // any reader opens it.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(f.data()), std::streamsize(f.size()));
  struct Case {
    std::string name;
    size_t imageOffset;
    std::function<void(CDirtyFlagSet&)> expect;
  };
  const CHUNK_REMOTESYNTH* base = written.get();
  auto offsetOf = [&](const uint8_t& b) { return size_t(&b - reinterpret_cast<const uint8_t*>(base)); };
  std::vector<Case> cases = {
      {"first program of bank A", offsetOf(base->prog[0][0].b[0]), [](auto& d) { d.setProgramDirty(0); }},
      {"last byte of the last program", offsetOf(base->prog[5][127].b[SIZE_PROG - 1]), [](auto& d) { d.setProgramDirty(5); }},
      {"last combination", offsetOf(base->combi[3][127].b[SIZE_COMBI - 1]), [](auto& d) { d.setCombinationDirty(3); }},
      {"last kit", offsetOf(base->drumkit[NUM_DRUMKITS - 1].b[SIZE_DRUMKIT - 1]), [](auto& d) { d.drumKitDirty = 1; }},
      {"last pattern", offsetOf(base->arppattern[NUM_ARPPATTERNS - 1].b[SIZE_ARPPATTERN - 1]), [](auto& d) { d.arpPatternDirty = 1; }},
      {"last byte of the global record", offsetOf(base->global.b[SIZE_GLOBAL - 1]), [](auto& d) { d.globalDirty = 1; }},
  };
  // At each window's end: the last byte it holds, the first byte after it and the last byte of its last whole
  // record, in the records they fall in.
  const std::vector<PlacedRecord> records = RecordsOf(*written, f);
  const std::vector<size_t> ends = WindowEnds(f, *written);
  // With few or no window ends the loop below would add hardly any cases and the test would pass
  // without covering the boundaries.
  ASSERT_GE(ends.size(), 8u);
  for (const size_t end : ends) {
    // Zero serves as none: no record covers offset 0, so a window that ends before the first whole
    // record adds no case for it.
    size_t lastWhole = 0;
    for (const PlacedRecord& r : records)
      if (r.fileOffset + r.size <= end) lastWhole = std::max(lastWhole, r.fileOffset + r.size - 1);
    // An offset that falls on a header, or on the end of the file, lies in no record and is
    // dropped by the range test below.
    for (const size_t at : {end - 1, end, lastWhole}) {
      for (const PlacedRecord& r : records) {
        if (at >= r.fileOffset && at < r.fileOffset + r.size)
          cases.push_back({r.name + " byte " + std::to_string(at - r.fileOffset) + " at a window's end",
                           r.imageOffset + (at - r.fileOffset), r.mark});
      }
    }
  }
  for (const bool fromFile : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name + (fromFile ? ", from a file" : ", from memory"));
      Image target = CopyOf(*written);
      // Changes one bit in the target and not in the file, so exactly one record differs and the
      // import has to put it right.
      reinterpret_cast<uint8_t*>(target.get())[c.imageOffset] ^= 0x01;
      CDirtyFlagSet dirty, expected;
      c.expect(expected);
      CFileInStream file(path.c_str());
      std::stringstream memory = StreamOf(f);
      // Both streams hold the same bytes; the cast gives the two branches a common type, so that a
      // reference binds to the chosen stream without a copy.
      std::istream& in = fromFile ? static_cast<std::istream&>(file) : memory;
      CImportPcg reader(target.get(), dirty);
      ASSERT_TRUE(reader.import(in)) << reader.lastError();
      EXPECT_EQ(Flags(expected), Flags(dirty));
      // Correct flags alone are not enough: the changed byte must be restored and the rest of the
      // image left equal.
      EXPECT_TRUE(Same(*written, *target));
    }
  }
}
