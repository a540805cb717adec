// The Global pages' own rules against the simulated instrument: the dump switch, the master tune in hertz, the
// user scale's rebinding by scale and octave, the drum kit page's key and kit choice with key chase, the
// arpeggio pattern grid and step controls, category renaming and the software setup page's port lists.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <string>

#include "Source/Common/Controls/XEDropdownList.h"
#include "Source/Common/Controls/XEStaticText.h"
#include "compat/midi/CoreMIDI.h"
#include "compat/toolbox/Headless.h"
#include "framework/CLumCtrlCharEditText.h"
#include "framework/CLumCtrlSwitch.h"
#include "sim/SimMemory.h"
#include "tests/layers/global/GlobalPageFixture.h"
#include "tests/support/Wait.h"

using namespace pagetest;

namespace {

// Gives whatever text a control shows, so tests compare labels and fields alike. Static labels
// answer through GetText; other kinds are read as a C string from GetPtrValue. A null control
// fails the cast and, like a control whose pointer is null, gives the empty string rather than a
// crash.
std::string TextOf(CLumControl* c) {
  if (auto* label = dynamic_cast<XEStaticText*>(c)) return label->GetText();
  const char* text = c ? static_cast<const char*>(c->GetPtrValue()) : nullptr;
  return text ? text : "";
}

// Adds to the page fixture a count of the global dumps that arrive at the simulated instrument,
// plus short ways to press the dump switch and to ask which parameter a field edits at the moment.
// The drum kit, arpeggio and sequencer fixtures below build on it.
class GlobalRules : public GlobalPageTest {
 protected:
  void SetUp() override {
    GlobalPageTest::SetUp();
    if (HasFatalFailure()) return;
    // The observer looks at each message on its way to the instrument and counts those that
    // classify as a dump of the global kind; other traffic leaves the count alone. It is installed
    // after the base set-up, so a fatal failure there leaves no observer behind.
    sim.SetMessageObserver([this](const std::vector<uint8_t>& m) {
      const auto r = Q52230::SysEx::ClassifyToInstrument(m.data(), m.size(), 0);
      if (r.type == Q52230::SysEx::RxType::kDump && r.kind == Q52230::SysEx::kDumpGlobal) ++globalDumps;
    });
  }
  void TearDown() override {
    // The observer captures this fixture, so it is taken off before the base class tears the rest
    // down. Clearing the script drops scripted dialogs a failed test did not use, which would
    // otherwise answer dialogs of the next test.
    sim.SetMessageObserver(nullptr);
    compat::headless::ClearScript();
    GlobalPageTest::TearDown();
  }
  // Reports the press straight to the page's handler, with no mouse events. The handler opens a
  // confirmation dialog, so a test scripts its alerts before calling this.
  void PressDump(EditTabPageLayerBase* page) {
    page->OnLumCtrlIntValueChanged(Control(page, GlobalPageLayerBase::kDumpSwitchId), CLumCtrlSwitch::kPressed);
  }
  // The field's parameter as the page binds it now.
  int BoundTo(CTabPageLayer* page, int controlId) { return page->GetParameterIdByControl(Control(page, controlId)).paramId; }
  // The c_str() result is copied into the returned string before the temporary from GetParamS goes
  // away.
  std::string GlobalText(int pid) { return model->GetGlobal()->GetParamS(pid).c_str(); }

  // Atomic, so that the observer may count from a thread other than the one that polls the value.
  std::atomic<int> globalDumps{0};
};

// ---- the dump switch ---------------------------------------------------------------------------------------

TEST_F(GlobalRules, TheDumpSwitchSendsOneGlobalDumpOnlyWhenConfirmed) {
  auto* page = Build<GlobalSystemLayer>("GlobalSystemLayer");
  // The second argument is the scripted answer: 2 declines the dump and 1, further down, confirms
  // it.
  compat::headless::ExpectAlert("Dump Global Setting", 2);
  PressDump(page);
  page->OnLumCtrlIntValueChanged(Control(page, GlobalPageLayerBase::kDumpSwitchId), 0);  // no press: swallowed
  // An empty script shows that the first press did open its dialog. No entry was left for the
  // report of 0, so that one had no scripted dialog to use.
  EXPECT_EQ(compat::headless::PendingScriptEntries(), 0u);
  compat::headless::ExpectAlert("Dump Global Setting", 1);
  PressDump(page);
  ASSERT_TRUE(compat::PumpEventsUntil([&] { return globalDumps.load() > 0; }, testsupport::kGenerousMillis));
  // Let anything else the press might have sent arrive: a mode-and-state exchange ends after it.
  EXPECT_TRUE(compat::PumpEventsUntil([&] { return sim.MessagesHandled() > 0; }, testsupport::kGenerousMillis));
  compat::PumpPendingEvents();
  // The count runs over both presses: exactly one means that the declined press sent nothing and
  // the confirmed one did not send twice.
  EXPECT_EQ(globalDumps.load(), 1);
  const std::vector<uint8_t> memory = sim.ImageCopy();
  // The global data lies at the start of both images, so the first SIZE_GLOBAL bytes can be
  // compared without an offset.
  EXPECT_TRUE(std::equal(memory.begin(), memory.begin() + Q52230::SIZE_GLOBAL, ModelImage()))
      << "the instrument holds the editor's global data";
}

TEST_F(GlobalRules, AFailedDumpSaysWhy) {
  auto* page = Build<GlobalCategoryNameLayer>("GlobalCategoryNameLayer");
  zemra::sim::SimFaults faults;
  faults.refuseReport = 0x02;  // memory protected
  sim.SetFaults(faults);
  compat::headless::ExpectAlert("Dump Global Setting", 1);
  // Alerts are scripted in the order they are to appear: the confirmation first, then the error
  // that the refused dump brings up.
  compat::headless::ExpectAlert("Dump Global Setting Error", 1);
  PressDump(page);
  // Nothing is pumped between the press and this check, so the error has to be shown before the
  // press handler returns.
  EXPECT_EQ(compat::headless::PendingScriptEntries(), 0u) << "the failure was not shown";
}

TEST_F(GlobalRules, PagesWithoutADumpSwitchHaveNone) {
  for (const char* name : {"GlobalSoftwareSetupLayer", "GlobalDrumKitLayer", "GlobalArpeggioPatternLayer"}) {
    // The three names stand for different classes, so each page is built through the common
    // edit-page type and then cast to the base that knows about the dump switch. The assertion
    // catches a page that does not derive from it.
    auto* page = dynamic_cast<GlobalPageLayerBase*>(Build<EditTabPageLayerBase>(name));
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->HasDumpSwitch()) << name;
  }
  // The drum kit and arpeggio pages use the id for controls of their own; the setup page has no such control.
  auto* setup = Build<GlobalSoftwareSetupLayer>("GlobalSoftwareSetupLayer");
  EXPECT_EQ(setup->GetControlById(GlobalPageLayerBase::kDumpSwitchId, 0), nullptr);
}

