/*
 * Carries the picture number and oscillator mode between the picture control and two program
 * parameters. ParamToControl takes a proxy bar's value into the picture, and ControlToParam writes
 * both words of a changed picture to the page. Both bars share the user value 990, so the
 * parameter id alone decides which word is meant.
 */
#include "Source/Common/Layers/graphs/OscImageManager.h"

#include <algorithm>

#include "Source/Common/Controls/CXBCtrlOscImage.h"
#include "Source/Common/Layers/framework/CTabPageLayer.h"
#include "Source/Common/Layers/graphs/GraphStandBy.h"

OscImageManager::OscImageManager(CTabPageLayer* page, CXBCtrlOscImage* image, int pictureId, int modeId)
    : page(page), image(image), pictureIds{pictureId}, modeIds{modeId} {
  MakeGraphStandBy(page, modeId, kProxyUser, {10, 1000, -100, 100}, kModeMode);
  MakeGraphStandBy(page, pictureId, kProxyUser, {10, 1010, -100, 100}, kPictureMode);
}

bool OscImageManager::ParamToControl(CLumControl* control, int paramId, int) {
  if (!image || !control) return false;
  const auto has = [paramId](const std::vector<int>& ids) {
    return paramId != -1 && std::find(ids.begin(), ids.end(), paramId) != ids.end();
  };
  int tagOscImageValue::*word = nullptr;
  if (has(modeIds)) word = &tagOscImageValue::mode;
  else if (has(pictureIds)) word = &tagOscImageValue::picture;
  else return false;
  // Only the proxies speak for the picture.
  if (control->m_iUserValue < kProxyUser) return false;
  // The current pair is fetched first, since one bar supplies just one of the two words and the
  // other must survive the write.
  tagOscImageValue value{};
  if (!image->GetOscImageValue(&value)) return false;
  value.*word = control->GetIntValue();
  image->SetOscImageValue(&value, true);
  return true;
}

bool OscImageManager::ControlToParam(CLumControl* control, void* value) {
  if (control != image || !value) return false;
  const auto* v = static_cast<const tagOscImageValue*>(value);
  // These modes match the ones the bars were bound with.
  if (modeIds[0] != -1) page->PutParamValue(kModeMode, modeIds[0], v->mode);
  if (pictureIds[0] != -1) page->PutParamValue(kPictureMode, pictureIds[0], v->picture);
  return modeIds[0] != -1 || pictureIds[0] != -1;
}

CLumControl* OscImageManager::Graph() const { return image; }
