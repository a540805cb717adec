/*
 * Loads the picture, creates up to two text lines over it and, on refresh, paints background,
 * picture and text in that order, so that the text ends up on top. The expansion line comes from
 * two bank lists: each short name is turned into a number, marked in a static table and written
 * out in ascending order. A click sets a flag and does no closing itself.
 */
#include "Source/Common/Layers/dialogs/AboutLayer.h"

#include <cstring>

#include "Source/Common/Controls/XEControlCreater.h"
#include "framework/CLumBmp.h"
#include "framework/CLumDrawContext.h"
#include "framework/ResourceManager.h"
#include "model/ExBank.h"
#include "style/PanelStyle.h"

unsigned char AboutLayer::acEXUniqueFolder[100];

AboutLayer::AboutLayer(const std::string& productName, const std::string& version, Q52230::CExBankList* listA,
                       Q52230::CExBankList* listB)
    : mProductName(productName), mVersion(version), mListA(listA), mListB(listB) {
  if (ResourceManager* r = ResourceManager::GetInstance()) mImage = r->LoadImage(kStrAboutImage);
}

AboutLayer::~AboutLayer() {
  // Without a loaded picture there is nothing to give back, so the manager is not asked.
  if (ResourceManager* r = mImage ? ResourceManager::GetInstance() : nullptr) r->UnloadImage(kStrAboutImage);
}

// Looks at the first three characters and ignores the rest. Zero means no number, so EX0 and E05
// both give 0; the highest result is 99, from E99.
int AboutLayer::ExpansionNumber(const char* name) {
  if (!name || std::strlen(name) < 3) return 0;
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (name[0] == 'E' && name[1] == 'X' && name[2] >= '1' && name[2] <= '9') return name[2] - '0';
  if (name[0] == 'E' && name[1] >= '1' && name[1] <= '9' && digit(name[2])) return (name[1] - '0') * 10 + name[2] - '0';
  return 0;
}

std::string AboutLayer::ExpansionLine(Q52230::CExBankList* listA, Q52230::CExBankList* listB) {
  // The table is static and still holds the marks of the previous call, so it must be cleared
  // first.
  std::memset(acEXUniqueFolder, 0, sizeof acEXUniqueFolder);
  bool any = false;
  for (Q52230::CExBankList* list : {listA, listB}) {
    // The first two banks are the instrument's own.
    for (int i = 2; list && i < list->GetNumOfBanks(); ++i) {
      const char* name = list->GetBankShortNameFromIndex(i);
      // strncpy adds no terminator when it fills its count, so the fifth zero byte ends a name of
      // four or more characters.
      char first4[5] = {};
      if (name) std::strncpy(first4, name, 4);
      // n is at most 99 and fits the 100 entries. An expansion found twice sets the same mark and
      // is named once.
      if (const int n = ExpansionNumber(first4)) acEXUniqueFolder[n] = 1, any = true;
    }
  }
  if (!any) return {};
  std::string line = "Halvo-PCM: ";
  for (int n = 1; n < 100; ++n)
    if (acEXUniqueFolder[n]) line += " EX" + std::to_string(n);
  return line;
}

int AboutLayer::OnCreate() {
  const int w = GetWidth(), h = GetHeight();
  const int pw = mImage ? mImage->GetWidth() : 0, ph = mImage ? mImage->GetHeight() : 0;
  // The text is 210 wide, so starting 218 left of the picture's right edge leaves 8 pixels free
  // there.
  const int x = (w - pw) / 2 + pw - 218;
  const int y = (h - ph) + 171;
  // The lines stand on the plate: each takes its box's piece of the plate as its back (a label without one
  // clears its box, and the page under the dialog would show through).
  XEControlCreater creater;
  creater.m_pBackImage = mImage;
  creater.m_iOriginX = (w - pw) / 2;
  creater.m_iOriginY = (h - ph) / 2;
  // The creater's origin is the picture's corner, so it is subtracted again here; px comes to the
  // picture's width minus 218.
  const int px = x - creater.m_iOriginX, py = y - creater.m_iOriginY;
  // Light on the plate's raised body, as the plate's own names are.
  const uint32_t colour = panelstyle::ArgbOf(panelstyle::kTextOnPanel);
  const std::string version = mProductName + " Ver. " + mVersion;
  if (CLumControl* c = creater.CreateStaticText(px, py, 210, 13, version.c_str(), "FontHelvB11", colour, 0, 0,
                                                kIdVersionText, nullptr))
    AddControl(c, true), c->Show(false);
  const std::string expansions = ExpansionLine(mListA, mListB);
  if (!expansions.empty())
    if (CLumControl* c = creater.CreateStaticText(px, py + 13, 210, 13, expansions.c_str(), "FontHelvB11", colour,
                                                  0, 0, kIdExpansionText, nullptr))
      AddControl(c, true), c->Show(false);
  return ModalLayer::OnCreate();
}

int AboutLayer::OnDestroy() {
  RemoveAllControls(true);
  return ModalLayer::OnDestroy();
}

void AboutLayer::OnRefresh() {
  if (!IsVisible()) return;
  CLumDrawContext* ctx = GetDrawContext();
  if (!ctx) return;
  OnDrawBackground(ctx);
  if (mImage)
    ctx->CopyBmp((GetWidth() - mImage->GetWidth()) / 2, (GetHeight() - mImage->GetHeight()) / 2, mImage->GetWidth(),
                 mImage->GetHeight(), mImage, 0, 0);
  DrawControlsAndCopy();
}

int AboutLayer::OnLumMouseLButtonDown(CLumMouse*, int, int, int) {
  mCloseRequested = 1;
  return 1;
}