// ---- the system page ---------------------------------------------------------------------------------------

TEST_F(GlobalRules, MasterTuneReadsInHertz) {
  auto* page = Build<GlobalSystemLayer>("GlobalSystemLayer");
  // The value is an offset in cents from 440 Hz, so the text shows 440 * 2^(cents / 1200). For -50
  // that is 440 * 0.97153 = 427.47, and for 50 it is 440 * 1.02930 = 452.89.
  const struct {
    int cents;
    const char* text;
  } cases[] = {{-50, "Master Tune [427.47Hz]"}, {0, "Master Tune [440.00Hz]"}, {50, "Master Tune [452.89Hz]"}};
  for (const auto& c : cases) {
    model->GetGlobal()->PutParamI(GlobalSystemLayer::kMasterTuneId, c.cents);
    // The label is rewritten by the page's tick, not by the put itself, so the text is read after
    // it.
    Tick(page);
    EXPECT_EQ(TextOf(Control(page, GlobalSystemLayer::kMasterTuneLabelId)), c.text);
  }
  // Another parameter's change writes the label again, with the same text.
  model->GetGlobal()->PutParamI(int(0x80000101u), 3);
  Tick(page);
  // The last case of the loop left the tune at 50 cents, hence this text.
  EXPECT_EQ(TextOf(Control(page, GlobalSystemLayer::kMasterTuneLabelId)), "Master Tune [452.89Hz]");
  // A value beyond the parameter's limits (the model's reads keep within them; the label does not rely on it)
  // reads as the nearest end.
  EXPECT_EQ(GlobalSystemLayer::MasterTuneText(-120), "Master Tune [427.47Hz]");
  EXPECT_EQ(GlobalSystemLayer::MasterTuneText(121), "Master Tune [452.89Hz]");
}

TEST_F(GlobalRules, TheExclusiveFilterOnlyShowsItsValue) {
  auto* page = Build<GlobalSystemLayer>("GlobalSystemLayer");
  // The id has its top bit set. It is written as an unsigned literal and cast, because controls
  // and parameters are looked up by int.
  const int exclusive = int(0x80000412u);
  CLumControl* c = Control(page, exclusive);
  const int before = model->GetGlobal()->GetParamI(exclusive);
  // The events go straight to the control, so the click lands on it wherever it lies on the page.
  // A switch that took input would flip its parameter here.
  c->OnLumMouseLButtonDown(nullptr, 2, 2, 0);
  c->OnLumMouseLButtonUp(nullptr, 2, 2, 0);
  EXPECT_EQ(model->GetGlobal()->GetParamI(exclusive), before);
  // The parameter is 0 or 1, so 1 - before is the other value. For a global id the helper writes
  // the simulator's memory and sends a whole global dump, which is how the change gets to the
  // model.
  SendFromInstrument(kGlobal, exclusive, 1 - before);
  ASSERT_TRUE(compat::PumpEventsUntil([&] { return model->GetGlobal()->GetParamI(exclusive) == 1 - before; },
                                      testsupport::kGenerousMillis));
  ASSERT_TRUE(Notified(page));
  // The notification only queues the change; the control takes the new value at this idle tick.
  page->Idle(16);
  EXPECT_EQ(c->GetIntValue(), 1 - before);
}

// ---- the user scale page -----------------------------------------------------------------------------------

