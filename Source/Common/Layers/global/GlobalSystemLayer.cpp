/*
 * Builds the system settings page: panels of value bars, dropdown lists, selectors and check boxes
 * bound to parameters of mode 6. Row, CheckRow and the lambdas in CreateSetupControls place a
 * caption, set the listener and bind the control; the base class then adds the dump switch. The
 * master tune caption also shows a frequency, looked up from the cents value, so it is rewritten
 * at the end of creation and after a parameter has been synchronized with a control.
 */
#include "Source/Common/Layers/global/GlobalSystemLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Source/Common/Controls/XESelector.h"
#include "Source/Common/Layers/framework/PageBox.h"
#include "framework/CLumBmp.h"

namespace {

constexpr int kSystemMode = 6;


}  // namespace

// Entry i is the pitch in Hz at i - 50 cents from 440 Hz. The formula works in hundredths of a
// hertz so that rounding keeps two decimals: entry 0 is 427.47, entry 50 is 440.00 and entry 100
// is 452.89. The groups of ten end at 99, so entry 100 is added alone.
const float GlobalSystemLayer::kMasterTuneTable[101] = {
#define ZEMRA_TUNE(i) float(std::round(44000.0 * std::pow(2.0, ((i) - 50) / 1200.0)) / 100.0)
#define ZEMRA_TUNE10(i)                                                                                        \
  ZEMRA_TUNE(i), ZEMRA_TUNE(i + 1), ZEMRA_TUNE(i + 2), ZEMRA_TUNE(i + 3), ZEMRA_TUNE(i + 4), ZEMRA_TUNE(i + 5), \
      ZEMRA_TUNE(i + 6), ZEMRA_TUNE(i + 7), ZEMRA_TUNE(i + 8), ZEMRA_TUNE(i + 9)
    ZEMRA_TUNE10(0),  ZEMRA_TUNE10(10), ZEMRA_TUNE10(20), ZEMRA_TUNE10(30), ZEMRA_TUNE10(40),
    ZEMRA_TUNE10(50), ZEMRA_TUNE10(60), ZEMRA_TUNE10(70), ZEMRA_TUNE10(80), ZEMRA_TUNE10(90),
    ZEMRA_TUNE(100),
#undef ZEMRA_TUNE10
#undef ZEMRA_TUNE
};

GlobalSystemLayer::GlobalSystemLayer(IRemoteSynth* synth) : GlobalPageLayerBase(synth, kDumpSwitchId) {}

int GlobalSystemLayer::OnCreate() {
  CreateSetupControls();
  return GlobalPageLayerBase::OnCreate();
}

// Places only the caption by row, at 23 + 18 * row, which is 77 for row 3. The caller must create
// the control at that same y.
void GlobalSystemLayer::Row(PageBox& box, int row, const char* label, CLumControl* control, int paramId, int labelId) {
  box.Label(15, 23 + 18 * row, label, 108, PageBox::kValueLabel, labelId);
  if (control) control->m_pListener = this;
  box.Add(control, kSystemMode, paramId);
}

// The control is bound to its parameter whether or not it listens; the flag decides only about the
// listener.
void GlobalSystemLayer::CheckRow(PageBox& box, int x, int y, const char* label, int paramId, bool listen,
                                 int labelWidth) {
  CLumControl* check = box.factory.CreateCheckBox(x, y, paramId, 0);
  box.Label(x + 18, y, label, labelWidth, PageBox::kValueLabel);
  box.Add(check, kSystemMode, paramId);
  // A switch without a listener ignores the mouse: "Exclusive" only shows its value here.
  if (check && !listen) check->m_pListener = nullptr;
  else if (check) check->m_pListener = this;
}

