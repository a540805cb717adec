// The simulated instrument spoken to in raw bytes: identity, mode and state, dumps both ways, parameter
// changes, writes and stores with their result reports, current sound changes, enumeration and faults.
#include <gtest/gtest.h>

#include <cstring>

#include "compat/Clock.h"
#include "platform/MIDIPorts.h"
#include "sim/RawHost.h"
#include "model/data/SoundCommon.h"
#include "sim/SimInstrument.h"

namespace {

using namespace Q52230;
using namespace Q52230::SysEx;
using zemra::sim::SimFaults;
using zemra::sim::SimInstrument;
using Bytes = std::vector<uint8_t>;

// Not zero, so a message built for channel 0 by mistake does not pass for one meant for this
// instrument.
constexpr unsigned g = 3;

Bytes V(const Message& m) { return m.ToVector(); }
// The report codes as the tests below meet them: 0x00 done, 0x01 wrong length, 0x02 memory
// protected, 0x03 no such destination, 0x04 wrong mode.
Bytes Report(uint8_t r) { return V(ResultReport(g, r)); }

// Drops the head and the closing F7, then undoes the 7-bit packing. A reply too short to hold
// both, such as the empty one after a timeout, gives an empty body, so callers see a mismatch
// instead of a read past the end.
Bytes BodyOf(const Bytes& dump, size_t headSize) {
  if (dump.size() < headSize + 1) return {};
  return Unpack7(dump.data() + headSize, dump.size() - headSize - 1);
}

// 31 is odd, so the bytes run through all 256 values before repeating, and a block stored a few
// bytes off does not compare equal. The salt sets the first byte: salt 7 gives 7, 38, 69.
Bytes Pattern(size_t size, uint8_t salt) {
  Bytes b(size);
  for (size_t i = 0; i < size; ++i) b[i] = uint8_t(i * 31 + salt);
  return b;
}

// An instrument and a raw host joined through its endpoints. Tests send bytes through host and
// read the result either from the reply or, through Image, straight from the instrument's memory.
class Sim : public ::testing::Test {
 protected:
  static SimInstrument::Options Options() {
    SimInstrument::Options o;
    o.globalChannel = g;
    return o;
  }
  Bytes Image(size_t offset, size_t size) { return sim.Read(offset, size); }

