// Transfer commands against the simulated instrument: what arrives in its memory and in the image,
// and how each kind of failure ends.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "compat/toolbox/EventLoop.h"
#include "compat/toolbox/Headless.h"
#include "sim/SimInstrument.h"
#include "synth/RemoteSynthCommands.h"
#include "tests/synth/SimModelTest.h"
#include "tests/support/ProgressClicks.h"
#include "tests/support/Wait.h"
#include "tests/synth/SynthTestSupport.h"

using namespace Q52230;
using zemra::sim::SimFaults;
using zemra::sim::SimInstrument;

namespace {

using Bytes = std::vector<uint8_t>;
// Exec puts this value in status before a command runs, so a later 0 or error code must have been
// written by the command and can't be left over from the one before.
constexpr uint32_t kUntouched = 0x12345678u;

// The simulated instrument and the model's image are addressed with the same byte offsets. A test
// can therefore compare sim.Read(offset, size) directly with Image(offset, size), whichever
// direction the transfer went.
class CommandSimTest : public synthtest::SimModelTest {
 protected:
  bool Exec(int command, int a1 = 0, int a2 = 0, int a3 = 0, int a4 = 0) {
    status = kUntouched;
    return model->ExecCommand(command, a1, a2, a3, a4, &status);
  }
  // Returns a copy, so a snapshot taken before a command keeps the old bytes while the command
  // changes the image. There is no bounds check: offset + size has to stay within the chunk.
  Bytes Image(size_t offset, size_t size) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(model->GetRawChunkPtr());
    return Bytes(bytes + offset, bytes + offset + size);
  }
  static size_t KitOffset(unsigned kit) { return OFS_DRUMKIT + size_t(kit) * SIZE_DRUMKIT; }
  // Banks hold 128 programs laid end to end, so bank 2, number 7 is record 2 * 128 + 7 = 263.
  // Widening to size_t before multiplying keeps the arithmetic out of unsigned int.
  static size_t ProgOffset(unsigned bank, unsigned n) { return OFS_PROG + (size_t(bank) * 128 + n) * SIZE_PROG; }

  uint32_t status = kUntouched;
};

TEST_F(CommandSimTest, SoundsKitsAndPatternsReachTheInstrumentAndComeBack) {
  CHUNK_REMOTESYNTH& image = *model->GetRawChunkPtr();
  // The product is cut to a byte and 7 is odd, so any 256 consecutive bytes differ from one
  // another; a record sent with shifted or missing bytes would not compare equal.
  for (unsigned i = 0; i < SIZE_PROG; ++i) image.prog[2][7].b[i] = uint8_t(i * 7);
  EXPECT_TRUE(Exec(RSCMD_TRANSMITSOUNDS, eModeProgPlay, 2, 7, RSXFER_STORED));
  EXPECT_EQ(sim.Read(ProgOffset(2, 7), SIZE_PROG), Image(ProgOffset(2, 7), SIZE_PROG));
  EXPECT_EQ(status, 0u);

  // With -1 as the number the command covers the whole bank, so the comparison spans
  // SIZE_COMBIBANK from the start of bank 1.
  EXPECT_TRUE(Exec(RSCMD_TRANSMITSOUNDS, eModeCombiPlay, 1, -1, RSXFER_STORED));
  EXPECT_EQ(sim.Read(OFS_COMBI + SIZE_COMBIBANK, SIZE_COMBIBANK), Image(OFS_COMBI + SIZE_COMBIBANK, SIZE_COMBIBANK));

  EXPECT_TRUE(Exec(RSCMD_RECEIVEDRUMKITS, 3));
  EXPECT_EQ(Image(KitOffset(3), SIZE_DRUMKIT), sim.Read(KitOffset(3), SIZE_DRUMKIT));
  // Pattern numbers given to the commands run five above the record index in the image: pattern 9
  // is record 4 here, and further down 7 is record 2 and 1032 is record 1027.
  EXPECT_TRUE(Exec(RSCMD_RECEIVEARPPATTERNS, 9));
  EXPECT_EQ(Image(OFS_ARPPATTERN + 4 * SIZE_ARPPATTERN, SIZE_ARPPATTERN),
            sim.Read(OFS_ARPPATTERN + 4 * SIZE_ARPPATTERN, SIZE_ARPPATTERN));
  EXPECT_TRUE(Exec(RSCMD_RECEIVESOUNDS, eModeProgPlay, 4, -1, RSXFER_STORED));
  EXPECT_EQ(Image(ProgOffset(4, 0), SIZE_PROGBANK), sim.Read(ProgOffset(4, 0), SIZE_PROGBANK));

  // XOR with 0xFF alters the byte whatever it held, so the kit that goes out has a change to
  // carry.
  image.drumkit[40].b[30] ^= 0xFF;
  EXPECT_TRUE(Exec(RSCMD_TRANSMITDRUMKITS, 40, 0));
  EXPECT_EQ(sim.Read(KitOffset(40), SIZE_DRUMKIT), Image(KitOffset(40), SIZE_DRUMKIT));
}

