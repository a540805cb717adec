#pragma once
// Tone adjust: sixteen slots, each an assign code and a value whose control depends on the code (a value
// bar, a list of named values, a parameter selector or a text field). The page base maps a block and sub-id
// to a parameter id; CToneAdjustUtil swaps the slots' controls when an assign or the shown block changes.
#include <string>

#include "Source/Common/Layers/framework/CTabPageLayer.h"
#include "model/ToneAdjustUtil.h"

class XEControlCreater;

class CToneAdjustTabPageLayer : public CTabPageLayer {
 public:
  CToneAdjustTabPageLayer(IRemoteSynth* synth, std::string caption);

  virtual int GetParameterId(int group, int subId) { return group * 256 + (subId & 0xFF); }
  virtual int GetOscMode(int) { return -1; }
  void OnRefresh() override { XESynthLayer::OnRefresh(); }

  // The assign code of the slot that holds the sub-id.
  int GetAssign(int group, int subId);
  // Writes even a read-only or disabled parameter, with every follow-up of a change.
  void PutForceValue(int paramId, int value);
};

class CToneAdjustUtil : public Q52230::CToneAdjustUtil {
 public:
  // Slots 0-7, 8-15; the frame of a 154-wide text field of the left column ends 3 px inside its box (x 392).
  static constexpr int kValueX[2] = {235, 591};
  static constexpr int kFirstValueY = 64, kValueRowStep = 18;

  // The slot of a sub-id.
  static int SlotOfSubId(int subId) { return subId < kFirstKnobSubId ? subId / 3 : (subId - kFirstKnobSubId) / 2 + 8; }

  // The control that edits an assign code's value: 0 text, 1 drop-down list, 2 parameter selector, 3 value bar.
  enum ValueWidget { kText, kList, kSelector, kBar };
  static ValueWidget ValueWidgetFor(int assign);

  static void SetAssginWidget(CTabPageLayer* page, XEControlCreater* factory, CLumControl* assign, int paramId);
  static void SetValueWidgetByAssign(CTabPageLayer* page, int oscMode, int controlId, int assign, int paramId);
  static void SetAllWidgetByTimbre(CToneAdjustTabPageLayer* page, int baseGroup, int shownOffset, int nextOffset,
                                   int oscMode);

 private:
  // Puts `fresh` in the place of `old` on the page, bound to `paramId` in the page's mode.
  static void Replace(CTabPageLayer* page, CLumControl* old, CLumControl* fresh, int paramId);
};
