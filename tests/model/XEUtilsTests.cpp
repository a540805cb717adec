/*
 * Checks the XEUtils lookups for names, numbers, categories, tempo, assignments and ports against
 * an in-memory synth. FakeSynth hands out map-backed sections and banks that view one block of
 * program records, so a test plants a value or byte directly and reads it back through XEUtils.
 * Tests that need a synth build their own, so changes do not carry over. Many cases pin the
 * differing fallback results for a null synth, an unsupported mode or an absent sound, which
 * callers can tell apart.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "compat/window/HeadlessWindows.h"
#include "framework/LumMenu.h"
#include "model/HighLevelParamSection.h"
#include "model/RemoteSynthChunk.h"
#include "model/Section.h"
#include "model/Sound.h"
#include "model/StringConverter.h"
#include "model/StringUtils.h"
#include "model/XEUtils.h"
#include "remote/IRemoteSynth.h"
#include "tests/support/RemoteSynthStub.h"

using namespace Q52230;

namespace {

// A section of plain values by id; rows (with offsets and converters) only where a test gives them.
class FakeSection : public ISoundSectionWithoutFX {
 public:
  // An id that was not planted reads as 0 rather than failing, and reading does not insert it. A 0
  // from this section can therefore mean either a stored zero or nothing stored.
  std::map<int, int> values;
  std::map<int, std::string> texts;
  // Separate from values: an id can have a value but no descriptor, in which case GetParamDesc
  // returns false and leaves the output untouched.
  std::map<int, PARAMDESC> descs;

  bool AdviseSink(ISectionSink*) override { return false; }
  bool UnadviseSink(ISectionSink*) override { return false; }
  unsigned GetParamCount() const override { return 0; }
  int GetParamIDByIndex(unsigned) const override { return -1; }
  int GetIndexByParamID(int) const override { return -1; }
  bool GetParamDescByIndex(unsigned, PARAMDESC*) const override { return false; }
  bool GetParamDesc(int pid, PARAMDESC* out) const override {
    auto it = descs.find(pid);
    if (it == descs.end()) return false;
    *out = it->second;
    return true;
  }
  int GetParamI(int pid) const override { return values.count(pid) ? values.at(pid) : 0; }
  int GetParamI_AvoidToCallISectionsPrepareParamDesc(int pid) const override { return GetParamI(pid); }
  int PutParamI(int pid, int value) override { return values[pid] = value; }
  int PutParamIEx(int pid, int value, unsigned, eChgSource) override { return PutParamI(pid, value); }
  std::string GetParamS(int pid) const override { return texts.count(pid) ? texts.at(pid) : ""; }
  std::string PutParamS(int, const char*) override { return ""; }
  std::string PutParamSEx(int, const char*, unsigned, eChgSource) override { return ""; }
  unsigned RawSize() const override { return 0; }
  unsigned RawGet(void*, unsigned, unsigned) const override { return 0; }
  unsigned RawPut(const void*, unsigned, unsigned) override { return 0; }
  bool FindSectionByPID(int, ISection**) override { return false; }
  ISection* GetOSC() override { return nullptr; }
  ISectionList* GetTrack() override { return nullptr; }
  int GetOSCMode() override { return 0; }
};

class FakeBankList : public IBankList {
 public:
  std::vector<std::unique_ptr<CBankImpl>> banks;
  unsigned GetCount() const override { return static_cast<unsigned>(banks.size()); }
  // The list keeps ownership; callers get a raw pointer, or null past the end, which is how a test
  // reaches the case of a bank that does not exist.
  IBank* GetAt(unsigned index) override { return index < banks.size() ? banks[index].get() : nullptr; }
};

class OnOffConverter : public IStringConverter {
 public:
  // Returns the short and long text as one string with a NUL between them. The explicit lengths
  // are needed because construction from a plain C string would stop at that NUL; 13 is 2 + 1 + 9
  // characters plus the closing NUL, and 15 is 3 + 1 + 10 plus one.
  std::string Format(int value) const override {
    return value ? std::string("On\0Switch on", 13) : std::string("Off\0Switch off", 15);
  }
  int Parse(const char*) const override { return 0; }
  std::pair<int, int> Range() const override { return {0, 1}; }
};

// Program banks A (two records) and GM and g(3) (one each); sections for program play and edit and
// the global section.
class FakeSynth : public stub::RemoteSynth {
 public:
  int mode = eModeProgPlay;
  FakeSection progPlay, progEdit, global, macro;
  FakeBankList progs;
  // One block for all banks, filled with spaces so that names come out padded. The banks are given
  // pointers into it and tests write to it after the banks are set up, so it must not be resized
  // once the constructor has run.
  std::vector<unsigned char> records = std::vector<unsigned char>(4 * SIZE_PROG, ' ');
  std::unique_ptr<CHUNK_REMOTESYNTH> chunk = std::make_unique<CHUNK_REMOTESYNTH>();
  std::vector<MIDIDevKey> ins;

  FakeSynth() {
    AddBank("A", 0, 2);
    AddBank("GM", 2, 1);
    AddBank("g(3)", 3, 1);
    Name(0, "Grand Piano");
    Name(2, "Organ");
    Name(3, "*Strings");
  }
  // The bank views count records starting at record number first, so A covers records 0 and 1, GM
  // record 2 and g(3) record 3. The ranges must stay inside the four allocated records, as nothing
  // here checks them.
  void AddBank(const char* name, int first, int count) {
    auto bank = std::make_unique<CBankImpl>();
    bank->Init(name, count, records.data() + first * SIZE_PROG, count * SIZE_PROG);
    progs.banks.push_back(std::move(bank));
  }
  // Overwrites just the characters given, from the start of the record; the spaces behind them
  // remain as padding.
  void Name(int record, const std::string& name) { std::copy(name.begin(), name.end(), &records[record * SIZE_PROG]); }

  int GetSoundMode() const override { return mode; }
  // Program edit has a real edit buffer while program play gets null here, yet GetFakeEditBuffer
  // below serves progPlay for both modes. Which map a test must fill depends on which of the two
  // calls XEUtils makes.
  ISoundSection* GetEditBuffer(int m) override { return m == eModeProgEdit ? &progEdit : nullptr; }
  ISoundSection* GetFakeEditBuffer(int m) override { return m == eModeProgPlay || m == eModeProgEdit ? &progPlay : nullptr; }
  IBankList* GetAllSounds(int m) override { return m == eModeProgPlay || m == eModeProgEdit ? &progs : nullptr; }
  CHUNK_REMOTESYNTH* GetRawChunkPtr() override { return chunk.get(); }
  ISection* GetGlobal() override { return &global; }
  ISection* GetHighLevelParams() override { return &macro; }
  SExtCtlState GetExtCtlState() const override { return SExtCtlState{0, 0, MIDIClockExtUSB}; }
  std::vector<MIDIDevKey>* GetMIDIInKeyDevArray() override { return &ins; }
};

const eMode kProg = eModeProgPlay;
// These are positions in FakeSynth's own list, not the fixed bank numbers: GM is 1 here, but 6 in
// GetProgramBankString.
const eBankID kA = eBankA, kGM = static_cast<eBankID>(1), kG3 = static_cast<eBankID>(2);

}  // namespace

TEST(XEUtils, NoteNames) {
  const std::vector<std::string>& notes = XEUtils::GetKeyNoteString();
  ASSERT_EQ(notes.size(), 128u);
  EXPECT_EQ(XEUtils::GetKeyNoteCount(), 128);
  // The octave is n / 12 - 1 and the note is n % 12: for 70 that is 5 - 1 = 4 and remainder 10,
  // giving A#4. Numbers outside 0 to 127 give an empty name.
  const std::pair<int, const char*> cases[] = {{0, "C-1"}, {1, "C#-1"}, {11, "B-1"}, {12, "C0"},
                                               {60, "C4"}, {70, "A#4"}, {127, "G9"}, {128, ""}, {-1, ""}};
  for (auto [n, name] : cases) EXPECT_EQ(XEUtils::GetKeyNoteString(n), name) << n;
  EXPECT_EQ(XEUtils::SearchKeyNoteNo("G9"), 127);
  EXPECT_EQ(XEUtils::SearchKeyNoteNo("C-1"), 0);
  EXPECT_EQ(XEUtils::SearchKeyNoteNo("H2"), -1);
  EXPECT_EQ(XEUtils::SearchKeyNoteNo(nullptr), -1);
}

TEST(XEUtils, BankLettersAndNumbers) {
  const std::pair<int, const char*> progBanks[] = {{0, "A"},     {5, "F"},  {6, "GM"}, {7, "g(1)"},
                                                   {15, "g(9)"}, {16, "g(d)"}, {17, ""}, {-1, ""}};
  for (auto [b, name] : progBanks) EXPECT_EQ(XEUtils::GetProgramBankString(static_cast<eBankID>(b)), name) << b;
  const std::pair<int, const char*> combiBanks[] = {{0, "A"}, {3, "D"}, {4, ""}, {-1, ""}};
  for (auto [b, name] : combiBanks) EXPECT_EQ(XEUtils::GetCombiBankString(static_cast<eBankID>(b)), name) << b;
  EXPECT_EQ(XEUtils::Index2eBankID(16), 16);
  EXPECT_EQ(XEUtils::Index2eBankID(17), -1);
  EXPECT_EQ(XEUtils::Index2eBankID(-1), -1);

  eBankID bank = eBankA;
  int prog = 0;
  // Banks hold 128 programs: 300 = 2 * 128 + 44, so bank 2, program 44.
  ASSERT_TRUE(XEUtils::Int2BankProg(300, &bank, &prog, eModeProgPlay));
  EXPECT_EQ(bank, 2);
  EXPECT_EQ(prog, 44);
  // 2200 / 128 is 17, one past the last program bank, so program mode refuses it. Combi play
  // accepts the same number below, so the limit depends on the mode.
  EXPECT_FALSE(XEUtils::Int2BankProg(2200, &bank, &prog, eModeProgEdit));
  EXPECT_FALSE(XEUtils::Int2BankProg(128, &bank, &prog, eModeMulti));
  EXPECT_EQ(bank, 2) << "nothing written on refusal";
  EXPECT_TRUE(XEUtils::Int2BankProg(2200, &bank, &prog, eModeCombiPlay));

  // The two conversions must undo each other; the refusal after them shows that 255 is not
  // accepted as a program number.
  SSoundIndex s = XEUtils::BankProg2SoundIndex(eBankGM, 9, kProg, false);
  EXPECT_TRUE(XEUtils::SoundIndex2BankProg(s, &bank, &prog, kProg));
  EXPECT_EQ(bank, eBankGM);
  EXPECT_EQ(prog, 9);
  EXPECT_FALSE(XEUtils::SoundIndex2BankProg(SSoundIndex{3, 255}, &bank, &prog, kProg));
}

TEST(XEUtils, AssignListNamesAndIds) {
  struct Case {
    int index;
    const char* name;
    int id;
  } cases[] = {
      {0, "Off", -1},
      {1, "[OSC] OSCMode", 0x0000},
      {22, "[OSC] KeyHigh2", 0x0015},
      {65, "[KBDTrk1] LowKey", 0x1200},
      {79, "[OSC1][Trig1] Type", 0x0300},
      {81, "[OSC1][Trig1] MSDKit_Select", 0x0302},
      {87, "[OSC1][Trig2] MS_Select", 0x0308},
      {127, "[OSC1][Trig1] BottomVel", 0x0330},
      {147, "[OSC1][Trig7] Curve", 0x0344},
      {151, "[OSC1] Trig VelHigh", 0x0348},
      {282, "[OSC1][FEG] Sustain  Level", 0x0A06},
      {340, "[OSC1][AEG] Sustain_Level", 0x0D06},
      {421, "[OSC1][AMS2] GateOutputAtAboveAMSSrc", 0x1114},
      {422, "[OSC2][Trig1] Type", 0x1300},
      {424, "[OSC2][Trig1] MSDKit_Select", 0x1302},
      {625, "[OSC2][FEG] Sustain Level", 0x1A06},
      {683, "[OSC2][AEG] Sustain Level", 0x1D06},
      {684, "[OSC2][AEG] Release Time", 0x1D07},
      {685, "[OSC2][AEG] AMSSrc_To_Level", 0x1D08},
      {686, "[OSC2][AEG] LevelModInt_To_ToStartLevel", 0x1D09},
      {704, "[OSC2][AEG] ResetSource", 0x1D1B},
      {705, "[OSC2][AEG] ResetThreshold", 0x1D1C},
      {764, "[OSC2][AMS2] GateOutputAtAboveAMSSrc", 0x2114},
  };
  // Names and ids are parallel tables under one index. The OSC2 entries checked here lie 343
  // places after their OSC1 counterparts with ids 0x1000 higher: 79 is 0x0300 and 422 is 0x1300.
  // The names are compared literally, including uneven spacing and underscores, so tidying a
  // string in the table breaks the match.
  for (const Case& c : cases) {
    EXPECT_EQ(CHighLevelParamSectionImpl::AsignIndex2Name(static_cast<eHighLevelParam_AsignList>(c.index)), c.name);
    EXPECT_EQ(CHighLevelParamSectionImpl::m_PID_convert_tbl[c.index], c.id) << c.index;
  }
  for (int bad : {765, -1, 100000})
    EXPECT_EQ(CHighLevelParamSectionImpl::AsignIndex2Name(static_cast<eHighLevelParam_AsignList>(bad)), "");

  // Every target is a distinct parameter with a distinct name.
  std::set<int> ids(CHighLevelParamSectionImpl::m_PID_convert_tbl.begin(), CHighLevelParamSectionImpl::m_PID_convert_tbl.end());
  std::set<std::string> names(CHighLevelParamSectionImpl::m_str_convert_tbl.begin(),
                              CHighLevelParamSectionImpl::m_str_convert_tbl.end());
  // A set drops duplicates, so a repeated id or name would bring its size below 765.
  EXPECT_EQ(ids.size(), 765u);
  EXPECT_EQ(names.size(), 765u);
  EXPECT_EQ(names.count(""), 0u);

  FakeSynth synth;
  EXPECT_EQ(XEUtils::GetHiLevelPidName(&synth, 764), "[OSC2][AMS2] GateOutputAtAboveAMSSrc");
  EXPECT_EQ(XEUtils::GetHiLevelPidName(&synth, 765), "");
  EXPECT_EQ(XEUtils::GetHiLevelPidName(nullptr, 1), "");
}

TEST(XEUtils, ProgramNumbersAndNames) {
  FakeSynth synth;
  EXPECT_EQ(XEUtils::GetBankCount(&synth, kProg), 3);
  EXPECT_EQ(XEUtils::GetProgNumberAsString(&synth, kProg, kA, 0), "000");
  // GM counts from 1 in program play, so stored index 0 shows as 001, whereas bank A shows 000.
  EXPECT_EQ(XEUtils::GetProgNumberAsString(&synth, kProg, kGM, 0), "001");
  EXPECT_EQ(XEUtils::GetProgNumberAsString(&synth, eModeProgEdit, kGM, 0), "000") << "GM numbering in mode 2 only";
  EXPECT_EQ(XEUtils::GetProgNumberAsString(&synth, kProg, kA, 255), "---");
  EXPECT_EQ(XEUtils::GetBankProgNumberAsString(&synth, kProg, kG3, 9), "g(3)010");
  EXPECT_EQ(XEUtils::GetBankName(&synth, kProg, static_cast<eBankID>(3)), "-");
  EXPECT_EQ(XEUtils::GetBankName(nullptr, kProg, kA), "-");
  // The reverse of the numbering above: the leading digits are read and the rest ignored, then GM
  // subtracts one (010 gives 9) while A does not (010 gives 10). Text that does not start with a
  // number gives -1.
  EXPECT_EQ(XEUtils::GetProgramNumberByString(&synth, kProg, kGM, "010: x"), 9);
  EXPECT_EQ(XEUtils::GetProgramNumberByString(&synth, kProg, kA, "010"), 10);
  EXPECT_EQ(XEUtils::GetProgramNumberByString(&synth, kProg, kA, "x10"), -1);

  const std::string dashes(24, '-');
  EXPECT_EQ(XEUtils::GetProgramName(nullptr, kProg, kA, 0, true, false), dashes);
  EXPECT_EQ(XEUtils::GetProgramName(&synth, kProg, static_cast<eBankID>(7), 0, false, false), dashes);
  // With the number prefix off, an absent sound gives 24 dashes; with it on, the prefix appears
  // with nothing after it, as the next case shows.
  EXPECT_EQ(XEUtils::GetProgramName(&synth, kProg, kA, 5, false, false), dashes) << "no such sound";
  EXPECT_EQ(XEUtils::GetProgramName(&synth, kProg, kA, 5, true, false), "A005: ");
  // The name field is 24 characters: 11 for Grand Piano and 13 spaces, which are not trimmed.
  EXPECT_EQ(XEUtils::GetProgramName(&synth, kProg, kA, 0, true, false), "A000: Grand Piano" + std::string(13, ' '));
  // The star goes only in the banks g(1) to g(9); bank index 2 of this list stands at position 2, not 7.
  EXPECT_EQ(XEUtils::GetProgramName(&synth, kProg, kG3, 0, false, true).substr(0, 8), "*Strings");
}

TEST(XEUtils, CurrentProgramName) {
  FakeSynth synth;
  auto* image = reinterpret_cast<unsigned char*>(synth.chunk.get());
  const char name[] = "*Pad\x01\x7F                   ";
  // Written straight into the raw chunk, since the current name is read from there and not from a
  // bank record. The two control bytes come back as spaces, so the length stays 24; dropping the
  // star shortens the result to 23 without padding.
  std::memcpy(image + OFS_PROGEDIT, name, 24);
  EXPECT_EQ(XEUtils::GetCurrentProgramName(&synth, kProg, false), "*Pad                    ");
  EXPECT_EQ(XEUtils::GetCurrentProgramName(&synth, kProg, true), "Pad                    ");
  EXPECT_EQ(XEUtils::GetCurrentProgramName(&synth, kProg, true).size(), 23u);
  EXPECT_EQ(XEUtils::GetCurrentProgramName(&synth, eModeProgEdit, false), std::string(24, '-'));
  EXPECT_EQ(XEUtils::GetCurrentProgramName(nullptr, kProg, false), std::string(24, '-'));
}

TEST(XEUtils, Categories) {
  FakeSynth synth;
  // The low five bits hold the category and the top three the sub-category: 0xA5 is 101 00101, so
  // 5 and 5, while 0x11 is 000 10001, so 17 and 0.
  synth.records[846] = 0xA5;  // program A000: sub-category 5, category 5
  synth.records[SIZE_PROG + 846] = 0x11;
  EXPECT_EQ(XEUtils::GetCategory(&synth, kProg, kA, 0), 5);
  EXPECT_EQ(XEUtils::GetSubCategory(&synth, kProg, kA, 0), 5);
  EXPECT_EQ(XEUtils::GetCategory(&synth, kProg, kA, 1), 17);
  EXPECT_EQ(XEUtils::GetSubCategory(&synth, kProg, kA, 1), 0);
  EXPECT_EQ(XEUtils::GetCategory(&synth, kProg, kA, 2), -1) << "no such sound";
  EXPECT_EQ(XEUtils::GetCategory(&synth, kProg, kA, 255), -1);
  EXPECT_EQ(XEUtils::GetCategory(&synth, kProg, static_cast<eBankID>(17), 0), -1);
  // An unsupported mode gives 255 here, unlike the -1 for an absent sound or a null synth.
  EXPECT_EQ(XEUtils::GetCategory(&synth, eModeMulti, kA, 0), 255);
  EXPECT_EQ(XEUtils::GetCategory(nullptr, kProg, kA, 0), -1);

  // The length 21 keeps the NUL between short and long text (6 + 1 + 14). Only the short half is
  // returned, and the last argument decides whether its trailing spaces are cut.
  synth.global.texts[0x90000005] = std::string("Pads  \0Pads & Strings", 21);
  // Sub-category names lie eight to a category, so category 5, sub-category 2 is 42 past the base
  // id.
  synth.global.texts[0x90000020 + 8 * 5 + 2] = "Warm  ";
  std::string out;
  EXPECT_TRUE(XEUtils::GetCategoryName(out, &synth, kProg, 5, true));
  EXPECT_EQ(out, "Pads");
  EXPECT_TRUE(XEUtils::GetCategoryName(out, &synth, kProg, 5, false));
  EXPECT_EQ(out, "Pads  ");
  EXPECT_TRUE(XEUtils::GetSubCategoryName(out, &synth, kProg, 5, 2, true));
  EXPECT_EQ(out, "Warm");
  // An index out of range still succeeds and yields dashes; false is reserved here for a mode
  // without categories.
  EXPECT_TRUE(XEUtils::GetCategoryName(out, &synth, kProg, -1, true));
  EXPECT_EQ(out, "-----");
  EXPECT_FALSE(XEUtils::GetCategoryName(out, &synth, eModeMulti, 5, true));
  EXPECT_TRUE(XEUtils::GetSubCategoryName(out, &synth, kProg, 18, 2, true));
  EXPECT_EQ(out, "-----");
  EXPECT_TRUE(XEUtils::GetSubCategoryName(out, &synth, kProg, 5, -1, true));
  EXPECT_EQ(out, "-----");

  EXPECT_TRUE(XEUtils::SetCurSoundCategory(&synth, kProg, 7));
  EXPECT_TRUE(XEUtils::SetCurSoundSubCategory(&synth, kProg, 3));
  EXPECT_EQ(synth.progPlay.values[0], 7);
  EXPECT_EQ(synth.progPlay.values[1], 3);
  EXPECT_EQ(XEUtils::GetCurSoundCategory(&synth, kProg), 7);
  EXPECT_EQ(XEUtils::GetCurSoundSubCategory(&synth, kProg), 3);
  // Without a play section the result is -1, but a null synth gives 0, which looks like a real
  // category.
  EXPECT_EQ(XEUtils::GetCurSoundCategory(&synth, eModeMulti), -1);
  EXPECT_EQ(XEUtils::GetCurSoundCategory(nullptr, kProg), 0);
  EXPECT_FALSE(XEUtils::SetCurSoundCategory(nullptr, kProg, 1));
}

TEST(XEUtils, TempoAndSwitches) {
  FakeSynth synth;
  ISection* section = nullptr;
  EXPECT_EQ(XEUtils::GetTempoParamId(&synth, &section), 0x600);
  EXPECT_EQ(section, &synth.progPlay);
  // Tempo is clamped to 4000 to 30000 before it is stored: 100 becomes 4000, 50000 becomes 30000,
  // and 12000 passes unchanged.
  for (auto [in, stored] : {std::pair{100, 4000}, {50000, 30000}, {12000, 12000}}) {
    XEUtils::SetTempo(&synth, in);
    EXPECT_EQ(synth.progPlay.values[0x600], stored) << in;
  }
  int unused = -7;
  EXPECT_EQ(XEUtils::GetTempo(&synth, unused), 12000);
  EXPECT_EQ(unused, -7);
  EXPECT_TRUE(XEUtils::IsClockExternal(&synth));
  EXPECT_EQ(XEUtils::GetArpeggiatorSWId(&synth), 0x601);
  EXPECT_EQ(XEUtils::GetDrumTrackSWId(&synth), 0xB0A);
  EXPECT_FALSE(XEUtils::GetDrumTrackEnable(&synth));
  // 2817 is 0xB01, not the 0xB0A returned by GetDrumTrackSWId, so the enable state and the switch
  // are separate parameters.
  synth.progPlay.values[2817] = 1;
  EXPECT_TRUE(XEUtils::GetDrumTrackEnable(&synth));

  synth.mode = eModeMulti;  // no play section in this fake
  EXPECT_EQ(XEUtils::GetTempo(&synth, unused), -1);
  EXPECT_EQ(XEUtils::GetArpeggiatorSWId(&synth, &section), -1);
  // The pointer still held progPlay from the first call, so this shows that failure resets it to
  // null.
  EXPECT_EQ(section, nullptr);
  synth.mode = 6;
  EXPECT_EQ(XEUtils::GetTempoParamId(&synth), -1);
  // In a mode without a tempo parameter the drum track counts as enabled, the opposite of the
  // default in program play.
  EXPECT_TRUE(XEUtils::GetDrumTrackEnable(&synth));
}

TEST(XEUtils, KnobAndSwitchAssignments) {
  FakeSynth synth;
  OnOffConverter onOff;
  PARAMDESC knob2, sw1;
  knob2.offset = 900;
  sw1.offset = 901;
  sw1.converter = &onOff;
  // Knob ids start at 12 and switch ids at 6. The descriptors come from progEdit, and their
  // offsets locate the byte inside a stored program record.
  synth.progEdit.descs[12 + 2] = knob2;
  synth.progEdit.descs[6 + 1] = sw1;
  synth.progEdit.values[12 + 2] = 33;
  synth.records[SIZE_PROG + 900] = 44;
  synth.records[SIZE_PROG + 901] = 1;

  // The current assignment is the value in progEdit, 33; the stored one below is byte 900 of
  // program A001, 44. Different numbers prove that the two sources are not mixed up.
  EXPECT_EQ(XEUtils::GetCurKnobAssign(&synth, kProg, 2), 33);
  EXPECT_EQ(XEUtils::GetCurKnobAssign(&synth, eModeProgEdit, 2), -1);
  EXPECT_EQ(XEUtils::GetKnobAssign(&synth, kProg, 0, 1, 2), 44);
  EXPECT_EQ(XEUtils::GetKnobAssign(&synth, kProg, 0, 255, 2), -1);
  EXPECT_EQ(XEUtils::GetKnobAssign(&synth, kProg, 0, 9, 2), -1) << "no such sound";
  EXPECT_EQ(XEUtils::GetKnobAssign(&synth, kProg, 0, 1, 3), -1) << "no such parameter";
  // The stored byte 1 goes through the row's converter, which gives both texts; shorttext keeps
  // the part before the NUL. Failures give dashes instead of -1, as the result is text.
  EXPECT_EQ(shorttext(XEUtils::GetSWAssign(&synth, kProg, kA, 1, 1)), "On");
  EXPECT_EQ(XEUtils::GetSWAssign(&synth, kProg, kA, 255, 1), "-----");
  EXPECT_EQ(XEUtils::GetSWAssign(&synth, eModeCombiPlay, kA, 1, 1), "-----");

  synth.macro.values[0x98000010] = 1;
  synth.macro.values[0x98000040] = 4;
  synth.macro.values[0x98000102] = 9;
  // Starting from -1 shows that the outputs without a stored value are really written as 0.
  int a = -1, b = -1, c = -1, d = -1;
  XEUtils::GetHiLevelOtherKnobValue(&synth, &a, &b, &c, &d);
  EXPECT_EQ(std::vector<int>({a, b, c, d}), std::vector<int>({1, 0, 0, 4}));
  // The second output comes from the base id plus 2, where 9 was stored. The first falls from 1
  // back to 0, so nothing lingers from the previous call.
  XEUtils::GetHiLevelOtherKnobPid(&synth, 0x98000100, &a, &b, &c, &d);
  EXPECT_EQ(std::vector<int>({a, b, c, d}), std::vector<int>({0, 9, 0, 0}));
}

TEST(XEUtils, GlobalListNamesWithoutSections) {
  FakeSynth synth;
  // Index 0 is Off even without a synth; other entries need a section to supply the name and
  // otherwise come back empty.
  EXPECT_EQ(XEUtils::GetHiLevelPresetName2(&synth, 0), "Off");
  EXPECT_EQ(XEUtils::GetHiLevelPresetName2(nullptr, 0), "Off");
  EXPECT_EQ(XEUtils::GetHiLevelPresetName2(&synth, 1), "");
  EXPECT_EQ(XEUtils::GetDrumKitName(&synth, 0), "");
  EXPECT_EQ(XEUtils::GetArpeggioPatternName(nullptr, 0), "");
}

TEST(XEUtils, PortNames) {
  unsigned char a[4] = {1, 0, 0, 0}, b[4] = {2, 0, 0, 0};
  MIDIDevKey first(eDevType_Zemra, "Z:1", a, 4), second(eDevType_Zemra, "Z:2", b, 4), other(eDevType_None, "O", a, 4);
  // The eDevType_None entry stands first but is not counted, so the third element is named #2. The
  // entry count below does include it, and list indexes run over all three.
  std::vector<MIDIDevKey> two = {other, first, second};
  EXPECT_EQ(XEUtils::GetMIDIPortName(two, second), "USB-MIDI #2") << "the ports' own naming rule";

  FakeSynth synth;
  synth.ins = two;
  EXPECT_EQ(XEUtils::GetMIDIInEntrySize(&synth), 3);
  EXPECT_EQ(XEUtils::GetMIDIInName(&synth, 1), "Z:1");
  EXPECT_EQ(XEUtils::GetMIDIInName(&synth, 3), "");
  EXPECT_EQ(XEUtils::GetMIDIInName(&synth, -1), "");
  EXPECT_EQ(XEUtils::GetMIDIOutEntrySize(&synth), 0);
  EXPECT_EQ(XEUtils::GetMIDIOutName(&synth, 0), "");
}

TEST(XEUtils, TrackPopupMenuGivesTheChosenId) {
  CLumPopupMenu menu;
  ASSERT_TRUE(menu.Create(0, 0));
  ASSERT_TRUE(menu.InsertItem(0, 101, "Copy", 0));
  ASSERT_TRUE(menu.InsertItem(1, 102, "Swap", 0));
  // The answer has to be set up before the menu is tracked, because the tracking call returns the
  // choice itself. The result is the command id 102, not position 1; dismissal and a null menu
  // both give 0.
  compat::headless::ExpectPopupItem("Swap");
  EXPECT_EQ(XEUtils::TrackPopupMenu(&menu, 5, 5, nullptr), 102);
  compat::headless::ExpectPopupDismiss();
  EXPECT_EQ(XEUtils::TrackPopupMenu(&menu, 5, 5, nullptr), 0);
  EXPECT_EQ(XEUtils::TrackPopupMenu(nullptr, 5, 5, nullptr), 0);
}
