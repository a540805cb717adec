#pragma once
// A page in a tab control (or a modal dialog): a parameter-bound page built from a plain record or from a
// compiled-in form, whose controls it creates, binds and synchronises. Base of the edit pages and dialogs.
#include <string>

#include "Source/Common/Controls/ITabPage.h"
#include "Source/Common/Layers/framework/XESynthLayer.h"

struct UI_FORMINFO;
class CTabControl;

struct CTabPageLayerCreateParam {
  int width;   // 0: the background's
  int height;  // 0: the background's
  CLumBmp* background;
};

class CTabPageLayer : public XESynthLayer, public ITabPage {
 public:
  static constexpr const char* kDefaultBackground = "Background_SubTab";
  static constexpr const char* kDefaultContainer = "Container_SubTab_Base";

  CTabPageLayer(IRemoteSynth* synth, std::string caption);
  ~CTabPageLayer() override;

  // ITabPage
  CLumWindowLayer* GetPageLayer() override { return this; }
  const std::string& GetCaption() const override { return m_caption; }
  void RequestRefresh() override { XELayerBase::RequestRefresh(); }
  void OnActivate() override {}
  void OnDeactivate() override {}

  int Show(bool update) override;
  int Hide(bool update) override;
  int OnCreate() override;
  int OnDestroy() override;
  void OnMoved(int x, int y) override;
  int PreMouseLButtonDown(CLumMouse* mouse, int x, int y, int modifiers) override;
  void OnIdle(int ms) override;
  void OnIdleSectionReinitialized(ISection* section) override;
  void OnIdleSectionParamChanged(ISection* section, int paramId) override;
  void OnRemoteSynthAuditionStateChanged(IRemoteSynth* synth, bool running) override;

  virtual int Create(const CTabPageLayerCreateParam& param, CLumWindow* window);
  // Builds the page from a form: background (default "Background_SubTab"), every item's control, bindings
  // and graph managers.
  virtual int Create(const UI_FORMINFO* form, CLumWindow* window, const std::string& background);
  virtual void DoModal();
  virtual void EndModal();
  int OnLumCtrlMouseLButtonDown(CLumControl* control, int x, int y, int modifiers) override;

  CTabControl* GetSublevelTab() const { return m_pSublevelTab; }
  int IsModal() const { return m_bModal; }

  // The layer a dialog's tab control lies on: a page ending its modal run asks it to close at idle.
  class IModalHost {
   public:
    virtual ~IModalHost() = default;
    virtual void RequestClose() = 0;
  };
  // The main window's command queue as a page sees it: selector clicks ask it for a browser.
  class IBrowserRequests {
   public:
    virtual ~IBrowserRequests() = default;
    virtual void RequestOpenRedBrowser(int kind, int mode, int paramId) = 0;
    virtual void RequestOpenParamBrowser(int kind, int mode, int paramId) = 0;
  };
  // The main window's layer implements IBrowserRequests; a page finds it by climbing its tab controls.
  IBrowserRequests* FindMainWindow() const;
  // The browser a selector kind opens (image selectors: 10); -1 for an unknown kind.
  static int BrowserKindForSelector(int selectorKind);
  // Graph items: the manager the item's pseudo id asks for. The page framework makes none by itself; the
  // graph bindings register a maker per class.
  using GraphManagerMaker = XEGraphManager* (*)(CTabPageLayer* page, CLumControl* graph, int pseudoId);
  static void SetGraphManagerMaker(int itemClass, GraphManagerMaker maker);

 protected:
  // Asks the main window for the browser; false when the chain to it is incomplete.
  bool RequestBrowser(int browserKind, int mode, int paramId) const;

  std::string m_caption;
  CTabControl* m_pSublevelTab = nullptr;
  int m_bModal = 0;
};
