// The transfer and write commands as the link sees them: what goes out in which order, with which
// captions, and what the status word and the image hold afterwards.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/synth/CommandTestSupport.h"

using namespace Q52230;
using synthtest::Log;

namespace {

using Bytes = std::vector<uint8_t>;

// Puts each test in Program mode with a recording sink attached, then empties both logs. Mode
// changes and sink attachment come first, so their traffic cannot leak into the exact log
// comparisons below.
class TransferCommandTest : public synthtest::CommandTest {
 protected:
  void SetUp() override {
    InMode(eModeProgPlay);
    model->AdviseSink(&sink);
    link->log.clear();
    sink.events.clear();
  }
};

TEST_F(TransferCommandTest, WrongKindClosesTheWindowItOpened) {
  // The window is activated before the kind is refused, so even a command that transfers nothing
  // has to close it again.
  EXPECT_FALSE(Exec(RSCMD_TRANSMITSOUNDS, 7, -1, -1, 255));
  EXPECT_EQ(status, 0xC0000004u);
  EXPECT_EQ(link->log, (Log{"activate", "deactivate"}));
  link->log.clear();
  // The deactivate depends on whether this command's activate opened the window, so here the log
  // ends after "activate".
  link->opensWindow = false;  // someone else's window stays open
  EXPECT_FALSE(Exec(RSCMD_RECEIVESOUNDS, 5, 0, 0, 1));
  EXPECT_EQ(link->log, Log{"activate"});
}

TEST_F(TransferCommandTest, AllProgramBanksWithStoreAndTheCurrentProgram) {
  // The hook runs per dump and sets the result by bank. It must write 0 for the other banks, since
  // a result stays in the map and bank C's time-out would otherwise carry over to D, E and F. The
  // space after the 2 ends the bank number in the match.
  link->replies["SendProgDump"] = [&] {
    const bool bankC = link->Transfers().back().rfind("SendProgDump 2 ", 0) == 0;
    link->results["SendProgDump"] = bankC ? kRemoteTimeout : 0;
  };
  // Bank -1 and number -1 ask for whole banks, and flags 255 add the store and the current
  // program. Each bank goes out as 128 programs of 1884 bytes, 241152 in total; the edit buffer
  // follows as a single 1884.
  EXPECT_TRUE(Exec(RSCMD_TRANSMITSOUNDS, eModeProgPlay, -1, -1, 255));
  const Log expected = {"activate",
                        "caption PROGRAM A Transmitting...", "text PROGRAM BANK", "SendProgDump 0 -1 241152 1",
                        "caption PROGRAM B Transmitting...", "text PROGRAM BANK", "SendProgDump 1 -1 241152 1",
                        "caption PROGRAM C Transmitting...", "text PROGRAM BANK", "SendProgDump 2 -1 241152 1",
                        "caption PROGRAM D Transmitting...", "text PROGRAM BANK", "SendProgDump 3 -1 241152 1",
                        "caption PROGRAM E Transmitting...", "text PROGRAM BANK", "SendProgDump 4 -1 241152 1",
                        "caption PROGRAM F Transmitting...", "text PROGRAM BANK", "SendProgDump 5 -1 241152 1",
                        "caption Current Program Transmitting...", "text  ", "SendCurProgDump 1884",
                        "deactivate"};
  EXPECT_EQ(link->log, expected) << "a time-out on bank C does not stop D to F";
  // The time-out on bank C shows neither in the return value nor in the status: the command still
  // ends with true and 0.
  EXPECT_EQ(status, 0u);
}

TEST_F(TransferCommandTest, CurrentProgramStoredIntoItsLocation) {
  Mark(image.progEdit.b + 100, 200, 3);
  image.progEdit.b[864] = 0x30;
  // Flags 5 is 1, the current sound, plus 4, the store. The write request names just bank 1 and
  // number 10 and carries no data, so the edit buffer has to be dumped before it.
  EXPECT_TRUE(Exec(RSCMD_TRANSMITSOUNDS, eModeProgPlay, 1, 10, 5));
  EXPECT_EQ(link->Transfers(), (Log{"SendCurProgDump 1884", "SendProgWriteReq 1 10"}));
  // The store also happens in the image: location 1/10 must equal the edit buffer byte for byte.
  EXPECT_EQ(Bytes(image.prog[1][10].b, image.prog[1][10].b + SIZE_PROG),
            Bytes(image.progEdit.b, image.progEdit.b + SIZE_PROG));
  EXPECT_EQ(status, 0u);
}

// A program sent to the instrument arrives with the instrument's own tone-adjust state: the editor
// sends its tone-adjust switches and values again afterwards.
TEST_F(TransferCommandTest, TransmittingAProgramResendsItsToneAdjust) {
  // Drops changes sent earlier, so that the ids collected below come from this command.
  link->sent.clear();
  EXPECT_TRUE(Exec(RSCMD_TRANSMITSOUNDS, eModeProgPlay, 1, 10, 5));
  std::set<int> ids;
  for (const fake::SentChange& c : link->sent) ids.insert(c.pid);
  // Switch ids step by 3, from 257 to 278, and value ids step by 2, from 281 to 295. Collecting
  // them in a set leaves order and repeats out of the test.
  for (int i = 0; i < 8; ++i) {
    EXPECT_TRUE(ids.count(257 + 3 * i)) << "switch " << i;
    EXPECT_TRUE(ids.count(281 + 2 * i)) << "value " << i;
  }
}

TEST_F(TransferCommandTest, RefusedArgumentsSendNothing) {
  struct Case {
    int command, kind, bank, number, flags;
    uint32_t status;
  };
  // The limits under test are program banks 0 to 5, combination banks 0 to 3, a single song bank,
  // and numbers up to 127. A plain range error returns false and leaves the status at kUntouched;
  // preset data and a wrong kind report a status of their own.
  const Case cases[] = {
      {RSCMD_TRANSMITSOUNDS, eModeProgPlay, 6, -1, 2, kUntouched},
      {RSCMD_TRANSMITSOUNDS, eModeProgPlay, 0, 128, 2, kUntouched},
      {RSCMD_TRANSMITSOUNDS, eModeCombiPlay, 4, -1, 2, kUntouched},
      {RSCMD_TRANSMITSOUNDS, eModeMulti, 0, 128, 2, kUntouched},
      // The preset banks are read-only: no store into them, here or on the instrument.
      {RSCMD_TRANSMITSOUNDS, eModeProgPlay, 6, 3, 5, RSCMD_STATUS_PRESETDATA},
      // A store past the bank's last number is out of range, not preset data.
      {RSCMD_TRANSMITSOUNDS, eModeProgPlay, 0, 128, 4, kUntouched},
      {RSCMD_TRANSMITSOUNDS, eModeCombiPlay, 0, 128, 4, kUntouched},
      {RSCMD_RECEIVESOUNDS, eModeProgPlay, 6, -1, 2, kUntouched},
      {RSCMD_WRITECURRENT, eModeProgPlay, 6, 0, 0, kUntouched},
      {RSCMD_WRITECURRENT, eModeCombiPlay, 4, 0, 0, kUntouched},
      {RSCMD_WRITECURRENT, eModeMulti, 1, 0, 0, kUntouched},
      // A kind that names no sound fails with a status the pages can show.
      {RSCMD_TRANSMITSOUNDS, 5, 0, 0, 2, RSCMD_STATUS_WRONGKIND},
      {RSCMD_RECEIVESOUNDS, -1, 0, 0, 2, RSCMD_STATUS_WRONGKIND},
      {RSCMD_WRITECURRENT, 9, 0, 0, 0, RSCMD_STATUS_WRONGKIND},
      {RSCMD_WRITECURRENT, -1, 0, 0, 0, RSCMD_STATUS_WRONGKIND},
  };
  // A copy by value, taken before the commands run. A pointer into storage would follow a wrongful
  // store, and the comparison at the end would compare the bank with itself.
  const CHUNK_PROG preset = *model->GetProgramFromStorage(eBankID(6), 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "command " << c.command << " kind " << c.kind << " bank " << c.bank);
    link->log.clear();
    EXPECT_FALSE(Exec(c.command, c.kind, c.bank, c.number, c.flags));
    EXPECT_EQ(status, c.status);
    // Looks at the transfers instead of the whole log, because a refused kind may still activate
    // and deactivate the window.
    EXPECT_TRUE(link->Transfers().empty());
  }
  EXPECT_EQ(Bytes(preset.b, preset.b + SIZE_PROG),
            Bytes(model->GetProgramFromStorage(eBankID(6), 3)->b, model->GetProgramFromStorage(eBankID(6), 3)->b + SIZE_PROG));
  EXPECT_STREQ(CommandStatusText(RSCMD_STATUS_WRONGKIND), "Error!\nMode is Wrong");
}

