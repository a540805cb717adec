#pragma once
// The about box: the picture "Image_About" over the dimmed window, a line with the product and its version
// and, when the instrument reported expansion sample banks, a line naming them. Any click closes it.
#include <string>

#include "Source/Common/Layers/main/ModalLayer.h"

namespace Q52230 {
class CExBankList;
}

class AboutLayer : public ModalLayer {
 public:
  static constexpr const char* kStrAboutImage = "Image_About";
  static constexpr int kIdVersionText = 1, kIdExpansionText = 2;

  AboutLayer(const std::string& productName, const std::string& version, Q52230::CExBankList* listA,
             Q52230::CExBankList* listB);
  ~AboutLayer() override;

  int OnCreate() override;
  int OnDestroy() override;
  void OnRefresh() override;
  int OnLumMouseLButtonDown(CLumMouse* mouse, int x, int y, int modifiers) override;

  // "Halvo-PCM:  EX3 EX12" for the expansions the two lists name; empty when they name none.
  static std::string ExpansionLine(Q52230::CExBankList* listA, Q52230::CExBankList* listB);
  // The expansion number a bank's short name gives ("EX3" 3, "E12" 12); 0 for none.
  static int ExpansionNumber(const char* shortName);

 private:
  std::string mProductName, mVersion;
  Q52230::CExBankList* mListA;
  Q52230::CExBankList* mListB;
  CLumBmp* mImage = nullptr;
  static unsigned char acEXUniqueFolder[100];
};