void GlobalSystemLayer::CreateSetupControls() {
  const int W1 = PageBox::ImageWidth("Container_Horizontal_1");
  // Basic Setup takes 12 of 19 width units, in two columns of 6, and Controllers takes the rest.
  // Integer division drops remainders, so the rightmost panels derive their width from W1 and both
  // end at W1 + 9.
  const int u = W1 / 19, Wq = PageBox::ImageWidth("Container_Base") / 4;
  const auto title = [&](int x, int y, int w, const char* text) { PageBox::Title(this, x, y, w, text); };
  const auto panel = [&](int x, int y, int w, int h, const char* name) {
    PageBox box(this, "Container_Base", x, y, w, h);
    box.Label(10, 5, name, 200, PageBox::kParamLabel);
    return box;
  };
  // Like Row, but with a free start, pitch and control column. The caption ends 2 short of the
  // control: at x 118 it is 101 wide and runs from 15 to 116.
  const auto row = [&](PageBox& box, int r, int y0, int pitch, const char* text, int x, CLumControl* c, int pid) {
    box.Label(15, y0 + pitch * r, text, x - 17, PageBox::kValueLabel);
    if (c) c->m_pListener = this;
    box.Add(c, kSystemMode, pid);
  };
  // The default start and pitch give the same row positions as Row.
  const auto check = [&](PageBox& box, int r, const char* text, int pid, int y0 = 23, int pitch = 18) {
    CheckRow(box, 15, y0 + pitch * r, text, pid);
  };

  title(9, 5, 12 * u - 3, "Basic Setup");
  {
    PageBox box = panel(9, 25, 6 * u - 1, 101, "Basic");
    // The caption has its own id so that UpdateMasterTuneLabel can find and rewrite it; the 440.00
    // here stands only until then.
    Row(box, 0, "Master Tune [440.00Hz]", box.factory.CreateHorizontalValueBar(125, 23, 96, 0, 0, 0, kMasterTuneId, false),
        kMasterTuneId, kMasterTuneLabelId);
    box.Label(224, 23, "cents", 40, PageBox::kValueLabel);
    const int transpose = int(0x80000101u);
    Row(box, 1, "Key Transpose", box.factory.CreateHorizontalValueBar(125, 41, 96, 0, 0, 0, transpose, false), transpose);
    Row(box, 2, "Velocity Curve", box.factory.CreateDropdownList(125, 59, 4, int(0x80000102u)), int(0x80000102u));
    Row(box, 3, "AfterTouch Curve", box.factory.CreateDropdownList(125, 77, 4, int(0x80000103u)), int(0x80000103u));
  }
  {
    PageBox box = panel(9, 127, 6 * u - 1, 117, "ARP / Drum Track");
    CheckRow(box, 15, 23, "All ARP/Drum Track Off", int(0x80000109u), true, 180);
    box.Label(15, 50, "Load ARP when changing:", 160, PageBox::kValueLabel);
    CheckRow(box, 25, 68, "Program", int(0x80000107u));
    CheckRow(box, 25, 86, "Combination", int(0x80000108u));
  }
  {
    PageBox box = panel(6 * u + 9, 25, 6 * u - 3, 101, "System Preference");
    Row(box, 0, "Bank Map", box.factory.CreateDropdownList(125, 23, 4, int(0x80000200u)), int(0x80000200u));
    Row(box, 1, "Power On Mode", box.factory.CreateDropdownList(125, 41, 4, int(0x80000202u)), int(0x80000202u));
    const struct {
      const char* text;
      unsigned id;
    } prefs[] = {{"Beep Enable", 0x80000203u}, {"Animation", 0x80000415u}, {"Value Edit Pop-up", 0x80000413u},
                 {"RTC Pop-up", 0x80000414u}};
    // Fills downwards first, then across: i = 1 is at x 15, y 77 and i = 2 at x 125, y 59.
    for (int i = 0; i < 4; ++i) CheckRow(box, 15 + 110 * (i / 2), 59 + 18 * (i % 2), prefs[i].text, int(prefs[i].id), true, 104);
  }
  {
    PageBox box = panel(6 * u + 9, 127, 6 * u - 3, 117, "Memory Protect");
    const char* names[] = {"Program", "Combination", "Song", "Drum Kit", "ARP User Pattern"};
    // These follow the order of the names, not of the numbers: Song comes third with 0x80000209,
    // before Drum Kit with 0x80000207. Reordering one array means reordering the other.
    const unsigned ids[] = {0x80000205u, 0x80000206u, 0x80000209u, 0x80000207u, 0x80000208u};
    for (int i = 0; i < 5; ++i) check(box, i, names[i], int(ids[i]));
  }

  title(12 * u + 9, 5, W1 - 12 * u, "Controllers");
  {
    PageBox box = panel(12 * u + 9, 25, W1 - 12 * u, 101, "Foot Switch & Pedal / Damper");
    const auto selector = [&](int y, unsigned id) {
      return box.factory.CreateSoundSelector(125, y, XESoundSelector::kParameter, 10, int(id), 0);
    };
    Row(box, 0, "Foot SW Assign", selector(23, 0x8000010Bu), int(0x8000010Bu));
    Row(box, 1, "Foot Pedal Assign", selector(41, 0x8000010Cu), int(0x8000010Cu));
    Row(box, 2, "Damper Polarity", box.factory.CreateDropdownList(125, 59, 0, int(0x80000105u)), int(0x80000105u));
    Row(box, 3, "Foot SW Polarity", box.factory.CreateDropdownList(125, 77, 0, int(0x80000104u)), int(0x80000104u));
  }
  {
    PageBox box = panel(12 * u + 9, 127, W1 - 12 * u, 117, "ARP Controllers");
    // This row has two captions side by side, which Row cannot place, so the listener and the
    // binding are set by hand.
    box.Label(15, 23, "SW", 28, PageBox::kValueLabel);
    box.Label(45, 23, "- ARP ON/OFF", 78, PageBox::kValueLabel);
    CLumControl* sw = box.factory.CreateSoundSelector(125, 23, XESoundSelector::kParameter, 3, int(0x8000051Du), 0);
    if (sw) sw->m_pListener = this;
    box.Add(sw, kSystemMode, int(0x8000051Du));
    const char* functions[] = {"Gate", "Velocity", "Swing", "Step"};
    // Row 0 holds the switch, so the knobs count from 1 and k serves as row, knob number and id
    // offset. Knob 4 is at y 95 with id 0x80000521.
    for (int k = 1; k <= 4; ++k) {
      char text[32];
      std::snprintf(text, sizeof text, "Knob%d - %s", k, functions[k - 1]);
      const int id = int(0x8000051Du) + k;
      Row(box, k, text, box.factory.CreateSoundSelector(125, 23 + 18 * k, XESoundSelector::kParameter, 3, id, 0), id);
    }
  }

  title(9, 247, W1, "MIDI");
  {
    PageBox box = panel(9, 267, Wq - 1, 127, "Basic");
    row(box, 0, 23, 18, "MIDI Channel", 118, box.factory.CreateDropdownList(118, 23, 6, int(0x80000400u)), int(0x80000400u));
    // This check box takes the place of row 1, which is why the rows around it go from 0 to 2.
    CheckRow(box, 15, 41, "Local Control On", int(0x80000402u));
    row(box, 2, 23, 18, "Convert Position", 118, box.factory.CreateDropdownList(118, 59, 6, int(0x80000106u)), int(0x80000106u));
    row(box, 3, 23, 18, "Note Receive", 118, box.factory.CreateDropdownList(118, 77, 6, int(0x80000401u)), int(0x80000401u));
  }
  {
    PageBox box = panel(Wq + 9, 267, Wq - 1, 63, "MIDI Clock");
    row(box, 0, 23, 18, "MIDI Clock", 89, box.factory.CreateDropdownList(89, 23, 4, int(0x80000403u)), int(0x80000403u));
    CheckRow(box, 15, 41, "Receive Ext. Realtime Commands", int(0x80000404u), true, 165);
  }
  {
    PageBox box = panel(Wq + 9, 331, Wq - 1, 63, "Drum Track");
    row(box, 0, 23, 18, "Prog MIDI Ch", 118, box.factory.CreateDropdownList(118, 23, 6, int(0x80000407u)), int(0x80000407u));
    CheckRow(box, 15, 41, "Prog MIDI Out", int(0x80000408u));
  }
  {
    PageBox box = panel(2 * Wq + 9, 267, 242, 63, "SEQ Mode");
    row(box, 0, 23, 18, "Track MIDI Out", 98, box.factory.CreateDropdownList(98, 23, 1, int(0x80000405u)), int(0x80000405u));
    row(box, 1, 23, 18, "Param MIDI Out", 98, box.factory.CreateDropdownList(98, 41, 1, int(0x80000406u)), int(0x80000406u));
  }
  {
    PageBox box = panel(2 * Wq + 9, 331, 242, 63, "MIDI Out Routing");
    row(box, 0, 23, 18, "ARP Controllers", 98, box.factory.CreateDropdownList(98, 23, 1, int(0x8000040Bu)), int(0x8000040Bu));
  }
  {
    // Starts one past the 242 wide panels to its left.
    PageBox box = panel(2 * Wq + 252, 267, W1 - 2 * Wq - 243, 127, "MIDI Filter");
    const char* names[] = {"Program Change", "Bank Change", "Combination Change", "After Touch", "Control Change", "Exclusive"};
    // A pitch of 17 puts the sixth row at y 107 in the 127 high panel. The ids run from 0x8000040D
    // to 0x80000412, and the last one gets no listener.
    for (int i = 0; i < 6; ++i) CheckRow(box, 15, 22 + 17 * i, names[i], int(0x8000040Du) + i, i != 5);
  }
  // Must follow the Basic panel, which creates the label this call looks up.
  UpdateMasterTuneLabel();
}

std::string GlobalSystemLayer::MasterTuneText(int cents) {
  // The parameter's limits keep the value inside the table; an image read from elsewhere may not.
  const int index = std::clamp(cents, -50, 50) + 50;
  char text[40];
  std::snprintf(text, sizeof text, "Master Tune [%.2fHz]", double(kMasterTuneTable[index]));
  return text;
}

void GlobalSystemLayer::UpdateMasterTuneLabel() {
  CLumControl* label = GetControlById(kMasterTuneLabelId, 0);
  if (!label) return;
  std::string text = MasterTuneText(GetParamValue(GetTargetMode(), kMasterTuneId));
  // The pointer leads into a local string and is valid only until this method returns.
  label->SetPtrValue(text.data(), true);
}

// The arguments are ignored, so the caption is recomputed whichever control was synchronized.
void GlobalSystemLayer::OnPostSynchronizeControlWithParam(CLumControl*, ISection*, int) { UpdateMasterTuneLabel(); }