// The utilities that change a record send it: afterwards the instrument holds what the image holds.
TEST_F(CommandSimTest, UtilitiesLeaveTheInstrumentHoldingTheImage) {
  CHUNK_REMOTESYNTH& image = *model->GetRawChunkPtr();
  struct Case {
    const char* what;
    // Runs immediately before the row's command, not while the table is built, so it sees the
    // fills made below the table and whatever the earlier rows left behind.
    std::function<void()> prepare;
    int command, a1, a2, a3, a4;
    // The range compared afterwards. It spans a whole record or bank rather than the bytes the
    // command changes, so a partial or misplaced transfer shows up too.
    size_t offset, size;
  };
  // The returned lambda runs after this call has ended, so it must hold k by value; capturing k by
  // reference would leave it dangling.
  const auto kit = [&](int k) { return [=, this] { model->GetDrumKits()->PutCurSel(unsigned(k)); }; };
  const auto pattern = [&](int d) { return [=, this] { model->GetArpPatterns()->PutCurSel(unsigned(d)); }; };
  // Calling an empty std::function throws std::bad_function_call, so rows without preparation
  // still need a callable.
  const auto nothing = [] {};
  const size_t kPattern7 = OFS_ARPPATTERN + 2 * SIZE_ARPPATTERN;
  // The rows share one model and one instrument and run in order. The row that writes the current
  // combination switches to eModeCombiPlay and nothing switches back, so the rows after it run in
  // that mode. Put new rows that work on the program edit buffer before it.
  const Case cases[] = {
      // Whole oscillators come from a valid program: the oscillator section limits an invalid sample number in
      // the image when it is reinitialised.
      {"copy oscillator", [&] { image.prog[0][5] = image.progEdit; }, RSCMD_COPYOSC, 0, 5, 1, 0, OFS_PROGEDIT,
       SIZE_PROG},
      {"swap oscillators", [&] { image.progEdit.b[OFS_PROG_OSC] = uint8_t((image.progEdit.b[OFS_PROG_OSC] & ~7) | 1); },
       RSCMD_SWAPOSC, 0, 0, 0, 0, OFS_PROGEDIT, SIZE_PROG},
      {"copy LFO", nothing, RSCMD_COPYLFO, 1, 3, 4, 3, OFS_PROGEDIT, SIZE_PROG},
      {"swap insert effects", nothing, RSCMD_SWAPIFX, 0, 4, 0, 0, OFS_PROGEDIT, SIZE_PROG},
      {"swap LFOs of oscillator 2", nothing, RSCMD_SWAPLFO_OSC2, 0, 0, 0, 0, OFS_PROGEDIT, SIZE_PROG},
      {"swap LFOs of oscillator 1", nothing, RSCMD_SWAPLFO_OSC1, 0, 0, 0, 0, OFS_PROGEDIT, SIZE_PROG},
      {"copy EG", nothing, RSCMD_COPYEG, 1, 3, 0, 1, OFS_PROGEDIT, SIZE_PROG},
      {"copy arpeggiator", nothing, RSCMD_COPYARP, 0, 1, 3, 0, OFS_PROGEDIT, SIZE_PROG},
      {"copy drum track", nothing, RSCMD_COPYDRUMTRACK, 0, 1, 3, 1, OFS_PROGEDIT, SIZE_PROG},
      {"copy insert effect", nothing, RSCMD_COPYIFX, 0, 1, 3, 0x0003, OFS_PROGEDIT, SIZE_PROG},
      {"copy master effect", nothing, RSCMD_COPYMFX, 0, 1, 3, 0x0100, OFS_PROGEDIT, SIZE_PROG},
      {"swap master effects",
       [&] { image.progEdit.b[404 + 64] = 5, image.progEdit.b[472 + 64] = 6, image.progEdit.b[544 + 64] = 7; },
       RSCMD_SWAPMFX, 1, 2, 0, 0, OFS_PROGEDIT, SIZE_PROG},
      {"copy tone adjust", nothing, RSCMD_COPYTONEADJUST, 0, (1 << 8) | 3, 0, 1, OFS_PROGEDIT, SIZE_PROG},
      {"reset tone adjust", nothing, RSCMD_RESETTONEADJUST, 0, 0, 0, 0, OFS_PROGEDIT, SIZE_PROG},
      {"write the current program", nothing, RSCMD_WRITECURRENT, eModeProgPlay, 3, 9, 0, ProgOffset(3, 9), SIZE_PROG},
      {"copy drum kit", kit(40), RSCMD_COPYDRUMKIT, 50, 0, 0, 0, KitOffset(40), SIZE_DRUMKIT},
      {"copy key setup", kit(5), RSCMD_COPYKEYSETUP, 120, 127, 124, 0, KitOffset(5), SIZE_DRUMKIT},
      {"swap key setup", kit(5), RSCMD_SWAPKEYSETUP, 3, 90, 0, 0, KitOffset(5), SIZE_DRUMKIT},
      {"copy pattern", pattern(7), RSCMD_COPYARPPATTERN, 9, 0, 0, 0, kPattern7, SIZE_ARPPATTERN},
      {"initialise steps", pattern(7), RSCMD_INITSTEPS, 1, 0, 0, 0, kPattern7, SIZE_ARPPATTERN},
      {"insert step", pattern(7), RSCMD_INSERTSTEP, 7, 0, 0, 0, kPattern7, SIZE_ARPPATTERN},
      {"delete step", pattern(7), RSCMD_DELETESTEP, 7, 0, 0, 0, kPattern7, SIZE_ARPPATTERN},
      {"copy steps", pattern(7), RSCMD_COPYSTEPS, 10, 12, 3, 0, kPattern7, SIZE_ARPPATTERN},
      {"transmit pattern", [&] { image.arppattern[2].b[50] ^= 0x03; }, RSCMD_TRANSMITARPPATTERNS, 7, 0, 0, 0,
       kPattern7, SIZE_ARPPATTERN},
      {"receive a combination bank",
       [&] { sim.WithMemory([](zemra::sim::SimMemory& m) { m.image.combi[1][9].b[60] ^= 1; }); }, RSCMD_RECEIVESOUNDS,
       eModeCombiPlay, 1, -1, RSXFER_STORED, OFS_COMBI + SIZE_COMBIBANK, SIZE_COMBIBANK},
      {"rotate steps", pattern(7), RSCMD_ROTATESTEPS, 1, 0, 0, 0, kPattern7, SIZE_ARPPATTERN},
      {"write kit 7", [&] { image.drumkit[7].b[300] ^= 0x55; }, RSCMD_WRITEDRUMKITS, 7, 0, 0, 0, KitOffset(7),
       SIZE_DRUMKIT},
      {"write pattern 1032", [&] { image.arppattern[1027].b[41] ^= 0x0F; }, RSCMD_WRITEARPPATTERNS, 1032, 0, 0, 0,
       OFS_ARPPATTERN + 1027 * SIZE_ARPPATTERN, SIZE_ARPPATTERN},
      {"write the current combination", [&] { InMode(eModeCombiPlay); image.combiEdit.b[700] ^= 0x21; },
       RSCMD_WRITECURRENT, eModeCombiPlay,
       2, 5, 0, OFS_COMBI + (2 * 128 + 5) * SIZE_COMBI, SIZE_COMBI},
      {"copy from program", nothing, RSCMD_COPYFROMPROG, (1 << 8) | 3, 0, 5, 0, OFS_COMBIEDIT, SIZE_COMBI},
      {"initialise combination", nothing, RSCMD_INITCOMBI, 0, 0, 0, 0, OFS_COMBIEDIT, SIZE_COMBI},
      // The controller assignments change only in the image; the global dump takes them along.
      {"transmit global", [&] { EXPECT_TRUE(Exec(RSCMD_RESETCCASSIGN, 1)); }, RSCMD_TRANSMITGLOBAL, 0, 0, 0, 0,
       OFS_GLOBAL, SIZE_GLOBAL},
      {"receive global", [&] { sim.WithMemory([](zemra::sim::SimMemory& m) { m.image.global.b[9225] = 40; }); },
       RSCMD_RECEIVEGLOBAL, 0, 0, 0, 0, OFS_GLOBAL, SIZE_GLOBAL},
  };
  // Source material for the rows that pass 1 and 3, either separately or packed as (1 << 8) | 3 =
  // 0x103. It is written straight into the image, without a transfer.
  for (unsigned i = 0; i < SIZE_PROG; ++i) image.prog[1][3].b[i] = uint8_t(i * 5);
  // This fill also bypasses the instrument. The key setup rows then compare all of kit 5, so
  // sending just the keys that changed would not be enough to make the two sides equal.
  for (unsigned i = 0; i < SIZE_DRUMKIT; ++i) image.drumkit[5].b[i] = uint8_t(i * 11);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Has to come before Exec: it selects the kit or pattern and changes the data. One row's
    // preparation calls Exec itself, and the call below resets status again.
    c.prepare();
    EXPECT_TRUE(Exec(c.command, c.a1, c.a2, c.a3, c.a4));
    // Equality serves sends and receives alike, since either one must leave both sides with the
    // same bytes.
    EXPECT_EQ(sim.Read(c.offset, c.size), Image(c.offset, c.size));
  }
}

