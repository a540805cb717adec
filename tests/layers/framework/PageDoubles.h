#pragma once
// What the page tests share besides their fixtures: the main window as a page sees it, recording the browsers
// asked of it, and the record of a sub-level tab strip.
#include <array>
#include <vector>

#include "Source/Common/Controls/CTabControl.h"
#include "Source/Common/Layers/framework/CTabPageLayer.h"
#include "framework/ResourceManager.h"

namespace pagetest {

class MainWindowStandIn : public XELayerBase, public CTabPageLayer::IBrowserRequests {
 public:
  // {parameter browser?, kind, mode, parameter id}
  using Request = std::array<int, 4>;
  void RequestOpenRedBrowser(int kind, int mode, int pid) override { requests.push_back({0, kind, mode, pid}); }
  void RequestOpenParamBrowser(int kind, int mode, int pid) override { requests.push_back({1, kind, mode, pid}); }
  std::vector<Request> requests;
};

// The program filter page's strip at the top left of its layer.
inline stTabControlCreateParam FilterStrip() {
  return {0, 0, 0, 0, 76, 34, 5, 2, 4, ResourceManager::GetInstance()->LoadImage("Tab_Low_Prog_Filter"),
          nullptr, 0, 0, 0, 0, 0};
}

}  // namespace pagetest
