// State streams: round trips of every type, sizes, refusals, old versions and recognition.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "model/RemoteSynthChunk.h"
#include "persist/BigEndian.h"
#include "persist/DirtyFlagSet.h"
#include "persist/FileInStream.h"
#include "persist/Pcg.h"
#include "persist/Persist.h"
#include "tests/framework/TestTempDir.h"
#include "tests/persist/PcgBuilder.h"

using namespace Q52230;
using namespace persist_test;

namespace {

// With this filter a FTYPE_SELECTEDBANKS stream covers the whole image except the reserved byte,
// which the whole-image test relies on. Byte 5 is 0x80 and takes in every program bank, where 0x02
// names bank 1 alone. Bytes 2 and 8 stand at the highest values accepted, 128 and 48; the refusal
// cases raise each by one.
constexpr uint8_t kAllSelected[12] = {0x80, 0x80, 128, 0, 128, 0x80, 0x80, 128, 48, 1, 1, 0};

// The image is only pointed to, so the caller keeps it alive for as long as the parameters are
// used. The filter must supply as many bytes as p.filter holds.
PERSISTPARAMS Request(FTYPE type, CHUNK_REMOTESYNTH* image, uint32_t index = 0, const uint8_t* filter = kAllSelected) {
  PERSISTPARAMS p{};
  p.type = type;
  p.index = index;
  p.image = image;
  std::memcpy(p.filter, filter, sizeof p.filter);
  // The values wrap at 256 (index 0 gives 1, index 85 gives 0, index 127 gives 126), and as 3 is
  // odd no two of the 128 are equal, so a shifted or swapped byte shows in a comparison.
  for (int i = 0; i < 128; ++i) p.rtc[i] = uint8_t(i * 3 + 1);
  return p;
}

// A failed save is recorded without ending the test, because the fatal ASSERT macros cannot be
// used in a function that returns a value. The caller then goes on with whatever bytes were
// written.
Bytes Save(const PERSISTPARAMS& p) {
  std::stringstream out(std::ios::in | std::ios::out | std::ios::binary);
  EXPECT_EQ(1, PersistSaveStream(out, &p));
  return BytesOf(out);
}

// The outcome of one load: params holds the type found in the stream and the realtime state after
// it, and dirty holds the flags that this load alone has set.
struct Loaded {
  PERSISTPARAMS params;
  CDirtyFlagSet dirty;
};

// rtc: the realtime-control state the request starts with (0xEE bytes when null).
Loaded Load(const Bytes& stream, CHUNK_REMOTESYNTH* image, uint32_t index = 0, const uint8_t* rtc = nullptr) {
  // The request starts as FTYPE_NONE, so a type seen afterwards can only have come from the
  // stream.
  Loaded l{Request(FTYPE_NONE, image, index), {}};
  if (rtc) std::memcpy(l.params.rtc, rtc, sizeof l.params.rtc);
  else std::memset(l.params.rtc, 0xEE, sizeof l.params.rtc);
  // The 0xEE fill differs from the pattern of Request at every index but 79, where 79 * 3 + 1 is
  // also 0xEE. A load that leaves the realtime state alone can therefore be told from one that
  // writes it.
  std::stringstream in = StreamOf(stream);
  EXPECT_EQ(1, PersistLoadStream(in, &l.params, l.dirty));
  // The load has to put the stream back at its start. As tellg gives -1 on a failed stream, this
  // also shows that no error state was left behind.
  EXPECT_EQ(0, in.tellg());
  return l;
}

// A realistic image: initial records with a few edits, so big blocks take the coded form.
Image InitialImage() {
  Image image = std::make_unique<CHUNK_REMOTESYNTH>();
  InitAllChunk(image.get());
  // Copies the 14 characters without a terminator, so the bytes behind the name keep their initial
  // values.
  std::memcpy(image->prog[1][5].b, "Edited Program", 14);
  image->drumkit[40].b[100] = 9;
  image->curState.b[0] = 2;  // current program C005
  image->curState.b[1] = 5;
  image->curState.b[8] = 1;  // current combination B000
  image->mode = 4;
  return image;
}

// Gives the text of the exception a load throws, or an empty string when it throws none. The
// refusal tests compare this text, so it is part of what they fix.
std::string LoadError(const Bytes& stream, CHUNK_REMOTESYNTH* image, uint32_t index = 0) {
  PERSISTPARAMS p = Request(FTYPE_NONE, image, index);
  CDirtyFlagSet dirty;
  std::stringstream in = StreamOf(stream);
  try {
    PersistLoadStream(in, &p, dirty);
  } catch (const std::ios_base::failure&) {
    // This handler has to come first, since ios_base::failure is itself a std::exception. Its own
    // text varies between standard libraries, so a fixed phrase stands for it.
    return "stream failure";
  } catch (const std::exception& e) {
    // A refusal with the loader's own error must leave every flag clear, even if part of the body
    // had been read by then.
    EXPECT_FALSE(dirty.isDirty());
    return e.what();
  }
  return "";
}

}  // namespace

