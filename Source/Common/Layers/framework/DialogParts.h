#pragma once
// The pieces the blue dialogs (write, rename, the utility family) build themselves from.
#include <string>

#include "style/PanelStyle.h"

class CLumControl;
class CLumCtrlCharEditText;
class XELayerBase;

namespace dialogparts {

constexpr unsigned kLabelColour = panelstyle::ArgbOf(panelstyle::kSchemeBlueText);
constexpr int kOKX = 140, kCancelX = 49, kSwitchY = 385;

// A two-frame switch of the page, the page its listener, disabled then enabled, value 1.
CLumControl* AddSwitch(XELayerBase* page, const char* image, int x, int y, int id);
// A static text in "FontGeneva10" in the label colour.
CLumControl* AddLabel(XELayerBase* page, int x, int y, int width, const char* text);
// A text field of `length` characters, the page its listener: 164 x 16 holds a name, 180 x 16 a number and a
// name.
CLumCtrlCharEditText* AddField(XELayerBase* page, int x, int y, int id, int length, int width = 164, int height = 16);
// Sets the field's text, cut to 24 characters.
void SetName(CLumControl* field, const std::string& name);
std::string CutName(const char* text);
// Redraws a switch's new state at once: the dialog is about to block on a command.
void DisableNow(CLumControl* control);
// The caption of every alert.
std::string ProductName();

}  // namespace dialogparts
