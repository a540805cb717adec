#pragma once
// Every page class of the main window's tab controls by its class name, built as the main window builds it
// (on its tab control's background, with its own forms and sub-level tabs): for tools and tests that look at
// one page alone.
#include <string>
#include <vector>

#include "Source/Common/Layers/framework/EditTabPageLayerBase.h"

class CLumWindow;

struct PageRegistryEntry {
  const char* name;        // the page's class name
  const char* background;  // the image its tab control gives it
  EditTabPageLayerBase* (*make)(Q52230::IRemoteSynth* synth);
};

// In the main window's tab order: program, program easy edit, combination, multi, global.
const std::vector<PageRegistryEntry>& RegisteredPages();
// Null for a name no page has.
const PageRegistryEntry* FindRegisteredPage(const std::string& name);
// Creates the page on `window` at its top-left corner and shows it; null when it could not be created.
EditTabPageLayerBase* BuildRegisteredPage(const PageRegistryEntry& entry, Q52230::IRemoteSynth* synth,
                                          CLumWindow* window);