TEST_F(GlobalRules, ChoosingAScaleOrOctaveRebindsTheFields) {
  auto* page = Build<GlobalUserScaleLayer>("GlobalUserScaleLayer");
  const int octaveField = GlobalUserScaleLayer::kOctaveBase, noteField = GlobalUserScaleLayer::kAllNotesBase;
  page->OnLumCtrlIntValueChanged(Control(page, GlobalUserScaleLayer::kScaleListId), 5);
  // Each scale owns twelve consecutive parameters, one for each key of the octave. Scale 5 starts
  // 5 * 12 = 60 = 0x3C past the first, and field k edits the k-th of them.
  for (int k = 0; k < 12; ++k) EXPECT_EQ(BoundTo(page, octaveField + k), int(0x8100003Cu) + k);
  // A number reported as text is clamped to the list's range.
  char text[] = "20";
  page->OnLumCtrlPtrValueChanged(Control(page, GlobalUserScaleLayer::kScaleListId), text);
  // The typed 20 ends at the last scale, 15: 15 * 12 = 180 = 0xB4.
  EXPECT_EQ(BoundTo(page, octaveField), int(0x810000B4u));

  // An octave starts at note 12 * octave. Octave 10 starts at 120 and has just the 8 notes up to
  // 127, the highest in MIDI. It comes first so that the next case, octave 3, also proves that the
  // hidden fields return and are bound again.
  const struct {
    int octave, firstNote, shownKeys;
    const char* firstName;
  } octaves[] = {{10, 120, 8, "C9"}, {3, 36, 12, "C2"}, {0, 0, 12, "C-1"}};
  for (const auto& o : octaves) {
    SCOPED_TRACE(testing::Message() << "octave " << o.octave);
    CLumControl* selector = Control(page, GlobalUserScaleLayer::kOctaveSelectorId);
    // A press at the octave's place on the keyboard; past the last octave it is the last.
    const int x = o.octave == 10 ? selector->GetWidth() - 1 : 49 * o.octave + 10;
    selector->OnLumMouseLButtonDown(nullptr, x, 5, 0);
    selector->OnLumMouseLButtonUp(nullptr, x, 5, 0);
    EXPECT_EQ(selector->GetIntValue(), o.octave);
    EXPECT_EQ(TextOf(Control(page, GlobalUserScaleLayer::kAllNotesLabelId)), o.firstName);
    for (int k = 0; k < 12; ++k) {
      CLumControl* field = Control(page, noteField + k);
      const bool shown = k < o.shownKeys;
      EXPECT_EQ(field->IsVisible() != 0, shown) << "key " << k;
      EXPECT_EQ(Control(page, GlobalUserScaleLayer::kAllNotesLabelId + k)->IsVisible() != 0, shown) << "key " << k;
      // The control keeps its id while its parameter moves with the octave. In octave 3, field 2
      // keeps id noteField + 2 but edits noteField + 38. A field without a note is bound to -1,
      // that is, to nothing.
      EXPECT_EQ(BoundTo(page, noteField + k), shown ? noteField + o.firstNote + k : -1) << "key " << k;
    }
  }
}

TEST_F(GlobalRules, TheLastOctavesMissingKeysStayHiddenAndUnboundThroughEveryResync) {
  auto* page = Build<GlobalUserScaleLayer>("GlobalUserScaleLayer");
  page->OnAllNotesOctaveChanged(10);
  Tick(page);
  // True if none of the fields for keys 8 to 11 is visible or bound. Both halves matter: a hidden
  // field that is still bound could write a parameter, and an unbound one that is visible would
  // show a key that does not exist.
  const auto hiddenAndUnbound = [&] {
    for (int k = 8; k < 12; ++k) {
      CLumControl* field = Control(page, GlobalUserScaleLayer::kAllNotesBase + k);
      if (field->IsVisible() || BoundTo(page, field->m_iId) != -1) return false;
    }
    return true;
  };
  ASSERT_TRUE(hiddenAndUnbound());
  // Everything the framework does to all controls: a whole resynchronisation, a bank-list change, a global
  // dump from the instrument.
  page->SynchronizeAllControlWithParam(nullptr, true);
  EXPECT_TRUE(hiddenAndUnbound());
  page->OnRemoteSynthBankListChanged(model.get(), Q52230::eModeGlobal, {});
  EXPECT_TRUE(hiddenAndUnbound());
  ASSERT_TRUE(sim.SendDump(Q52230::SysEx::kDumpGlobal, Q52230::SysEx::DumpAddress{}));
  ASSERT_TRUE(Notified(page));
  page->Idle(16);
  EXPECT_TRUE(hiddenAndUnbound());
  // Key 7 is the last real one, note 120 + 7 = 127 = 0x7F. It must stay bound, or a page that had
  // unbound every field would pass the checks above.
  EXPECT_EQ(BoundTo(page, GlobalUserScaleLayer::kAllNotesBase + 7), int(0x8100017Fu));
  // Typing into a hidden key reaches no parameter (0x81000180 and up are no notes).
  const int beyond = model->GetGlobal()->GetParamI(int(0x81000180u));
  char text[] = "55";
  page->OnLumCtrlPtrValueChanged(Control(page, GlobalUserScaleLayer::kAllNotesBase + 8), text);
  // The parameter is compared with its value from before the typing, so the test does not depend
  // on what the model answers for an id past the last note.
  EXPECT_EQ(model->GetGlobal()->GetParamI(int(0x81000180u)), beyond);
}

// ---- the category name page --------------------------------------------------------------------------------

