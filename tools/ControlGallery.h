#pragma once
// One of each editor control in a few states on a panel, for looking at them while they are built: the
// gallery tool shows it in a window, the controls' tests save it as a PNG. A small owner sets every
// proposed value back, so the controls can be played with.
#include <memory>
#include <string>
#include <vector>

#include "Source/Common/Controls/ITabPage.h"
#include "framework/LumControl.h"
#include "framework/LumWindowLayer.h"

class CLumBmp;

// With the image and font caches open: loads them from the bundle folder; false without its images.
bool GalleryUseBundle(const std::string& bundleDir);
// The pixels as a PNG, each pixel drawn zoom x zoom.
bool GallerySavePNG(CLumBmp* pixels, const std::string& path, int zoom);

// Sets a graph's proposed value back as its page would; false for controls that are not graphs.
bool GallerySetGraphValueBack(CLumControl* c, void* value);

class CLumBmp;
class CLumWindow;

// A bare page for a tab strip: a layer that only notes the refresh its strip asks for.
class GalleryTabPage : public CLumWindowLayer, public ITabPage {
 public:
  explicit GalleryTabPage(std::string caption = {}) : m_caption(std::move(caption)) {}
  CLumWindowLayer* GetPageLayer() override { return this; }
  const std::string& GetCaption() const override { return m_caption; }
  void RequestRefresh() override { m_bRefreshRequested = true; }
  bool IsRefreshRequested() const { return m_bRefreshRequested; }
  void ClearRefresh() { m_bRefreshRequested = false; }

 private:
  std::string m_caption;
  bool m_bRefreshRequested = false;
};

class ControlGallery {
 public:
  // The controls' page; the graphs have a page of their own.
  static constexpr int kWidth = 760, kHeight = 450;
  static constexpr int kGraphWidth = 1010, kGraphHeight = 716;
  // The factory's page: one control of every style it builds and a tab strip of each mode.
  static constexpr int kFactoryWidth = 1010, kFactoryHeight = 716;
  enum Page { kControls, kGraphs, kFactory };
  static int WidthOf(Page page) { return page == kGraphs ? kGraphWidth : page == kFactory ? kFactoryWidth : kWidth; }
  static int HeightOf(Page page) {
    return page == kGraphs ? kGraphHeight : page == kFactory ? kFactoryHeight : kHeight;
  }

  ControlGallery();
  ~ControlGallery();
  ControlGallery(const ControlGallery&) = delete;
  ControlGallery& operator=(const ControlGallery&) = delete;

  // Opens the image and font caches on the bundle folder and builds every control on a layer of `window`
  // (which must be at least kWidth x kHeight). False, with Error() saying why, when images are missing.
  bool Build(CLumWindow* window, const std::string& bundleDir, Page page = kControls);
  int Width() const { return WidthOf(m_page); }
  int Height() const { return HeightOf(m_page); }
  // Draws every control into the layer and the layer into the window.
  void DrawAll();
  void Idle(int elapsedMs);
  // The gallery as the window shows it: the controls' layer over the panel's.
  bool Compose(CLumBmp* out) const;
  // That picture as a PNG; `zoom` > 1 writes each pixel as a zoom x zoom block.
  bool SavePNG(const std::string& path, int zoom = 1) const;

  // The controls' layer.
  CLumWindowLayer* Layer() const;
  const std::vector<CLumControl*>& Controls() const { return m_controls; }
  // The first control with this id, or null.
  CLumControl* Find(int id) const;
  const std::string& Error() const { return m_error; }

 private:
  struct Parts;
  // The graphs (GraphGallery.cpp): their panel groups, and the graphs on them.
  static std::vector<tagLumRect> GraphGroups();
  void AddGraphs(CLumBmp* back);
  // The factory's page (FactoryGallery.cpp): builds it and returns the panel groups it laid out.
  std::vector<tagLumRect> AddFactoryPage(CLumBmp* back);
  CLumControl* Adopt(std::unique_ptr<CLumControl> c, bool enabled);
  // Keeps a tab strip's page until the gallery goes (it leaves the window first).
  GalleryTabPage* AdoptPage(std::unique_ptr<GalleryTabPage> page);
  void Caption(int x, int y, int width, const char* text, bool title);
  std::unique_ptr<Parts> m_parts;
  std::vector<CLumControl*> m_controls;
  std::string m_error;
  Page m_page = kControls;
};
