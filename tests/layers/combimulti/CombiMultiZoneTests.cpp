// The zone rules of the key and velocity zone page and of the common page: limits and slopes kept in order
// from fields and from bars, slope widths fitted and rounded, notes captured into the field being typed, and
// slope indices from the image held inside their tables.
#include "Source/Common/Layers/combimulti/CombiMultiCommonLayer.h"
#include "Source/Common/Layers/combimulti/CombiMultiKeyVelZoneLayer.h"
#include "tests/layers/combimulti/CombiMultiFixture.h"

using namespace combimultitest;

namespace {

// Offsets inside a timbre's section. The four key parameters come before the four velocity ones,
// and the tests rely on this: an offset up to kBK belongs to the key zone, a higher one to the
// velocity zone.
constexpr int kTK = 0x31, kTS = 0x32, kBS = 0x33, kBK = 0x34, kTV = 0x35, kTVS = 0x36, kBVS = 0x37, kBV = 0x38;

class Zones : public CombiMultiTest {
 protected:
  CombiMultiKeyVelZoneLayer* ZonePage() {
    return Leaf<CombiMultiKeyVelZoneLayer, CombiKeyVelZoneLayer, MultiKeyVelZoneLayer>();
  }
  // Timbre 3's zone parameter at `offset`.
  int Id(int offset) const { return ((Multi() ? 11 : 12) + 3) << 8 | offset; }
  // Values are written in the order listed. Callers wait for the notice of the last one, so the id
  // they wait for must stay at the end of the list.
  void Set(std::initializer_list<std::pair<int, int>> values) {
    for (const auto& [offset, v] : values) Section(Id(offset))->PutParamI(Id(offset), v);
  }
};

// Each case writes its starting zone straight to the sections, makes one change through the page
// and reads back the parameter that was changed.
TEST_P(Zones, LimitsAndSlopesStayInOrderFromFieldsAndBars) {
  CombiMultiKeyVelZoneLayer* page = ZonePage();
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> start;  // offset, value
    // For a slope, value depends on the source: a typed one is a table index, a dragged one is the
    // position of the handle. 44 with the bottom key at 30 thus asks for a slope 14 keys wide.
    int offset, value;
    bool fromField;
    int stored;
  };
  // A limit stops where the other limit and both slopes leave room: velocity bottom 120 becomes
  // 100 - 16 - 8 = 76. A typed slope shrinks to the widest that fits: a zone of 20 keys takes
  // index 9 (18 keys), which leaves 2 for the other slope. A dragged slope takes the nearest width
  // that fits: 14 or 15 keys give 12 (index 8), and 16 give 18 (index 9) unless the room is only
  // 17. Velocity 20 lies halfway between 16 and 24 and takes 16, index 2.
  const Case cases[] = {
      {"top key typed below the bottom", {{kTK, 64}, {kBK, 62}, {kTS, 0}, {kBS, 0}}, kTK, 60, true, 62},
      {"bottom key typed above the top", {{kTK, 64}, {kBK, 30}, {kTS, 0}, {kBS, 0}}, kBK, 70, true, 64},
      {"bottom key dragged below the bottom of the range", {{kTK, 64}, {kBK, 30}, {kTS, 0}, {kBS, 0}}, kBK, -5, false, 0},
      {"top key dragged under the slopes", {{kTK, 90}, {kBK, 30}, {kTS, 4}, {kBS, 5}}, kTK, 20, false, 40},
      {"top slope wider than the zone", {{kTK, 50}, {kBK, 30}, {kTS, 0}, {kBS, 0}}, kTS, 15, true, 9},
      {"bottom slope wider than what the top slope leaves", {{kTK, 50}, {kBK, 30}, {kTS, 9}, {kBS, 0}}, kBS, 15, true, 2},
      {"no bottom slope fits", {{kTK, 50}, {kBK, 30}, {kTS, 10}, {kBS, 0}}, kBS, 15, true, 0},
      {"slope end dragged 14 keys up, room 24", {{kTK, 54}, {kBK, 30}, {kTS, 0}, {kBS, 0}}, kBS, 44, false, 8},
      {"slope end dragged 15 keys up: a tie takes the narrower", {{kTK, 54}, {kBK, 30}, {kTS, 0}, {kBS, 0}}, kBS, 45, false, 8},
      {"slope end dragged 16 keys up", {{kTK, 54}, {kBK, 30}, {kTS, 0}, {kBS, 0}}, kBS, 46, false, 9},
      {"slope end dragged 16 keys up, room 17", {{kTK, 47}, {kBK, 30}, {kTS, 0}, {kBS, 0}}, kBS, 46, false, 8},
      {"top slope dragged with no room", {{kTK, 30}, {kBK, 30}, {kTS, 0}, {kBS, 0}}, kTS, 10, false, 0},
      {"top slope dragged past every width", {{kTK, 127}, {kBK, 0}, {kTS, 0}, {kBS, 0}}, kTS, 0, false, 15},
      {"velocity bottom typed above the top", {{kTV, 100}, {kBV, 10}, {kTVS, 2}, {kBVS, 1}}, kBV, 120, true, 76},
      {"velocity top slope wider than the zone", {{kTV, 100}, {kBV, 10}, {kTVS, 0}, {kBVS, 0}}, kTVS, 15, true, 11},
      {"velocity slope end dragged 20 up", {{kTV, 100}, {kBV, 10}, {kTVS, 0}, {kBVS, 0}}, kBVS, 30, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& [offset, v] : c.start) Section(Id(offset))->PutParamI(Id(offset), v);
    if (c.fromField) {
      // The page has separate entry points for key and velocity values, so the offset decides
      // which one is called.
      if (c.offset <= kBK) page->ApplyKeyValueChange(Id(c.offset), c.value, true);
      else page->ApplyVelValueChange(Id(c.offset), c.value, true);
    } else {
      // The bar's handles: zone minimum, zone maximum, slope minimum, slope maximum.
      const int handle = c.offset == kBK || c.offset == kBV ? 0 : c.offset == kTK || c.offset == kTV ? 1
                         : c.offset == kBS || c.offset == kBVS ? 2 : 3;
      const bool key = c.offset <= kBK;
      // The bar reports a handle number together with its new position, and the page has to work
      // out the parameter from the bar and the handle.
      tagZoneSlopeBarValue v{handle, c.value};
      page->OnLumCtrlPtrValueChanged(key ? page->GetKeyZoneBar(3) : page->GetVelZoneBar(3), &v);
    }
    // Nothing is pumped between the change and this read, so the corrected value must be stored
    // within the call itself.
    EXPECT_EQ(Value(Id(c.offset)), c.stored);
  }
}