// A new song is stored on the instrument, and deleting the current song removes it there too.
TEST_F(CommandSimTest, SongsAreCreatedAndDeletedOnTheInstrument) {
  InMode(eModeMulti);
  // The instrument's memory is reached inside the WithMemory callback, so the answer is carried
  // out in a local variable.
  const auto exists = [&](unsigned song) {
    bool there = false;
    sim.WithMemory([&](zemra::sim::SimMemory& memory) { there = memory.SongExists(song); });
    return there;
  };
  // Fatal, because if song 5 already existed, finding it after the command would prove nothing.
  ASSERT_FALSE(exists(5));
  EXPECT_TRUE(Exec(RSCMD_NEWSONG, 0, 0, 5, 7));
  EXPECT_TRUE(exists(5));
  // The stride is sizeof(CHUNK_SONG), which includes the trailer, while the comparisons below use
  // SIZE_SEQTIMBRE and leave the trailer out.
  EXPECT_EQ(sim.Read(OFS_SONG + 5 * sizeof(CHUNK_SONG), 8), Bytes({'N', 'E', 'W', ' ', 'S', 'O', 'N', 'G'}));
  // The current song follows the instrument's song select.
  const uint8_t select[] = {0xF3, 5};
  // 0xF3 is the MIDI Song Select status byte and the next byte is the song number, so this makes 5
  // the current song.
  sim.SendRaw(select, sizeof select);
  const uint8_t* current = model->GetRawChunkPtr()->curState.b;
  // The message is handled while events are pumped, hence the wait. It is fatal because the
  // commands below act on the current song and would otherwise rewrite or delete another one.
  ASSERT_TRUE(compat::PumpEventsUntil([&] { return current[OFS_CUR_SONGNUMBER] == 5; }, 60000));

  // The song commands that rewrite the current song leave the instrument's record and edit buffer as the
  // image's (the link takes the whole record, in-use mark and control nibble included).
  const size_t song5 = OFS_SONG + 5 * sizeof(CHUNK_SONG);
  // Song 6 is the source for the copy below; copying from an empty song is refused, so it has to
  // be created first.
  EXPECT_TRUE(Exec(RSCMD_NEWSONG, 0, 0, 6, 6));
  CHUNK_REMOTESYNTH& image = *model->GetRawChunkPtr();
  // Makes song 6 differ from song 5, so that the copy has something to move. Values wrap at a
  // byte: index 256 stores 0.
  for (unsigned i = 40; i < 400; ++i) image.song[6].timbre.b[i] = uint8_t(i);
  const struct {
    const char* what;
    int command, a1, a2;
  } edits[] = {
      {"copy from song", RSCMD_COPYFROMSONG, 6, 0},
      {"copy from combination", RSCMD_COPYFROMCOMBI, 1, 4},
      {"GM initialise", RSCMD_GMINIT, 0, 0},
  };
  for (const auto& e : edits) {
    SCOPED_TRACE(e.what);
    EXPECT_TRUE(Exec(e.command, e.a1, e.a2));
    EXPECT_EQ(sim.Read(song5, SIZE_SEQTIMBRE), Image(song5, SIZE_SEQTIMBRE));
    EXPECT_EQ(sim.Read(OFS_SEQEDIT, SIZE_SEQTIMBRE), Image(OFS_SEQEDIT, SIZE_SEQTIMBRE));
  }

  // A song comes back from the instrument whole, and one goes out whole.
  sim.WithMemory([](zemra::sim::SimMemory& m) { m.image.song[5].timbre.b[40] ^= 0x22; });
  EXPECT_TRUE(Exec(RSCMD_RECEIVESOUNDS, eModeMulti, 0, 5, RSXFER_STORED));
  EXPECT_EQ(Image(song5, SIZE_SEQTIMBRE), sim.Read(song5, SIZE_SEQTIMBRE));
  // The receive above left both sides equal. This flip makes them differ again, so the comparison
  // below can pass only if the song is really sent.
  image.song[5].timbre.b[30] ^= 0x11;
  EXPECT_TRUE(Exec(RSCMD_TRANSMITSOUNDS, eModeMulti, 0, 5, RSXFER_STORED));
  EXPECT_EQ(sim.Read(song5, SIZE_SEQTIMBRE), Image(song5, SIZE_SEQTIMBRE));

  // Takes no song number: it deletes the current song, which is still 5.
  EXPECT_TRUE(Exec(RSCMD_DELETESONG));
  EXPECT_FALSE(exists(5));
  EXPECT_NE(model->GetRawChunkPtr()->song[5].trailer[0], 0) << "gone from the image too";
}