TEST_F(TransferCommandTest, ReceiveCurrentCombinationOnly) {
  link->results["SendCurCombiDumpReq"] = kRemoteTimeout;
  // Flags 1 limits the command to the edit buffer: one request goes out and no bank is asked for.
  // The link's time-out code becomes the status unchanged.
  EXPECT_FALSE(Exec(RSCMD_RECEIVESOUNDS, eModeCombiPlay, 0, 0, 1));
  EXPECT_EQ(link->Transfers(), Log{"SendCurCombiDumpReq"});
  EXPECT_EQ(status, uint32_t(kRemoteTimeout));
}

TEST_F(TransferCommandTest, ReceiveAllSongsMarksOnlyWhatArrivesInUse) {
  // A trailer byte of 0 means in use. All four songs start that way, so a 1 found afterwards must
  // have been written by the command.
  for (unsigned s = 0; s < 4; ++s) image.song[s].trailer[0] = 0;
  // One request covers the songs, but the simulated answer delivers song 2 alone, from inside the
  // request, before the command goes on to its next step.
  link->replies["SendSongTimbreCtrlDumpReq"] = [&] {
    std::vector<uint8_t> timbre(SIZE_SEQTIMBRE, 0x41);
    model->OnRcvSongTimbreDump(link, 2, timbre.data(), SIZE_SEQTIMBRE);
  };
  EXPECT_TRUE(Exec(RSCMD_RECEIVESOUNDS, eModeMulti, 0, -1, 255));
  EXPECT_EQ(link->log, (Log{"activate", "caption SEQ Receiving...", "text SEQ", "SendSongTimbreCtrlDumpReq -1",
                            "SendCurSongTimbreDumpReq", "deactivate"}));
  // Song 2 arrived and stays at 0. The others are marked unused, and the blank at the start of
  // song 0's timbre shows that its contents were reset too.
  for (unsigned s = 0; s < 4; ++s) EXPECT_EQ(image.song[s].trailer[0], s == 2 ? 0 : 1) << s;
  EXPECT_EQ(image.song[0].timbre.b[0], ' ');

  // A failed request leaves the songs that did not arrive as they were.
  image.song[1].trailer[0] = 0;
  // In use and with a recognizable name, song 1 would reveal a reset made before the request's
  // result is known.
  std::memcpy(image.song[1].timbre.b, "KEEP", 4);
  link->replies.clear();
  link->results["SendSongTimbreCtrlDumpReq"] = kRemoteTimeout;
  EXPECT_FALSE(Exec(RSCMD_RECEIVESOUNDS, eModeMulti, 0, -1, 255));
  EXPECT_EQ(image.song[1].trailer[0], 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(image.song[1].timbre.b), 4), "KEEP");
  // Unlike the combination request above, a time-out here is reported by the return value alone.
  EXPECT_EQ(status, kUntouched);
}