TEST(StateStream, EveryTypeRoundTripsThroughAnotherImage) {
  Image source = InitialImage();
  const struct {
    FTYPE type;
    uint32_t index;
    // The type a load reports. It differs from the saved type for the VST forms, which are only
    // wrappers: FTYPE_VSTBANK comes back as FTYPE_SELECTEDBANKS, FTYPE_VSTCOMBI as FTYPE_COMBI.
    FTYPE found;
  } cases[] = {{FTYPE_ALL, 0, FTYPE_ALL},          {FTYPE_SELECTEDBANKS, 0, FTYPE_SELECTEDBANKS}, {FTYPE_ALLPROGRAMS, 0, FTYPE_ALLPROGRAMS},
               {FTYPE_ALLCOMBIS, 0, FTYPE_ALLCOMBIS}, {FTYPE_ALLMULTIS, 0, FTYPE_ALLMULTIS},   {FTYPE_PROGBANK, 2, FTYPE_PROGBANK},
               {FTYPE_COMBIBANK, 1, FTYPE_COMBIBANK}, {FTYPE_PROGRAM, 0, FTYPE_PROGRAM},      {FTYPE_COMBI, 0, FTYPE_COMBI},
               {FTYPE_MULTI, 0, FTYPE_MULTI},         {FTYPE_ALLDRUMKITS, 0, FTYPE_ALLDRUMKITS}, {FTYPE_ALLARPPATTERNS, 0, FTYPE_ALLARPPATTERNS},
               {FTYPE_DRUMKIT, 40, FTYPE_DRUMKIT},  {FTYPE_ARPPATTERN, 1032, FTYPE_ARPPATTERN},      {FTYPE_VSTBANK, 0, FTYPE_SELECTEDBANKS},
               {FTYPE_VSTPROGRAM, 0, FTYPE_PROGRAM},     {FTYPE_VSTCOMBI, 0, FTYPE_COMBI},  {FTYPE_VSTMULTI, 0, FTYPE_MULTI}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    const Bytes stream = Save(Request(c.type, source.get(), c.index));
    Image target = RandomImage(uint32_t(c.type));
    // A bank load goes where the index says (program bank 2, combination bank 1), but a bank save
    // takes the bank named by curState. Both must agree, or the save from the target below would
    // read another bank than the one just loaded.
    target->curState.b[0] = 2;  // bank files save the current bank
    target->curState.b[8] = 1;
    const Image before = CopyOf(*target);
    const Loaded first = Load(stream, target.get(), c.index);
    EXPECT_EQ(c.found, first.params.type);
    EXPECT_TRUE(first.dirty.isDirty());
    // What the type covers now reads back as the source wrote it ...
    EXPECT_EQ(stream, Save(Request(c.type, target.get(), c.index)));
    // ... and a second load of the same stream changes nothing.
    const Image afterFirst = CopyOf(*target);
    // The second load starts from the realtime state the first one left. With the 0xEE fill, a
    // stream that carries this state would change it again and set a flag.
    EXPECT_FALSE(Load(stream, target.get(), c.index, first.params.rtc).dirty.isDirty());
    EXPECT_TRUE(Same(*afterFirst, *target));
    // Guards against an empty pass: if the target had matched from the start, the checks above
    // would hold without anything having been loaded.
    EXPECT_FALSE(Same(*before, *target));
  }
}