TEST_F(GlobalRules, CategoriesAndTablesRebindTheNameFields) {
  auto* page = Build<GlobalCategoryNameLayer>("GlobalCategoryNameLayer");
  const int mainField = int(0x90000000u), subField = int(0x90000020u);
  page->OnLumCtrlIntValueChanged(Control(page, GlobalCategoryNameLayer::kTypeId), 1);
  EXPECT_EQ(TextOf(page->GetMainLabel()), "Combination");
  // The table's number is added in the second-lowest byte of the id: table 1 turns 0x90000000 into
  // 0x90000100. The 18 categories follow from there and the sub-categories begin 0x20 further on.
  for (int c = 0; c < 18; ++c) EXPECT_EQ(BoundTo(page, mainField + c), int(0x90000100u) + c);
  for (int s = 0; s < 8; ++s) EXPECT_EQ(BoundTo(page, subField + s), int(0x90000120u) + s);
  // A press on category 17's field selects it; one on a sub-category field selects nothing.
  page->OnLumCtrlMouseLButtonDown(Control(page, mainField + 17), 2, 2, 0);
  // Each category has 8 sub-category names, so those of category 17 start 17 * 8 = 136 = 0x88
  // after 0x90000120, at 0x900001A8.
  EXPECT_EQ(BoundTo(page, subField), int(0x900001A8u));
  // rfind with position 0 matches at the very start of the text or not at all, so this checks the
  // prefix and leaves the category's name, which follows it, open.
  EXPECT_EQ(TextOf(page->GetSubLabel()).rfind("Sub Category of [17: ", 0), 0u) << TextOf(page->GetSubLabel());
  page->OnLumCtrlMouseLButtonDown(Control(page, subField + 3), 2, 2, 0);
  EXPECT_EQ(page->GetSelectedCategory(), 17);
  // Every report of the table list starts again at category 0, also for the table shown.
  page->OnLumCtrlIntValueChanged(Control(page, GlobalCategoryNameLayer::kTypeId), 1);
  EXPECT_EQ(page->GetSelectedCategory(), 0);
  EXPECT_EQ(BoundTo(page, subField), int(0x90000120u));
}

TEST_F(GlobalRules, ARenameReachesTheInstrumentAndTheSubCategoryTitleAtOnce) {
  auto* page = Build<GlobalCategoryNameLayer>("GlobalCategoryNameLayer");
  const int field = int(0x90000003u);
  // Selects category 3 first, because the sub-category title names the selected category. Without
  // this press, renaming category 3 would not show in the title.
  page->OnLumCtrlMouseLButtonDown(Control(page, field), 2, 2, 0);
  // A name holds 24 characters, so the first case loses its last two. Trailing blanks stay in the
  // stored name and in the field, but the title drops them; an all-blank name leaves nothing after
  // the colon.
  const struct {
    const char* typed;
    const char* stored;
    const char* title;
  } cases[] = {
      {"Strings & Ensembles Galore", "Strings & Ensembles Galo", "Sub Category of [03: Strings & Ensembles Galo]"},
      {"P                       ", "P                       ", "Sub Category of [03: P]"},
      {"                        ", "                        ", "Sub Category of [03: ]"},
  };
  for (const auto& c : cases) {
    // The handler takes a pointer to writable text, so each case is copied into a string of its
    // own instead of passing the literal.
    std::string typed = c.typed;
    page->OnLumCtrlPtrValueChanged(Control(page, field), typed.data());
    EXPECT_EQ(GlobalText(field), c.stored);
    // There is no tick between the edit and these checks: the parameter, the field and the title
    // must all have changed by the time the handler returns.
    EXPECT_EQ(TextOf(Control(page, field)), c.stored);
    EXPECT_EQ(TextOf(page->GetSubLabel()), c.title) << "the title names the new name without waiting";
  }
  std::string name = "Bowed Strings";
  page->OnLumCtrlPtrValueChanged(Control(page, field), name.data());
  compat::headless::ExpectAlert("Dump Global Setting", 1);
  PressDump(page);
  Q52230::PARAMDESC d;
  ASSERT_TRUE(model->GetGlobal()->GetParamDesc(field, &d));
  // The row's position as a byte offset into the model's image. The instrument's memory has the
  // same layout, so the same offset finds the name there.
  const size_t at = size_t(static_cast<uint8_t*>(d.data) + d.offset - ModelImage());
  EXPECT_TRUE(compat::PumpEventsUntil(
      [&] {
        // Reads just the 13 characters of the typed name; the padding after them is not compared.
        const std::vector<uint8_t> bytes = sim.Read(at, name.size());
        return std::string(bytes.begin(), bytes.end()) == name;
      },
      testsupport::kGenerousMillis))
      << "the instrument holds the new name";
}

// A name changed at the instrument comes with its global data and shows on its field at the next idle tick.
TEST_F(GlobalRules, ACategoryNameChangedAtTheInstrumentShowsOnItsField) {
  auto* page = Build<GlobalCategoryNameLayer>("GlobalCategoryNameLayer");
  const int field = int(0x90000005u);
  Q52230::PARAMDESC d;
  ASSERT_TRUE(model->GetGlobal()->GetParamDesc(field, &d));
  const size_t at = size_t(static_cast<uint8_t*>(d.data) + d.offset - ModelImage());
  // Filled up with blanks to the full 24 characters, because the copy below writes exactly 24
  // bytes and no terminator. A shorter text would make it read past the name.
  const std::string name = "Renamed At The Zemra    ";
  // Makes sure the field does not show this name from the start, which would let the final check
  // pass without any update.
  ASSERT_NE(TextOf(Control(page, field)), name);
  // Changes the instrument's memory alone. The model learns of it from the global dump sent next.
  sim.WithMemory([&](zemra::sim::SimMemory& m) { std::memcpy(reinterpret_cast<uint8_t*>(&m.image) + at, name.data(), 24); });
  ASSERT_TRUE(sim.SendDump(Q52230::SysEx::kDumpGlobal, Q52230::SysEx::DumpAddress{}));
  ASSERT_TRUE(Notified(page));
  page->Idle(16);
  EXPECT_EQ(TextOf(Control(page, field)), name);
}

