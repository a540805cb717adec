/*
 * Builds the invisible bar through the control factory, then hands it to the page. The bar joins
 * the page before it is linked to the parameter, and the link must exist before the
 * synchronisation that loads its first value.
 */
#include "Source/Common/Layers/graphs/GraphStandBy.h"

#include "Source/Common/Controls/XEControlCreater.h"
#include "Source/Common/Layers/framework/CTabPageLayer.h"

CLumControl* MakeGraphStandBy(CTabPageLayer* page, int paramId, int userValue, const GraphStandBy& where, int mode) {
  if (paramId == -1) return nullptr;
  XEControlCreater factory;
  factory.m_pBackImage = page->GetBackground();
  CLumControl* bar = factory.CreateHorizontalValueBar(0, 0, where.min, where.max, 0, paramId, false);
  if (!bar) return nullptr;
  bar->Create(where.x, where.y, 0, 0, paramId);
  bar->m_iUserValue = userValue;
  bar->Enable(true);
  bar->Hide(true);
  page->AddControl(bar, false);
  page->LinkControlWithParam(bar, mode == -1 ? page->GetTargetMode() : mode, paramId);
  page->SynchronizeControlWithParam(bar, true);
  return bar;
}