namespace {

// A type 1 body region by region as the file holds it: where its bytes belong and the flag a change sets.
struct BodyRegion {
  // Tells where a test can plant a difference for this region: in the image, in the rtc bytes of
  // the request, or only in the stream itself, because the loader keeps no copy of those zeros.
  enum Holds { InImage, Realtime, Nothing } holds;
  std::string name;
  size_t size;
  // Used only for InImage regions; the others leave it at 0.
  size_t imageOffset = 0;
  // Left empty for a region whose change must set no flag.
  std::function<void(CDirtyFlagSet&)> mark = {};
};

// The order is that of the stream and the sizes must leave no gap, because the test finds each
// region's start by adding up the sizes before it. Image offsets are given separately, since the
// stream does not follow the image's order.
std::vector<BodyRegion> Type1Body() {
  // The edit buffers, the three groups, the mode and the realtime state share this one flag, so a
  // change in one of them cannot be told from a change in another by the flags.
  const auto current = [](CDirtyFlagSet& d) { d.currentDirty = 1; };
  std::vector<BodyRegion> body;
  // Each lambda captures b by value, because it is called long after the loop variable has gone.
  for (int b = 0; b < int(NUM_COMBIBANKS); ++b)
    body.push_back({BodyRegion::InImage, "combination bank " + std::to_string(b), SIZE_COMBIBANK, OFS_COMBI + b * SIZE_COMBIBANK,
                    [b](CDirtyFlagSet& d) { d.setCombinationDirty(b); }});
  body.push_back({BodyRegion::InImage, "songs", NUM_SONGS * SIZE_SONG, OFS_SONG, [](CDirtyFlagSet& d) { d.setSequenceDirty(0); }});
  for (int b = 0; b < int(NUM_PROGBANKS); ++b)
    body.push_back({BodyRegion::InImage, "program bank " + std::to_string(b), SIZE_PROGBANK, OFS_PROG + b * SIZE_PROGBANK,
                    [b](CDirtyFlagSet& d) { d.setProgramDirty(b); }});
  body.push_back({BodyRegion::InImage, "drum kits", NUM_DRUMKITS * SIZE_DRUMKIT, OFS_DRUMKIT, [](CDirtyFlagSet& d) { d.drumKitDirty = 1; }});
  body.push_back({BodyRegion::InImage, "patterns", NUM_ARPPATTERNS * SIZE_ARPPATTERN, OFS_ARPPATTERN,
                  [](CDirtyFlagSet& d) { d.arpPatternDirty = 1; }});
  body.push_back({BodyRegion::InImage, "combination edit buffer", SIZE_COMBI, OFS_COMBIEDIT, current});
  body.push_back({BodyRegion::InImage, "song edit buffer", SIZE_SEQTIMBRE, OFS_SEQEDIT, current});
  body.push_back({BodyRegion::InImage, "program edit buffer", SIZE_PROG, OFS_PROGEDIT, current});
  // The three groups are 8-byte slices of curState, stored in the order 8, 16, 0, so the program
  // group comes last although it lies first in the image.
  body.push_back({BodyRegion::InImage, "combination group", 8, OFS_CURSTATE + 8, current});
  body.push_back({BodyRegion::InImage, "song group", 8, OFS_CURSTATE + 16, current});
  body.push_back({BodyRegion::InImage, "program group", 8, OFS_CURSTATE, current});
  body.push_back({BodyRegion::InImage, "global", SIZE_GLOBAL, OFS_GLOBAL, [](CDirtyFlagSet& d) { d.globalDirty = 1; }});
  body.push_back({BodyRegion::Nothing, "zeros after the global record", 2});
  body.push_back({BodyRegion::InImage, "mode", 1, OFS_MODE, current});
  body.push_back({BodyRegion::Nothing, "zeros after the mode", 3});
  body.push_back({BodyRegion::Realtime, "realtime state", 128, 0, current});
  return body;
}

}  // namespace

// A changed byte marks its own region and nothing else, at every region's edges and wherever the reader's
// large reads end, read from memory or from a real file; a byte in a group of zeros is passed over.
TEST(StateStream, AChangedByteMarksItsRegionWhereverItFallsInTheReads) {
  const Image written = RandomImage(21);
  const PERSISTPARAMS saved = Request(FTYPE_ALL, written.get());
  const Bytes stream = Save(saved);
  const std::vector<BodyRegion> body = Type1Body();
  std::vector<size_t> starts;
  size_t end = kNativeHeaderSize;
  for (const BodyRegion& r : body) {
    starts.push_back(end);
    end += r.size;
  }
  // Proves that the table accounts for the whole stream. It is fatal because one wrong size would
  // shift every later start and blame the wrong regions.
  ASSERT_EQ(end + 4, stream.size());  // the trailing zeros
  std::vector<size_t> changed;
  // Takes the first and last byte of each region, where an error of one in the loader's bounds
  // would mark a neighbour.
  for (size_t i = 0; i < body.size(); ++i) changed.insert(changed.end(), {starts[i], starts[i] + body[i].size - 1});
  {
    // A first load, done on a scratch copy, records where the loader's reads end, so the offsets
    // follow the loader if its buffer size changes.
    ReadEndsBuf reads(stream);
    std::istream in(&reads);
    Image scratch = CopyOf(*written);
    PERSISTPARAMS p = Request(FTYPE_NONE, scratch.get());
    CDirtyFlagSet dirty;
    ASSERT_EQ(1, PersistLoadStream(in, &p, dirty));
    // Without this floor the test could pass while trying no read boundary at all.
    ASSERT_GE(reads.ends.size(), 8u);
    // For a read that ends at e, byte e - 1 is the last of that read and byte e the first of the
    // next. Ends at or past the end of the body are dropped because no region owns them.
    for (const size_t e : reads.ends)
      if (e < end) changed.insert(changed.end(), {e - 1, e});
  }
  // One image, one copy of the stream in memory and one file serve every case: each changed byte is put
  // back after its case.
  TestTempDir dir;
  const std::string path = dir.path + "/changes.ZMRall";
  Bytes bytes = stream;
  // Opening for both input and output keeps the rest of the file, where output alone would
  // truncate it. The temporary stream closes at the end of the statement, so the byte is written
  // out before the next load opens the file.
  auto writeByte = [&](size_t at) {
    std::fstream(path, std::ios::binary | std::ios::in | std::ios::out).seekp(std::streamoff(at)).put(char(bytes[at]));
  };
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  Image target = CopyOf(*written);
  for (const bool fromFile : {false, true}) {
    for (const size_t at : changed) {
      // Each offset lies below the end of the body, so the search always stops at a region. An
      // offset equal to the start of region 1 steps past region 0 and gives k = 0.
      size_t i = 0;
      while (at >= starts[i] + body[i].size) ++i;
      const BodyRegion& region = body[i];
      const size_t k = at - starts[i];
      SCOPED_TRACE(region.name + " byte " + std::to_string(k) + (fromFile ? ", from a file" : ", from memory"));
      PERSISTPARAMS p = Request(FTYPE_NONE, target.get());
      // For image and realtime regions the stream stays as saved and the receiving side is altered
      // by one bit, so the load must notice the difference and put it right. A group of zeros has
      // no receiving side, so there the stream is altered instead.
      switch (region.holds) {
        case BodyRegion::InImage: reinterpret_cast<uint8_t*>(target.get())[region.imageOffset + k] ^= 0x01; break;
        case BodyRegion::Realtime: p.rtc[k] ^= 0x01; break;
        case BodyRegion::Nothing: bytes[at] ^= 0x01; break;
      }
      if (fromFile && region.holds == BodyRegion::Nothing) writeByte(at);
      CDirtyFlagSet dirty, expected;
      // For a group of zeros expected stays clear, so the load has to set no flag at all.
      if (region.mark) region.mark(expected);
      {
        // Both sources are built anew for each case, so each load starts at offset 0. The
        // enclosing block closes the file before writeByte may write to it again.
        CFileInStream file(path.c_str());
        BytesView view(bytes);
        std::istream memory(&view);
        ASSERT_EQ(1, PersistLoadStream(fromFile ? static_cast<std::istream&>(file) : memory, &p, dirty));
      }
      EXPECT_EQ(Flags(expected), Flags(dirty));
      EXPECT_EQ(0, std::memcmp(saved.rtc, p.rtc, sizeof p.rtc));
      // The load itself should have undone the flipped bit. If it did not, the target is restored
      // by hand, so one failing case does not make all later ones fail.
      if (!Same(*written, *target)) {
        ADD_FAILURE() << "the image differs from the stream after the load";
        *target = *written;
      }
      // Only the altered stream needs putting back, in memory and, in the second round, in the
      // file.
      if (region.holds == BodyRegion::Nothing) {
        bytes[at] ^= 0x01;
        if (fromFile) writeByte(at);
      }
    }
  }
}

