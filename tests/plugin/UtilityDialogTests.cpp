// The copy, swap, initialise, rotate and reset dialogs against the simulated instrument: for each, its
// controls set through its handlers send exactly the command and arguments expected and the instrument's
// memory follows; protected memory shows the protect box and sends nothing; the number fields' and lists'
// rules; each family opened from the utility menu, drawn, and closed once.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>

#include "Source/Common/Controls/XEDropdownList.h"
#include "Source/Common/Controls/XEStaticText.h"
#include "Source/Common/Layers/framework/EditTabPageLayerBase.h"
#include "Source/Common/Layers/dialogs/UtilityDialogs.h"
#include "compat/window/WindowToolbox.h"
#include "framework/LumWindow.h"
#include "model/EnumConverters.h"
#include "model/Section.h"
#include "model/TrackSection.h"
#include "model/XEUtils.h"
#include "synth/RemoteSynthCommands.h"
#include "tests/plugin/EditorWindowFixture.h"
#include "tests/support/RemoteSynthProxy.h"
#include "tests/support/TestWindows.h"

using namespace Q52230;
using compat::headless::ExpectAlert;
using testsupport::ExecutedCommand;
using Block = std::vector<uint8_t>;

namespace {

// Title that StopBox expects in front of the text of an alert.
constexpr const char* kCaption = "Zemra Plug-In Editor";
// Question put before a copy that would replace a song's contents. The tests script answer 1 to go
// on and answer 2 to decline.
constexpr const char* kDeleteSongEvents = "This operation will delete the song events.";

// Copies a range out of a record. A range that runs past the end gives an empty block instead of a
// read out of bounds: offset 8 with length 4 in a 10-byte block needs 12 bytes and returns
// nothing.
Block Slice(const Block& b, size_t offset, size_t length) {
  return offset + length <= b.size() ? Block(b.begin() + long(offset), b.begin() + long(offset + length)) : Block{};
}

// Fixture that builds one dialog at a time directly on the editor's window and drives it through
// its handlers. The dialog talks to a proxy around the real synth model, which records each
// command, so a test can compare both the command and its effect on the instrument.
class UtilityDialogs : public plugintest::EditorWindow {
 protected:
  void SetUp() override {
    EditorWindow::SetUp();
    if (HasFatalFailure()) return;
    // The proxy wraps the synth that the base SetUp provides, so it is created after it, and not
    // at all when that setup failed.
    proxy = std::make_unique<testsupport::RemoteSynthProxy>(synth);
  }
  void TearDown() override {
    // The dialog is a layer of the editor's window and holds a pointer to the proxy, so it has to
    // go before the base class takes the window down.
    Close();
    EditorWindow::TearDown();
  }

  // A dialog on the editor's window over the recording synth model, run as the main window runs it.
  template <class T, class... Arg>
  T* Open(Arg... arg) {
    // Only one dialog is kept, so the one from the previous case is removed first. A page pointer
    // returned by an earlier Open is dangling from here on.
    Close();
    auto* page = new T(proxy.get(), arg..., std::string("Dialog"));
    CLumBmp* back = ResourceManager::GetInstance()->LoadImage("Background_BlueBrowser_Small");
    EXPECT_TRUE(page->Create(CTabPageLayerCreateParam{0, 0, back}, layer->GetParentWindow()));
    // DoModal returns with the dialog still open, which is what lets the test set controls
    // afterwards and look at IsModal() after OK.
    page->DoModal();
    dialog = page;
    // Forgets whatever was recorded up to here, so the list holds only what the test's own actions
    // cause.
    proxy->commands.clear();
    return page;
  }
  // Takes the layer out of the window before destroying and deleting it, so the window keeps no
  // pointer to a deleted layer. Clearing the member makes a second call harmless, which Open and
  // TearDown rely on.
  void Close() {
    if (!dialog) return;
    if (CLumWindow* window = dialog->GetParentWindow()) window->RemoveLayer(dialog, false);
    dialog->Destroy();
    delete dialog;
    dialog = nullptr;
  }

  CLumControl* Control(int id) {
    // A missing dialog or control is a non-fatal failure and yields null, so every caller checks
    // the pointer before using it and the test runs on.
    CLumControl* c = dialog ? dialog->GetControlById(id, 0) : nullptr;
    EXPECT_TRUE(c) << "no control " << id;
    return c;
  }
  // A list's choice or a number field's step: the control holds the value, then reports it.
  void Set(int id, int value) {
    if (CLumControl* c = Control(id)) {
      // The handler may correct the value just stored, for example when a last key falls below the
      // first. Tests therefore read the result back with Value or Text instead of assuming the
      // number they set.
      c->SetIntValue(value, false);
      dialog->OnLumCtrlIntValueChanged(c, value);
    }
  }
  void Type(int id, const std::string& text) {
    // Hands the text over as an edit field reports it. The handler takes a non-const pointer,
    // hence the cast; the string lives only for the duration of this call.
    if (CLumControl* c = Control(id)) dialog->OnLumCtrlPtrValueChanged(c, const_cast<char*>(text.c_str()));
  }
  // A check box reports a press with bit 31 set and leaves the change to the page.
  void Tick(int id) {
    // The reported number is the box's present value with bit 31 added: an unticked box sends
    // 0x80000000, a ticked one 0x80000001. Since the page does the toggling, two calls bring the
    // box back to where it was.
    if (CLumControl* c = Control(id))
      dialog->OnLumCtrlIntValueChanged(c, int(0x80000000u | unsigned(c->GetIntValue())));
  }
  void Press(int id) {
    // Calls the page's mouse handler directly, without a hit test by the window. The menu tests
    // further down use real clicks on the editor instead.
    if (CLumControl* c = Control(id)) dialog->OnLumCtrlMouseLButtonDown(c, 1, 1, 0);
  }
  int Value(int id) {
    CLumControl* c = Control(id);
    // A missing control reads as -1, on top of the failure that Control has already reported.
    return c ? c->GetIntValue() : -1;
  }
  bool Enabled(int id) {
    CLumControl* c = Control(id);
    return c && c->IsEnabled();
  }
  std::string Text(int id) {
    CLumControl* c = Control(id);
    // Static texts give their string through GetText; for other controls the pointer value is read
    // as a C string, and a null pointer counts as an empty text.
    if (auto* s = dynamic_cast<XEStaticText*>(c)) return s->GetText();
    return c && c->GetPtrValue() ? static_cast<const char*>(c->GetPtrValue()) : "";
  }
  std::string Item(int id, int index) {
    std::string text;
    // Reads one row of a drop-down list without selecting it, so no handler runs. A control of
    // another kind gives an empty string.
    if (auto* list = dynamic_cast<XEDropdownList*>(Control(id))) list->GetItemText(text, index);
    return text;
  }
  static std::string LastModal() {
    const auto& log = compat::headless::ModalLog();
    // The log grows with each box shown, so the last entry is the newest. Tests also compare its
    // size before and after an action to prove that exactly one box appeared.
    return log.empty() ? "" : log.back();
  }
  static std::string StopBox(const std::string& text) {
    // Builds the log line of a stop alert. "Copy OSC Error!" becomes "alert (stop): Zemra Plug-In
    // Editor | Copy OSC Error! [OK]".
    return std::string("alert (stop): ") + kCaption + " | " + text + " [OK]";
  }

  // Waits until the instrument holds the record as the editor does; returns the instrument's bytes.
  template <class Record>
  Block Arrived(const Record& record) {
    // Both sides are read afresh at each try, because the data reaches the instrument some time
    // after the command. Agreement alone does not prove that the command did anything, so most
    // checks also compare with a source or with the bytes from before.
    EXPECT_TRUE(testsupport::WaitFor([&] { return AtInstrument(record) == Bytes(record); }))
        << "the instrument's record differs from the editor's";
    return AtInstrument(record);
  }

