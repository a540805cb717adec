#pragma once
// Where the headless backend was asked to open each popup menu so far, for tests of menu placement.
#include <vector>

#include "compat/window/WindowToolbox.h"

namespace compat::headless {

// The screen point of every popup shown so far, in order; cleared with the window script.
const std::vector<Point>& PopupPoints();

}  // namespace compat::headless
