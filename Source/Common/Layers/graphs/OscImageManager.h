#pragma once
// Binds an oscillator picture to the program's picture number (program play) and oscillator mode (program
// edit) through two hidden proxy bars; the picture itself has no binding of its own.
#include <vector>

#include "Source/Common/Layers/framework/XEGraphManager.h"

class CTabPageLayer;
class CXBCtrlOscImage;

class OscImageManager : public XEGraphManager {
 public:
  static constexpr int kProxyUser = 990;
  static constexpr int kModeMode = 3, kPictureMode = 2;

  // -1 for a parameter the picture does not follow.
  OscImageManager(CTabPageLayer* page, CXBCtrlOscImage* image, int pictureId, int modeId);

  bool ParamToControl(CLumControl* control, int paramId, int targetMode) override;
  bool ControlToParam(CLumControl* image, void* value) override;
  CLumControl* Graph() const override;

 private:
  CTabPageLayer* page;
  CXBCtrlOscImage* image;
  std::vector<int> pictureIds, modeIds;
};