// ---- the software setup page -------------------------------------------------------------------------------

TEST_F(GlobalRules, ThePortListsShowTheMIDISystemsPorts) {
  auto* page = Build<GlobalSoftwareSetupLayer>("GlobalSoftwareSetupLayer");
  const struct {
    XEDropdownList* list;
    size_t ports;
  } lists[] = {{page->GetMIDIInList(), MIDIGetNumberOfSources()}, {page->GetMIDIOutList(), MIDIGetNumberOfDestinations()}};
  for (const auto& l : lists) {
    ASSERT_NE(l.list, nullptr);
    EXPECT_EQ(size_t(l.list->GetItemCount()), l.ports) << "every port, and no \"(none)\"";
    std::string selected;
    // The list's int value is the index of its selected item, so it can be used to fetch that
    // item's text.
    ASSERT_TRUE(l.list->GetItemText(selected, l.list->GetIntValue()));
    EXPECT_NE(selected.find(sim.PortName()), std::string::npos) << "the open port is chosen: " << selected;
  }
}

TEST_F(GlobalRules, APortListWithoutConnectionShowsTheStoredPort) {
  auto* page = Build<GlobalSoftwareSetupLayer>("GlobalSoftwareSetupLayer");
  XEDropdownList* in = page->GetMIDIInList();
  std::string port;
  // The open port's name is read while the connection still exists, to serve as the stored name
  // that matches a present port.
  ASSERT_TRUE(in->GetItemText(port, in->GetIntValue()));
  const int ports = in->GetItemCount();
  model->Disconnect();
  compat::PumpPendingEvents();
  Q52230::ISection* setup = model->GetSetup();
  // With no stored name, "(none)" is put in front of the ports, making one entry more. A stored
  // port that is present has its own entry marked, so the count stays. A stored port that is gone
  // gets a marked entry in front, again one more. An empty first text means that entry 0 is not
  // checked, since the present port may stand anywhere.
  const struct {
    std::string stored, first, selected;
    int count;
  } cases[] = {
      {"", "(none)", "(none)", ports + 1},
      {port, "", port + " (not connected)", ports},
      {"Gone Port", "Gone Port (not connected)", "Gone Port (not connected)", ports + 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    if (c.stored.empty()) {  // never chosen: the text is empty (a put of "" keeps the old name)
      Q52230::PARAMDESC d;
      ASSERT_TRUE(setup->GetParamDesc(GlobalSoftwareSetupLayer::kMIDIInNameId, &d));
      // Ends the stored text at its first byte, directly in the model's image. The row's data
      // pointer and offset together give that byte.
      static_cast<char*>(d.data)[d.offset] = '\0';
    } else {
      setup->PutParamS(GlobalSoftwareSetupLayer::kMIDIInNameId, c.stored.c_str());
    }
    // Rebuilds the list from the stored name and the ports present now; the direct write above
    // tells the page nothing.
    page->UpdateMIDIInDevice();
    std::string text;
    EXPECT_EQ(in->GetItemCount(), c.count);
    if (!c.first.empty() && in->GetItemText(text, 0)) {
      EXPECT_EQ(text, c.first);
    }
    ASSERT_TRUE(in->GetItemText(text, in->GetIntValue()));
    EXPECT_EQ(text, c.selected);
    // Choosing the marked entry stores nothing; choosing another stores its plain name.
    page->OnLumCtrlIntValueChanged(in, in->GetIntValue());
    // The marker belongs to the shown text alone. If it were stored with the name, the name would
    // no longer match the port when it comes back.
    EXPECT_EQ(std::string(setup->GetParamS(GlobalSoftwareSetupLayer::kMIDIInNameId).c_str()), c.stored);
  }
  // The last case left the missing port's entry at index 0, so index 1 is the first port that is
  // present.
  page->OnLumCtrlIntValueChanged(in, 1);
  std::string chosen;
  in->GetItemText(chosen, 1);
  EXPECT_EQ(chosen.find(" (not connected)"), std::string::npos);
  EXPECT_EQ(std::string(setup->GetParamS(GlobalSoftwareSetupLayer::kMIDIInNameId).c_str()), chosen);
}

// Where a sequencer exists the MIDI system lists its ports beside the virtual ones.
class SequencerPorts : public GlobalRules {
 protected:
  void SetUp() override {
    struct stat st;
    // Skipping returns before the base set-up has run. GoogleTest still calls TearDown after a
    // skip, so the teardown of the base classes has to cope with a fixture that was not set up.
    if (stat("/dev/snd/seq", &st) != 0) GTEST_SKIP() << "no ALSA sequencer here (/dev/snd/seq is missing)";
    GlobalRules::SetUp();
  }
};

TEST_F(SequencerPorts, ThePortListsShowThemToo) {
  auto* page = Build<GlobalSoftwareSetupLayer>("GlobalSoftwareSetupLayer");
  EXPECT_EQ(size_t(page->GetMIDIInList()->GetItemCount()), size_t(MIDIGetNumberOfSources()));
  EXPECT_EQ(size_t(page->GetMIDIOutList()->GetItemCount()), size_t(MIDIGetNumberOfDestinations()));
}

TEST_F(GlobalRules, AllDisablesTheOtherSyncSwitchesAndProgOffOnlyItsBanks) {
  auto* page = Build<GlobalSoftwareSetupLayer>("GlobalSoftwareSetupLayer");
  Q52230::ISection* setup = model->GetSetup();
  // The ids in this test have their top bit set, so they are kept as unsigned literals and cast to
  // int at this one place.
  const auto enabled = [&](unsigned id) { return Control(page, int(id))->IsEnabled() != 0; };
  // The section tells of its reinitialisation through the main thread's queue: the page follows at an idle tick.
  const auto settles = [&](const std::function<bool()>& shown) {
    // Each poll runs the page's idle tick before it looks. Pumping events alone would queue the
    // section's report, but the controls change in the tick.
    return compat::PumpEventsUntil(
        [&] {
          page->Idle(16);
          return shown();
        },
        testsupport::kGenerousMillis);
  };
  setup->PutParamI(int(0x80008100u), 1);
  const unsigned others[] = {0x80008200u, 0x80008300u, 0x80008800u, 0x80009100u, 0x80009500u,
                             0x8000A100u, 0x8000A300u, 0x8000A500u, 0x8000AA00u};
  EXPECT_TRUE(settles([&] {
    for (unsigned id : others)
      if (enabled(id)) return false;
    return true;
  }));
  // This control does not depend on the switch for all: it stays enabled while those listed above
  // are disabled.
  EXPECT_TRUE(enabled(0x8000A800u));
  setup->PutParamI(int(0x80008100u), 0);
  setup->PutParamI(int(0x80008200u), 0);
  // Waits for controls that must become enabled before looking at those that must stay disabled.
  // The latter were already disabled by the step before, so checking them first would pass on a
  // page that had not yet followed the change.
  EXPECT_TRUE(settles([&] { return enabled(0x80009100u) && enabled(0x80009200u); }));
  EXPECT_FALSE(enabled(0x80008300u));
  EXPECT_FALSE(enabled(0x80008800u));
}

}  // namespace