  // One dialog of the table: how it is opened and set, what it must send, and what the instrument then
  // holds (`expect` runs before OK and returns the check to run after it).
  struct Case {
    const char* name;
    std::function<UtilityDialogBase*()> open;
    std::function<void()> set;
    // The one command OK must execute: its code, four arguments and whether it was given a status
    // to report to. The meaning of the arguments depends on the code.
    ExecutedCommand sent;
    // Text of the question that OK must raise first, answered with button 1; null when no box may
    // appear.
    const char* question;
    std::function<std::function<void()>()> expect;
  };
  // Plays each case in a fixed order: open, set, record the state from before, press OK, compare
  // the commands, then check the instrument. An ASSERT that fails leaves the remaining cases
  // unrun.
  void Run(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      UtilityDialogBase* page = c.open();
      ASSERT_TRUE(page);
      c.set();
      // Has to run before OK, since this is where the case copies the source or the old
      // destination. Read after the command, a destination would be compared with itself.
      const std::function<void()> check = c.expect();
      if (c.question) ExpectAlert(c.question, 1);
      Press(UtilityDialogBase::kIdOK);
      // The whole list is compared, so a second command or a missing one fails as well as a wrong
      // argument.
      ASSERT_EQ(std::vector<ExecutedCommand>{c.sent}, proxy->commands);
      EXPECT_FALSE(page->IsModal()) << "OK left the dialog open";
      check();
      // A scripted answer left over means that the expected question was never shown.
      EXPECT_EQ(0u, compat::headless::PendingScriptEntries());
    }
  }

  // Open dialogs hold a bare pointer to this object, so it must outlive them; TearDown closes the
  // dialog while the proxy still exists.
  std::unique_ptr<testsupport::RemoteSynthProxy> proxy;
  // Owned by the fixture and deleted in Close. It stays valid after OK ends the modal state, so
  // tests can still query its controls.
  CTabPageLayer* dialog = nullptr;
};

}  // namespace

namespace testsupport {
// Lives in the namespace of ExecutedCommand because GoogleTest finds it by argument-dependent
// lookup. The last three arguments print in hex since many pack two numbers into one, as 0x0301
// does for source 3 and destination 1; std::dec puts the stream back for the text that follows.
void PrintTo(const ExecutedCommand& c, std::ostream* os) {
  *os << "{" << c.code << ", " << c.a1 << ", 0x" << std::hex << c.a2 << ", 0x" << c.a3 << ", 0x" << c.a4 << std::dec
      << (c.withStatus ? ", status" : "") << "}";
}
}  // namespace testsupport

