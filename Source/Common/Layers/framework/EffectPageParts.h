#pragma once
// What the effect pages of every mode share: an effect's row (name, on/off switch, type selector), the effect
// editors in a sub-level tab strip kept in step with their slots' types, and the master effects' chain picture.
#include "Source/Common/Layers/framework/EditTabPageLayerBase.h"

class CLumDrawContext;
class EffectEditLayer;

namespace effectpage {

// A "Container_FxSel" row at (x, y): the name (with `labelId`, -1 for none), the switch bound to `onOffId`,
// the type selector of `selectorStyle` bound to `typeId`, all in `mode`.
void AddEffectRow(XESynthLayer* page, int x, int y, const char* name, int labelId, int onOffId, int typeId, int mode,
                  int selectorStyle);

// A "Container_FxKnob" group at (x, y): the level's name centred over its knob (0 to 127) bound to `levelId`.
void AddLevelKnob(XESynthLayer* page, int x, int y, const char* name, int labelId, int levelId, int mode);

// Creates an editor per slot in the page's mode, marks each for a rebuild with its slot's current type and adds
// it to the page's sub-level tab strip; `editors` receives them.
void AddEffectEditors(EditTabPageLayerBase* page, const int* slots, const int* typeIds, int count,
                      EffectEditLayer** editors);

// The editor shows its slot's current type at its next refresh (null: nothing).
void TypeChanged(EditTabPageLayerBase* page, EffectEditLayer* editor, int typeId);

// The picture of the master effects' chain: master effect 1 of a double-size type takes both slots (a line);
// else the chain's direction when the chain is on; "" for none.
const char* ChainPicture(int mfx1Type, int chainOn, int direction);
void DrawChainPicture(CLumDrawContext* ctx, const char* picture);

}  // namespace effectpage