TEST_P(Zones, BarsFollowTheParametersAndSlopesFromTheImageStayInTheirTables) {
  CombiMultiKeyVelZoneLayer* page = ZonePage();
  Set({{kTK, 100}, {kBK, 20}, {kTS, 8}, {kBS, 3}, {kTV, 120}, {kBV, 8}, {kTVS, 2}, {kBVS, 1}});
  // Waits for the last value written. The pump then handles whatever is still queued, and the idle
  // tick brings the bars up to date.
  ASSERT_TRUE(Notified(page, Id(kBVS)));
  compat::PumpPendingEvents();
  page->Idle(16);
  Q95ZoneSlopeBar* key = page->GetKeyZoneBar(3);
  EXPECT_EQ(key->GetHandle(Q95ZoneSlopeBar::kZoneMin), 20);
  EXPECT_EQ(key->GetHandle(Q95ZoneSlopeBar::kZoneMax), 100);
  // A slope handle stands at its limit moved inwards by the slope's width, not at the stored
  // index: 20 + 3 = 23 for index 3, and 100 - 12 = 88 for index 8.
  EXPECT_EQ(key->GetHandle(Q95ZoneSlopeBar::kSlopeMin), 23) << "bottom key + 3 semitones";
  EXPECT_EQ(key->GetHandle(Q95ZoneSlopeBar::kSlopeMax), 88) << "top key - 12 semitones";
  Q95ZoneSlopeBar* vel = page->GetVelZoneBar(3);
  // Velocity widths grow by 8 for each index: 8 + 8 = 16 at the bottom, and 120 - 16 = 104 at the
  // top.
  EXPECT_EQ(vel->GetHandle(Q95ZoneSlopeBar::kSlopeMin), 16);
  EXPECT_EQ(vel->GetHandle(Q95ZoneSlopeBar::kSlopeMax), 104);
  // A limit moved alone carries its slope along.
  Set({{kTK, 90}, {kBV, 20}});
  ASSERT_TRUE(Notified(page, Id(kBV)));
  compat::PumpPendingEvents();
  page->Idle(16);
  EXPECT_EQ(key->GetHandle(Q95ZoneSlopeBar::kZoneMax), 90);
  // The slope parameters were not written again, so the handles must be worked out anew from the
  // moved limits: 90 - 12 = 78 here and 20 + 8 = 28 for velocity.
  EXPECT_EQ(key->GetHandle(Q95ZoneSlopeBar::kSlopeMax), 78);
  EXPECT_EQ(vel->GetHandle(Q95ZoneSlopeBar::kZoneMin), 20);
  EXPECT_EQ(vel->GetHandle(Q95ZoneSlopeBar::kSlopeMin), 28);

  // A slope index out of its table's range (a damaged file, a foreign instrument) stands for the widest or
  // the narrowest slope.
  struct Width {
    int index, key, velocity;
  };
  // Index -1 gives the width of 0, while 16 and 200 give that of 15, the last entry. Index 9
  // checks a value from the middle of each table.
  for (const Width& w : {Width{-1, 0, 0}, Width{0, 0, 0}, Width{9, 18, 72}, Width{15, 72, 120}, Width{16, 72, 120},
                         Width{200, 72, 120}}) {
    EXPECT_EQ(CombiMultiKeyVelZoneLayer::KeySlopeWidth(w.index), w.key) << w.index;
    EXPECT_EQ(CombiMultiKeyVelZoneLayer::VelSlopeWidth(w.index), w.velocity) << w.index;
  }
}

