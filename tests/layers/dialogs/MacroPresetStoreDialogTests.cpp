// The "Store Preset data" dialog over the 76,800-byte macro preset store: which half and record it writes,
// what it shows, how typed names and numbers are taken, and that Cancel or a refused store change nothing.
#include <gtest/gtest.h>

#include <cstring>

#include "Source/Common/Controls/XEControlCreater.h"
#include "Source/Common/Controls/XEStaticText.h"
#include "Source/Common/Layers/dialogs/StoreHiLevelParamBrowser.h"
#include "compat/toolbox/Headless.h"
#include "highlevel/HiLevelStorage.h"
#include "highlevel/HighLevelIds.h"
#include "tests/layers/dialogs/MacroStoreFixture.h"
#include "tests/support/RemoteSynthStub.h"
#include "tests/support/TestWindows.h"

using namespace pagetest;
namespace id = Q52230::hlid;
using Q52230::theHiLevelParamStorage;

namespace {

class StoreDialogTest : public MacroStoreTest {
 protected:
  StoreHiLevelParamBrowser* Open(Q52230::IRemoteSynth* synth = nullptr) {
    window->Resize(820, 420, false);  // the whole dialog
    auto* dialog = new StoreHiLevelParamBrowser(synth ? synth : model.get(), "Store Preset data");
    pages.push_back(dialog);
    EXPECT_TRUE(dialog->Create(CTabPageLayerCreateParam{0, 0, XEControlCreater::Image("Background_BlueBrowser_Small")},
                               window));
    dialog->DoModal();
    return dialog;
  }
  static std::string Text(CTabPageLayer* page, int id) {
    CLumControl* c = page->GetControlById(id, 0);
    return c && c->GetPtrValue() ? static_cast<const char*>(c->GetPtrValue()) : "";
  }
  static void Type(CTabPageLayer* page, int id, const char* text) {
    page->OnLumCtrlPtrValueChanged(page->GetControlById(id, 0), const_cast<char*>(text));
  }
  static void Press(CTabPageLayer* page, int id) { page->OnLumCtrlMouseLButtonDown(page->GetControlById(id, 0), 1, 1, 0); }
  static bool HasText(CTabPageLayer* page, const std::string& text) {
    for (CLumControl* c : page->GetControls())
      if (auto* s = dynamic_cast<XEStaticText*>(c); s && s->GetText() == text) return true;
    return false;
  }
  static std::string Name(const char* text) { return std::string(text) + std::string(24 - std::strlen(text), ' '); }
  // Knob 1 drives something the store can show: a target and a curve in slot 0, another target in slot 5.
  void AssignKnobOne() {
    macro->PutParamI(id::TargetPID(0, 0), 120);
    macro->PutParamI(id::LinkPID(id::kType, 0, 0, 0), 3);
    macro->PutParamI(id::LinkPID(id::kOpt3, 0, 0, 0), 7);
    macro->PutParamI(id::TargetPID(0, 5), 300);
  }
};

// OK stores knob 1 as preset d of the program's half under the typed name, and only there; the store section
// and the preset selector then name d. Each oscillator mode picks its half.
TEST_F(StoreDialogTest, OKStoresKnobOneIntoTheProgramsHalfAndNothingElse) {
  struct Case {
    int oscMode;
    const char* bank;
    int typed, record;
  };
  for (const Case c : {Case{0, "Single OSC Bank", 63, 63}, Case{2, "Single OSC Bank", 0, 0},
                       Case{1, "Double OSC Bank", 63, 127}, Case{3, "Double OSC Bank", 12, 76}}) {
    SCOPED_TRACE(testing::Message() << "oscillator mode " << c.oscMode);
    theHiLevelParamStorage = kept;
    Put(3, 0, c.oscMode);
    AssignKnobOne();
    StoreHiLevelParamBrowser* dialog = Open();
    EXPECT_TRUE(HasText(dialog, c.bank));
    Type(dialog, StoreHiLevelParamBrowser::kIdNumber, std::to_string(c.typed).c_str());
    Type(dialog, StoreHiLevelParamBrowser::kIdName, "Bright Sweep");
    const Q52230::HiLevelStore before = theHiLevelParamStorage;
    Press(dialog, StoreHiLevelParamBrowser::kIdOK);

    const Q52230::SHilevelParamSet& stored = theHiLevelParamStorage[size_t(c.record)];
    EXPECT_EQ(std::string(stored.name, 24), Name("Bright Sweep"));
    EXPECT_EQ(stored.slot[0].GetTarget(), 120u);
    EXPECT_EQ(stored.slot[0].link[0].type, 3);
    EXPECT_EQ(stored.slot[0].link[0].option[2], 7);  // option 3
    EXPECT_EQ(stored.slot[5].GetTarget(), 300u);
    EXPECT_EQ(stored.slot[1].GetTarget(), 0u);
    for (size_t r = 0; r < before.size(); ++r) {
      if (int(r) == c.record) continue;
      EXPECT_EQ(std::memcmp(&before[r], &theHiLevelParamStorage[r], sizeof before[r]), 0) << r;
    }
    EXPECT_EQ(model->GetHighLevelStorage()->GetCurSel(), unsigned(c.typed));
    EXPECT_EQ(macro->GetParamI(int(id::kPresetSelector)), c.typed);
    EXPECT_FALSE(dialog->IsModal());
  }
}

// The dialog opens on the preset selector's preset: its number, a blank and its name, and the name to edit;
// unprintable characters show as blanks and are stored so.
TEST_F(StoreDialogTest, OpensOnTheSelectedPresetWithUnprintableCharactersBlank) {
  std::memcpy(theHiLevelParamStorage[7].name, "Pad\x01Wide\x7F", 9);
  macro->PutParamI(int(id::kPresetSelector), 7);
  StoreHiLevelParamBrowser* dialog = Open();
  EXPECT_EQ(Text(dialog, StoreHiLevelParamBrowser::kIdNumber), "007 " + Name("Pad Wide "));
  EXPECT_EQ(Text(dialog, StoreHiLevelParamBrowser::kIdName), Name("Pad Wide "));
  dialog->RequestRefresh();
  dialog->Idle(16);
  window->Update(nullptr);
  window->FlushUpdateRect();
  zemra::test::SaveWindowPNG(window, "store-preset-dialog");
  Press(dialog, StoreHiLevelParamBrowser::kIdOK);
  EXPECT_EQ(std::string(theHiLevelParamStorage[7].name, 24), Name("Pad Wide "));
}

TEST_F(StoreDialogTest, TypedNumbersAndNamesAreTakenWithinTheirBounds) {
  StoreHiLevelParamBrowser* dialog = Open();
  struct NumberCase {
    const char* typed;
    int value;
  };
  for (const NumberCase c : {NumberCase{"70", 63}, NumberCase{"12abc", 12}, NumberCase{"abc", 0},
                             NumberCase{"99999999999999999999", 63}, NumberCase{"", 0}}) {
    Type(dialog, StoreHiLevelParamBrowser::kIdNumber, c.typed);
    EXPECT_EQ(dialog->GetControlById(StoreHiLevelParamBrowser::kIdNumber, 0)->GetIntValue(), c.value) << c.typed;
    EXPECT_EQ(Text(dialog, StoreHiLevelParamBrowser::kIdNumber).substr(0, 4),
              (c.value < 10 ? "00" : "0") + std::to_string(c.value) + " ")
        << c.typed;
  }
  // The field's own steps stay inside the half as well.
  dialog->OnLumCtrlIntValueChanged(dialog->GetControlById(StoreHiLevelParamBrowser::kIdNumber, 0), 64);
  EXPECT_EQ(dialog->GetControlById(StoreHiLevelParamBrowser::kIdNumber, 0)->GetIntValue(), 63);

  Type(dialog, StoreHiLevelParamBrowser::kIdName, "A Name Much Longer Than Twenty-Four");
  EXPECT_EQ(Text(dialog, StoreHiLevelParamBrowser::kIdName), "A Name Much Longer Than ");
  Type(dialog, StoreHiLevelParamBrowser::kIdName, "Short");
  EXPECT_EQ(Text(dialog, StoreHiLevelParamBrowser::kIdName), Name("Short"));
  Press(dialog, StoreHiLevelParamBrowser::kIdOK);
  EXPECT_EQ(std::string(theHiLevelParamStorage[63].name, 24), Name("Short"));
}

// Cancel, and a store with no macro knobs to read, change nothing of the 76,800 bytes.
TEST_F(StoreDialogTest, CancelAndARefusedStoreChangeNothing) {
  AssignKnobOne();
  macro->PutParamI(int(id::kPresetSelector), 4);
  const Q52230::HiLevelStore before = theHiLevelParamStorage;
  StoreHiLevelParamBrowser* dialog = Open();
  Type(dialog, StoreHiLevelParamBrowser::kIdName, "Never Stored");
  Press(dialog, StoreHiLevelParamBrowser::kIdCancel);
  EXPECT_FALSE(dialog->IsModal());
  EXPECT_EQ(std::memcmp(before.data(), theHiLevelParamStorage.data(), Q52230::kHiLevelFileSize), 0);
  EXPECT_EQ(macro->GetParamI(int(id::kPresetSelector)), 4);

  stub::RemoteSynth noKnobs;
  StoreHiLevelParamBrowser* refused = Open(&noKnobs);
  Type(refused, StoreHiLevelParamBrowser::kIdName, "Never Stored");
  compat::headless::ExpectAlert("Store Preset Error!", 1);
  EXPECT_FALSE(refused->OnOK());
  EXPECT_EQ(std::memcmp(before.data(), theHiLevelParamStorage.data(), Q52230::kHiLevelFileSize), 0);
}

}  // namespace