TEST(StateStream, WholeImageTypesReplaceEverythingButTheReservedByte) {
  Image source = InitialImage();
  for (FTYPE type : {FTYPE_ALL, FTYPE_SELECTEDBANKS, FTYPE_VSTBANK}) {
    SCOPED_TRACE(type);
    Image target = RandomImage(9);
    const Loaded l = Load(Save(Request(type, source.get())), target.get());
    // The stream does not carry this byte, so it is copied over before the byte-for-byte
    // comparison.
    target->reserved = source->reserved;
    EXPECT_TRUE(Same(*source, *target));
    // Request only stores the image pointer, so null will do when nothing but its rtc pattern is
    // wanted.
    EXPECT_EQ(0, std::memcmp(l.params.rtc, Request(type, nullptr).rtc, 128));
  }
}

TEST(StateStream, SelectedBanksCarryOnlyWhatTheFilterNames) {
  Image source = InitialImage();
  // Both images start out alike, so every difference checked below comes from the four fills made
  // to the source.
  Image target = InitialImage();
  std::memset(source->prog[1][0].b, 0x11, SIZE_PROG);   // selected, in the first 2 programs
  std::memset(source->prog[1][2].b, 0x22, SIZE_PROG);   // selected bank, past the first 2
  std::memset(source->prog[3][0].b, 0x33, SIZE_PROG);   // bank not selected
  std::memset(source->global.b, 0x44, SIZE_GLOBAL);     // global switch off
  // Byte 5 has bit 1 set and so names program bank 1; byte 7 limits the selection to the first 2
  // programs. Program 0 of that bank is carried and program 2 is not.
  const uint8_t filter[12] = {0, 0, 0, 0, 0, 0x02, 0, 2, 0, 0, 0, 0};
  const Loaded l = Load(Save(Request(FTYPE_SELECTEDBANKS, source.get(), 0, filter)), target.get());
  EXPECT_EQ(0, std::memcmp(target->prog[1][0].b, source->prog[1][0].b, SIZE_PROG));
  EXPECT_NE(0, std::memcmp(target->prog[1][2].b, source->prog[1][2].b, SIZE_PROG));
  EXPECT_NE(0, std::memcmp(target->prog[3][0].b, source->prog[3][0].b, SIZE_PROG));
  EXPECT_NE(0, std::memcmp(target->global.b, source->global.b, SIZE_GLOBAL));
  // One bit per bank: only bit 1 is set, although just 2 programs of that bank were in the stream.
  EXPECT_EQ(0x02u, l.dirty.programDirty.to_ulong());
  EXPECT_FALSE(l.dirty.globalDirty);
}

