#pragma once
// The base of every page: a layer that indexes its controls by a 64-bit key (id and user value), has an idle
// entry the editor window calls while it is shown, and redraws itself at idle when a redraw was asked for.
#include <cstdint>
#include <map>
#include <vector>

#include "framework/LumControl.h"
#include "framework/LumLock.h"
#include "framework/LumWindowLayer.h"

class CLumBmp;

class XELayerBase : public CLumWindowLayer, public CLumControlListener {
 public:
  // The control key: the id in the high half (all ones for a negative user value), the user value below.
  static int64_t GetLongId(const CLumControl* control) { return MakeLongId(control->m_iId, control->m_iUserValue); }
  static int64_t MakeLongId(int id, int userValue) {
    const uint64_t high = userValue < 0 ? 0xFFFFFFFFu : uint32_t(id);
    return int64_t((high << 32) | uint32_t(userValue));
  }

  // A width or height of 0 takes the background image's.
  int Create(int x, int y, int width, int height, CLumBmp* background, CLumWindow* window);

  int AddControl(CLumControl* control, bool show) override;
  int RemoveControl(CLumControl* control, bool update) override;
  // With `destroy`, each control is also destroyed and deleted.
  void RemoveAllControls(bool destroy);
  void GetControlVec(std::vector<CLumControl*>& out) const { out = GetControls(); }
  bool HasControl(const CLumControl* control) const;

  int OnDestroy() override { return 1; }
  int OnLumMouseLButtonDown(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseLButtonDoubleClick(CLumMouse* mouse, int x, int y, int modifiers) override;

  virtual void Idle(int ms);
  virtual CLumControl* GetControlById(int id, int userValue);
  virtual void OnIdle(int) {}
  virtual void OnRefresh();
  virtual void OnDrawBackground(CLumDrawContext* ctx);
  virtual void OnPostDrawBackground(CLumDrawContext*) {}

  void RequestRefresh() { m_bRefreshRequested = 1; }
  // Draws the shown controls that changed into the page and copies the area they cover to the window once.
  void RedrawDirtyControls();
  int IsRefreshRequested() const { return m_bRefreshRequested; }
  CLumBmp* GetBackground() const { return m_pBackground; }

 protected:
  // A page shown again draws whole, as its idle refresh would.
  void OnSurfaceMade() override;
  // Redraws every control in layer order and copies the page to the window.
  void DrawControlsAndCopy();
  static bool Parked(const CLumControl* c);
  // Clears the page and draws the background image, or half-transparent white without one.
  void DrawBackgroundOrFill(CLumDrawContext* ctx);

  CLumBmp* m_pBackground = nullptr;
  int m_bRefreshRequested = 0;
  std::map<int64_t, CLumControl*> m_index;
  CLumCriticalSection m_indexLock;
};
