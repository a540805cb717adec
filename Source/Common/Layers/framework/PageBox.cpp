/*
 * Builds a container with its background on a page and passes controls to it through Place, which
 * registers each with the page, then with the container, and last binds it to its parameter. The
 * factory holds the box's origin and image, so positions given to Label count from the box's
 * corner. The PageBox is only a building aid: Title makes one on the stack, and the container it
 * made stays with the page.
 */
#include "Source/Common/Layers/framework/PageBox.h"

#include <algorithm>

#include "framework/CLumBmp.h"
#include "framework/CLumDrawContext.h"

PageBox::PageBox(XESynthLayer* page, const char* image, int x, int y, int width, int height)
    : box(new XEControlContainer(false)), page(page) {
  CLumBmp* back = XEControlCreater::Image(image);
  box->m_pOwner = page;
  box->m_pBackground = back;
  box->m_x = x;
  box->m_y = y;
  box->m_width = width ? width : back ? back->GetWidth() : 0;
  box->m_height = height ? height : back ? back->GetHeight() : 0;
  factory.m_pBackImage = back;
  factory.m_iOriginX = x;
  factory.m_iOriginY = y;
  page->AddContainer(box);
}

XEStaticText* PageBox::Label(int x, int y, const char* text, int width, int kind, int id, int hAlign) {
  // A fixed caption set to the left takes no more than its text's width: a wider box reaches over the controls
  // beside it. A bound label's text changes, and a centred one needs its box.
  const char* font = XEControlCreater::LabelFont(kind);
  // A fixed caption offered 100 pixels whose text measures 42 gets 42; without a font the offered
  // width stands.
  if (tagLumBmpFontInfo* f = font && id == -1 && hAlign == 0 ? XEControlCreater::Font(font) : nullptr)
    width = std::min(width, LumGetBmpTextWidth(f, text));
  return Add(factory.CreateLabel(x, y, text, width, 13, kind, hAlign, 1, id, nullptr));
}

void PageBox::Title(XESynthLayer* page, int x, int y, int width, const char* text, int labelX, int labelY) {
  PageBox header(page, "Container_Horizontal_1", x, y, width, 0);
  header.Label(labelX, labelY, text, std::max(width, 200) - 10, kCategoryLabel);
}

int PageBox::ImageWidth(const char* image) {
  CLumBmp* b = XEControlCreater::Image(image);
  return b ? b->GetWidth() : 0;
}

int PageBox::ImageHeight(const char* image) {
  CLumBmp* b = XEControlCreater::Image(image);
  return b ? b->GetHeight() : 0;
}

void PageBox::Place(CLumControl* control, int mode, int pid) {
  if (!control) return;
  page->AddControl(control, false);
  box->AddControl(control);
  control->Show(false);
  // An unbound control stops here, with its listener left as it was.
  if (pid == -1) return;
  control->m_pListener = page;
  page->LinkControlWithParam(control, mode, pid);
  page->SynchronizeControlWithParam(control, true);
}
