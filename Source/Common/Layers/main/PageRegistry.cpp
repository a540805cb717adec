/*
 * Keeps one table that ties a page's class name to the image behind it and to a function that
 * constructs it, so a single page can be built from a string. A caller looks an entry up by name,
 * or walks the table, and hands it to the build function, which loads the image, constructs the
 * page and creates it on the given window. The table is a function-local static that is never
 * changed, so pointers to its entries stay valid between calls.
 */
#include "Source/Common/Layers/main/PageRegistry.h"

#include "Source/Common/Layers/main/MainPages.h"
#include "framework/ResourceManager.h"

namespace {

// Each instantiation is an ordinary function whose address fits the entry's make pointer, so a
// page listed through it must be constructible from the synth alone.
template <class Page>
EditTabPageLayerBase* Make(Q52230::IRemoteSynth* synth) {
  return new Page(synth);
}

constexpr const char* kMain = "Background_MainTab_Large";
constexpr const char* kEasy = "Background_EasyEdit";

}  // namespace

const std::vector<PageRegistryEntry>& RegisteredPages() {
  static const std::vector<PageRegistryEntry> pages = {
      {"ProgPlayLayer", kMain, Make<ProgPlayLayer>},
      {"ProgBasicLayer", kMain, Make<ProgBasicLayer>},
      {"ProgPitchLayer", kMain, Make<ProgPitchLayer>},
      {"ProgFilterLayer", kMain, Make<ProgFilterLayer>},
      {"ProgAmpLayer", kMain, Make<ProgAmpLayer>},
      {"ProgLFOsLayer", kMain, Make<ProgLFOsLayer>},
      {"ProgAMSMixKTrkLayer", kMain, Make<ProgAMSMixKTrkLayer>},
      {"ProgInsertFXLayer", kMain, [](Q52230::IRemoteSynth* s) -> EditTabPageLayerBase* {
         // This constructor is given a second argument, which Make cannot pass. The lambda
         // captures nothing and returns the base pointer type, so it still converts to the plain
         // function pointer.
         return new ProgInsertFXLayer(s, true);
       }},
      {"ProgMasterFXLayer", kMain, Make<ProgMasterFXLayer>},
      {"ProgEasyPlayLayer", kEasy, Make<ProgEasyPlayLayer>},
      {"ProgEasyLayer", kEasy, Make<ProgEasyLayer>},
      {"CombiPlayLayer", kMain, Make<CombiPlayLayer>},
      {"CombiEQLayer", kMain, Make<CombiEQLayer>},
      {"CombiArpLayer", kMain, Make<CombiArpLayer>},
      {"CombiCommonLayer", kMain, Make<CombiCommonLayer>},
      {"CombiTimbreParamLayer", kMain, Make<CombiTimbreParamLayer>},
      {"CombiKeyVelZoneLayer", kMain, Make<CombiKeyVelZoneLayer>},
      {"CombiInsertFXLayer", kMain, Make<CombiInsertFXLayer>},
      {"CombiMasterFXLayer", kMain, Make<CombiMasterFXLayer>},
      {"MultiPlayLayer", kMain, Make<MultiPlayLayer>},
      {"MultiEQLayer", kMain, Make<MultiEQLayer>},
      {"MultiArpLayer", kMain, Make<MultiArpLayer>},
      {"MultiCommonLayer", kMain, Make<MultiCommonLayer>},
      {"MultiTimbreParamLayer", kMain, Make<MultiTimbreParamLayer>},
      {"MultiKeyVelZoneLayer", kMain, Make<MultiKeyVelZoneLayer>},
      {"MultiInsertFXLayer", kMain, Make<MultiInsertFXLayer>},
      {"MultiMasterFXLayer", kMain, Make<MultiMasterFXLayer>},
      {"GlobalSoftwareSetupLayer", kMain, Make<GlobalSoftwareSetupLayer>},
      {"GlobalSystemLayer", kMain, Make<GlobalSystemLayer>},
      {"GlobalUserScaleLayer", kMain, Make<GlobalUserScaleLayer>},
      {"GlobalCategoryNameLayer", kMain, Make<GlobalCategoryNameLayer>},
      {"GlobalDrumKitLayer", kMain, Make<GlobalDrumKitLayer>},
      {"GlobalArpeggioPatternLayer", kMain, Make<GlobalArpeggioPatternLayer>},
  };
  return pages;
}

const PageRegistryEntry* FindRegisteredPage(const std::string& name) {
  for (const PageRegistryEntry& e : RegisteredPages())
    if (name == e.name) return &e;
  return nullptr;
}

EditTabPageLayerBase* BuildRegisteredPage(const PageRegistryEntry& entry, Q52230::IRemoteSynth* synth,
                                          CLumWindow* window) {
  ResourceManager* resources = ResourceManager::GetInstance();
  // Without a resource manager the page is still created, with a null background.
  CLumBmp* background = resources ? resources->LoadImage(entry.background) : nullptr;
  EditTabPageLayerBase* page = entry.make(synth);
  // A page that fails to create is deleted here, so the caller has nothing to free when it gets
  // null.
  if (!page->Create(CTabPageLayerCreateParam{0, 0, background}, window)) {
    delete page;
    return nullptr;
  }
  page->Show(false);
  page->RequestRefresh();
  return page;
}