// Each case puts one field into edit, sends a raw MIDI message to the page and compares the
// field's text.
TEST_P(Zones, APlayedNoteFillsTheLimitFieldBeingTyped) {
  CombiMultiKeyVelZoneLayer* page = ZonePage();
  struct Case {
    int offset;
    const unsigned char message[3];
    bool fills;
    int value;
  };
  // Key limits take the note number and velocity limits take the velocity, so the same note 60 at
  // 100 gives 60 or 100. The channel does not matter, and a note-on with velocity 0 still fills a
  // key field. Slopes ignore notes, and so do limits on a note-off. In rows that fill nothing,
  // value is not used.
  const Case cases[] = {
      {kTK, {0x90, 60, 100}, true, 60},   {kBK, {0x93, 48, 0}, true, 48},   {kTV, {0x90, 60, 100}, true, 100},
      {kBV, {0x91, 60, 37}, true, 37},    {kTS, {0x90, 60, 100}, false, 0}, {kTK, {0x80, 61, 100}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.offset << " " << int(c.message[0]));
    CLumControl* control = page->GetControlById(Id(c.offset), 0);
    // The cast gives null if the control is not an edit field. That is allowed for rows that fill
    // nothing, while rows that fill assert the field.
    auto* field = dynamic_cast<CLumCtrlCharEditText*>(control);
    const std::string before = field ? static_cast<const char*>(field->GetPtrValue()) : "";
    if (field) field->EnterEdit(nullptr);
    page->OnRemoteSynthMIDIIn(model.get(), c.message, 3);
    if (c.fills) {
      ASSERT_TRUE(field);
      Q52230::PARAMDESC d;
      ASSERT_TRUE(Section(Id(c.offset))->GetParamDesc(Id(c.offset), &d));
      // The field shows the parameter's own text form, so the expected text comes from the same
      // converter. It is cut at the first NUL because the field's text is read as a C string.
      const std::string formatted = d.converter ? d.converter->Format(c.value) : std::to_string(c.value);
      EXPECT_EQ(std::string(static_cast<const char*>(field->GetPtrValue())), formatted.substr(0, formatted.find('\0')));
      EXPECT_NE(Value(Id(c.offset)), c.value) << "nothing is written before the field is confirmed";
    } else if (field) {
      EXPECT_EQ(std::string(static_cast<const char*>(field->GetPtrValue())), before);
    }
    // Editing ends before the next case, so that the field of that case is the one being typed.
    if (field) field->LeaveEdit();
  }
  page->Hide(false);
  auto* field = static_cast<CLumCtrlCharEditText*>(page->GetControlById(Id(kTK), 0));
  // The field is in edit again, as in the cases that filled, so hiding the page is what keeps the
  // note out.
  field->EnterEdit(nullptr);
  const std::string before = static_cast<const char*>(field->GetPtrValue());
  const unsigned char note[3] = {0x90, 20, 100};
  page->OnRemoteSynthMIDIIn(model.get(), note, 3);
  EXPECT_EQ(std::string(static_cast<const char*>(field->GetPtrValue())), before) << "a hidden page takes no notes";
  field->LeaveEdit();
}