namespace {

// ---- the command table ----------------------------------------------------------------------------------

TEST_F(UtilityDialogs, ProgramDialogsSendTheirCommandsAndTheInstrumentFollows) {
  // The dialogs choose their source type from the current mode. The expected commands below carry
  // type 0, which holds only in program mode.
  ASSERT_EQ(eModeProgPlay, synth->GetSoundMode());
  CHUNK_REMOTESYNTH* image = Image();
  // Cuts one oscillator out of a program record. The index counts from 0 and the blocks follow one
  // another, so oscillator 1 begins SIZE_PROG_PCMOSC bytes after oscillator 0.
  const auto oscOf = [](const Block& p, int osc) {
    return Slice(p, OFS_PROG_OSC1 + SIZE_PROG_PCMOSC * osc, SIZE_PROG_PCMOSC);
  };
  const auto ifxOf = [](const Block& p, int slot) { return Slice(p, OFS_FX_FIRST + SIZE_FXSET * slot, SIZE_FXSET); };
  // The arpeggiator of a program with no tempo of its own cannot be copied.
  int arpSource = 0;
  // Looks in bank 1 for the first program with a non-zero byte in its two-byte tempo and stops at
  // 127 at the latest. If programs 0 to 2 have a zero tempo and program 3 does not, the copy below
  // uses 3.
  while (arpSource < 127 && image->prog[1][arpSource].b[OFS_PROG_TEMPO] == 0 &&
         image->prog[1][arpSource].b[OFS_PROG_TEMPO + 1] == 0)
    ++arpSource;
  // What changed in the edit buffer reached the instrument.
  const auto editBufferArrives = [&] {
    // Serves the copies whose exact result is not compared. The bytes are captured by value before
    // OK, because the edit buffer itself is what the command changes.
    const Block before = Bytes(image->progEdit);
    return [&, before] { EXPECT_NE(before, Arrived(image->progEdit)) << "nothing changed"; };
  };
  // Element copies send bank, number, source and destination as separate arguments. Effect copies
  // put the source type first and pack the last two together: source 3 and destination 1 become (3
  // << 8) | 1 = 0x0301.
  Run({
      {"copy oscillator",
       [&] { return Open<CopyOSCBrowser>(); },
       [&] {
         Set(CopyOSCBrowser::kIdBank, 1);
         Type(CopyOSCBrowser::kIdNumber, "7");
         Set(CopyOSCBrowser::kIdSource, 1);
         Set(CopyOSCBrowser::kIdDestination, 0);
       },
       {6, 1, 7, 1, 0, false},
       nullptr,
       [&] {
         const Block source = oscOf(Bytes(image->prog[1][7]), 1);
         return [&, source] { EXPECT_EQ(source, oscOf(Arrived(image->progEdit), 0)); };
       }},
      {"copy EG",
       [&] { return Open<CopyEGBrowser>(); },
       [&] {
         // The bank is left untouched, so the command carries 0 for it.
         Type(CopyEGBrowser::kIdNumber, "3");
         Set(CopyEGBrowser::kIdSource, 1);
         Set(CopyEGBrowser::kIdDestination, 3);
       },
       {8, 0, 3, 1, 3, false},
       nullptr,
       editBufferArrives},
      {"copy LFO",
       [&] { return Open<CopyLFOBrowser>(); },
       [&] {
         Set(CopyLFOBrowser::kIdBank, 2);
         Type(CopyLFOBrowser::kIdNumber, "100");
         Set(CopyLFOBrowser::kIdSource, 4);
         Set(CopyLFOBrowser::kIdDestination, 2);
       },
       {9, 2, 100, 4, 2, false},
       nullptr,
       editBufferArrives},
      {"copy insert effect",
       [&] { return Open<CopyIFXBrowserLayer>(1); },
       [&] {
         Set(CopyIFXBrowserLayer::kIdBank, 1);
         Set(CopyIFXBrowserLayer::kIdNumber, 5);
         Set(CopyIFXBrowserLayer::kIdSource, 3);
         Set(CopyIFXBrowserLayer::kIdDestination, 1);
       },
       {15, 0, 1, 5, 0x0301, false},
       nullptr,
       [&] {
         // The source list counts slots from 1, its 0 standing for all of them, so source 3 is the
         // slot with index 2. The destination counts from 0, so its 1 is index 1.
         const Block source = ifxOf(Bytes(image->prog[1][5]), 2);
         return [&, source] { EXPECT_EQ(source, ifxOf(Arrived(image->progEdit), 1)); };
       }},
      {"swap insert effects",
       [&] { return Open<SwapIFXBrowserLayer>(1); },
       [&] {
         Set(SwapIFXBrowserLayer::kIdFirst, 0);
         Set(SwapIFXBrowserLayer::kIdSecond, 4);
       },
       {16, 0, 4, 0, 0, false},
       nullptr,
       [&] {
         // A swap has no untouched source to compare with, so the whole buffer is kept and each of
         // the two slots is looked for in the other's old place.
         const Block before = Bytes(image->progEdit);
         return [&, before] {
           const Block after = Arrived(image->progEdit);
           EXPECT_EQ(ifxOf(before, 4), ifxOf(after, 0));
           EXPECT_EQ(ifxOf(before, 0), ifxOf(after, 4));
         };
       }},
      {"copy master effect",
       [&] { return Open<CopyMFXBrowserLayer>(1); },
       [&] {
         Set(CopyMFXBrowserLayer::kIdBank, 3);
         Set(CopyMFXBrowserLayer::kIdNumber, 9);
         Set(CopyMFXBrowserLayer::kIdSource, 3);
         Set(CopyMFXBrowserLayer::kIdDestination, 2);
       },
       {17, 0, 3, 9, 0x0302, false},
       nullptr,
       editBufferArrives},
      {"swap master effects",
       [&] { return Open<SwapMFXBrowserLayer>(1); },
       [&] {
         Set(SwapMFXBrowserLayer::kIdFirst, 0);
         Set(SwapMFXBrowserLayer::kIdSecond, 2);
       },
       {18, 0, 2, 0, 0, false},
       nullptr,
       editBufferArrives},
      {"copy arpeggiator",
       [&] { return Open<CopyARPBrowserLayer>(1); },
       [&] {
         Set(CopyARPBrowserLayer::kIdBank, 1);
         Type(CopyARPBrowserLayer::kIdNumber, std::to_string(arpSource));
       },
       {12, 0, 1, arpSource, 0, false},
       nullptr,
       [&] {
         const Block source = Slice(Bytes(image->prog[1][arpSource]), OFS_ARP_A, SIZE_ARP);
         return [&, source] { EXPECT_EQ(source, Slice(Arrived(image->progEdit), OFS_ARP_A, SIZE_ARP)); };
       }},
      {"copy drum track with the program's settings",
       [&] { return Open<CopyDrumTrkBrowserLayer>(1); },
       [&] {
         // The ticked box is what sets the last argument to 1; the bank and number go before it as
         // 1 and 11.
         Tick(CopyDrumTrkBrowserLayer::kIdSource);
         Set(CopyDrumTrkBrowserLayer::kIdBank, 1);
         Set(CopyDrumTrkBrowserLayer::kIdNumber, 11);
       },
       {13, 0, 1, 11, 1, false},
       nullptr,
       [&] {
         const Block source = Slice(Bytes(image->prog[1][11]), OFS_DRUMTRACK, SIZE_DRUMTRACK);
         return [&, source] { EXPECT_EQ(source, Slice(Arrived(image->progEdit), OFS_DRUMTRACK, SIZE_DRUMTRACK)); };
       }},
      {"copy tone adjust",
       [&] { return Open<CopyToneAdjustBrowserLayer>(); },
       [&] {
         // This command packs bank and number into one argument: bank 2 and number 20 give (2 <<
         // 8) | 20 = 532.
         Set(CopyToneAdjustBrowserLayer::kIdBank, 2);
         Set(CopyToneAdjustBrowserLayer::kIdNumber, 20);
       },
       {14, 0, (2 << 8) | 20, 0, 0, false},
       nullptr,
       [&] {
         const Block source = Slice(Bytes(image->prog[2][20]), OFS_PROG_TONEADJUST, 64);
         return [&, source] { EXPECT_EQ(source, Slice(Arrived(image->progEdit), OFS_PROG_TONEADJUST, 64)); };
       }},
      {"reset tone adjust",
       [&] { return Open<ResetToneAdjustBrowserLayer>(); },
       [&] { Set(ResetToneAdjustBrowserLayer::kIdHow, 1); },
       {20, 1, 0, 0, 0, false},
       nullptr,
       [&] {
         // Nothing needs saving before OK here: the expected 64 bytes come from a constant table
         // and not from the instrument's memory.
         return [&] {
           const Block defaults(CHUNK_TONEADJUST::init_toneadjust, CHUNK_TONEADJUST::init_toneadjust + 64);
           EXPECT_EQ(defaults, Slice(Arrived(image->progEdit), OFS_PROG_TONEADJUST, 64));
         };
       }},
  });
}

TEST_F(UtilityDialogs, CombinationAndMultiDialogsSendTheirCommandsAndTheInstrumentFollows) {
  CHUNK_REMOTESYNTH* image = Image();
  // Cuts one timbre out of a combination record. The same helper serves the stored combinations
  // and the edit buffer, as both have the same layout.
  const auto timbreOf = [](const Block& record, int t) {
    return Slice(record, OFS_COMBI_TIMBRE + SIZE_TIMBRE * t, SIZE_TIMBRE);
  };
  // Makes the expect function of a case for whichever edit buffer it is given. The outer call
  // copies the bytes before OK; the inner one waits for the instrument and demands a difference.
  const auto changes = [&](auto& record) {
    return [&] {
      const Block before = Bytes(record);
      return [&, before] { EXPECT_NE(before, Arrived(record)) << "nothing changed"; };
    };
  };
  // Showing a combination page changes the synth's mode, and the dialogs opened next take their
  // source type and destination buffer from it. The assertion stops the test if the mode did not
  // follow.
  ShowPage(eModeCombiPlay, 0);
  ASSERT_EQ(eModeCombiPlay, synth->GetSoundMode());
  Run({
      {"copy from program, effects only",
       [&] { return Open<CopyFromProgramBrowser>(); },
       [&] {
         // Expected arguments: bank 1 and number 12 packed as 268, then 0x0001 for the ticked
         // effects box. The third packs two timbres: 9, which the drum-track list opens with, in
         // the high byte and the chosen 3 in the low byte. The drum timbre is sent although its
         // box is not ticked.
         Set(CopyFromProgramBrowser::kIdBank, 1);
         Type(CopyFromProgramBrowser::kIdNumber, "12");
         Tick(CopyFromProgramBrowser::kIdEffects);
         Set(CopyFromProgramBrowser::kIdTimbre, 3);
         EXPECT_FALSE(Enabled(CopyFromProgramBrowser::kIdArpWhich));
         EXPECT_FALSE(Enabled(CopyFromProgramBrowser::kIdDrumTimbre));
       },
       {22, (1 << 8) | 12, 0x0001, (9 << 8) | 3, 0, false},
       nullptr,
       [&] {
         const Block effects = Slice(Bytes(image->prog[1][12]), OFS_FX_FIRST, SIZE_FXSET);
         return [&, effects] {
           const Block after = Arrived(image->combiEdit);
           EXPECT_EQ(effects, Slice(after, OFS_FX_FIRST, SIZE_FXSET));
           // The first two bytes of a timbre are the program's number and then its bank, so bank 1
           // number 12 reads as 12, 1.
           EXPECT_EQ((Block{12, 1}), Slice(timbreOf(after, 3), 0, 2)) << "the timbre's program";
         };
       }},
      {"copy arpeggiator B of a combination",
       [&] { return Open<CopyARPBrowserLayer>(1); },
       [&] {
         Set(CopyARPBrowserLayer::kIdBank, 2);
         Set(CopyARPBrowserLayer::kIdNumber, 30);
         // Source 1 is arpeggiator B and destination 0 is A, packed as (1 << 8) | 0 = 0x0100.
         Set(CopyARPBrowserLayer::kIdSource, 1);
         Set(CopyARPBrowserLayer::kIdDestination, 0);
       },
       {12, 1, 2, 30, 0x0100, false},
       nullptr,
       changes(image->combiEdit)},
      {"copy drum track of a combination",
       [&] { return Open<CopyDrumTrkBrowserLayer>(1); },
       [&] { Set(CopyDrumTrkBrowserLayer::kIdNumber, 40); },
       {13, 1, 0, 40, 0, false},
       nullptr,
       [&] {
         const Block source = Slice(Bytes(image->combi[0][40]), OFS_DRUMTRACK, SIZE_DRUMTRACK);
         return [&, source] { EXPECT_EQ(source, Slice(Arrived(image->combiEdit), OFS_DRUMTRACK, SIZE_DRUMTRACK)); };
       }},
      {"copy tone adjust assignments of a timbre",
       [&] { return Open<CopyToneAdjustBrowserLayer>(); },
       [&] {
         Set(CopyToneAdjustBrowserLayer::kIdBank, 1);
         Set(CopyToneAdjustBrowserLayer::kIdNumber, 4);
         Set(CopyToneAdjustBrowserLayer::kIdTimbre, 5);
         Set(CopyToneAdjustBrowserLayer::kIdWhat, 1);
       },
       {14, 1, (1 << 8) | 4, 5, 1, false},
       nullptr,
       [&] {
         // Into the current timbre: the assignments come, their values are off.
         Block expected = Slice(timbreOf(Bytes(image->combi[1][4]), 5), OFS_TIMBRE_TONEADJUST, 64);
         // The block holds 16 entries of 4 bytes. Clearing bytes 2 and 3 of each leaves the
         // assignment in bytes 0 and 1 and turns its value into 0, which is what this kind of copy
         // must produce.
         for (size_t i = 0; i < 16; ++i) expected[4 * i + 2] = expected[4 * i + 3] = 0;
         // The dialog does not name a destination, so the timbre is taken from the low four bits
         // of parameter 0x111, giving 0 to 15. It is read before OK, together with the expected
         // bytes.
         const int current = synth->GetEditBuffer(eModeCombiPlay)->GetParamI(0x111) & 15;
         return [&, expected, current] {
           EXPECT_EQ(expected, Slice(timbreOf(Arrived(image->combiEdit), current), OFS_TIMBRE_TONEADJUST, 64));
         };
       }},
      {"copy all insert effects of a song",
       [&] { return Open<CopyIFXBrowserLayer>(1); },
       [&] {
         Set(CopyIFXBrowserLayer::kIdType, 2);
         // Songs have no banks, so the list is disabled and its first row shows a blank.
         EXPECT_FALSE(Enabled(CopyIFXBrowserLayer::kIdBank));
         EXPECT_EQ(" ", Item(CopyIFXBrowserLayer::kIdBank, 0));
         Set(CopyIFXBrowserLayer::kIdNumber, 1);
         // The source stays at 0, all slots, and that disables the destination. The number 3 set
         // here is still sent, as 0x0003, but the check expects the five slots in their own
         // places, starting at the first.
         Set(CopyIFXBrowserLayer::kIdDestination, 3);
         EXPECT_FALSE(Enabled(CopyIFXBrowserLayer::kIdDestination)) << "all slots go to their own places";
       },
       {15, 2, 0, 1, 0x0003, false},
       nullptr,
       [&] {
         const Block source = Slice(Bytes(image->song[1].timbre), OFS_FX_FIRST, 5 * SIZE_FXSET);
         return [&, source] { EXPECT_EQ(source, Slice(Arrived(image->combiEdit), OFS_FX_FIRST, 5 * SIZE_FXSET)); };
       }},
  });

  // From here on the destination is a song, so the copies in the second table must ask before they
  // replace it.
  ShowPage(eModeMulti, 0);
  ASSERT_EQ(eModeMulti, synth->GetSoundMode());
  Run({
      {"copy from combination",
       [&] { return Open<CopyFromCombiBrowser>(); },
       [&] {
         Set(CopyFromCombiBrowser::kIdBank, 1);
         Set(CopyFromCombiBrowser::kIdNumber, 2);
         Tick(CopyFromCombiBrowser::kIdEffects);
       },
       {19, 1, 2, 1, 0, false},
       kDeleteSongEvents,
       changes(image->seqEdit)},
      {"copy from program into a track with its arpeggiator",
       [&] { return Open<CopyFromProgramBrowser>(); },
       [&] {
         // In a multi the same list speaks of tracks instead of timbres.
         EXPECT_EQ("Track 1", Item(CopyFromProgramBrowser::kIdTimbre, 0));
         Type(CopyFromProgramBrowser::kIdNumber, "5");
         Tick(CopyFromProgramBrowser::kIdArp);
         // Ticking the arpeggiator and choosing the second one gives 0x0101: the tick in the high
         // byte, the choice in the low byte. The effects and drum-track boxes are left alone, so
         // the second argument is 0.
         Set(CopyFromProgramBrowser::kIdArpWhich, 1);
         Set(CopyFromProgramBrowser::kIdTimbre, 2);
       },
       {22, 5, 0, (9 << 8) | 2, 0x0101, false},
       kDeleteSongEvents,
       changes(image->seqEdit)},
      {"copy from song",
       [&] { return Open<CopyFromSongBrowser>(); },
       [&] { Set(CopyFromSongBrowser::kIdNumber, 2); },
       {26, 2, 0, 0, 0, true},
       kDeleteSongEvents,
       [&] {
         // The whole timbre record of song 2 must arrive in the edit buffer, so it is compared in
         // full and not slice by slice.
         const Block source = Bytes(image->song[2].timbre);
         return [&, source] { EXPECT_EQ(source, Arrived(image->seqEdit)); };
       }},
  });

  SCOPED_TRACE("a declined question");
  Open<CopyFromProgramBrowser>();
  Tick(CopyFromProgramBrowser::kIdArp);
  // Answer 2 declines. The dialog must then close without a command and without an error box, so
  // the log may grow by the question alone.
  ExpectAlert(kDeleteSongEvents, 2);
  const size_t shown = compat::headless::ModalLog().size();
  Press(UtilityDialogBase::kIdOK);
  EXPECT_TRUE(proxy->commands.empty());
  EXPECT_EQ(shown + 1, compat::headless::ModalLog().size()) << "a box after the answer";
  EXPECT_FALSE(dialog->IsModal());
}

TEST_F(UtilityDialogs, KitPatternAndScaleDialogsSendTheirCommandsAndTheInstrumentFollows) {
  CHUNK_REMOTESYNTH* image = Image();
  IGlobalArraySection* kits = synth->GetDrumKits();
  IGlobalArraySection* patterns = synth->GetArpPatterns();
  ASSERT_TRUE(kits && patterns);
  // The dialogs below write to the selected kit and the selected pattern, and most of their
  // commands do not name them. These two choices decide which records the checks read: drumkit[5]
  // and arppattern[7].
  kits->PutCurSel(5);
  patterns->PutCurSel(12);  // user pattern 7
  // Cuts a run of neighbouring keys out of a kit. The first key is a note number, so 36 with a
  // count of 3 covers C2 to D2.
  const auto keysOf = [](const Block& kit, int first, int count) {
    return Slice(kit, OFS_DRUMKIT_KEYS + SIZE_DRUMKIT_KEY * first, SIZE_DRUMKIT_KEY * count);
  };
  // Checks only that editor and instrument agree. It serves the rotation, where a pattern of equal
  // steps may rightly look the same afterwards.
  const auto arrives = [&](auto& record) { return [&] { return [&] { Arrived(record); }; }; };
  const auto changes = [&](auto& record) {
    return [&] {
      const Block before = Bytes(record);
      return [&, before] { EXPECT_NE(before, Arrived(record)) << "nothing changed"; };
    };
  };
  // Scales and controller assignments reach the instrument with the global data.
  const auto globalArrives = [&](size_t offset, size_t length) {
    // Compares just the given range of the global data. It first proves that the editor's copy
    // changed and only then sends it, so old bytes that happen to agree cannot pass.
    return [&, offset, length] {
      const Block before = Slice(Bytes(image->global), offset, length);
      return [&, before, offset, length] {
        EXPECT_NE(before, Slice(Bytes(image->global), offset, length)) << "nothing changed";
        // Goes to the synth itself and not through the proxy, so it adds nothing to the recorded
        // commands. Without it the changed global data would not yet be at the instrument.
        ASSERT_TRUE(synth->ExecCommand(28, 0, 0, 0, 0, nullptr));
        EXPECT_TRUE(testsupport::WaitFor(
            [&] { return sim.Read(offset, length) == Slice(Bytes(image->global), offset, length); }));
      };
    };
  };
  Run({
      {"copy drum kit",
       [&] { return Open<CopyDKITBrowserLayer>(1); },
       [&] { Type(CopyDKITBrowserLayer::kIdKit, "3"); },
       {35, 3, 0, 0, 0, true},
       nullptr,
       [&] {
         const Block source = Bytes(image->drumkit[3]);
         return [&, source] { EXPECT_EQ(source, Arrived(image->drumkit[5])); };
       }},
      {"copy key setup",
       [&] { return Open<CopyKeySetupBrowser>(0); },
       [&] {
         // The last key is typed before the first, because a first key cannot go beyond the last.
         // D2, C2 and E2 are notes 38, 36 and 40, and the command carries them as first, last and
         // destination.
         Type(CopyKeySetupBrowser::kIdLast, "D2");
         Type(CopyKeySetupBrowser::kIdFirst, "C2");
         Type(CopyKeySetupBrowser::kIdTo, "E2");
       },
       {36, 36, 38, 40, 0, false},
       nullptr,
       [&] {
         // Keys 36 to 38 go to 40 to 42. The two ranges do not overlap, so the bytes read before
         // OK remain the right expectation.
         const Block keys = keysOf(Bytes(image->drumkit[5]), 36, 3);
         return [&, keys] { EXPECT_EQ(keys, keysOf(Arrived(image->drumkit[5]), 40, 3)); };
       }},
      {"swap key setup",
       [&] { return Open<SwapKeySetupBrowser>(0); },
       [&] {
         Type(SwapKeySetupBrowser::kIdFirst, "C4");
         // Key fields take a note name or a plain number, and the case uses one of each.
         Type(SwapKeySetupBrowser::kIdSecond, "62");
       },
       {37, 60, 62, 0, 0, false},
       nullptr,
       [&] {
         const Block before = Bytes(image->drumkit[5]);
         return [&, before] {
           const Block after = Arrived(image->drumkit[5]);
           EXPECT_EQ(keysOf(before, 60, 1), keysOf(after, 62, 1));
           EXPECT_EQ(keysOf(before, 62, 1), keysOf(after, 60, 1));
         };
       }},
      {"copy arpeggio pattern",
       [&] { return Open<CopyArpPatternBrowserLayer>(1); },
       [&] { Type(CopyArpPatternBrowserLayer::kIdPattern, "2"); },
       {41, 7, 0, 0, 0, false},
       nullptr,
       [&] {
         // The 7 in the command is the source and not the destination: user pattern 2 comes after
         // five other entries in the list, so it is entry 2 + 5 = 7. The destination is the
         // selected entry 12, which is arppattern[7].
         const Block source = Bytes(image->arppattern[2]);
         return [&, source] { EXPECT_EQ(source, Arrived(image->arppattern[7])); };
       }},
      {"copy steps",
       [&] { return Open<ARPCopyStepsBrowser>(0); },
       [&] {
         // The fields count steps from 1 while the command counts from 0: steps 2 to 4 copied to
         // step 10 are sent as 1, 3 and 9. The last step is set first so that the first is not
         // held back by it.
         Set(ARPCopyStepsBrowser::kIdLast, 4);
         Set(ARPCopyStepsBrowser::kIdFirst, 2);
         Type(ARPCopyStepsBrowser::kIdTo, "10");
       },
       {43, 1, 3, 9, 0, false},
       nullptr,
       changes(image->arppattern[7])},
      {"rotate steps",
       [&] { return Open<ARPRotateStepsBrowser>(0); },
       [&] { Set(ARPRotateStepsBrowser::kIdDirection, 1); },
       {46, 1, 0, 0, 0, false},
       nullptr,
       arrives(image->arppattern[7])},
      {"initialise steps",
       [&] { return Open<InitializeStepsBrowser>(0); },
       [&] { Set(InitializeStepsBrowser::kIdType, 1); },
       {42, 1, 0, 0, 0, false},
       nullptr,
       changes(image->arppattern[7])},
      {"copy scale",
       [&] { return Open<CopyScaleBrowser>(); },
       [&] {
         // The three values go out unchanged and in this order: source scale, key, destination
         // scale.
         Set(CopyScaleBrowser::kIdFrom, 25);
         Set(CopyScaleBrowser::kIdKey, 2);
         Set(CopyScaleBrowser::kIdTo, 16);
       },
       {30, 25, 2, 16, 0, false},
       nullptr,
       globalArrives(9430, 128)},
      {"reset controller assignments",
       [&] { return Open<ResetCCAsgnBrowser>(); },
       [&] { Set(ResetCCAsgnBrowser::kIdHow, 1); },
       {31, 1, 0, 0, 0, false},
       nullptr,
       [&] {
         // Overwrites the five assignments with -1 before OK. Had they held the defaults already,
         // a reset that did nothing would pass. The ids have bit 31 set, hence the cast from an
         // unsigned constant.
         for (int k = 0; k < 5; ++k) synth->GetGlobal()->PutParamI(int(0x8000051Du) + k, -1);
         return [&] {
           const int defaults[5] = {14, 22, 23, 24, 25};
           for (int k = 0; k < 5; ++k) EXPECT_EQ(defaults[k], synth->GetGlobal()->GetParamI(int(0x8000051Du) + k));
           ASSERT_TRUE(synth->ExecCommand(28, 0, 0, 0, 0, nullptr));
           EXPECT_TRUE(testsupport::WaitFor([&] { return sim.Read(9225, 5) == Slice(Bytes(image->global), 9225, 5); }));
         };
       }},
  });

  SCOPED_TRACE("a failing command");
  Open<ARPCopyStepsBrowser>(0);
  // The first step and the destination keep their opening value 1, so steps 1 to 48 would be
  // copied onto themselves. The command is executed as 0, 47, 0 and fails, which must give exactly
  // one error box and still close the dialog.
  Set(ARPCopyStepsBrowser::kIdLast, 48);
  ExpectAlert("Copy Arpeggio Step Error!", 1);
  const size_t shown = compat::headless::ModalLog().size();
  Press(UtilityDialogBase::kIdOK);
  EXPECT_EQ((std::vector<ExecutedCommand>{{43, 0, 47, 0, 0, false}}), proxy->commands);
  EXPECT_EQ(shown + 1, compat::headless::ModalLog().size());
  EXPECT_EQ(StopBox("Copy Arpeggio Step Error!"), LastModal());
  EXPECT_FALSE(dialog->IsModal());
}

// ---- write protection -----------------------------------------------------------------------------------

TEST_F(UtilityDialogs, ProtectedMemoryShowsTheProtectBoxAndSendsNothing) {
  // Counts what the instrument hears. It is atomic because the observer runs on the instrument's
  // thread while the test reads and resets it.
  std::atomic<int> received{0};
  sim.SetMessageObserver([&](const std::vector<uint8_t>&) { ++received; });
  // The instrument's thread may still hear the fixture's teardown traffic: the counter must not be seen then.
  struct ObserverOff {
    zemra::sim::SimInstrument& sim;
    // Declared after the counter, so it is destroyed first: the observer is off before the
    // variable it refers to is gone, also when the test returns early.
    ~ObserverOff() { sim.SetMessageObserver(nullptr); }
  } observerOff{sim};
  struct Case {
    eMode mode;
    int protectBit;  // programs, combinations, drum kits, patterns, songs
    std::function<UtilityDialogBase*()> open;
    bool asks;
    const char* text;
  };
  // The bit to set belongs to the memory being written, not to the source. Copying from a
  // combination checks bit 1 when the destination is a combination and bit 4 when it is a song.
  const Case cases[] = {
      {eModeProgPlay, 0, [&] { return Open<CopyToneAdjustBrowserLayer>(); }, false,
       "Copy ToneAdjust Error!\nWrite Protected."},
      {eModeProgPlay, 0, [&] { return Open<ResetToneAdjustBrowserLayer>(); }, false,
       "Reset ToneAdjust Error!\nWrite Protected."},
      {eModeProgPlay, 2, [&] { return Open<CopyDKITBrowserLayer>(1); }, false, "Copy DrumKit Error!\nWrite Protected."},
      {eModeProgPlay, 2, [&] { return Open<CopyKeySetupBrowser>(0); }, false,
       "Copy Key Setup Error!\nWrite Protected."},
      {eModeProgPlay, 2, [&] { return Open<SwapKeySetupBrowser>(0); }, false,
       "Swap Key Setup Error!\nWrite Protected."},
      {eModeProgPlay, 3, [&] { return Open<CopyArpPatternBrowserLayer>(1); }, false,
       "Copy Arpeggio Pattern Error!\nWrite Protected."},
      {eModeProgPlay, 3, [&] { return Open<InitializeStepsBrowser>(0); }, false,
       "Initialize Steps Error!\nWrite Protected."},
      {eModeProgPlay, 3, [&] { return Open<ARPCopyStepsBrowser>(0); }, false,
       "Copy Arpeggio Step Error!\nWrite Protected."},
      {eModeProgPlay, 3, [&] { return Open<ARPRotateStepsBrowser>(0); }, false,
       "Rotate Arpeggio Error!\nWrite Protected."},
      {eModeProgPlay, 4, [&] { return Open<CopyFromSongBrowser>(); }, true, "Copy From Song Error!\nWrite Protected."},
      {eModeCombiPlay, 1, [&] { return Open<CopyFromProgramBrowser>(); }, false,
       "Copy From Program Error!\nWrite Protected."},
      {eModeCombiPlay, 1, [&] { return Open<CopyFromCombiBrowser>(); }, false,
       "Copy From Combi Error!\nWrite Protected."},
      {eModeCombiPlay, 1, [&] { return Open<ResetToneAdjustBrowserLayer>(); }, false,
       "Reset ToneAdjust Error!\nWrite Protected."},
      {eModeMulti, 4, [&] { return Open<CopyToneAdjustBrowserLayer>(); }, false,
       "Copy ToneAdjust Error!\nWrite Protected."},
      {eModeMulti, 4, [&] { return Open<CopyFromCombiBrowser>(); }, true, "Copy From Combi Error!\nWrite Protected."},
  };
  // A reference into the editor's own global data, so the protection is switched without sending
  // anything to the instrument.
  uint8_t& protect = Image()->global.b[OFS_GLOBAL_PROTECT];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Changes the page only when the mode differs; the cases are grouped by mode, which keeps the
    // changes few.
    if (synth->GetMode() != c.mode) ShowPage(c.mode, 0);
    UtilityDialogBase* page = c.open();
    // Set after the dialog is open, so it is the press of OK that must notice the protection.
    protect = uint8_t(1u << c.protectBit);
    // The scripted answers are used in order: the question about the song comes first and the
    // protect box follows it.
    if (c.asks) ExpectAlert(kDeleteSongEvents, 1);
    ExpectAlert(c.text, 1);
    // Reset right before the press, so that messages caused by changing the page or opening the
    // dialog do not count.
    received = 0;
    Press(UtilityDialogBase::kIdOK);
    // Cleared before the next case opens its page, and before the checks, so no protection is left
    // behind.
    protect = 0;
    EXPECT_TRUE(proxy->commands.empty()) << "a command despite the protection";
    EXPECT_EQ(0, received.load()) << "the instrument was sent something";
    EXPECT_EQ(StopBox(c.text), LastModal());
    EXPECT_FALSE(page->IsModal());
  }
}

