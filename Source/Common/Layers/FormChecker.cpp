/*
 * Compares a table of forms with a fixed list of ids, then tests the items of each authored form
 * against what the control factory, the graph classes and the parameter sections accept. Nothing
 * is repaired and no finding ends the run: each becomes a line of text in the report, under
 * faults, or under pending for a form whose source is not authored yet. CheckForms walks a form's
 * items twice, first gathering the control ids and then testing, since a label may stand before
 * the control it names.
 */
#include "Source/Common/Layers/FormChecker.h"

#include <cstdio>
#include <map>
#include <set>

#include "Source/Common/Controls/XEControlCreater.h"
#include "Source/Common/Layers/AMSValidList.h"

namespace {

// The cast prints a negative value as its unsigned pattern, so -1 reads 0xFFFFFFFF; that is ten
// characters and fits the buffer with its terminator.
std::string Hex(int v) {
  char b[16];
  std::snprintf(b, sizeof b, "0x%X", unsigned(v));
  return b;
}

// The pseudo ids each graph class knows.
const std::map<int, std::set<int>>& GraphIds() {
  static const std::map<int, std::set<int>> ids = {
      {kFormClassKeyTrk, {0x12500, 0x12501, 0x12502, 0x12503, 0x12504, 0x12505}},
      {kFormClassVeloZone, {0x12600, 0x12601}},
      {kFormClassVeloZoneDr, {0x12600, 0x12601, 0x12602}},
      {kFormClassOscImg, {0x12700, 0x12701}},
      {kFormClassArpPtSw, {0x12400, 0x12401, 0x12402, 0x12403, 0x12404}},
      {kFormClassArpAssign, {0x12900, 0x12901}},
  };
  return ids;
}

// The size fault of an item, empty when the factory can build it.
std::string SizeFault(int cls, const UI_FORMINFO& item) {
  // Only the classes named here are tested for size; another class that exists in fixed sizes
  // needs its own case, or a wrong size goes unreported.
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
      return UI_FORM_Utils::DropdownStyleForWidth(item.width) >= 0 ? ""
                                                                    : "no drop-down of width " + std::to_string(item.width);
    default: return "";
  }
}

bool OnPage(const UI_FORMINFO& i) {
  // The far edges may touch the limit: an item with x + width equal to kFormPageWidth is still
  // inside.
  const bool inside = i.x >= 0 && i.y >= 0 && i.x + i.width <= kFormPageWidth && i.y + i.height <= kFormPageHeight;
  // An item at or past kFormOffpage on either axis passes too; one that merely sticks out over the
  // page edge does not.
  return inside || i.x >= kFormOffpage || i.y >= kFormOffpage;
}

}  // namespace

const std::vector<int>& ExpectedFormIds() {
  // Built once, at the first call. The order is part of the result, because CheckForms compares by
  // place: the 13 single ids take places 0 to 12, then 0x422 takes place 13.
  static const std::vector<int> ids = [] {
    std::vector<int> v = {0x402, 0x403, 0x401, 0x412, 0x404, 0x405, 0x407, 0x413, 0x414, 0x415, 0x417, 0x418, 0x419};
    const std::pair<int, int> runs[] = {{0x422, 0x429}, {0x41A, 0x421}, {0x42A, 0x434}, {0x40D, 0x410},
                                        {0x436, 0x438}, {0x43B, 0x447}, {0x44A, 0x453}, {0x45B, 0x45E}};
    // Both ends of a run belong to it, so {0x422, 0x429} adds eight ids; singles and runs together
    // make 74.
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
  // The count test comes first so that a short table is not read past its end. The comparison is
  // by place, so one form left out near the start also reports the forms that moved up behind it.
  for (size_t n = 0; n < expected.size(); ++n)
    if (int(n) >= block.count || block.forms[n].kind != expected[n])
      r.faults.push_back("form " + Hex(expected[n]) + " is missing from place " + std::to_string(n));
  for (int f = 0; f < block.count; ++f) {
    const UI_FORMINFO& form = block.forms[f];
    // The source table must run parallel to the form table: a record counts only at the same index
    // and with the same id.
    const UI_FORMSOURCE* source = f < sourceCount && sources[f].id == form.kind ? &sources[f] : nullptr;
    const std::string name = "form " + Hex(form.kind);
    if (!source) {
      r.faults.push_back(name + " has no source record");
      continue;
    }
    // An unauthored form is noted as pending and its items are not looked at.
    if (!source->authored) {
      r.pending.push_back(name + " " + source->name);
      continue;
    }
    std::set<int> controlIds;
    for (int i = 0; i < form.childCount; ++i) {
      const UI_FORMINFO& item = form.children[i];
      const int cls = UI_FORM_Utils::GetItemClassInt(&item);
      // Labels are kept out of the set, so a label can only be matched by a real control and not
      // by another label.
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
      if (!OnPage(item)) r.faults.push_back(at + ": outside the page");
      if (std::string size = SizeFault(cls, item); !size.empty()) r.faults.push_back(at + ": " + size);
      // An id of -1 means the item has no parameter; its class, place and size have been tested by
      // now.
      if (item.paramId == -1) continue;
      if (cls == kFormClassText) {
        // A label with id 0x17F05 needs a control with parameter id 5 somewhere on the same form.
        if (!controlIds.count(item.paramId - 0x17F00))
          r.faults.push_back(at + ": a label whose id is no control's parameter id + 0x17F00");
        continue;
      }
      // Graph pseudo ids are tested against their class's own set and never reach the parameter
      // resolver, which is asked only about the remaining controls.
      const auto graph = GraphIds().find(cls);
      if (graph != GraphIds().end()) {
        if (!graph->second.count(item.paramId)) r.faults.push_back(at + ": no graph manager knows this pseudo id");
        continue;
      }
      // The item's kind can bind it to program play (2) or program edit (3) whatever the form's
      // own mode is; otherwise the mode of the source record holds.
      const int mode = item.kind == kFormKindBindProgPlay ? 2 : item.kind == kFormKindBindProgEdit ? 3 : source->mode;
      if (!resolve(mode, item.paramId))
        r.faults.push_back(at + ": no section of mode " + std::to_string(mode) + " knows the id");
      if (cls == kFormClassParamSelAMS && !GetAMSSRCList(mode, item.paramId))
        r.faults.push_back(at + ": an AMS selector without a valid-source list");
    }
  }
  return r;
}
