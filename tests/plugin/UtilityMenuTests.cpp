// The main window's utility menu against the simulated instrument: each page's entries, the editor
// commands they run after a confirmation (their effect compared in the instrument's memory), the alerts of
// refused commands, and the command queue through which pages ask for browsers.
#include <gtest/gtest.h>

#include "Source/Common/Layers/browsers/ListBrowser.h"
#include "Source/Common/Layers/framework/MenuItemInfo.h"
#include "Source/Common/Layers/main/ModalLayer.h"
#include "Source/Common/Layers/browsers/WriteBrowser.h"
#include "tests/plugin/EditorWindowFixture.h"

using namespace Q52230;
using compat::headless::ExpectAlert;

namespace {

using UtilityMenu = plugintest::EditorWindow;

// Both program pages end with this text, so a change to any of these entries fails both program
// cases. It has to follow the form ShownMenu returns: entries joined by ", ", with "-" for a
// separator line.
const char* const kProgTail =
    "Load..., Save..., -, Import..., Export..., -, Receive All..., Transmit All..., Receive All Prog..., "
    "Transmit All Prog..., Receive Current Prog Bank..., Transmit Current Prog Bank..., Receive Current Prog..., "
    "Transmit Current Prog..., -, All Sound Off";

TEST(MenuItemInfoTable, HoldsEveryEntryOnceWithItsId) {
  std::set<int> ids;
  // insert reports false in second when the id is already in the set, so a duplicate fails here
  // and prints its id.
  for (const MenuItemInfo* m : MenuItemInfo::All()) EXPECT_TRUE(ids.insert(m->id).second) << m->id;
  EXPECT_EQ(78u, MenuItemInfo::All().size());
  // These ids lie in no entry, and looking them up gives null, so a caller of Find has to be ready
  // for that.
  for (int unused : {1034, 1043, 1044}) EXPECT_EQ(nullptr, MenuItemInfo::Find(unused));
  EXPECT_EQ("Syncronize Halvo Banks...", MenuItemInfo::Find(1077)->text);
  EXPECT_EQ(-1, MenuItemInfo::kMenuItemInfo_Separator.id);
}

TEST_F(UtilityMenu, EachPageOffersItsEntriesThenAllSoundOff) {
  struct Case {
    eMode mode;
    int page;
    std::string menu;
  } cases[] = {
      {eModeProgPlay, 0, std::string("Write Program..., -, Copy Drum Track..., -, ") + kProgTail},
      {eModeProgPlay, 5, std::string("Write Program..., Copy LFO..., Swap LFO 1&2 of OSC1..., Swap LFO 1&2 of OSC2..., -, ") + kProgTail},
      {eModeCombiPlay, 3,
       "Write Combination..., -, Initialize Combination..., Copy Drum Track..., -, Load..., Save..., -, Import..., "
       "Export..., -, Receive All..., Transmit All..., Receive All Combi..., Transmit All Combi..., Receive Current "
       "Combi Bank..., Transmit Current Combi Bank..., Receive Current Combi..., Transmit Current Combi..., -, All "
       "Sound Off"},
      {eModeMulti, 7,
       "Write SEQ..., Copy MFX/TFX..., Swap MFX/TFX..., -, Load..., Save..., -, Import..., Export..., -, Receive "
       "All..., Transmit All..., Receive All SEQ..., Transmit All SEQ..., Receive 1 SEQ..., Transmit 1 SEQ..., -, All "
       "Sound Off"},
      {eModeGlobal, 4,
       "Write Drum Kits..., Rename Drum Kit..., Copy Drum Kit..., Copy Key Setup..., Swap Key Setup..., -, Load..., "
       "Save..., -, Import..., Export..., -, Receive All..., Transmit All..., Receive Drum Kit..., Transmit Drum Kit..., "
       "-, All Sound Off"},
  };
  for (const Case& c : cases) {
    // Names the mode and page in a failure message, which the loop alone would not show.
    SCOPED_TRACE(std::to_string(c.mode) + " page " + std::to_string(c.page));
    ShowPage(c.mode, c.page);
    EXPECT_EQ(c.menu, ShownMenu());
  }
}

TEST_F(UtilityMenu, CurrentProgramTransfersAreDisabledInAGMBank) {
  synth->PutCurSound({eBankGM, 3});
  // The menu is read only once the synth reports the GM bank; read earlier, it could still be the
  // menu of the previous bank.
  ASSERT_TRUE(IdleUntil([&] { return synth->GetCurSound(true).bank == eBankGM; }));
  const std::string menu = ShownMenu();
  // ShownMenu puts a disabled entry in parentheses. Searching with both parentheses also keeps
  // "Receive Current Prog..." apart from "Receive Current Prog Bank...".
  for (const char* entry : {"Receive Current Prog Bank...", "Transmit Current Prog Bank...", "Receive Current Prog...",
                            "Transmit Current Prog..."})
    EXPECT_NE(std::string::npos, menu.find(std::string("(") + entry + ")")) << entry << " in " << menu;
  // The same text between plain commas means the entry is enabled: the GM bank blocks the
  // transfers of the current bank and program, not those of all programs.
  EXPECT_NE(std::string::npos, menu.find(", Receive All Prog...,")) << menu;
}

// A bank of programs changed in the image only, then sent by the menu: the instrument holds it after.
TEST_F(UtilityMenu, TransmitAndReceiveEntriesReachTheInstrument) {
  const SSoundIndex now = synth->GetCurSound(true);
  ASSERT_LT(now.bank, eBankGM);
  // The program after the current one, wrapping from 127 to 0. A transfer of the current program
  // alone would leave it unsent, so the check below proves that the whole bank went out.
  CHUNK_PROG& slot = Image()->prog[now.bank][(now.number + 1) % 128];
  // Exactly 24 characters, padded with spaces; the copy leaves out the terminating null.
  std::memcpy(slot.b, "Sent By The Menu        ", 24);
  // The two sides must differ first, or their equality after the transfer would prove nothing.
  ASSERT_NE(Bytes(slot), AtInstrument(slot));
  // The answer has to be lined up before Choose, which runs the command and its question. Answer 1
  // confirms; 2, used further down, cancels.
  ExpectAlert("Transmit Current Prog Bank?", 1);
  Choose("Transmit Current Prog Bank...");
  EXPECT_EQ(Bytes(Image()->prog[now.bank]), AtInstrument(Image()->prog[now.bank]));

  // Changed at the instrument, brought in by the menu.
  const size_t at = OffsetOf(Image()->prog[now.bank][now.number]);
  // Writes straight into the simulated instrument, at the offset the program has in the image, so
  // the editor's own copy stays old until the receive.
  sim.WithMemory([&](zemra::sim::SimMemory& m) { std::memcpy(m.ImageBytes() + at, "Taken By The Menu       ", 24); });
  ExpectAlert("Receive Current Prog?", 1);
  Choose("Receive Current Prog...");
  EXPECT_EQ(AtInstrument(Image()->prog[now.bank][now.number]), Bytes(Image()->prog[now.bank][now.number]));
  // Equality alone does not tell which side was copied; the new name in the image shows that the
  // data came from the instrument.
  EXPECT_EQ("Taken By The Menu       ", std::string(reinterpret_cast<const char*>(Image()->prog[now.bank][now.number].b), 24));
}

TEST_F(UtilityMenu, ReceiveAllAndTransmitAllAskFirst) {
  const size_t at = OffsetOf(Image()->combi[1][7]);
  sim.WithMemory([&](zemra::sim::SimMemory& m) { std::memcpy(m.ImageBytes() + at, "Whole Memory Came In    ", 24); });
  // Cancelled: nothing comes.
  ExpectAlert("Receive All?", 2);
  Choose("Receive All...");
  // Still different, because the cancelled command left the editor's copy as it was.
  EXPECT_NE(AtInstrument(Image()->combi[1][7]), Bytes(Image()->combi[1][7]));
  ExpectAlert("Receive All?", 1);
  Choose("Receive All...");
  EXPECT_EQ(AtInstrument(Image()->combi), Bytes(Image()->combi));

  // Now the image is the side that changes, so the comparison below tests the opposite direction.
  std::memcpy(Image()->combi[2][9].b, "Whole Memory Went Out   ", 24);
  ExpectAlert("Transmit All?", 1);
  Choose("Transmit All...");
  EXPECT_EQ(Bytes(Image()->combi), AtInstrument(Image()->combi));
  // The programs are compared too, since the command covers more than the combinations.
  EXPECT_EQ(Bytes(Image()->prog), AtInstrument(Image()->prog));
}

// Swap oscillator and initialise combination change the edit buffers, which reach the instrument.
TEST_F(UtilityMenu, EditCommandsChangeTheInstrumentsEditBuffers) {
  ShowPage(eModeProgEdit, 1);
  // Two oscillators to swap.
  synth->GetEditBuffer(eModeProgEdit)->PutParamI(0, 1);
  // A copy taken before the command, as the swap rewrites the edit buffer in place.
  const std::vector<uint8_t> before = Bytes(Image()->progEdit);
  ExpectAlert("Swap Oscillator?", 1);
  Choose("Swap Oscillator...");
  EXPECT_NE(before, Bytes(Image()->progEdit)) << "nothing swapped (or both oscillators are equal)";
  // Edits reach the instrument over later idle ticks, so this waits, while the bulk transfers
  // above are compared as soon as Choose returns.
  EXPECT_TRUE(IdleUntil([&] { return AtInstrument(Image()->progEdit) == Bytes(Image()->progEdit); }));

  ShowPage(eModeCombiPlay, 3);
  ExpectAlert("Initialize Combination?", 1);
  Choose("Initialize Combination...");
  EXPECT_TRUE(IdleUntil([&] { return AtInstrument(Image()->combiEdit) == Bytes(Image()->combiEdit); }));
}

TEST_F(UtilityMenu, MemoryProtectShowsWhyAndChangesNothing) {
  sim.SetMemoryProtect(true);
  const SSoundIndex now = synth->GetCurSound(true);
  CHUNK_PROG& slot = Image()->prog[now.bank][now.number];
  // Taken from the instrument and not from the image, whose program is renamed on the next line
  // and would no longer show the old state.
  const std::vector<uint8_t> atInstrument = AtInstrument(Image()->prog[now.bank]);
  std::memcpy(slot.b, "Refused                 ", 24);
  ExpectAlert("Transmit Current Prog Bank?", 1);
  // The refusal comes only after the question has been confirmed, so two alerts are expected, in
  // this order.
  ExpectAlert("Transmit Current Prog Bank Error!\nWrite Protected.", 1);
  Choose("Transmit Current Prog Bank...");
  EXPECT_EQ(atInstrument, AtInstrument(Image()->prog[now.bank]));
}

TEST_F(UtilityMenu, ProtectedStepsAndPresetPatternsAreRefusedBeforeAnyQuestion) {
  ShowPage(eModeGlobal, 5);
  ISection* global = synth->GetGlobal();
  ASSERT_TRUE(global);
  global->PutParamI(0x7300, 3);
  // The error is the only alert lined up: the command is refused without asking for confirmation.
  ExpectAlert("Rename Arpeggio Pattern Error!\nPreset data.", 1);
  Choose("Rename Arpeggio Pattern...");
  EXPECT_EQ(nullptr, menu->GetModalLayer());

  // The literal is too large for a signed int, so it is unsigned; the cast keeps its bits and
  // passes the id as -2147483128.
  global->PutParamI(int(0x80000208u), 1);
  ExpectAlert("Delete Step Error\nWrite Protected.", 1);
  Choose("Delete Step...");
}

TEST_F(UtilityMenu, TwoRequestsPostedInOneTickAreServedInTwoTicksInOrder) {
  menu->PostCommand(0, 0, 0, 0);
  menu->RequestOpenWriteBrowser();
  editor->OnIdle();
  EXPECT_TRUE(menu->GetAboutLayer());
  // The first tick served only the command posted first; the browser request is still waiting in
  // the queue.
  EXPECT_EQ(nullptr, menu->GetModalPage());
  editor->OnIdle();
  // dynamic_cast gives null for a missing page as well as for one of another type, so this checks
  // both.
  EXPECT_TRUE(dynamic_cast<WriteBrowser*>(menu->GetModalPage()));
  // A third request while a dialog is open is dropped.
  menu->RequestOpenParamBrowser(12, eModeProgPlay, 0x0D00);
  editor->OnIdle();
  EXPECT_TRUE(dynamic_cast<WriteBrowser*>(menu->GetModalPage()));
  XECommand left{};
  // An empty queue shows that the third request was discarded, not kept until the dialog closes.
  EXPECT_FALSE(menu->PeekCommand(left));
}

}  // namespace
