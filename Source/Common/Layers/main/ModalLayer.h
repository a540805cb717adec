#pragma once
// The frame of a modal dialog: a layer over the main window that dims what lies below and catches every
// press beside the dialog. Its only control is the tab control that holds the dialog page; a press beside
// it, the dialog's EndModal or a mode change set the close flag, and the main window closes it at idle.
#include "Source/Common/Layers/framework/CTabPageLayer.h"
#include "Source/Common/Layers/framework/XELayerBase.h"

class ModalLayer : public XELayerBase, public CTabPageLayer::IModalHost {
 public:
  static constexpr uint32_t kDimColour = 0x80000000u;

  int mSavePresetsOnClose = 0;
  int mCloseRequested = 0;

  void RequestClose() override { mCloseRequested = 1; }
  int OnLumMouseLButtonDown(CLumMouse* mouse, int x, int y, int modifiers) override;
  void OnDrawBackground(CLumDrawContext* ctx) override;
};
