#pragma once
// A group box that a page builds by code: its image drawn under the controls it holds on each refresh, and a
// factory that places controls relative to the box's top-left corner over that image. The page owns the box.
#include "Source/Common/Controls/XEControlCreater.h"
#include "Source/Common/Layers/framework/XEControlContainer.h"
#include "Source/Common/Layers/framework/XESynthLayer.h"

class PageBox {
 public:
  // Label kinds of the factory: parameter values, category headers, parameter captions.
  enum { kValueLabel = 0, kCategoryLabel = 1, kParamLabel = 2 };

  // A width or height of 0 takes the image's.
  PageBox(XESynthLayer* page, const char* image, int x, int y, int width, int height);

  // Adds the control to the page and the box, shown; with a parameter, the page listens to it and it is bound
  // in `mode` and shows its value. Returns the control (null stays null).
  template <class C>
  C* Add(C* control, int mode = -1, int pid = -1) {
    Place(control, mode, pid);
    return control;
  }
  XEStaticText* Label(int x, int y, const char* text, int width, int kind, int id = -1, int hAlign = 0);
  // A header strip ("Container_Horizontal_1", its own height; width 0: the image's) with its title.
  static void Title(XESynthLayer* page, int x, int y, int width, const char* text, int labelX = 5, int labelY = 5);
  // An image's size; 0 without the image.
  static int ImageWidth(const char* image);
  static int ImageHeight(const char* image);

  XEControlCreater factory;
  XEControlContainer* box;

 private:
  void Place(CLumControl* control, int mode, int pid);
  XESynthLayer* page;
};