// ---- the selectors' rules ------------------------------------------------------------------------------

TEST_F(UtilityDialogs, SourceSoundNumbersNamesAndLists) {
  // Gets the expected name from the synth's own data, so the test does not depend on which sounds
  // are loaded.
  const auto name = [&](int mode, int bank, int number) {
    return XEUtils::GetProgramName(synth, eMode(mode), eBankID(bank), number, false, false);
  };
  {
    SCOPED_TRACE("tone-adjust copy in program mode");
    Open<CopyToneAdjustBrowserLayer>();
    EXPECT_EQ(0, Value(CopyToneAdjustBrowserLayer::kIdType));
    EXPECT_FALSE(Enabled(CopyToneAdjustBrowserLayer::kIdTimbre));
    EXPECT_TRUE(Enabled(CopyToneAdjustBrowserLayer::kIdBank));
    // The preset GM banks count from 001.
    const struct {
      int bank;
      const char* typed;
      int stored;
      std::string shown;
    } typed[] = {{7, "200", 127, "128 "}, {2, "200", 127, "127 "}, {7, "Strings", 0, "001 "}, {2, "12abc", 12, "012 "}};
    for (const auto& t : typed) {
      // The bank is set before the number because it decides how typed digits are read. In bank 7,
      // counted from 001, "200" is limited to 127 and shown as 128; in bank 2 the same 127 is
      // shown as 127. Text without leading digits falls to the lowest number, and "12abc" is read
      // as 12.
      Set(CopyToneAdjustBrowserLayer::kIdBank, t.bank);
      Type(CopyToneAdjustBrowserLayer::kIdNumber, t.typed);
      EXPECT_EQ(t.stored, Value(CopyToneAdjustBrowserLayer::kIdNumber)) << t.typed;
      EXPECT_EQ(t.shown + name(eModeProgPlay, t.bank, t.stored), Text(CopyToneAdjustBrowserLayer::kIdNumber))
          << t.typed;
    }
    // A type change swaps the timbre list's texts and label and keeps its choice.
    auto* page = static_cast<CopyToneAdjustBrowserLayer*>(dialog);
    Set(CopyToneAdjustBrowserLayer::kIdType, 1);
    EXPECT_TRUE(Enabled(CopyToneAdjustBrowserLayer::kIdTimbre));
    // Index 6 is the seventh entry, shown as "Timbre 7" or as a track, and it must survive both
    // type changes below.
    Set(CopyToneAdjustBrowserLayer::kIdTimbre, 6);
    Set(CopyToneAdjustBrowserLayer::kIdType, 2);
    EXPECT_EQ("Track", page->GetTimbreLabel());
    EXPECT_EQ("Track 16", Item(CopyToneAdjustBrowserLayer::kIdTimbre, 15));
    EXPECT_EQ(6, Value(CopyToneAdjustBrowserLayer::kIdTimbre));
    EXPECT_FALSE(Enabled(CopyToneAdjustBrowserLayer::kIdBank));
    Set(CopyToneAdjustBrowserLayer::kIdType, 1);
    EXPECT_EQ("Timbre", page->GetTimbreLabel());
    EXPECT_EQ("Timbre 7", Item(CopyToneAdjustBrowserLayer::kIdTimbre, 6));
    EXPECT_EQ(6, Value(CopyToneAdjustBrowserLayer::kIdTimbre));
    EXPECT_TRUE(Enabled(CopyToneAdjustBrowserLayer::kIdBank));
  }
  {
    SCOPED_TRACE("master-effect copy keeps a bank the new type has");
    Open<CopyMFXBrowserLayer>(1);
    Set(CopyMFXBrowserLayer::kIdType, 1);
    // Bank 3 exists for both types, so it survives the change to programs. Bank 12 exists only for
    // programs and becomes 3 when the type goes back to combinations.
    Set(CopyMFXBrowserLayer::kIdBank, 3);
    Set(CopyMFXBrowserLayer::kIdType, 0);
    EXPECT_EQ(3, Value(CopyMFXBrowserLayer::kIdBank));
    Set(CopyMFXBrowserLayer::kIdBank, 12);
    Set(CopyMFXBrowserLayer::kIdType, 1);
    EXPECT_EQ(3, Value(CopyMFXBrowserLayer::kIdBank));
    EXPECT_FALSE(Enabled(CopyMFXBrowserLayer::kIdDestination)) << "the source is all master effects";
    // Naming a single source effect makes the destination meaningful again, so its list is
    // enabled.
    Set(CopyMFXBrowserLayer::kIdSource, 8);
    EXPECT_TRUE(Enabled(CopyMFXBrowserLayer::kIdDestination));
  }
  {
    SCOPED_TRACE("element copies open on the current program");
    synth->PutCurSound({0, 5});
    // The selection takes effect with a delay, so the test idles until the synth reports it.
    // Opened sooner, the dialog could still start on the former program.
    ASSERT_TRUE(IdleUntil([&] { return synth->GetCurSound(true).number == 5; }));
    Open<CopyEGBrowser>();
    EXPECT_EQ(0, Value(CopyEGBrowser::kIdBank));
    EXPECT_EQ("005 " + name(eModeProgPlay, 0, 5), Text(CopyEGBrowser::kIdNumber));
    EXPECT_EQ("GM", Item(CopyEGBrowser::kIdBank, 6));
    Set(CopyEGBrowser::kIdBank, 6);
    // Bank 6 counts from 001 too, so a typed 1 is stored as 0 and shown as "001".
    Type(CopyEGBrowser::kIdNumber, "1");
    EXPECT_EQ(0, Value(CopyEGBrowser::kIdNumber));
    EXPECT_EQ("001 " + name(eModeProgPlay, 6, 0), Text(CopyEGBrowser::kIdNumber));
  }
  {
    SCOPED_TRACE("drum-track copy opens on the current program, in program mode with the program's settings");
    synth->PutCurSound({2, 20});
    ASSERT_TRUE(IdleUntil([&] { return synth->GetCurSound(true).bank == 2; }));
    Open<CopyDrumTrkBrowserLayer>(1);
    EXPECT_EQ(2, Value(CopyDrumTrkBrowserLayer::kIdBank));
    EXPECT_TRUE(Enabled(CopyDrumTrkBrowserLayer::kIdSource));
    Set(CopyDrumTrkBrowserLayer::kIdType, 1);
    EXPECT_FALSE(Enabled(CopyDrumTrkBrowserLayer::kIdSource));
    Set(CopyDrumTrkBrowserLayer::kIdType, 0);
    Press(UtilityDialogBase::kIdOK);
    // After going to type 1 and back, the bank is 0 instead of 2 while the number is still 20, and
    // the box for the program's settings counts as not ticked.
    EXPECT_EQ((std::vector<ExecutedCommand>{{13, 0, 0, 20, 0, false}}), proxy->commands)
        << "a type change refills the bank list from its first bank";
  }
  {
    SCOPED_TRACE("a failing copy");
    zemra::sim::SimFaults refuse;
    refuse.refuseReport = 2;  // the instrument refuses the edited buffer
    sim.SetFaults(refuse);
    Open<CopyOSCBrowser>();
    ExpectAlert("Copy OSC Error!", 1);
    const size_t shown = compat::headless::ModalLog().size();
    Press(UtilityDialogBase::kIdOK);
    EXPECT_EQ(shown + 1, compat::headless::ModalLog().size());
    EXPECT_EQ(StopBox("Copy OSC Error!"), LastModal());
    EXPECT_FALSE(dialog->IsModal());
    // Lets the instrument accept data again before the fixture is taken down.
    sim.SetFaults({});
  }
}