// A drum track that waits for the keyboard keeps its switch; one that would start as soon as the
// combination is written is switched off first.
TEST_F(TransferCommandTest, WriteCombinationSwitchesOffADrumTrackThatStartsAtOnce) {
  InMode(eModeCombiPlay);
  // Bit 0x10 is the track's switch and bit 0x01 makes it wait for the keyboard. 0x11 therefore
  // stays as it is, while 0x10 loses its switch and becomes 0x00.
  const struct {
    uint8_t before, after;
  } cases[] = {{0x11, 0x11}, {0x10, 0x00}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.before));
    sink.events.clear();
    link->log.clear();
    image.combiEdit.b[639] = c.before;
    EXPECT_TRUE(Exec(RSCMD_WRITECURRENT, eModeCombiPlay, 2, 5));
    // The edit buffer goes out first, the write request then stores it at 2/5, and the last
    // request reads the edit buffer back.
    EXPECT_EQ(link->Transfers(), (Log{"SendCurCombiDump 2628", "SendCombiWriteReq 2 5", "SendCurCombiDumpReq"}));
    EXPECT_EQ(image.combiEdit.b[639] & 0x11, c.after);
    EXPECT_EQ(Bytes(image.combi[2][5].b, image.combi[2][5].b + SIZE_COMBI),
              Bytes(image.combiEdit.b, image.combiEdit.b + SIZE_COMBI));
    // The event holds the kind, 0 for combinations, then bank and number. It must appear exactly
    // once per write.
    EXPECT_EQ(sink.events, Log{"banks 0 2/5"});
  }
}