namespace {

// ---- the drum kit page -------------------------------------------------------------------------------------

class DrumKitRules : public GlobalRules {
 protected:
  void SetUp() override {
    GlobalRules::SetUp();
    if (HasFatalFailure()) return;
    page = Build<GlobalDrumKitLayer>("GlobalDrumKitLayer");
  }
  void KeyChase(bool on) {
    CLumControl* chase = Control(page, GlobalDrumKitLayer::kKeyChaseId);
    // A press toggles the switch, so it is pressed just when its state differs from the one
    // wanted. Calling this twice with the same value changes nothing.
    if ((chase->GetIntValue() != 0) != on) page->OnLumCtrlMouseLButtonDown(chase, 2, 2, 0);
  }
  void PlayAtInstrument(std::initializer_list<uint8_t> bytes) {
    const std::vector<uint8_t> m(bytes);
    sim.SendRaw(m.data(), m.size());
  }
  // Waits until the page has a key queued, then lets its idle tick apply it.
  void SettleOn(int key) {
    // A wrong key is reported as a failure that names the key the page stayed on, and the test
    // goes on.
    EXPECT_TRUE(compat::PumpEventsUntil(
        [&] {
          page->Idle(16);
          return page->GetCurrentKey() == key;
        },
        testsupport::kGenerousMillis))
        << "the page stays on " << page->GetCurrentKey();
  }
  GlobalDrumKitLayer* page = nullptr;
};

TEST_F(DrumKitRules, OpensOnMiddleCAndTypedKeysMoveIt) {
  EXPECT_EQ(page->GetCurrentKey(), 60);
  EXPECT_EQ(TextOf(Control(page, GlobalDrumKitLayer::kKeyFieldId)), "C4");
  // A kit parameter's id holds the key in the bits from 8 up and the key's own parameter in the
  // low byte. For key 60 the ids start at 60 << 8 = 0x3C00.
  EXPECT_EQ(BoundTo(page, GlobalDrumKitLayer::SampleSub(1, 0)), 60 << 8 | GlobalDrumKitLayer::SampleSub(1, 0));
  // The field takes note names as well as numbers. C-1 is note 0 and C4 is 60, so C2 is 36 and G9
  // is 127; the numbers 0 and 127 are the two ends of the range.
  const struct {
    const char* typed;
    int key;
  } cases[] = {{"C2", 36}, {"100", 100}, {"0", 0}, {"G9", 127}};
  for (const auto& c : cases) {
    std::string typed = c.typed;
    page->OnLumCtrlPtrValueChanged(Control(page, GlobalDrumKitLayer::kKeyFieldId), typed.data());
    page->Idle(16);
    EXPECT_EQ(page->GetCurrentKey(), c.key) << c.typed;
    EXPECT_EQ(model->GetDrumKits()->GetSelection().second, unsigned(c.key));
    // The page and its tabs edit the key now shown.
    EXPECT_EQ(BoundTo(page, GlobalDrumKitLayer::SampleSub(1, 0)) >> 8, c.key);
    // The tabs hold controls of their own, so one on tab 3 is checked too. A tab left on the old
    // key would edit a different key from the one shown.
    EXPECT_EQ(page->GetTab(3)->GetParameterIdByControl(Control(page->GetTab(3), 0x0A)).paramId, c.key << 8 | 0x0A);
  }
}

TEST_F(DrumKitRules, KeyChaseFollowsNotesPlayedAtTheInstrumentAndTheHost) {
  // A note-on for key 40. With key chase off nothing will happen that could be waited for, so the
  // test lets a fixed time pass before it looks.
  PlayAtInstrument({0x90, 40, 100});
  compat::PumpEventsFor(compat::TimeoutMillis(200));  // a note it would chase has had time to come
  page->Idle(16);
  EXPECT_EQ(page->GetCurrentKey(), 60) << "key chase is off";
  KeyChase(true);
  PlayAtInstrument({0x90, 40, 100});
  SettleOn(40);
  // Notes between two idle ticks: the last one counts; velocity 0 too.
  page->OnMidiIn(0x90, 50, 90);
  // 0x99 is a note-on on another channel, which counts as well. Velocity 0 often stands for a
  // note-off in MIDI, but here it still moves the page, so 52 replaces the 50 queued just before.
  page->OnMidiIn(0x99, 52, 0);
  page->OnMidiIn(0x80, 70, 0);  // a note-off moves nothing
  page->Idle(16);
  EXPECT_EQ(page->GetCurrentKey(), 52);
  page->Hide(false);
  page->OnMidiIn(0x90, 30, 90);
  page->Show(false);
  page->Idle(16);
  // Checks just that the note played while hidden was dropped. Which key the page has after being
  // shown again is left open.
  EXPECT_NE(page->GetCurrentKey(), 30) << "a hidden page does not chase";
}

TEST_F(DrumKitRules, KitsBeyondTheSectionsAreNotEditedInstead) {
  Q52230::IGlobalArraySection* kits = model->GetDrumKits();
  page->ChangeSelectedDrumKit(5);
  EXPECT_EQ(kits->GetSelection().first, 5u);
  // A program's preset kit (48 and up) is none of the section's: the page stays on its kit, not on kit 47.
  page->ChangeSelectedDrumKit(50);
  EXPECT_EQ(kits->GetSelection().first, 5u);
  // The section reports another kit chosen (its kit selector): the page takes it at its idle tick.
  kits->PutParamI(60 << 8 | GlobalDrumKitLayer::kKitSub, 12);
  Tick(page);
  Tick(page);
  EXPECT_EQ(kits->GetSelection().first, 12u);
}

TEST_F(DrumKitRules, ShownInProgramModeItEditsTheProgramsKit) {
  // The cases run in order on one page and the last depends on the one before: the second moves
  // the page to kit 9, the third back to 7, and the preset kit 52 of the fourth then leaves it on
  // 7.
  const struct {
    int oscMode, osc, kit1, kit2, shown;
  } cases[] = {
      {2, 1, 7, 9, 7},    // drums: oscillator 1's kit
      {3, 2, 7, 9, 9},    // double drums, oscillator 2 edited: its kit
      {3, 1, 7, 9, 7},    // double drums, oscillator 1 edited
      {2, 1, 52, 9, 7},   // a preset kit: the page keeps the kit it has
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.oscMode << " osc " << c.osc << " kit " << c.kit1);
    ASSERT_TRUE(Section(3, 0)->PutParamIEx(0, c.oscMode, Q52230::PUTFLAG_OVERRIDE, Q52230::eChgEdit) >= 0);
    // Parameters 0x302 and 0x1302 hold the kits of oscillators 1 and 2. Both are set in every
    // case, so taking the wrong oscillator's kit shows up as a wrong number.
    Section(3, 0x302)->PutParamIEx(0x302, c.kit1, Q52230::PUTFLAG_OVERRIDE, Q52230::eChgEdit);
    Section(3, 0x1302)->PutParamIEx(0x1302, c.kit2, Q52230::PUTFLAG_OVERRIDE, Q52230::eChgEdit);
    model->SetProgOsc(Q52230::eProgOscSel(c.osc));
    sim.SendModeChange(3);
    ASSERT_TRUE(compat::PumpEventsUntil([&] { return model->GetMode() == 3; }, testsupport::kGenerousMillis));
    // The page takes over the program's kit when it is shown. It is already showing, so it is
    // hidden first to make each case a fresh showing.
    page->Hide(false);
    page->Show(false);
    Tick(page);
    Tick(page);
    EXPECT_EQ(model->GetDrumKits()->GetSelection().first, unsigned(c.shown));
  }
}