// Every failure ends with its own code; the image changes only in what arrived whole.
TEST_F(CommandSimTest, FaultsEndWithTheirCodesAndLeaveTheImage) {
  struct Case {
    const char* what;
    SimFaults faults;
    bool cancel;
    uint32_t status;
  };
  SimFaults noReply, protectedMemory, missing, wrongMode, shortDump;
  noReply.noReply = true;
  protectedMemory.refuseReport = 2;
  // The report number comes back in the low digit of the status: reports 2, 3 and 4 end as
  // 0xC0000002, 0xC0000003 and 0xC0000004, while the other failures have codes starting with 0x8.
  missing.refuseReport = 3;
  wrongMode.refuseReport = 4;
  shortDump.shortDumpBytes = 100;
  const Case cases[] = {
      {"no reply", noReply, false, 0x80000004u},
      {"protected", protectedMemory, false, 0xC0000002u},
      {"missing", missing, false, 0xC0000003u},
      {"wrong mode", wrongMode, false, 0xC0000004u},
      {"short dump", shortDump, false, 0x80000001u},
      {"cancel", noReply, true, 0x80000002u},
  };
  const Bytes kits = Image(OFS_DRUMKIT, NUM_DRUMKITS * SIZE_DRUMKIT);
  generous.reset();  // a reply that does not come is waited out
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sim.SetFaults(c.faults);
    {
      // The cancel row also uses the no-reply fault, which keeps the command waiting until the
      // click comes. It must then end with 0x80000002 instead of the 0x80000004 of a plain missing
      // reply. The inner braces destroy the click before the checks.
      std::unique_ptr<linktest::CancelClick> click(c.cancel ? new linktest::CancelClick(0.2) : nullptr);
      EXPECT_FALSE(Exec(RSCMD_RECEIVEDRUMKITS, -1));
    }
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(Image(OFS_DRUMKIT, NUM_DRUMKITS * SIZE_DRUMKIT), kits);
    // The cancel row is left out because its click is already destroyed, so a second command would
    // end with the no-reply code. The short dump row meets neither condition and is skipped as
    // well.
    if (!c.cancel && (c.faults.noReply || c.faults.refuseReport >= 0)) {
      // The same code when the instrument does not take a bank it is sent.
      EXPECT_FALSE(Exec(RSCMD_TRANSMITSOUNDS, eModeProgPlay, 0, -1, RSXFER_STORED));
      EXPECT_EQ(status, c.status);
    }
  }
  // With the faults cleared, the same model must complete a receive, which shows that the failures
  // above left no transfer state behind that blocks the next command.
  sim.SetFaults(SimFaults{});
  generous.emplace();
  EXPECT_TRUE(Exec(RSCMD_RECEIVEDRUMKITS, 5));
  EXPECT_EQ(status, 0u);
}

}  // namespace