TEST_F(TransferCommandTest, WriteProgramInItsOrder) {
  SetCurrentProgram(3, 4);
  image.progEdit.b[639] = 0x10;  // starts at once, switch on
  ISection& play = *model->GetEditBuffer(eModeProgPlay);
  // Name and category are changed through the section, as an edit would do it, so they are the
  // values that must survive the instrument's reply.
  play.PutParamSEx(int(0xFFFF0000u), "Written Name", 0, eChgEdit);
  play.PutParamIEx(0, 5, 0, eChgEdit);
  // The instrument answers the first request for its edit buffer with what it holds there: another
  // program, whose name and category the write must not take over.
  bool answered = false;
  link->replies["SendCurProgDumpReq"] = [&] {
    // exchange returns the old value, so the first request is answered and the one that closes the
    // write brings no data.
    if (std::exchange(answered, true)) return;
    // Starting from the current edit buffer keeps the two programs alike except in name and
    // category.
    CHUNK_PROG other = image.progEdit;
    std::memcpy(other.b, "Instrument's Own", 16);
    other.b[OFS_PROG_CATEGORY] = 11;
    model->OnRcvCurProgDump(link, other.b, SIZE_PROG);
  };
  EXPECT_TRUE(Exec(RSCMD_WRITECURRENT, eModeProgPlay, 3, 9));
  EXPECT_EQ(play.GetParamS(int(0xFFFF0000u)).rfind("Written Name", 0), 0u) << play.GetParamS(int(0xFFFF0000u));
  EXPECT_EQ(play.GetParamI(0), 5);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.prog[3][9].b), 12), "Written Name");
  EXPECT_EQ(image.progEdit.b[639] & 0x10, 0) << "a drum track that would start at once is switched off";
  EXPECT_EQ(image.prog[3][9].b[639] & 0x10, 0);
  // The first reply overwrites the edit buffer between the two write requests. The name and
  // category have to be put back before SendCurProgDump, or the second write would store the
  // instrument's own.
  EXPECT_EQ(link->Transfers(), (Log{"SendProgWriteReq 3 9", "SendCurProgDumpReq", "SendCurProgDump 1884",
                                     "SendProgWriteReq 3 9", "SendCurProgDumpReq"}));
  EXPECT_EQ(sink.events, Log{"banks 2 3/9"});
  link->log.clear();
  // A refusal of the first write request ends the command at once: no dump is requested or sent
  // after it.
  link->results["SendProgWriteReq"] = kRemoteProtected;
  EXPECT_FALSE(Exec(RSCMD_WRITECURRENT, eModeProgPlay, 3, 9));
  EXPECT_EQ(status, 0xC0000002u);
  EXPECT_EQ(link->Transfers(), Log{"SendProgWriteReq 3 9"});
}