// ---- the arpeggio pattern page -----------------------------------------------------------------------------

class ArpRules : public GlobalRules {
 protected:
  static constexpr int kMode = 9;
  void SetUp() override {
    GlobalRules::SetUp();
    if (HasFatalFailure()) return;
    page = Build<GlobalArpeggioPatternLayer>("GlobalArpeggioPatternLayer");
    // A preset pattern has its step controls disabled. A change sent from the instrument also
    // needs a user pattern: its number is the selection less the count of presets, which would
    // wrap around below zero for a preset.
    Select(GlobalArpeggioPatternLayer::kFirstUserPattern);
  }
  void Select(int pattern) {
    page->ChangeSelectedArpPattern(pattern);
    Tick(page);
  }
  Q52230::ISection* Patterns() { return model->GetArpPatterns(); }
  GlobalArpeggioPatternLayer* page = nullptr;
};

TEST_F(ArpRules, AStepEditedOnTheGridReachesTheInstrument) {
  const int step = 3, row = 0;  // the top tone of step 4
  // One number serves as the id of the grid's control and of the parameter it edits.
  const int pid = GlobalArpeggioPatternLayer::CellId(step, row);
  const int before = Patterns()->GetParamI(pid);
  CLumControl* cell = Control(page, pid);
  cell->OnLumMouseLButtonDown(nullptr, 2, 2, 0);
  cell->OnLumMouseLButtonUp(nullptr, 2, 2, 0);
  EXPECT_EQ(Patterns()->GetParamI(pid), 1 - before);
  EXPECT_TRUE(Took(kPatterns, pid));
  // Receiving the message is not enough: the row is read from the instrument's memory (first) and
  // the model's image (second), and both must hold the switched tone. A row that cannot be read
  // counts as not there yet, so the wait runs out and fails.
  EXPECT_TRUE(compat::PumpEventsUntil(
      [&] {
        const auto values = RowValues(kPatterns, pid);
        return values && values->first == values->second && values->first == 1 - before;
      },
      testsupport::kGenerousMillis));
  // A tone switched at the instrument makes its step the current one.
  SendFromInstrument(kPatterns, GlobalArpeggioPatternLayer::CellId(9, 5), 1);
  ASSERT_TRUE(Notified(page, GlobalArpeggioPatternLayer::CellId(9, 5)));
  page->Idle(16);
  EXPECT_EQ(page->GetCurrentStep(), 9);
  // The step controls are bound again for the new step: the step stands above the low byte, so the
  // gate of step 9 has the id 9 << 8 | 7 = 0x907.
  EXPECT_EQ(page->GetParameterIdByControl(Control(page, GlobalArpeggioPatternLayer::kGate)).paramId, 9 << 8 | 7);
}

