/*
 * Paints the base image into the layer on creation and reports that image's size, both through one
 * lookup that may give null. Without an image the size falls back to the default constants and the
 * layer gets a plain fill.
 */
#include "plugin/EmptyMainLayer.h"

#include "framework/CLumDrawContext.h"
#include "framework/CLumBmp.h"
#include "framework/ResourceManager.h"

namespace {

CLumBmp* BaseImage() {
  ResourceManager* resources = ResourceManager::GetInstance();
  return resources ? resources->LoadImage(EmptyMainLayer::kBaseImage) : nullptr;
}

}  // namespace

void EmptyMainLayer::GetBaseImageSize(int* width, int* height) {
  CLumBmp* image = BaseImage();
  *width = image ? image->GetWidth() : kDefaultWidth;
  *height = image ? image->GetHeight() : kDefaultHeight;
}

int EmptyMainLayer::OnCreate() {
  CLumDrawContext* ctx = GetDrawContext();
  if (!ctx) return 0;
  if (CLumBmp* image = BaseImage()) {
    ctx->CopyBmp(0, 0, image->GetWidth(), image->GetHeight(), image, 0, 0);
  } else {
    ctx->SetBrushColor(0xFF202020u);
    ctx->FillRect(0, 0, GetWidth(), GetHeight());
  }
  return 1;
}