TEST_F(UtilityDialogs, ListRulesOfTheCombinationAndMultiDialogs) {
  ShowPage(eModeCombiPlay, 0);
  {
    SCOPED_TRACE("arpeggiator copy");
    Open<CopyARPBrowserLayer>(1);
    // Row 2 of the source list stands for both arpeggiators, after A in row 0 and B in row 1.
    EXPECT_EQ("ARP A & B", Item(CopyARPBrowserLayer::kIdSource, 2));
    EXPECT_TRUE(Enabled(CopyARPBrowserLayer::kIdDestination));
    Set(CopyARPBrowserLayer::kIdSource, 2);
    EXPECT_FALSE(Enabled(CopyARPBrowserLayer::kIdDestination)) << "both arpeggiators go to their own places";
    Set(CopyARPBrowserLayer::kIdSource, 0);
    EXPECT_TRUE(Enabled(CopyARPBrowserLayer::kIdDestination));
    // A program has a single arpeggiator, so there is no source to choose, but the combination
    // still has two places to put it.
    Set(CopyARPBrowserLayer::kIdType, 0);
    EXPECT_FALSE(Enabled(CopyARPBrowserLayer::kIdSource));
    EXPECT_TRUE(Enabled(CopyARPBrowserLayer::kIdDestination)) << "a program source leaves the destination as it was";
    EXPECT_EQ(0, Value(CopyARPBrowserLayer::kIdBank));
  }
  {
    SCOPED_TRACE("drum-track copy: no program settings outside program mode");
    Open<CopyDrumTrkBrowserLayer>(1);
    // The box stays disabled for each source type, because it is the combination as destination
    // that rules it out.
    for (int type : {0, 1, 2}) {
      Set(CopyDrumTrkBrowserLayer::kIdType, type);
      EXPECT_FALSE(Enabled(CopyDrumTrkBrowserLayer::kIdSource)) << type;
    }
  }
  {
    SCOPED_TRACE("copy from program: destination and drum-track timbres never coincide");
    auto* page = Open<CopyFromProgramBrowser>();
    const auto offered = [&](int t) { return page->IsTimbreOffered(t); };
    // The drum-track list opens on 9 as well. With its box unticked the clash is allowed to stand,
    // but 9 is no longer offered there.
    Set(CopyFromProgramBrowser::kIdTimbre, 9);
    EXPECT_FALSE(page->IsDrumTimbreOffered(9));
    EXPECT_TRUE(page->IsDrumTimbreOffered(0));
    // Ticking makes the clash count, so the drum timbre moves on to the next one, 10, and that one
    // in turn is withdrawn from the destination list.
    Tick(CopyFromProgramBrowser::kIdDrumTrack);
    EXPECT_EQ(10, Value(CopyFromProgramBrowser::kIdDrumTimbre));
    EXPECT_TRUE(Enabled(CopyFromProgramBrowser::kIdDrumTimbre));
    EXPECT_FALSE(offered(10));
    Set(CopyFromProgramBrowser::kIdDrumTimbre, 15);
    EXPECT_TRUE(offered(10));
    EXPECT_FALSE(offered(15));
    // Unticking releases the drum timbre, so 15 may be chosen as destination again.
    Tick(CopyFromProgramBrowser::kIdDrumTrack);
    EXPECT_FALSE(Enabled(CopyFromProgramBrowser::kIdDrumTimbre));
    EXPECT_TRUE(offered(15));
    // Now both lists hold 15. The tick must move the drum timbre on, and the step after the last
    // index wraps to 0.
    Set(CopyFromProgramBrowser::kIdTimbre, 15);
    Tick(CopyFromProgramBrowser::kIdDrumTrack);
    EXPECT_EQ(0, Value(CopyFromProgramBrowser::kIdDrumTimbre)) << "after 16 comes 1";
    Tick(CopyFromProgramBrowser::kIdArp);
    EXPECT_TRUE(Enabled(CopyFromProgramBrowser::kIdArpWhich));
    Press(UtilityDialogBase::kIdOK);  // no question outside a multi
    // Reads as bank 0 number 0, the drum-track tick in the high byte of 0x0100, drum timbre 0 and
    // destination 15 packed as 15, and the arpeggiator tick with arpeggiator 0 as 0x0100.
    EXPECT_EQ((std::vector<ExecutedCommand>{{22, 0, 0x0100, 15, 0x0100, false}}), proxy->commands);
  }
  ShowPage(eModeMulti, 0);
  {
    SCOPED_TRACE("tone-adjust copy in a multi");
    auto* page = Open<CopyToneAdjustBrowserLayer>();
    EXPECT_EQ(2, Value(CopyToneAdjustBrowserLayer::kIdType));
    EXPECT_EQ("Track", page->GetTimbreLabel());
    EXPECT_EQ("Track 1", Item(CopyToneAdjustBrowserLayer::kIdTimbre, 0));
    EXPECT_FALSE(Enabled(CopyToneAdjustBrowserLayer::kIdBank));
  }
}