TEST_F(ArpRules, StepControlsFollowThePatternAndTheTypedStep) {
  const auto enabled = [&] {
    return Control(page, GlobalArpeggioPatternLayer::kStepSliderId)->IsEnabled() &&
           Control(page, GlobalArpeggioPatternLayer::kStepFieldId)->IsEnabled();
  };
  EXPECT_TRUE(enabled());
  // This global parameter chooses the pattern: 3 is a preset and 5, further down, a user pattern.
  // Going there and back shows that the controls are enabled again too.
  model->GetGlobal()->PutParamI(0x7300, 3);
  Tick(page);
  Tick(page);
  EXPECT_FALSE(enabled()) << "a preset pattern";
  model->GetGlobal()->PutParamI(0x7300, 5);
  Tick(page);
  Tick(page);
  EXPECT_TRUE(enabled());
  // Typed steps count from 1, so "12" is step 11. A number past the end goes to the last step:
  // "60" gives 47, and the field then shows 48 instead of what was typed.
  const struct {
    const char* typed;
    int step;
  } cases[] = {{"1", 0}, {"60", 47}, {"12", 11}};
  for (const auto& c : cases) {
    std::string typed = c.typed;
    page->OnLumCtrlPtrValueChanged(Control(page, GlobalArpeggioPatternLayer::kStepFieldId), typed.data());
    EXPECT_EQ(page->GetCurrentStep(), c.step) << c.typed;
    EXPECT_EQ(TextOf(Control(page, GlobalArpeggioPatternLayer::kStepFieldId)), std::to_string(c.step + 1));
  }
}

TEST_F(ArpRules, TheGridShowsLengthToneModeAndLegato) {
  Patterns()->PutParamI(GlobalArpeggioPatternLayer::kToneMode, 0);
  Patterns()->PutParamI(GlobalArpeggioPatternLayer::kLength, 8);
  Patterns()->PutParamI(5 << 8 | GlobalArpeggioPatternLayer::kGate, 50);
  Patterns()->PutParamI(2 << 8 | GlobalArpeggioPatternLayer::kGate, GlobalArpeggioPatternLayer::kLegato);
  Tick(page);
  // With a length of 8, steps 0 to 7 are played, so 7 is the last with a plain image and 8 the
  // first with the "_D" one. Step 2 has a legato gate and gets a square where the others have
  // circles. Step 47 is the far end of the grid.
  const struct {
    int step;
    const char* image;
  } cases[] = {{0, "Switch_Arp_SolidCircle"}, {2, "Switch_Arp_SolidSquare"}, {7, "Switch_Arp_SolidCircle"},
               {8, "Switch_Arp_SolidCircle_D"}, {47, "Switch_Arp_SolidCircle_D"}};
  for (const auto& c : cases) EXPECT_STREQ(page->CellImageName(c.step), c.image) << "step " << c.step;
  // The tone mode swaps solid images for framed ones and leaves the rest alone: step 2 keeps its
  // square and step 9, past the length, keeps its "_D".
  Patterns()->PutParamI(GlobalArpeggioPatternLayer::kToneMode, 1);
  Tick(page);
  EXPECT_STREQ(page->CellImageName(2), "Switch_Arp_FrameSquare");
  EXPECT_STREQ(page->CellImageName(9), "Switch_Arp_FrameCircle_D");
}

TEST_F(ArpRules, FixedNotesTakeNamesAndNumbers) {
  Patterns()->PutParamI(GlobalArpeggioPatternLayer::kToneMode, 1);  // fixed notes editable
  Tick(page);
  const int pid = 2 << 8 | GlobalArpeggioPatternLayer::kFixedNote;
  // Names and plain numbers are both accepted, on the same scale as elsewhere: C4 is 60 and C-1 is
  // 0. A number over the top note is held at 127.
  const struct {
    const char* typed;
    int note;
  } cases[] = {{"C4", 60}, {"200", 127}, {"64", 64}, {"C-1", 0}};
  for (const auto& c : cases) {
    std::string typed = c.typed;
    page->OnLumCtrlPtrValueChanged(Control(page, pid), typed.data());
    EXPECT_EQ(Patterns()->GetParamI(pid), c.note) << c.typed;
  }
}

}  // namespace
