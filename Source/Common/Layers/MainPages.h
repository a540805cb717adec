#pragma once
// The pages of the main window's five tab controls. Each is its own class from the start, so that the main
// window, the menus and the tests name them as they will stay; a page's controls come with its own forms.
#include "Source/Common/Layers/CombiMultiArpLayer.h"
#include "Source/Common/Layers/CombiMultiCommonLayer.h"
#include "Source/Common/Layers/CombiMultiEQLayer.h"
#include "Source/Common/Layers/CombiMultiInsertFXLayer.h"
#include "Source/Common/Layers/CombiMultiKeyVelZoneLayer.h"
#include "Source/Common/Layers/CombiMultiMasterFXLayer.h"
#include "Source/Common/Layers/CombiMultiPlayLayer.h"
#include "Source/Common/Layers/CombiMultiTrackParamLayer.h"
#include "Source/Common/Layers/EditTabPageLayerBase.h"

#define ZEMRA_MAIN_PAGE(Name, Mode)                                                   \
  class Name : public EditTabPageLayerBase {                                          \
   public:                                                                            \
    explicit Name(IRemoteSynth* synth) : EditTabPageLayerBase(synth, Q52230::Mode) {} \
  };

#include "Source/Common/Layers/ProgPlayLayer.h"
#include "Source/Common/Layers/ProgBasicLayer.h"
#include "Source/Common/Layers/ProgPitchLayer.h"
#include "Source/Common/Layers/ProgFilterLayer.h"
#include "Source/Common/Layers/ProgAmpLayer.h"
#include "Source/Common/Layers/ProgLFOsLayer.h"
#include "Source/Common/Layers/ProgAMSMixKTrkLayer.h"
#include "Source/Common/Layers/ProgMasterFXLayer.h"
#include "Source/Common/Layers/ProgEasyPlayLayer.h"
#include "Source/Common/Layers/ProgEasyLayer.h"
#include "Source/Common/Layers/GlobalSoftwareSetupLayer.h"
#include "Source/Common/Layers/GlobalSystemLayer.h"
#include "Source/Common/Layers/GlobalUserScaleLayer.h"
#include "Source/Common/Layers/GlobalCategoryNameLayer.h"
#include "Source/Common/Layers/GlobalDrumKitLayer.h"
#include "Source/Common/Layers/GlobalArpeggioPatternLayer.h"

#undef ZEMRA_MAIN_PAGE

#include "Source/Common/Layers/ProgInsertFXLayer.h"