TEST_F(UtilityDialogs, PatternKitKeyStepAndScaleFields) {
  {
    SCOPED_TRACE("pattern copy");
    Open<CopyArpPatternBrowserLayer>(1);
    Type(CopyArpPatternBrowserLayer::kIdPattern, "0");
    // Typed numbers are user patterns, which start at list entry 5. So "0" is stored as 5 and
    // shown as U0000, and "5000" is limited to the last entry 1032, shown as U1027 since 1032 - 5
    // = 1027.
    EXPECT_EQ(5, Value(CopyArpPatternBrowserLayer::kIdPattern));
    EXPECT_EQ("U0000 " + XEUtils::GetArpeggioPatternName(synth, 5), Text(CopyArpPatternBrowserLayer::kIdPattern));
    Type(CopyArpPatternBrowserLayer::kIdPattern, "5000");
    EXPECT_EQ(1032, Value(CopyArpPatternBrowserLayer::kIdPattern));
    EXPECT_EQ("U1027 " + XEUtils::GetArpeggioPatternName(synth, 1032), Text(CopyArpPatternBrowserLayer::kIdPattern));
  }
  {
    SCOPED_TRACE("kit copy opens on the kit being edited");
    const auto kitText = [&](int kit) {
      const std::string text = synth->GetDrumKitName()->Format(kit);
      // The formatted name may contain a zero byte. The control's text is read as a C string and
      // ends there, so the expected text is cut at the same place.
      return text.substr(0, text.find('\0'));
    };
    synth->GetDrumKits()->PutCurSel(7);
    Open<CopyDKITBrowserLayer>(1);
    EXPECT_EQ(7, Value(CopyDKITBrowserLayer::kIdKit));
    EXPECT_EQ(kitText(7), Text(CopyDKITBrowserLayer::kIdKit));
    Type(CopyDKITBrowserLayer::kIdKit, "99");
    EXPECT_EQ(56, Value(CopyDKITBrowserLayer::kIdKit));
    EXPECT_EQ(kitText(56), Text(CopyDKITBrowserLayer::kIdKit));
    // A find result of 0 means that the text begins with this prefix.
    EXPECT_EQ(0u, Text(CopyDKITBrowserLayer::kIdKit).find("056:(GM)"));
  }
  {
    SCOPED_TRACE("key fields");
    Open<SwapKeySetupBrowser>(0);
    // C4 is note 60 and C-1 is note 0, so an octave adds 12. Unreadable text falls to 0, and 300
    // is limited to 127, which is shown as G9.
    const struct {
      const char* typed;
      int key;
      const char* shown;
    } keys[] = {{"C4", 60, "C4"}, {"60", 60, "C4"}, {"C-1", 0, "C-1"}, {"Xylophone", 0, "C-1"}, {"300", 127, "G9"}};
    for (const auto& k : keys) {
      Type(SwapKeySetupBrowser::kIdSecond, k.typed);
      EXPECT_EQ(k.key, Value(SwapKeySetupBrowser::kIdSecond)) << k.typed;
      EXPECT_EQ(k.shown, Text(SwapKeySetupBrowser::kIdSecond)) << k.typed;
    }
    Open<CopyKeySetupBrowser>(0);
    Type(CopyKeySetupBrowser::kIdLast, "C2");
    Type(CopyKeySetupBrowser::kIdFirst, "G9");
    // A first key beyond the last is pulled back to the last: G9 is 127, the last is C2, so 36
    // remains.
    EXPECT_EQ(36, Value(CopyKeySetupBrowser::kIdFirst));
    EXPECT_EQ("C2", Text(CopyKeySetupBrowser::kIdFirst));
    Set(CopyKeySetupBrowser::kIdLast, 20);
    EXPECT_EQ(36, Value(CopyKeySetupBrowser::kIdLast)) << "the last key stepped below the first";
    EXPECT_EQ("C2", Text(CopyKeySetupBrowser::kIdLast));
  }
  {
    SCOPED_TRACE("step fields");
    Open<ARPCopyStepsBrowser>(0);
    EXPECT_EQ("01", Text(ARPCopyStepsBrowser::kIdFirst));
    Set(ARPCopyStepsBrowser::kIdFirst, 10);
    EXPECT_EQ(1, Value(ARPCopyStepsBrowser::kIdFirst)) << "the first step stepped past the last";
    Set(ARPCopyStepsBrowser::kIdLast, 20);
    // Raising the last step to 20 makes room for a first step of 10. Lowering the last to 5, or
    // typing 3, then stops at 10, so the range never turns round.
    Set(ARPCopyStepsBrowser::kIdFirst, 10);
    Set(ARPCopyStepsBrowser::kIdLast, 5);
    EXPECT_EQ(10, Value(ARPCopyStepsBrowser::kIdLast));
    EXPECT_EQ("10", Text(ARPCopyStepsBrowser::kIdLast));
    Type(ARPCopyStepsBrowser::kIdLast, "3");
    EXPECT_EQ(10, Value(ARPCopyStepsBrowser::kIdLast));
    EXPECT_EQ("10", Text(ARPCopyStepsBrowser::kIdLast));
    Type(ARPCopyStepsBrowser::kIdTo, "7");
    EXPECT_EQ("7", Text(ARPCopyStepsBrowser::kIdTo)) << "typed numbers show as typed";
    Type(ARPCopyStepsBrowser::kIdTo, "99");
    EXPECT_EQ(48, Value(ARPCopyStepsBrowser::kIdTo));
  }
  {
    SCOPED_TRACE("scale copy");
    auto* page = Open<CopyScaleBrowser>();
    EXPECT_FALSE(Enabled(CopyScaleBrowser::kIdKey));
    // The key is set while its list is disabled, to show that the value is kept while sources 2
    // and 3 switch the list on and off.
    Set(CopyScaleBrowser::kIdKey, 4);
    Set(CopyScaleBrowser::kIdFrom, 2);
    EXPECT_TRUE(Enabled(CopyScaleBrowser::kIdKey));
    Set(CopyScaleBrowser::kIdFrom, 3);
    EXPECT_FALSE(Enabled(CopyScaleBrowser::kIdKey));
    EXPECT_EQ(4, Value(CopyScaleBrowser::kIdKey));
    // Destination 3 is an octave scale, for which source 9 is withdrawn; destination 16 takes all
    // notes and offers it again.
    Set(CopyScaleBrowser::kIdTo, 3);
    EXPECT_FALSE(page->IsSourceOffered(9)) << "stretch into an octave scale";
    Set(CopyScaleBrowser::kIdTo, 16);
    EXPECT_TRUE(page->IsSourceOffered(9));
    // "Stretch" chosen for the all-notes scale stays chosen when the destination moves to an octave scale:
    // that copy cannot be done, so OK waits until the source or the destination changes again.
    Set(CopyScaleBrowser::kIdFrom, 9);
    EXPECT_TRUE(Enabled(UtilityDialogBase::kIdOK));
    Set(CopyScaleBrowser::kIdTo, 3);
    EXPECT_EQ(9, Value(CopyScaleBrowser::kIdFrom));
    EXPECT_FALSE(Enabled(UtilityDialogBase::kIdOK));
    // A different source makes the copy possible again. The lines after it go back to source 9 and
    // cure the same state from the other side, by changing the destination.
    Set(CopyScaleBrowser::kIdFrom, 4);
    EXPECT_TRUE(Enabled(UtilityDialogBase::kIdOK));
    Set(CopyScaleBrowser::kIdFrom, 9);
    Set(CopyScaleBrowser::kIdTo, 16);
    EXPECT_TRUE(Enabled(UtilityDialogBase::kIdOK));
  }
}