TEST_P(Zones, TheCommonPageKeepsItsTriggerZonesInOrderAndEnablesTheBarsForAKeyboardTrigger) {
  CombiMultiCommonLayer* page = Leaf<CombiMultiCommonLayer, CombiCommonLayer, MultiCommonLayer>();
  using K = CombiMultiCommonLayer;
  const auto id = [&](int kind) { return page->GetParamId(kind, 0, 0); };
  const auto put = [&](int kind, int v) { Section(id(kind))->PutParamI(id(kind), v); };
  // Starts with keys 20 to 60 and velocities 10 to 100.
  put(K::kKeyTop, 60), put(K::kKeyBottom, 20), put(K::kVelTop, 100), put(K::kVelBottom, 10);
  struct Case {
    const char* what;
    int kind;
    std::function<void()> act;
    int stored;
  };
  // The cases run in this order on one page, and each starts from what the one before stored. The
  // first moves the key bottom from 20 up to 60, and therefore the last, dragged to 5, stops at 60
  // and not at 20.
  const Case cases[] = {
      {"key bottom typed above the top", K::kKeyBottom, [&] {
         auto* f = page->GetControlById(id(K::kKeyBottom), 0);
         page->OnLumCtrlPtrValueChanged(f, const_cast<char*>("100"));
       }, 60},
      {"key top typed as a note name", K::kKeyTop, [&] {
         auto* f = page->GetControlById(id(K::kKeyTop), 0);
         Q52230::PARAMDESC d;
         Section(id(K::kKeyTop))->GetParamDesc(id(K::kKeyTop), &d);
         // The name is built by the parameter's converter and has to be read back as 72, so the
         // test does not fix any spelling of note names.
         std::string name = d.converter->Format(72);
         name = name.substr(0, name.find('\0'));
         page->OnLumCtrlPtrValueChanged(f, const_cast<char*>(name.c_str()));
       }, 72},
      {"velocity minimum handle dragged above the top", K::kVelBottom, [&] {
         tagZoneSlopeBarValue v{Q95ZoneSlopeBar::kZoneMin, 110};
         page->OnLumCtrlPtrValueChanged(page->GetVelZoneBar(), &v);
       }, 100},
      {"key maximum handle dragged below the bottom", K::kKeyTop, [&] {
         tagZoneSlopeBarValue v{Q95ZoneSlopeBar::kZoneMax, 5};
         page->OnLumCtrlPtrValueChanged(page->GetKeyZoneBar(), &v);
       }, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.act();
    EXPECT_EQ(Value(id(c.kind)), c.stored);
  }
  {
    // The record of received messages is emptied under its lock, so that Took can only be
    // satisfied by the write that follows.
    std::lock_guard<std::mutex> hold(lock);
    received.clear();
  }
  // The velocity top is already 100 from the start values. Unlike the zone page, this page takes
  // velocity ids through the key entry point too.
  page->ApplyKeyValueChange(id(K::kVelTop), 100);
  EXPECT_TRUE(Took(id(K::kVelTop), 100)) << "a value equal to the current one is written again";

  // Going back to 0 proves that the bars are disabled again, not merely that they start disabled.
  for (int mode : {0, 1, 0}) {
    put(K::kTrigMode, mode);
    compat::PumpPendingEvents();
    EXPECT_EQ(page->GetKeyZoneBar()->IsEnabled(), mode == 1);
    EXPECT_EQ(page->GetVelZoneBar()->IsEnabled(), mode == 1);
    EXPECT_TRUE(page->GetControlById(id(K::kKeyTop), 0)->IsEnabled()) << "the fields always take values";
  }
  if (Multi()) EXPECT_TRUE(page->GetControlById(0xA0C, 0)) << "the multi page has a MIDI In Ch. row";
  else EXPECT_EQ(page->GetParamId(K::kMidiInCh, 0, 0), -1) << "the combination page has none";
}

INSTANTIATE_TEST_SUITE_P(BothModes, Zones, testing::Values(0, 4), ModeName);

}  // namespace
