/*
 * Walks a table of forms and collects every fault it finds as text instead of stopping at the
 * first. CheckForms compares the ids by place with ExpectedFormIds, then pairs each form with its
 * source record. A form without a record gets a fault and one not authored goes to the pending
 * list; the items of neither are looked at. For the others the helpers judge place, size and
 * captions, while parameter ids go to the caller's resolver or, for graph items, to
 * GetFormGraphArgs.
 */
#include "Source/Common/Layers/framework/FormChecker.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "Source/Common/Controls/XEControlCreater.h"
#include "Source/Common/Layers/framework/AMSValidList.h"
#include "Source/Common/Layers/framework/FormGraphArgs.h"

namespace {

// The cast prints a negative id as its bits: with a 32-bit int, -1 gives 0xFFFFFFFF, which takes
// 11 of the 16 bytes with prefix and terminator.
std::string Hex(int v) {
  char b[16];
  std::snprintf(b, sizeof b, "0x%X", unsigned(v));
  return b;
}

// These classes carry pseudo ids that the resolver is not asked about. The list has to match the
// cases of GetFormGraphArgs.
bool IsGraphClass(int cls) {
  return cls == kFormClassKeyTrk || cls == kFormClassVeloZone || cls == kFormClassVeloZoneDr || cls == kFormClassOscImg ||
         cls == kFormClassArpPtSw || cls == kFormClassArpAssign;
}

// The size fault of an item, empty when the factory can build it.
std::string SizeFault(int cls, const UI_FORMINFO& item) {
  switch (cls) {
    case kFormClassValueBar:
    case kFormClassValueBar2:
      return XEControlCreater::HasValueBarSize(item.width) ? "" : "no value bar of width " + std::to_string(item.width);
    case kFormClassEditText:
    case kFormClassActiveText:
      return XEControlCreater::HasTextEditSize(item.width, item.height)
                 ? ""
                 : "no edit field of " + std::to_string(item.width) + "x" + std::to_string(item.height);
    case kFormClassPopupMenu:
      // Style 0 counts as a valid drop-down; only a negative result means that none has this
      // width.
      return UI_FORM_Utils::DropdownStyleForWidth(item.width) >= 0 ? ""
                                                                    : "no drop-down of width " + std::to_string(item.width);
    default: return "";
  }
}

// Items on exactly the same place share it on purpose (the controls of a row that the parameters' hidden
// flags show one at a time); a partial overlap is a fault.
bool Overlap(const UI_FORMINFO& a, const UI_FORMINFO& b) {
  const bool shared = a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
  // Strict comparisons let neighbours touch: in the same row, an item at x 10 and 20 wide is clear
  // of one at x 30 but overlaps one at x 29.
  return !shared && a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

bool OnPage(const UI_FORMINFO& i, const UI_FORMINFO& form) {
  const bool inside = i.x >= 0 && i.y >= 0 && i.x + i.width <= form.width && i.y + i.height <= form.height;
  // One coordinate of 1000 or more is enough to count as placed off the page. On a 559-wide page
  // an item at x 550 and 20 wide ends at 570 and fails.
  return inside || i.x >= kFormOffpage || i.y >= kFormOffpage;
}

// A knob carries no name of its own, nor does a number field standing in a row of knobs (an EQ's middle
// frequency): each stands over a caption, one whose middle lies under it and which starts at most
// kCaptionReach pixels below it.
constexpr int kCaptionReach = 24;

bool NeedsCaption(const UI_FORMINFO& form, const UI_FORMINFO& item) {
  const int cls = UI_FORM_Utils::GetItemClassInt(&item);
  if (cls == kFormClassKnob) return true;
  if (cls != kFormClassEditText) return false;
  for (int i = 0; i < form.childCount; ++i) {
    const UI_FORMINFO& knob = form.children[i];
    // The field stands in a knob's row when their vertical spans meet: a field at y 40, 17 high,
    // meets a knob at y 50, 16 high, since 40 < 66 and 50 < 57.
    if (UI_FORM_Utils::GetItemClassInt(&knob) == kFormClassKnob && item.y < knob.y + knob.height &&
        knob.y < item.y + item.height)
      return true;
  }
  return false;
}

bool HasCaptionBelow(const UI_FORMINFO& form, const UI_FORMINFO& item) {
  // A knob's row in the table is a line high; the knob itself is as tall as it is wide.
  const bool knob = UI_FORM_Utils::GetItemClassInt(&item) == kFormClassKnob;
  // A knob at y 50 listed as 36 wide and 17 high ends at 86, so its caption may start from y 86 to
  // 110.
  const int bottom = item.y + (knob ? std::max(item.height, item.width) : item.height);
  for (int i = 0; i < form.childCount; ++i) {
    const UI_FORMINFO& t = form.children[i];
    // A text item with null or empty text does not count as a caption.
    if (UI_FORM_Utils::GetItemClassInt(&t) != kFormClassText || !t.text || !*t.text) continue;
    const int middle = t.x + t.width / 2, below = t.y - bottom;
    if (middle >= item.x && middle < item.x + item.width && below >= 0 && below <= kCaptionReach) return true;
  }
  return false;
}

}  // namespace

const std::vector<int>& ExpectedFormIds() {
  // Built once, on the first call. The 13 single ids and the 61 from the runs, both ends included,
  // make 74; their order matters because CheckForms compares place by place.
  static const std::vector<int> ids = [] {
    std::vector<int> v = {0x402, 0x403, 0x401, 0x412, 0x404, 0x405, 0x407, 0x413, 0x414, 0x415, 0x417, 0x418, 0x419};
    const std::pair<int, int> runs[] = {{0x422, 0x429}, {0x41A, 0x421}, {0x42A, 0x434}, {0x40D, 0x410},
                                        {0x436, 0x438}, {0x43B, 0x447}, {0x44A, 0x453}, {0x45B, 0x45E}};
    for (const auto& [from, to] : runs)
      for (int id = from; id <= to; ++id) v.push_back(id);
    return v;
  }();
  return ids;
}

FormCheckReport CheckForms(const UI_FORMINFOBLOCK& block, const UI_FORMSOURCE* sources, int sourceCount,
                           const FormParamResolver& resolve) {
  FormCheckReport r;
  const std::vector<int>& expected = ExpectedFormIds();
  if (block.count != int(expected.size()))
    r.faults.push_back("the table holds " + std::to_string(block.count) + " forms, not " +
                       std::to_string(expected.size()));
  // A form dropped from the middle shifts the rest, so the places after it are reported too. The
  // bound is tested first to keep the read inside the table.
  for (size_t n = 0; n < expected.size(); ++n)
    if (int(n) >= block.count || block.forms[n].kind != expected[n])
      r.faults.push_back("form " + Hex(expected[n]) + " is missing from place " + std::to_string(n));
  for (int f = 0; f < block.count; ++f) {
    const UI_FORMINFO& form = block.forms[f];
    // The record must stand at the form's own index and carry its id; the right id at another
    // index does not count.
    const UI_FORMSOURCE* source = f < sourceCount && sources[f].id == form.kind ? &sources[f] : nullptr;
    const std::string name = "form " + Hex(form.kind);
    const bool standard = form.width == kFormPageWidth && form.height == kFormPageHeight;
    const bool wide = form.width == kFormWideWidth && form.height == kFormWideHeight;
    const bool middle = form.width == kFormWideWidth && form.height == kFormMiddleHeight;
    if (!standard && !wide && !middle) r.faults.push_back(name + " has a page size of neither kind");
    if (!source) {
      r.faults.push_back(name + " has no source record");
      continue;
    }
    if (!source->authored) {
      r.pending.push_back(name + " " + source->name);
      continue;
    }
    // Filled in a pass of its own, because a label may stand before its control in the form.
    std::set<int> controlIds;
    for (int i = 0; i < form.childCount; ++i) {
      const UI_FORMINFO& item = form.children[i];
      const int cls = UI_FORM_Utils::GetItemClassInt(&item);
      if (cls != kFormClassText && item.paramId != -1) controlIds.insert(item.paramId);
    }
    for (int i = 0; i < form.childCount; ++i) {
      const UI_FORMINFO& item = form.children[i];
      const std::string at = name + " item " + std::to_string(i) + " (" + item.className + " " + Hex(item.paramId) + ")";
      const int cls = UI_FORM_Utils::GetItemClassInt(&item);
      if (cls < 0) {
        r.faults.push_back(at + ": unknown class");
        continue;
      }
      if (!OnPage(item, form)) r.faults.push_back(at + ": outside the page");
      // Bitmaps lie under the controls on purpose; everything else keeps to its own place.
      for (int j = 0; j < i && cls != kFormClassBmp; ++j)
        if (UI_FORM_Utils::GetItemClassInt(&form.children[j]) != kFormClassBmp && Overlap(item, form.children[j]))
          r.faults.push_back(at + ": overlaps item " + std::to_string(j));
      if (std::string size = SizeFault(cls, item); !size.empty()) r.faults.push_back(at + ": " + size);
      if (item.x < kFormOffpage && item.y < kFormOffpage && NeedsCaption(form, item) && !HasCaptionBelow(form, item))
        r.faults.push_back(at + ": no caption under it");
      // An id of -1 binds the item to no parameter, and the checks from here on are all about ids.
      if (item.paramId == -1) continue;
      // Control 0x123 has the label id 0x18023 and a second title 0x1018023; clearing the flag and
      // subtracting 0x17F00 leads both back to 0x123.
      if (cls == kFormClassText) {
        // A second title of a parameter's group carries its label id + kFormSecondTitle.
        if (!controlIds.count((item.paramId & ~kFormSecondTitle) - 0x17F00))
          r.faults.push_back(at + ": a label whose id is no control's parameter id + 0x17F00");
        continue;
      }
      if (IsGraphClass(cls)) {
        FormGraphArgs args;
        if (!GetFormGraphArgs(cls, item.paramId, &args)) r.faults.push_back(at + ": no graph manager knows this pseudo id");
        continue;
      }
      // Two item kinds fix the mode at 2 or 3 whatever the form's own mode is; the AMS list below
      // is looked up in the same mode.
      const int mode = item.kind == kFormKindBindProgPlay ? 2 : item.kind == kFormKindBindProgEdit ? 3 : source->mode;
      // The resolver must hold a callable, since calling an empty std::function throws.
      if (!resolve(mode, item.paramId))
        r.faults.push_back(at + ": no section of mode " + std::to_string(mode) + " knows the id");
      if (cls == kFormClassParamSelAMS && !GetAMSSRCList(mode, item.paramId))
        r.faults.push_back(at + ": an AMS selector without a valid-source list");
    }
  }
  return r;
}