TEST_F(TransferCommandTest, WriteProgramPutsBackTheKnobsWithoutSendingThemAndResetsThemOnceWritten) {
  auto& rtc = dynamic_cast<CRTCSectionImpl&>(*model->GetRealtimeControl());
  // Reads the knob through a saved state. A knob turned to 100 gives 0x80 | 100, or 0xE4; the
  // reset value 0x40 has bit 7 clear.
  const auto knobState = [&] {
    RTCSTAT s;
    rtc.SaveStat(&s);
    return s.b[0];  // knob A1 of the program: bit 7 marks a turned knob
  };
  struct Case {
    const char* name;
    int32_t secondWrite;
    bool written;
    uint8_t knob;
  } cases[] = {
      {"written: the knobs start from their reset", kRemoteOK, true, 0x40},
      {"second write refused: the knob as the user left it", kRemoteProtected, false, 0x80 | 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case left its own result for the write request, which would already decide the
    // first write of this one.
    link->results.clear();
    rtc.PutParamIEx(CRTCSectionImpl::kKnobA, 100, PUTFLAG_DEFAULT, eChgEdit);
    // Turning the knob may itself send a message, so the list is emptied before the write starts.
    link->shortMessages.clear();
    // While the write runs the instrument reports a knob of its own, which must not stay.
    link->replies["SendCurProgDumpReq"] = [&] { rtc.PutParamIEx(CRTCSectionImpl::kKnobA, 30, PUTFLAG_NOTIFY, eChgReceived); };
    // The dump lies between the two write requests. Setting the result here lets the first one
    // succeed and decides the second alone.
    link->replies["SendCurProgDump"] = [&] { link->results["SendProgWriteReq"] = c.secondWrite; };
    EXPECT_EQ(Exec(RSCMD_WRITECURRENT, eModeProgPlay, 1, 2), c.written);
    // Neither outcome may leave the reported 30: a completed write gives the reset value, a
    // refused one the user's 100.
    EXPECT_EQ(knobState(), c.knob);
    EXPECT_TRUE(link->shortMessages.empty()) << "a knob was sent " << link->shortMessages.size() << " times";
  }
}

TEST_F(TransferCommandTest, KitsAndPatterns) {
  struct Case {
    int command, a1, a2;
    bool result;
    uint32_t status;
    Log sent;
  };
  // The sizes follow from the counts: 48 kits of 25112 bytes make 1205376, and 1028 patterns of
  // 424 make 435872. Pattern arguments count the five presets first, so 9 goes out as 4 and 1032
  // as 1027, the last one; 1033 is out of range, while 0 and 3 are refused as preset data.
  const Case cases[] = {
      {RSCMD_TRANSMITDRUMKITS, -1, 255, true, 0, {"SendDrumkitDump -1 -1 1205376 1"}},
      {RSCMD_TRANSMITDRUMKITS, -1, 0, true, 0, {"SendDrumkitDump -1 -1 1205376 0"}},
      {RSCMD_WRITEDRUMKITS, 7, 0, true, kUntouched, {"SendDrumkitDump -1 7 25112 0", "SendDrumKitStoreBankReq"}},
      {RSCMD_WRITEDRUMKITS, 48, 0, false, kUntouched, {}},
      {RSCMD_RECEIVEDRUMKITS, 48, 0, false, kUntouched, {}},
      {RSCMD_RECEIVEDRUMKITS, 3, 0, true, 0, {"SendDrumkitDumpReq -1 3"}},
      {RSCMD_WRITEARPPATTERNS, 3, 0, false, RSCMD_STATUS_PRESETDATA, {}},
      {RSCMD_RECEIVEARPPATTERNS, 0, 0, false, RSCMD_STATUS_PRESETDATA, {}},
      {RSCMD_WRITEARPPATTERNS, 1032, 0, true, 0, {"SendArpPatternDump 1027 424 1"}},
      {RSCMD_WRITEARPPATTERNS, -1, 0, true, kUntouched, {"SendArpPatternDump -1 435872 1"}},
      {RSCMD_TRANSMITARPPATTERNS, -1, 0, true, 0, {"SendArpPatternDump -1 435872 1"}},
      {RSCMD_RECEIVEARPPATTERNS, 1033, 0, false, kUntouched, {}},
      {RSCMD_RECEIVEARPPATTERNS, 9, 0, true, 0, {"SendArpPatternDumpReq 4"}},
      {RSCMD_TRANSMITGLOBAL, 0, 0, true, kUntouched, {"SendGlobalDump 17344"}},
      {RSCMD_RECEIVEGLOBAL, 0, 0, true, kUntouched, {"SendGlobalDumpReq"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "command " << c.command << " a1 " << c.a1);
    link->log.clear();
    EXPECT_EQ(Exec(c.command, c.a1, c.a2), c.result);
    EXPECT_EQ(status, c.status);
    // Compared in refused cases as well, where the expected list is empty.
    EXPECT_EQ(link->Transfers(), c.sent);
  }
  link->log.clear();
  // Kit -1 stands for all kits: a single request with -1 goes out, under a caption that says so.
  EXPECT_TRUE(Exec(RSCMD_RECEIVEDRUMKITS, -1));
  EXPECT_EQ(link->log, (Log{"activate", "caption All Drumkit Receiving...", "text DRUMKIT", "SendDrumkitDumpReq -1 -1",
                            "deactivate"}));
}

}  // namespace