TEST(StateStream, SizesOfTheFormat) {
  Image image = InitialImage();
  const Bytes all = Save(Request(FTYPE_ALL, image.get()));
  EXPECT_EQ(4795270u, all.size());
  // The size field leaves out the first 8 bytes, the tag and the field itself: 4795270 - 8 =
  // 4795262.
  EXPECT_EQ(4795262u, GetBE32(&all[4]));
  EXPECT_EQ(0, std::memcmp(all.data(), "tra ", 4));
  EXPECT_EQ(2u, GetBE32(&all[8]));
  EXPECT_EQ(0, std::memcmp(&all[16], "VZMR", 4));

  const Bytes combi = Save(Request(FTYPE_COMBI, image.get()));
  // 32 header bytes, a record of 2628, its group of 8 and 4 trailing zeros make 2672.
  EXPECT_EQ(2672u, combi.size());
  EXPECT_EQ(2664u, GetBE32(&combi[4]));

  const uint8_t none[12] = {};
  const Bytes empty = Save(Request(FTYPE_SELECTEDBANKS, image.get(), 0, none));
  // With nothing selected, the stream still holds the filter, the edit buffers, the three groups,
  // the mode with its padding, the realtime state and the trailing zeros: 7344 bytes in all.
  EXPECT_EQ(32u + 12 + 2 * 2628 + 1884 + 3 * 8 + 1 + 3 + 128 + 4, empty.size());

  const Bytes bank = Save(Request(FTYPE_VSTBANK, image.get()));
  const Bytes native = Save(Request(FTYPE_SELECTEDBANKS, image.get()));
  // The bank wrapper is 160 bytes put in front of an unchanged native stream. This check is fatal
  // because the comparison below takes its range from offset 160.
  ASSERT_EQ(bank.size(), 160 + native.size());
  EXPECT_EQ(0, std::memcmp(bank.data(), "Ccnk", 4));
  EXPECT_EQ(bank.size() - 8, GetBE32(&bank[4]));
  EXPECT_EQ(0, std::memcmp(&bank[8], "FBCh", 4));
  EXPECT_EQ(Bytes(bank.begin() + 160, bank.end()), native);

  const Bytes program = Save(Request(FTYPE_VSTPROGRAM, image.get()));
  // The program wrapper takes 60 bytes; the native stream inside is 32 + 1884 + 8 + 4 = 1928.
  EXPECT_EQ(60u + 1920 + 8, program.size());
  EXPECT_EQ(0, std::memcmp(&program[8], "FPCh", 4));
}

