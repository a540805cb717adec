#pragma once
// Checks the compiled-in forms against what the page framework can build and bind: every one of the 74
// forms present, known classes, parameter ids the form's sections resolve, graph pseudo ids the graph
// managers know, sizes the control factory has images for, items on the page (or placed off it on
// purpose) and clear of each other, caption labels at the parameter id + 0x17F00, AMS selectors with a valid-source
// list, and knobs (and number fields among them) with a caption under each.
#include <functional>
#include <string>
#include <vector>

#include "Source/Common/Layers/framework/UIFormInfo.h"
#include "Source/Common/Layers/framework/UIFormSource.h"

struct FormCheckReport {
  std::vector<std::string> faults;   // each names the form, the item and what is wrong
  std::vector<std::string> pending;  // forms not authored yet
};

// Whether the page's section in `mode` knows the parameter.
using FormParamResolver = std::function<bool(int mode, int paramId)>;

// Page size and the place from which items count as off the page on purpose. A wide form fills the whole
// sub-level page under its strip (the play pages' tabs, whose tone-adjust value slots stand at x 591).
constexpr int kFormPageWidth = 559, kFormPageHeight = 230, kFormOffpage = 1000;
// Added to a parameter's label id for a second title that stands for the same parameter (a mixer's gate group).
constexpr int kFormSecondTitle = 0x1000000;
constexpr int kFormWideWidth = 790, kFormWideHeight = 236;
// A middle form fills the sub-level page under a strip placed high on its page (the track parameter grids).
constexpr int kFormMiddleHeight = 300;

// The forms' ids in their storage order.
const std::vector<int>& ExpectedFormIds();

FormCheckReport CheckForms(const UI_FORMINFOBLOCK& block, const UI_FORMSOURCE* sources, int sourceCount,
                           const FormParamResolver& resolve);