  // Members start in this order: the instrument, its registration, then the ports opened on it.
  SimInstrument sim{Options()};
  bool registered = sim.Register();
  // Members are destroyed in reverse, so the host goes before the instrument whose endpoints it
  // was given.
  zemra::sim::RawHost host{sim.Source(), sim.Destination()};
};

TEST_F(Sim, AnswersIdentityAndModeAndState) {
  ASSERT_TRUE(host.IsOpen());
  Bytes identity = host.Exchange(V(IdentityRequest()));
  // The channel passed here is 0, yet the reply is recognised and its own channel read from it:
  // this is how a host learns the channel before it knows it.
  RxMessage id = ClassifyFromInstrument(identity.data(), identity.size(), 0);
  ASSERT_EQ(id.type, RxType::kIdentityReply);
  ASSERT_TRUE(id.ok());
  EXPECT_EQ(id.channel, g);
  EXPECT_EQ(MemberCode(id.inquiry), kMemberCode);

  Bytes state = host.Exchange(V(ModeAndStateRequest(g)));
  RxMessage ms = ClassifyFromInstrument(state.data(), state.size(), g);
  ASSERT_EQ(ms.type, RxType::kModeAndState);
  EXPECT_EQ(state.size(), 13u);
  EXPECT_EQ(ms.mode, 2);
  EXPECT_EQ(ms.modeAndState.memoryProtect, 0);
  // A request on another channel is not for this instrument.
  EXPECT_TRUE(host.Exchange(V(ModeAndStateRequest(g + 1)), 300000).empty());
}

TEST_F(Sim, ServesEveryDumpKindWithItsSizeAndHead) {
  struct Case {
    Message request;
    size_t body;
    size_t offset;  // where the body lies in the image
  } cases[] = {
      {DumpRequest(g, kDumpGlobal), 17344, OFS_GLOBAL},
      {DumpRequest(g, kDumpProgram, SoundAddress(1, 3)), 1884, OFS_PROG + SIZE_PROGBANK + 3 * SIZE_PROG},
      {DumpRequest(g, kDumpProgramBank, SoundAddress(5, 0)), 241152, OFS_PROG + 5 * SIZE_PROGBANK},
      {DumpRequest(g, kDumpCombination, SoundAddress(3, 127)), 2628, OFS_COMBI + 3 * SIZE_COMBIBANK + 127 * SIZE_COMBI},
      {DumpRequest(g, kDumpCombinationBank, SoundAddress(2, 0)), 336384, OFS_COMBI + 2 * SIZE_COMBIBANK},
      {DumpRequest(g, kDumpSongTimbres, SongAddress(2)), 2628, OFS_SONG + 2 * SIZE_SONG},
      {DumpRequest(g, kDumpDrumKit, DrumKitAddress(0, 40)), 25112, OFS_DRUMKIT + 40 * SIZE_DRUMKIT},
      {DumpRequest(g, kDumpDrumKitBank, {kKitCodeBank0, 0, 0}), 803584, OFS_DRUMKIT},
      {DumpRequest(g, kDumpDrumKitBank, {kKitCodeBank1, 0, 0}), 401792, OFS_DRUMKIT + 32 * SIZE_DRUMKIT},
      {DumpRequest(g, kDumpArpPattern, ArpPatternAddress(1000)), 424, OFS_ARPPATTERN + 1000 * SIZE_ARPPATTERN},
      {DumpRequest(g, kDumpAllArpPatterns), 435872, OFS_ARPPATTERN},
      {CurDumpRequest(g, kCurProgram), 1884, OFS_PROGEDIT},
      {CurDumpRequest(g, kCurCombination), 2628, OFS_COMBIEDIT},
      {CurDumpRequest(g, kCurSongTimbres), 2628, OFS_SEQEDIT},
  };
  for (const Case& c : cases) {
    // The long limit is for the banks; the largest body here is 803,584 bytes before packing.
    Bytes reply = host.Exchange(c.request.ToVector(), 60000000);
    // Byte 6 of a request is its function and byte 7 the kind. Current-buffer dumps have a head
    // size of their own and no address to compare.
    bool current = c.request[6] == kFnCurDumpRequest;
    size_t head = current ? kCurDumpHeadSize : kDumpHeadSize;
    // Seven bytes travel as eight, and the last 1 is the closing F7. The assertion stops the test
    // before the fixed positions of a short reply are read.
    ASSERT_EQ(reply.size(), head + PackedSize(c.body) + 1) << "request kind " << int(c.request[7]);
    RxMessage m = ClassifyFromInstrument(reply.data(), reply.size(), g);
    EXPECT_EQ(m.type, current ? RxType::kCurDump : RxType::kDump);
    EXPECT_EQ(m.kind, c.request[7]);
    if (!current) {
      // The reply repeats the three address bytes of its request, so a host can tell which sound
      // arrived.
      EXPECT_EQ(Bytes(reply.begin() + 8, reply.begin() + 11), Bytes(c.request.begin() + 8, c.request.begin() + 11));
      EXPECT_EQ(reply[11], DumpFlagByte(c.request[7]));
    }
    EXPECT_EQ(BodyOf(reply, head), Image(c.offset, c.body)) << "request kind " << int(c.request[7]);
  }
  // The same sum in plain numbers: 17,344 bytes are 2,477 groups of 7 and 5 over, packed to
  // 19,822, with a 12-byte head and the F7 making 19,835.
  EXPECT_EQ(host.Exchange(V(DumpRequest(g, kDumpGlobal))).size(), 19835u);
}

TEST_F(Sim, SongsThatDoNotExistAreReportedMissing) {
  EXPECT_EQ(host.Exchange(V(DumpRequest(g, kDumpSongTimbres, SongAddress(100)))), Report(0x03));
  EXPECT_EQ(host.Exchange(V(DumpRequest(g, kDumpSongControl, SongAddress(100)))), Report(0x03));
  // Song 1 is shown to exist first, so the missing report further down can only come from its
  // deletion.
  Bytes control = host.Exchange(V(DumpRequest(g, kDumpSongControl, SongAddress(1))));
  EXPECT_EQ(BodyOf(control, kDumpHeadSize).size(), zemra::sim::kSongControlSize);
  // A one-byte control dump deletes a song; a full one brings it back.
  uint8_t one = 0;
  EXPECT_EQ(host.Exchange(DumpMessage(DumpHead(g, kDumpSongControl, SongAddress(1)), &one, 1)), Report(0x00));
  // Deleting through the control dump takes the song's timbres away too.
  EXPECT_EQ(host.Exchange(V(DumpRequest(g, kDumpSongTimbres, SongAddress(1)))), Report(0x03));
  Bytes block = Pattern(zemra::sim::kSongControlSize, 9);
  EXPECT_EQ(host.Exchange(DumpMessage(DumpHead(g, kDumpSongControl, SongAddress(1)), block.data(), block.size())),
            Report(0x00));
  // The song comes back with the control block just sent, not with the one it had before.
  EXPECT_EQ(BodyOf(host.Exchange(V(DumpRequest(g, kDumpSongControl, SongAddress(1)))), kDumpHeadSize), block);
}

TEST_F(Sim, ProgramDumpIsStoredAndReadBackByteForByte) {
  Bytes program = Pattern(SIZE_PROG, 7);
  EXPECT_EQ(host.Exchange(DumpMessage(DumpHead(g, kDumpProgram, SoundAddress(4, 77)), program.data(), program.size())),
            Report(0x00));
  // Checked in memory first and over the link after it, so an error in storing is told apart from
  // one in sending.
  EXPECT_EQ(Image(OFS_PROG + 4 * SIZE_PROGBANK + 77 * SIZE_PROG, SIZE_PROG), program);
  Bytes back = host.Exchange(V(DumpRequest(g, kDumpProgram, SoundAddress(4, 77))));
  EXPECT_EQ(BodyOf(back, kDumpHeadSize), program);
  // A body of the wrong length changes nothing.
  Bytes shorter(program.begin(), program.end() - 1);
  EXPECT_EQ(host.Exchange(DumpMessage(DumpHead(g, kDumpProgram, SoundAddress(4, 77)), shorter.data(), shorter.size())),
            Report(0x01));
  EXPECT_EQ(Image(OFS_PROG + 4 * SIZE_PROGBANK + 77 * SIZE_PROG, SIZE_PROG), program);
  // Bank 6 is no user bank.
  EXPECT_EQ(host.Exchange(DumpMessage(DumpHead(g, kDumpProgram, SoundAddress(6, 1)), program.data(), program.size())),
            Report(0x03));
}

// Changes are sent without waiting for a report, then one answered request makes sure they were
// all handled before memory is read.
TEST_F(Sim, ParameterChangesChangeItsMemory) {
  const size_t kit40 = OFS_DRUMKIT + 40 * SIZE_DRUMKIT, pattern = OFS_ARPPATTERN + 1027 * SIZE_ARPPATTERN;
  // Taken before any change, to show at the end that the name is untouched.
  const Bytes kitName = Image(kit40, 24);
  host.Send(V(ParamChange(g, 2, 0x0C01, 0x55)));  // the drum track's volume
  // Kit and pattern parameters land in their key's or step's row: key 5's send 1 (sub-id 8), key 0's first
  // sample's velocity threshold (sub-id 30), step 3's gate (7) and step 0's third tone switch (12).
  host.Send(V(DrumKitParamChange(g, 40, 5, 8, 0x66)));
  host.Send(V(DrumKitParamChange(g, 40, 0, 30, 0x44)));
  // The editor's choice of key is no kit data: it must not land in the kit's name.
  host.Send(V(DrumKitParamChange(g, 40, 60, 2, 60)));
  host.Send(V(ArpPatternParamChange(g, 0, 1027, 7, 3, 101)));
  host.Send(V(ArpPatternParamChange(g, 0, 1027, 12, 0, 1)));
  host.Send(V(ModeAndStateRequest(g)));  // answered after the changes before it
  ASSERT_FALSE(host.Next().empty());
  EXPECT_EQ(Image(OFS_PROGEDIT + 812, 1), Bytes{0x55});
  // A kit is a 24-byte name and 128 key rows of 196 bytes, 25,112 in all. Key 5's row starts at 24
  // + 980 = 1004, and send 1 is byte 162 of it.
  EXPECT_EQ(Image(kit40 + 24 + 196 * 5 + 162, 1), Bytes{0x66});
  EXPECT_EQ(Image(kit40 + 24 + 17, 1), Bytes{0x44});
  EXPECT_EQ(Image(kit40, 24), kitName);
  // A pattern has 40 bytes ahead of its steps, then 8 for each step. Step 3 starts at 64, and its
  // gate is the second byte, at 65.
  EXPECT_EQ(Image(pattern + 40 + 8 * 3 + 1, 1), Bytes{101});
  // Tone switches share a byte, one bit each, so only bit 2, the third switch, is looked at.
  EXPECT_EQ(Image(pattern + 44, 1).at(0) & 0x04, 0x04);
}

TEST_F(Sim, StoresAndWritesAnswerByProtectAndMode) {
  sim.SetMemoryProtect(true);
  // Protection refuses both a store and a write, while the mode and state request below is still
  // answered.
  EXPECT_EQ(host.Exchange(V(StoreRequest(g, kStoreProgramBank, 0))), Report(0x02));
  EXPECT_EQ(host.Exchange(V(WriteRequest(g, kWriteProgram, 0, 5))), Report(0x02));
  Bytes state = host.Exchange(V(ModeAndStateRequest(g)));
  EXPECT_EQ(state[10], 1) << "the protect state shows in mode and state";
  sim.SetMemoryProtect(false);
  EXPECT_EQ(host.Exchange(V(StoreRequest(g, kStoreProgramBank, 5))), Report(0x00));
  // User banks end at 5, so with protection off the refusal is for the destination.
  EXPECT_EQ(host.Exchange(V(StoreRequest(g, kStoreProgramBank, 6))), Report(0x03));
  // Writing a combination needs Combination mode; the mode change is reported.
  EXPECT_EQ(host.Exchange(V(WriteRequest(g, kWriteCombination, 1, 2))), Report(0x04));
  // The instrument starts in mode 2, which is why the write before this was refused. The same
  // write passes after the change to mode 0.
  EXPECT_EQ(host.Exchange(V(ModeChange(g, 0))), Report(0x00));
  EXPECT_EQ(sim.Mode(), 0);
  EXPECT_EQ(host.Exchange(V(WriteRequest(g, kWriteCombination, 1, 2))), Report(0x00));
  // A write copies the edit buffer into the addressed slot, here bank 1, combination 2.
  EXPECT_EQ(Image(OFS_COMBI + SIZE_COMBIBANK + 2 * SIZE_COMBI, SIZE_COMBI), Image(OFS_COMBIEDIT, SIZE_COMBI));
  EXPECT_EQ(host.Exchange(V(ModeChange(g, 7))), Report(0x03));
}

TEST_F(Sim, CurrentBufferDumpsAndProgramChangesMoveTheCurrentSound) {
  Bytes edit = Pattern(SIZE_PROG, 1);
  EXPECT_EQ(host.Exchange(DumpMessage(CurDumpHead(g, kCurProgram), edit.data(), edit.size())), Report(0x00));
  EXPECT_EQ(Image(OFS_PROGEDIT, SIZE_PROG), edit);
  // 2628 - 744 is 1884, the size of edit, so the read stays within it. The length is wrong for a
  // combination as well, yet the report is 0x04: in mode 2 the mode is what refuses it.
  EXPECT_EQ(host.Exchange(DumpMessage(CurDumpHead(g, kCurCombination), edit.data(), 2628 - 744)), Report(0x04));
  // Bank 7, program 10: MSB 79, LSB 01, then the program change, on the global channel.
  for (const ShortMessage& s : BankSelectProgramChange(g, kMsbExtraBanks, 1, 10)) host.SendShort(Bytes(s.bytes, s.bytes + s.size));
  // Short messages bring no report. This answered request shows that they have been handled before
  // memory is read.
  host.Exchange(V(ModeAndStateRequest(g)));
  EXPECT_EQ(Image(OFS_CURSTATE, 2), (Bytes{7, 10}));
  // Bank 7 lies outside the user banks, so its sound comes from the presets. The comparison also
  // shows that the edit buffer lost the pattern stored above.
  sim.WithMemory([&](zemra::sim::SimMemory& m) {
    EXPECT_EQ(0, std::memcmp(m.image.progEdit.b, m.presets.prog[1][10].b, SIZE_PROG));
  });
  // F3 is MIDI's Song Select and carries no channel. It makes song 2 current and loads its timbres
  // into the song edit buffer.
  host.SendShort({0xF3, 2});
  host.Exchange(V(ModeAndStateRequest(g)));
  EXPECT_EQ(Image(OFS_CURSTATE + 17, 1), Bytes{2});
  EXPECT_EQ(Image(OFS_SEQEDIT, SIZE_SEQTIMBRE), Image(OFS_SONG + 2 * SIZE_SONG, SIZE_SEQTIMBRE));
}

TEST_F(Sim, FaultsCanBeSwitchedOn) {
  SimFaults f;
  f.noReply = true;
  sim.SetFaults(f);
  EXPECT_TRUE(host.Exchange(V(ModeAndStateRequest(g)), 300000).empty());

  // Each block starts again from cleared faults, so only one is active at a time.
  f = {};
  f.replyDelayMicros = 400000;
  sim.SetFaults(f);
  // The clock starts before the request, so the delay is measured in full. Only the lower bound is
  // checked, since a busy machine may take longer.
  uint64_t start = compat::NowMicros();
  EXPECT_FALSE(host.Exchange(V(ModeAndStateRequest(g))).empty());
  EXPECT_GE(compat::NowMicros() - start, 400000u);

  f = {};
  f.shortDumpBytes = 1;
  sim.SetFaults(f);
  // One byte less than the 1,884 of a program. The message is still well formed, so only its
  // length gives the fault away.
  EXPECT_EQ(BodyOf(host.Exchange(V(DumpRequest(g, kDumpProgram, SoundAddress(0, 0)))), kDumpHeadSize).size(), 1883u);

  f = {};
  f.corruptDump = true;
  sim.SetFaults(f);
  Bytes corrupt = BodyOf(host.Exchange(V(DumpRequest(g, kDumpGlobal))), kDumpHeadSize);
  // The size must be right first: the fault is in the contents, and a short body would differ for
  // another reason.
  ASSERT_EQ(corrupt.size(), SIZE_GLOBAL);
  EXPECT_NE(corrupt, Image(OFS_GLOBAL, SIZE_GLOBAL));

  // A refusal replaces the normal answer of dump requests and mode changes alike, with the code
  // asked for.
  for (uint8_t code : {0x02, 0x03, 0x04}) {
    f = {};
    f.refuseReport = code;
    sim.SetFaults(f);
    EXPECT_EQ(host.Exchange(V(DumpRequest(g, kDumpGlobal))), Report(code));
    EXPECT_EQ(host.Exchange(V(ModeChange(g, 2))), Report(code));
  }
  // Clearing the faults brings normal answers back on the same instrument, with no need to
  // register again.
  sim.SetFaults({});
  EXPECT_EQ(host.Exchange(V(ModeChange(g, 2))), Report(0x00));
}

TEST_F(Sim, SendsUnsolicitedChangesAndDumps) {
  sim.SendParamChange(2, 0x0C01, 0x12);  // the drum track's volume
  Bytes change = host.Next();
  RxMessage m = ClassifyFromInstrument(change.data(), change.size(), g);
  EXPECT_EQ(m.type, RxType::kParamChange);
  EXPECT_EQ(m.paramId, 0x0C01u);
  // The instrument keeps its own change as well as sending it, so its memory and the host's copy
  // stay alike.
  EXPECT_EQ(Image(OFS_PROGEDIT + 812, 1), Bytes{0x12});
  ASSERT_TRUE(sim.SendDump(kDumpProgramBank, SoundAddress(2, 0)));
  // Exchange is not used here because nothing was asked for: Next takes the messages in the order
  // the instrument sent them.
  EXPECT_EQ(BodyOf(host.Next(), kDumpHeadSize), Image(OFS_PROG + 2 * SIZE_PROGBANK, SIZE_PROGBANK));
  ASSERT_TRUE(sim.SendCurrentDump(kCurCombination));
  EXPECT_EQ(BodyOf(host.Next(), kCurDumpHeadSize), Image(OFS_COMBIEDIT, SIZE_COMBI));
  sim.SendModeChange(0);
  EXPECT_EQ(host.Next(), V(ModeChange(g, 0)));
  EXPECT_EQ(sim.Mode(), 0);
}

// A change made at the instrument is stored first and goes out with the value its field took: a value beyond
// the field's reach goes out as kept, one stored in a code of its own as the link carries it.
TEST_F(Sim, AChangeAtTheInstrumentGoesOutWithWhatItsFieldTook) {
  // Multi-byte fields are stored low byte first. 300 keeps only its low byte, 300 - 256 = 44;
  // 40000 is 0x9C40, stored as 40 9C and read back signed as -25536. Status 3 is stored as code 4
  // in the top three bits, and 4 << 5 over the old 0x1F gives 0x9F, the lower five bits staying as
  // they were.
  const size_t prog = OFS_PROGEDIT, combi = OFS_COMBIEDIT, multi = OFS_SEQEDIT;
  const struct {
    const char* what;
    uint8_t mode;
    uint32_t id;
    int32_t asked, sent;
    size_t at;
    Bytes before, after;
  } cases[] = {
      {"drum track volume beyond its byte", 2, 0x0C01, 300, 44, prog + 812, {0}, {44}},
      {"drum track detune beyond 16 signed bits", 2, 0x0C03, 40000, -25536, prog + 820, {0, 0}, {0x40, 0x9C}},
      {"timbre program beyond its bank byte", 0, 0x0C00, 1 << 15 | 10, 10, combi + 836, {0, 1}, {10, 0}},
      {"oscillator mode beyond Double Drums", 3, 0x0000, 7, 3, prog + 836, {0xF8}, {0xFD}},
      {"chain target, kept relative to the record", 2, 0x0D2C, 2, 2, prog + 90, {0}, {4}},
      {"combination status EX2, kept as code 4", 0, 0x0E03, 3, 3, combi + 836 + 2 * 112 + 2, {0x1F}, {0x9F}},
      {"tone adjust assign, folded", 4, 0x2B18, 60, 60, multi + 836 + 48, {0}, {0x80 | 53}},
      {"global pattern, kept in the program", 6, 0x7300, 700, 700, prog + 800, {0, 0}, {0xBC, 0x02}},
      {"an id it does not keep", 4, 0x3B00, 0x55, 0x55, prog + 812, {7}, {7}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Setting the old bytes first makes each case independent of the ones before it, and shows
    // that bits sharing a byte with the field survive.
    sim.WithMemory(
        [&](zemra::sim::SimMemory& m) { std::memcpy(m.ImageBytes() + c.at, c.before.data(), c.before.size()); });
    sim.SendParamChange(c.mode, c.id, c.asked);
    const Bytes change = host.Next();
    const RxMessage m = ClassifyFromInstrument(change.data(), change.size(), g);
    ASSERT_EQ(m.type, RxType::kParamChange);
    EXPECT_EQ(m.mode, c.mode);
    EXPECT_EQ(m.paramId, c.id);
    EXPECT_EQ(m.value, c.sent);
    EXPECT_EQ(Image(c.at, c.after.size()), c.after);
  }
  // What a test's own applier keeps is the test's: the change goes out as asked.
  sim.SetParamApplier([](zemra::sim::SimMemory&, const RxMessage&) {});
  // The first case of the table sent 44 for this same request. With an applier that stores
  // nothing, 300 goes out unchanged.
  sim.SendParamChange(2, 0x0C01, 300);
  const Bytes change = host.Next();
  EXPECT_EQ(ClassifyFromInstrument(change.data(), change.size(), g).value, 300);
}

// Its bank list has room for six banks of each kind, so it holds no more than it can list: a seventh is neither
// listed nor asked for its names. A bank's sample numbers count up from its first.
TEST_F(Sim, HoldsTheOptionBanksItsListHasRoomFor) {
  std::vector<zemra::sim::SimOptionBank> banks;
  // Ids 4 to 10 are seven banks, one more than fits.
  for (uint8_t id = 4; id < 11; ++id) banks.push_back({id, true, "MS", "Multisamples", {"One", "Two"}, 500});
  banks.push_back({4, false, "DS", "Drum Samples", {"Kick"}});
  sim.SetOptionBanks(banks);
  host.Next();  // the notice that the banks changed
  Bytes list = host.Exchange(V(DumpRequest(g, kDumpSampleBankList, SampleBankAddress(true, 0))));
  Bytes entries = BodyOf(list, kDumpHeadSize);
  // An entry takes 40 bytes with the bank's id first, so ids 4 to 9 are listed and 10 is left out.
  ASSERT_EQ(entries.size(), 6u * 40);
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(entries[40 * i], 4 + i);
  Bytes drums =
      BodyOf(host.Exchange(V(DumpRequest(g, kDumpSampleBankList, SampleBankAddress(false, 0)))), kDumpHeadSize);
  // The list is full length even with one drum bank in it, so its size does not tell how many
  // banks there are.
  ASSERT_EQ(drums.size(), 6u * 40);
  EXPECT_EQ(drums[0], 4);
  EXPECT_EQ(host.Exchange(V(DumpRequest(g, kDumpSampleNames, SampleBankAddress(true, 10)))), Report(0x03));
  Bytes names = BodyOf(host.Exchange(V(DumpRequest(g, kDumpSampleNames, SampleBankAddress(true, 9)))), kDumpHeadSize);
  ASSERT_EQ(names.size(), 2u * 28);
  // A name entry takes 28 bytes and opens with its number, high byte first. The bank counts from
  // 500, so the second entry has 501.
  EXPECT_EQ(names[28] << 8 | names[29], 501) << "the second sample's number";
}

TEST_F(Sim, GlobalDumpMovesTheGlobalChannel) {
  Bytes global = Image(OFS_GLOBAL, SIZE_GLOBAL);
  global[OFS_GLOBAL_MIDICH] = 9;
  // The report still comes on the old channel, 3. Only the request after it has to use channel 9.
  EXPECT_EQ(host.Exchange(DumpMessage(DumpHead(g, kDumpGlobal), global.data(), global.size())), Report(0x00));
  Bytes state = host.Exchange(V(ModeAndStateRequest(9)));
  EXPECT_EQ(ClassifyFromInstrument(state.data(), state.size(), 9).type, RxType::kModeAndState);
}

TEST(SimMemory, SeedingIsRepeatableAndLaidOutAsTheImage) {
  // a and b share the default options and must hold the same image; c differs by its seed.
  SimInstrument a, b, c(SimInstrument::Options{.seed = 2, .globalChannel = 0, .portName = ""});
  std::vector<uint8_t> image = a.ImageCopy();
  ASSERT_EQ(image.size(), SIZE_REMOTESYNTH);
  // FirstDifference gives the offset of the first byte that differs, or -1 when the images are
  // equal.
  EXPECT_EQ(b.FirstDifference(image.data(), image.size()), -1);
  EXPECT_GE(c.FirstDifference(image.data(), image.size()), 0);
  auto name = [&](size_t offset) { return std::string(image.begin() + offset, image.begin() + offset + 24); };
  // Names come from the editor's initial records; the seeded variation leaves names alone.
  EXPECT_EQ(name(OFS_PROG + 5 * SIZE_PROGBANK + 127 * SIZE_PROG).rfind("InitProgram F127", 0), 0u);
  EXPECT_EQ(name(OFS_DRUMKIT + 47 * SIZE_DRUMKIT).rfind("Drumkit047", 0), 0u);
  EXPECT_EQ(image[OFS_MODE], 2);
  // A single flipped bit must be found at its exact offset.
  image[OFS_SEQEDIT + 5] ^= 1;
  EXPECT_EQ(a.FirstDifference(image.data(), image.size()), long(OFS_SEQEDIT + 5));
}

// The longest-names memory: every stored name of all 24 characters, the edit buffer as long, every effect slot of a
// sound the one single-size type the fill chose, every kit layer the same drum sample.
TEST(SimMemory, TheLongestNamesMemoryFillsEveryNameAndList) {
  SimInstrument::Options options;
  options.longestNames = true;
  SimInstrument longest(options);
  const std::vector<uint8_t> image = longest.ImageCopy();
  auto name = [&](size_t offset) { return std::string(image.begin() + offset, image.begin() + offset + 24); };
  for (size_t offset : {size_t(OFS_PROG), size_t(OFS_PROG + 5 * SIZE_PROGBANK + 127 * SIZE_PROG), size_t(OFS_COMBI),
                        size_t(OFS_DRUMKIT + 47 * SIZE_DRUMKIT), size_t(OFS_ARPPATTERN), size_t(OFS_SONG),
                        size_t(OFS_PROGEDIT)}) {
    SCOPED_TRACE(offset);
    // The search starts at index 23, the last character, so it fails only if the name ends there
    // in a blank or a NUL. The explicit length 2 keeps the NUL in the set; a plain literal would
    // stop before it.
    EXPECT_EQ(name(offset).find_first_of(std::string(" \0", 2), 23), std::string::npos) << name(offset);
    EXPECT_EQ(name(offset), name(OFS_PROG));
  }
  const uint8_t type = image[OFS_PROG + Q52230::data::EffectSlotOffset(0) + OFS_FXSET_TYPE];
  EXPECT_LT(type, 172);
  for (int slot = 0; slot < 8; ++slot)
    EXPECT_EQ(image[OFS_COMBI + Q52230::data::EffectSlotOffset(slot) + OFS_FXSET_TYPE], type) << slot;
  const size_t layer = OFS_DRUMKIT + OFS_DRUMKIT_KEYS;
  // Compares the first layer of key 0 with the fourth of key 5, each layer taking 20 bytes.
  EXPECT_EQ(image[layer + 2], image[layer + 5 * SIZE_DRUMKIT_KEY + 20 * 3 + 2]);
  EXPECT_GE(SimInstrument().FirstDifference(image.data(), image.size()), 0) << "the same seed without the fill";
}

TEST(SimRegistration, EnumerationFindsTheInstrumentsAndNamesTheSecond) {
  SimInstrument first, second;
  std::vector<MIDIDevKey> keys;
  CCoreMIDIIn in;
  in.AppendEnumDevices(&keys);
  EXPECT_TRUE(keys.empty()) << "an instrument appears only once registered";
  ASSERT_TRUE(first.Register());
  ASSERT_TRUE(second.Register());
  // Registering twice is refused, and the count of two below shows that it added no extra entry.
  EXPECT_FALSE(second.Register());
  in.AppendEnumDevices(&keys);
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].name, "ZEMRA:USB-MIDI");
  EXPECT_EQ(keys[1].name, "ZEMRA:USB-MIDI #2");
  // The port name drops the part before the colon but keeps the number, which is all that
  // separates the two instruments.
  EXPECT_EQ(MIDIPortName(keys, keys[1]), "USB-MIDI #2");
  second.Unregister();
  // AppendEnumDevices adds to the vector, so without this the two old keys would still be counted.
  keys.clear();
  in.AppendEnumDevices(&keys);
  EXPECT_EQ(keys.size(), 1u);
}

}  // namespace

namespace {

TEST(SimRegistration, AppearsFromTheEnvironmentOnlyWhenEnabled) {
  // The variable may be set in the shell that runs the tests, so it is cleared before the disabled
  // case is tried.
  unsetenv("ZEMRA_SIMULATOR");
  EXPECT_EQ(zemra::sim::RegisterSimulatorFromEnvironment(), nullptr);
  setenv("ZEMRA_SIMULATOR", "1", 1);
  SimInstrument* sim = zemra::sim::RegisterSimulatorFromEnvironment();
  ASSERT_NE(sim, nullptr);
  EXPECT_NE(sim->Device(), 0u);
  // A second call returns the instrument already made instead of adding another.
  EXPECT_EQ(zemra::sim::RegisterSimulatorFromEnvironment(), sim);
  // The instrument outlives this test, so it is taken off the device list, where a later
  // enumeration would find it.
  sim->Unregister();
  unsetenv("ZEMRA_SIMULATOR");
}

}  // namespace