TEST(StateStream, RefusedStreamsChangeNothing) {
  Image image = InitialImage();
  const Bytes combi = Save(Request(FTYPE_COMBI, image.get()));
  const Bytes selected = Save(Request(FTYPE_SELECTEDBANKS, image.get()));
  const Bytes vst = Save(Request(FTYPE_VSTCOMBI, image.get()));
  const Bytes pattern = Save(Request(FTYPE_ARPPATTERN, image.get(), 5));
  const Bytes kit = Save(Request(FTYPE_DRUMKIT, image.get(), 3));

  // Takes the stream by value, so each case damages its own copy and the saved originals stay good
  // for the next.
  auto edit = [](Bytes b, auto f) {
    f(b);
    return b;
  };
  // The first big block of the selected stream is combination bank A; its archive says how long it expands.
  const size_t firstBlock = 32 + 12;
  auto expandsTo = [&](int delta) {
    return edit(selected, [&](Bytes& b) {
      // The block opens with its own 4-byte length, and the expanded size lies 8 bytes into the
      // archive, at offset 56. That field is little-endian, unlike the stream's own fields, so it
      // is put together by hand. A delta of -1 wraps as unsigned and subtracts one.
      const size_t sizeAt = firstBlock + 4 + 8;
      const uint32_t n = uint32_t(b[sizeAt] | b[sizeAt + 1] << 8 | b[sizeAt + 2] << 16 | b[sizeAt + 3] << 24) + uint32_t(delta);
      for (int i = 0; i < 4; ++i) b[sizeAt + size_t(i)] = uint8_t(n >> (8 * i));
    });
  };
  const struct {
    const char* name;
    Bytes stream;
    uint32_t index;
    // The text shows how far a load came: "unknown format" when no form was recognised, "load VST
    // failed" when a good wrapper holds a bad native header, "load native failed" when the header
    // was accepted but the body or the index was not.
    const char* error;
  } cases[] = {
      {"size field one short", edit(combi, [](Bytes& b) { PutBE32(&b[4], 2663); }), 0, "unknown format"},
      {"cut short behind a good header", Bytes(combi.begin(), combi.begin() + 1000), 0, "stream failure"},
      {"upper-case K", edit(vst, [](Bytes& b) { b[3] = 'K'; }), 0, "unknown format"},
      {"Ccnk without VZMR", edit(vst, [](Bytes& b) { b[16] = 'X'; }), 0, "unknown format"},
      {"VST header around a bad native header", edit(vst, [](Bytes& b) { b[60 + 16] = 'X'; }), 0, "load VST failed"},
      {"big block expands one byte more", expandsTo(1), 0, "load native failed"},
      {"big block expands one byte less", expandsTo(-1), 0, "load native failed"},
      {"damaged archive", edit(selected, [&](Bytes& b) { b[firstBlock + 4 + 40] ^= 0x5A; }), 0, "load native failed"},
      {"big block longer than the stream", edit(selected, [&](Bytes& b) { PutBE32(&b[firstBlock], 0x7FFFFFF0); }), 0, "load native failed"},
      {"filter byte 2 above 128", edit(selected, [](Bytes& b) { b[32 + 2] = 129; }), 0, "load native failed"},
      {"filter byte 8 above 48", edit(selected, [](Bytes& b) { b[32 + 8] = 49; }), 0, "load native failed"},
      {"pattern index 4", pattern, 4, "load native failed"},
      {"pattern index 1033", pattern, 1033, "load native failed"},
      {"drum kit index 48", kit, 48, "load native failed"},
      {"program bank index 6", Save(Request(FTYPE_PROGBANK, image.get())), 6, "load native failed"},
      {"four bytes", Bytes{'t', 'r', 'a', ' '}, 0, "unknown format"},
      {"version 0 of type 1", edit(Save(Request(FTYPE_ALL, image.get())), [](Bytes& b) { b.resize(b.size() - 132); PutBE32(&b[4], uint32_t(b.size() - 8)); }), 0, "unknown format"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Image target = RandomImage(11);
    const Image before = CopyOf(*target);
    EXPECT_EQ(c.error, LoadError(c.stream, target.get(), c.index));
    // Only streams refused with one of the other errors are held to an unchanged image here. For
    // these two, the case checks the error text alone.
    if (std::string(c.error) != "stream failure" && std::string(c.error) != "load native failed") {
      EXPECT_TRUE(Same(*before, *target));
    }
  }
  // The region of a refused big block keeps its contents.
  Image target = RandomImage(12);
  const Image before = CopyOf(*target);
  LoadError(expandsTo(1), target.get());
  EXPECT_EQ(0, std::memcmp(target->combi[0], before->combi[0], SIZE_COMBIBANK));
}

// A stream of one kit, pattern or bank loads into the place its index names, from the first to the last place;
// one index past either end is refused and changes nothing.
TEST(StateStream, IndexedTypesLoadAtTheirFirstAndLastPlaceAndNoFurther) {
  // Pattern indexes start at 5, so index 5 is place 0 and the last valid index is 5 +
  // NUM_ARPPATTERNS - 1, which is 1032.
  constexpr uint32_t kFirstPattern = 5, kLastPattern = kFirstPattern + NUM_ARPPATTERNS - 1;
  Image source = RandomImage(21);
  source->curState.b[0] = 2;  // the program bank saved
  source->curState.b[8] = 1;  // the combination bank saved
  const Bytes kit = Save(Request(FTYPE_DRUMKIT, source.get(), 3));
  // Index 12 is place 7, which is why the table compares against arppattern[7].
  const Bytes pattern = Save(Request(FTYPE_ARPPATTERN, source.get(), kFirstPattern + 7));
  const Bytes progBank = Save(Request(FTYPE_PROGBANK, source.get()));
  const Bytes combiBank = Save(Request(FTYPE_COMBIBANK, source.get()));
  struct Case {
    const char* what;
    // A reference, so the large bank streams are not copied; the streams must outlive the table.
    const Bytes& stream;
    uint32_t index;
    bool loads;
    // Gives the address of the loaded record in the target and of the saved one in the source,
    // both valid only while those images live. Refused cases leave it null.
    std::function<std::pair<const void*, const void*>(const CHUNK_REMOTESYNTH&)> place;  // loaded, saved
    size_t size;
  };
  const auto& s = *source;
  const Case cases[] = {
      {"kit 0", kit, 0, true, [&](auto& t) { return std::pair{t.drumkit[0].b, s.drumkit[3].b}; }, SIZE_DRUMKIT},
      {"the last kit", kit, NUM_DRUMKITS - 1, true,
       [&](auto& t) { return std::pair{t.drumkit[NUM_DRUMKITS - 1].b, s.drumkit[3].b}; }, SIZE_DRUMKIT},
      {"one past the last kit", kit, NUM_DRUMKITS, false, nullptr, 0},
      {"one before the first pattern", pattern, kFirstPattern - 1, false, nullptr, 0},
      {"the first pattern", pattern, kFirstPattern, true,
       [&](auto& t) { return std::pair{t.arppattern[0].b, s.arppattern[7].b}; }, SIZE_ARPPATTERN},
      {"the last pattern", pattern, kLastPattern, true,
       [&](auto& t) { return std::pair{t.arppattern[NUM_ARPPATTERNS - 1].b, s.arppattern[7].b}; }, SIZE_ARPPATTERN},
      {"one past the last pattern", pattern, kLastPattern + 1, false, nullptr, 0},
      {"the last program bank", progBank, NUM_PROGBANKS - 1, true,
       [&](auto& t) { return std::pair{t.prog[NUM_PROGBANKS - 1], s.prog[2]}; }, SIZE_PROGBANK},
      {"one past the last program bank", progBank, NUM_PROGBANKS, false, nullptr, 0},
      {"the last combination bank", combiBank, NUM_COMBIBANKS - 1, true,
       [&](auto& t) { return std::pair{t.combi[NUM_COMBIBANKS - 1], s.combi[1]}; }, SIZE_COMBIBANK},
      {"one past the last combination bank", combiBank, NUM_COMBIBANKS, false, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts from contents unlike the source's, so a record can match only if the load put it
    // there.
    Image target = RandomImage(22);
    const Image before = CopyOf(*target);
    const std::string error = LoadError(c.stream, target.get(), c.index);
    if (!c.loads) {
      EXPECT_EQ("load native failed", error);
      EXPECT_TRUE(Same(*before, *target));
      // Leaves before place is called, because calling an empty std::function would throw.
      continue;
    }
    EXPECT_EQ("", error);
    const auto [loaded, saved] = c.place(*target);
    EXPECT_EQ(0, std::memcmp(loaded, saved, c.size));
  }
}

TEST(StateStream, IndexedTypesCheckTheirIndexWhenSaving) {
  Image image = InitialImage();
  const struct {
    FTYPE type;
    uint32_t index;
    // A bank save takes its bank from curState and not from the index, so the out-of-range banks 6
    // and 4 are planted there.
    uint8_t progBank;
    uint8_t combiBank;
  } cases[] = {{FTYPE_ARPPATTERN, 4, 0, 0}, {FTYPE_ARPPATTERN, 1033, 0, 0}, {FTYPE_DRUMKIT, 48, 0, 0},
               {FTYPE_PROGBANK, 0, 6, 0}, {FTYPE_COMBIBANK, 0, 0, 4}, {FTYPE_PCG, 0, 0, 0}, {FTYPE_PCG_R17, 0, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    image->curState.b[0] = c.progBank;
    image->curState.b[8] = c.combiBank;
    const PERSISTPARAMS p = Request(c.type, image.get(), c.index);
    std::stringstream out;
    // A refused save reports 0, whereas a refused load throws. The two PCG types are refused here
    // too: they can be recognised in a stream but not saved through this entry.
    EXPECT_EQ(0, PersistSaveStream(out, &p));
  }
  // Pattern index 5 is user pattern 0.
  image->curState.b[0] = 0;
  std::memset(image->arppattern[0].b, 0x5A, SIZE_ARPPATTERN);
  const Bytes pattern = Save(Request(FTYPE_ARPPATTERN, image.get(), 5));
  // The record follows the 32-byte header directly and is stored uncoded.
  EXPECT_EQ(0, std::memcmp(&pattern[32], image->arppattern[0].b, SIZE_ARPPATTERN));
}

TEST(StateStream, OlderVersionsLoad) {
  Image source = InitialImage();
  const Bytes v2 = Save(Request(FTYPE_ALL, source.get()));
  // Version 1 carries 52,576 more bytes after the patterns.
  Bytes v1 = v2;
  // The offset where the patterns end, which is where the extra bytes of version 1 belong; one
  // byte off would shift everything after it.
  const size_t afterPatterns = 32 + 4 * SIZE_COMBIBANK + NUM_SONGS * SIZE_SONG + 6 * SIZE_PROGBANK +
                               NUM_DRUMKITS * SIZE_DRUMKIT + NUM_ARPPATTERNS * SIZE_ARPPATTERN;
  // Filled with a value other than zero, so a loader that took these bytes for the edit buffers
  // would leave a visibly wrong image.
  v1.insert(v1.begin() + long(afterPatterns), 52576, 0xA5);
  // The size field has to grow with the stream, as a stream whose size field is off by one is not
  // recognised.
  PutBE32(&v1[4], uint32_t(v1.size() - 8));
  PutBE32(&v1[8], 1);
  ASSERT_EQ(4847846u, v1.size());
  Image target = RandomImage(13);
  Load(v1, target.get());
  target->reserved = source->reserved;
  EXPECT_TRUE(Same(*source, *target));

  // Version 0 of a selected-banks stream has no rtc block; the request's stays as it was.
  Bytes v0 = Save(Request(FTYPE_SELECTEDBANKS, source.get()));
  // Cuts the 128 realtime bytes and the 4 trailing zeros. The mode lies before them and must still
  // be loaded, as the last check shows.
  v0.resize(v0.size() - 132);
  PutBE32(&v0[4], uint32_t(v0.size() - 8));
  PutBE32(&v0[8], 0);
  Image target0 = RandomImage(14);
  const Loaded l = Load(v0, target0.get());
  EXPECT_EQ(Bytes(128, 0xEE), Bytes(l.params.rtc, l.params.rtc + 128));
  EXPECT_EQ(source->mode, target0->mode);
}

TEST(StateStream, RecognisesEveryForm) {
  Image image = InitialImage();
  std::stringstream pcgOut(std::ios::in | std::ios::out | std::ios::binary);
  CExportPcg(image.get(), pcgOut).saveAs(FTYPE_PCG_EXPORT);
  const struct {
    const char* name;
    Bytes stream;
    FTYPE type;
    unsigned char product;
    // Where recognition leaves the stream: just behind the native header, so 60 + 32 = 92 in a
    // program chunk and 160 + 32 = 192 in a bank chunk. It is back at 0 when nothing was
    // recognised.
    size_t position;
  } cases[] = {
      {"native", Save(Request(FTYPE_COMBI, image.get())), FTYPE_COMBI, 0x95, 32},
      {"program chunk", Save(Request(FTYPE_VSTMULTI, image.get())), FTYPE_MULTI, 0x95, 92},
      {"bank chunk", Save(Request(FTYPE_VSTBANK, image.get())), FTYPE_SELECTEDBANKS, 0x95, 192},
      {"this model's PCG", BytesOf(pcgOut), FTYPE_PCG_EXPORT, 0x95, 28},
      {"the R17's PCG", PcgFile(0x85, Chunk("GLB1", 0x20, Bytes(8))), FTYPE_PCG_R17, 0x85, 28},
      {"nothing", Bytes(100, 'x'), FTYPE_NONE, 0, 0},
      {"empty", Bytes{}, FTYPE_NONE, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::stringstream in = StreamOf(c.stream);
    // Both results start with values that would be wrong for an unrecognised stream, so the last
    // two cases show that they are overwritten even on failure.
    FTYPE type = FTYPE_ALL;
    unsigned char product = 1;
    EXPECT_EQ(c.type != FTYPE_NONE, PersistFindStreamType(in, &type, &product));
    EXPECT_EQ(c.type, type);
    EXPECT_EQ(c.product, product);
    // A short stream may have set the fail state during recognition, and tellg would then give -1
    // instead of the position.
    in.clear();
    EXPECT_EQ(std::streamoff(c.position), std::streamoff(in.tellg()));
  }

  const std::string path = ::testing::TempDir() + "zemra_find.ZMRcm";
  {
    const Bytes s = Save(Request(FTYPE_COMBI, image.get()));
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(s.data()), std::streamsize(s.size()));
  }
  FTYPE type = FTYPE_NONE;
  // The product is optional; null leaves it out.
  EXPECT_TRUE(PersistFindStreamType(path.c_str(), &type, nullptr));
  EXPECT_EQ(FTYPE_COMBI, type);
  std::remove(path.c_str());
  // The file has just been removed, so a path that cannot be opened must give false and not throw.
  EXPECT_FALSE(PersistFindStreamType(path.c_str(), &type, nullptr));
}

TEST(StateStream, PcgFilesLoadThroughTheStreamEntry) {
  Image source = InitialImage();
  std::stringstream pcgOut(std::ios::in | std::ios::out | std::ios::binary);
  ASSERT_TRUE(CExportPcg(source.get(), pcgOut).saveAs(FTYPE_PCG_EXPORT));
  Image target = RandomImage(15);
  const Loaded l = Load(BytesOf(pcgOut), target.get());
  EXPECT_EQ(FTYPE_PCG_EXPORT, l.params.type);
  EXPECT_EQ(0, std::memcmp(target->prog, source->prog, sizeof source->prog));
  // Six set bits, one for each program bank, so the load marked them all.
  EXPECT_EQ(0x3Fu, l.dirty.programDirty.to_ulong());

  Bytes broken = BytesOf(pcgOut);
  // One byte less at the end is enough for the whole file to be refused.
  broken.resize(broken.size() - 1);
  EXPECT_EQ("load PCG failed", LoadError(broken, target.get()));
}

TEST(StateStream, SaveFailuresReturnZero) {
  Image image = InitialImage();
  // A stream without a buffer is in the bad state from the start, so no write to it can succeed.
  std::ostream nowhere(nullptr);
  const PERSISTPARAMS p = Request(FTYPE_ALL, image.get());
  EXPECT_EQ(0, PersistSaveStream(nowhere, &p));
  const PERSISTPARAMS bad = Request(FTYPE(22), image.get());
  std::stringstream out;
  EXPECT_EQ(0, PersistSaveStream(out, &bad));
  // Byte 2 is one above its limit of 128, so saving applies the same filter limit as loading.
  const uint8_t badFilter[12] = {0, 0, 129};
  const PERSISTPARAMS f = Request(FTYPE_SELECTEDBANKS, image.get(), 0, badFilter);
  EXPECT_EQ(0, PersistSaveStream(out, &f));
}