// ---- through the utility menu ----------------------------------------------------------------------------

class UtilityDialogsFromTheMenu : public plugintest::EditorWindow {
 protected:
  // Clicks a control of the open dialog through the editor's window, as a user would. It needs a
  // modal page, so it can only be called while the dialog is still there.
  void ClickControl(int id) {
    CTabPageLayer* page = menu->GetModalPage();
    CLumControl* c = page ? page->GetControlById(id, 0) : nullptr;
    ASSERT_TRUE(c) << "no control " << id;
    const tagLumRect& r = c->GetRect();
    const tagLumRect& p = page->GetRect();
    // Control rectangles are relative to the page, so the page's corner is added to the control's
    // centre. A page at 100 with a control from 20 to 60 is clicked at 100 + 40 = 140.
    zemra::test::Click(editor, p.left + (r.left + r.right) / 2, p.top + (r.top + r.bottom) / 2);
  }
};

TEST_F(UtilityDialogsFromTheMenu, EachFamilyOpensDrawsAndClosesOnce) {
  struct Family {
    eMode mode;
    // The subTab of -1 means that the page is used as it opens, with no tab below it to select.
    int page, subTab;
    const char* item;
    const char* title;
    // Tells whether the modal page has the expected class. The lambdas capture nothing, so a plain
    // function pointer can hold them.
    bool (*isIt)(CTabPageLayer*);
    const char* picture;
  } families[] = {
      {eModeCombiPlay, 0, 2, "Copy Tone Adjust...", "Copy Tone Adjust",
       [](CTabPageLayer* p) { return dynamic_cast<CopyToneAdjustBrowserLayer*>(p) != nullptr; }, "dialog-tone-adjust"},
      {eModeProgPlay, 7, -1, "Copy Insert Effect...", "Copy Insert Effect",
       [](CTabPageLayer* p) { return dynamic_cast<CopyIFXBrowserLayer*>(p) != nullptr; }, "dialog-insert-effect"},
      {eModeProgPlay, 5, -1, "Copy LFO...", "Copy LFO",
       [](CTabPageLayer* p) { return dynamic_cast<CopyLFOBrowser*>(p) != nullptr; }, "dialog-lfo"},
      {eModeCombiPlay, 0, -1, "Copy From Program...", "Copy From Program",
       [](CTabPageLayer* p) { return dynamic_cast<CopyFromProgramBrowser*>(p) != nullptr; }, "dialog-from-program"},
      {eModeGlobal, 2, -1, "Copy Scale...", "Copy Scale",
       [](CTabPageLayer* p) { return dynamic_cast<CopyScaleBrowser*>(p) != nullptr; }, "dialog-scale"},
      {eModeGlobal, 1, -1, "Reset Controller MIDI Assign...", "Reset Controller MIDI Assign",
       [](CTabPageLayer* p) { return dynamic_cast<ResetCCAsgnBrowser*>(p) != nullptr; }, "dialog-reset-cc"},
      {eModeGlobal, 4, -1, "Copy Key Setup...", "Copy Key Setup",
       [](CTabPageLayer* p) { return dynamic_cast<CopyKeySetupBrowser*>(p) != nullptr; }, "dialog-key-setup"},
      {eModeGlobal, 5, -1, "Copy Step...", "Copy Step",
       [](CTabPageLayer* p) { return dynamic_cast<ARPCopyStepsBrowser*>(p) != nullptr; }, "dialog-copy-step"},
  };
  for (const Family& f : families) {
    SCOPED_TRACE(f.item);
    ShowPage(f.mode, f.page);
    // The menu depends on what is shown, so the tab is selected and given time to settle before
    // the item is chosen.
    if (f.subTab >= 0) {
      auto* page = dynamic_cast<EditTabPageLayerBase*>(layer->GetMainTab(GuiModeOf(f.mode))->GetActivePage());
      ASSERT_TRUE(page && page->GetSublevelTab());
      page->GetSublevelTab()->SetActivePageByIndex(f.subTab);
      Idle(2);
    }
    Choose(f.item);
    Idle(2);
    CTabPageLayer* dialog = menu->GetModalPage();
    // Stops here when another dialog or none has opened, because the steps below use the pointer.
    ASSERT_TRUE(dialog && f.isIt(dialog));
    EXPECT_EQ(f.title, dialog->GetCaption());
    // The editor draws into a view of its window: render the window's views as a display would.
    editor->Update(nullptr);
    HIViewRender(HIViewGetRoot(editor->GetWindowRef()));
    std::printf("%s: %s\n", f.item, zemra::test::SaveWindowPNG(editor, f.picture).c_str());
    // A real click on Cancel, followed by an idle pass that completes the close; the next family
    // needs the window free of a modal page.
    ClickControl(UtilityDialogBase::kIdCancel);
    Idle();
    EXPECT_EQ(nullptr, menu->GetModalPage()) << "Cancel left the dialog open";
  }

  // The step copy of step 1 onto itself fails: one error box, and clicks after OK reach nothing.
  Choose("Copy Step...");
  Idle();
  ASSERT_TRUE(dynamic_cast<ARPCopyStepsBrowser*>(menu->GetModalPage()));
  ExpectAlert("Copy Arpeggio Step Error!", 1);
  const size_t shown = compat::headless::ModalLog().size();
  // All three clicks are made before the next idle pass, while the closing page can still be
  // found. Only the first may run the command, so the log must grow by one box and not by two.
  ClickControl(UtilityDialogBase::kIdOK);
  ClickControl(UtilityDialogBase::kIdOK);
  ClickControl(UtilityDialogBase::kIdCancel);
  EXPECT_EQ(shown + 1, compat::headless::ModalLog().size()) << "the command ran more than once";
  Idle();
  EXPECT_EQ(nullptr, menu->GetModalPage());
}

}  // namespace
