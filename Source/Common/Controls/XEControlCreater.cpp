/*
 * Builds the controls of a panel from short descriptions: a position, a size or style code and an
 * id. Functions ending in Param look up the style tables, load pictures and fonts and fill a
 * parameter record; the Create functions pass that record to a new control. Creation goes ahead
 * only when the picture or font that the control depends on was found. Otherwise a message goes to
 * stderr and, for many kinds, the caller still gets a control object that was not created, while
 * text controls with an unknown font or label kind come back as null.
 */
#include "Source/Common/Controls/XEControlCreater.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "Source/Common/Controls/XEControlRecords.h"
#include "Source/Common/FontManager/FontManager.h"
#include "framework/CLumBmp.h"
#include "framework/ResourceManager.h"
#include "style/PanelStyle.h"

namespace {

// W and H give 0 for a missing image, so the Param functions can work out sizes without checking
// first; the Create functions test the image pointer afterwards.
int W(const CLumBmp* image) { return image ? image->GetWidth() : 0; }
int H(const CLumBmp* image) { return image ? image->GetHeight() : 0; }

constexpr uint32_t kFieldText = 0xFF1E1F22u;  // values on the light fields, dark enough for their thin strokes
constexpr uint32_t kBlueText = panelstyle::ArgbOf(panelstyle::kSchemeBlueText);
constexpr uint32_t kRedText = panelstyle::ArgbOf(panelstyle::kSchemeRedText);
// Captions stand on the dark panel and its raised boxes: light, as the panel's own names.
constexpr uint32_t kLabelText = panelstyle::ArgbOf(panelstyle::kTextOnPanel);

// One field size that has a frame picture. Width and height are the lookup key and need not match
// the picture, as TextEditParam takes the height from the picture itself.
struct TextEditStyle {
  int width, height;
  const char* image;
  const char* font;
  int length;  // of the short form
};
constexpr TextEditStyle kTextEdits[] = {
    {13, 13, "EditText_13X13", FontManager::FontName_Geneva9, 1},
    {23, 13, "EditText_23X13", FontManager::FontName_Geneva9, 1},
    {37, 13, "EditText_37X13", FontManager::FontName_Geneva9, 5},
    {40, 13, "EditText_40X13", FontManager::FontName_Geneva9, 6},
    {48, 13, "EditText_48X13", FontManager::FontName_Geneva9, 10},
    {53, 13, "EditText_53X13", FontManager::FontName_Geneva9, 11},
    {64, 13, "EditText_64X13", FontManager::FontName_Geneva9, 13},
    {70, 13, "EditText_70X14", FontManager::FontName_Geneva9, 14},
    {96, 13, "EditText_96X13", FontManager::FontName_Geneva9, 16},
    {114, 13, "EditText_114X13", FontManager::FontName_Geneva9, 19},
    {154, 13, "EditText_154X13", FontManager::FontName_Geneva9, 25},
    {164, 16, "EditText_164X16", FontManager::FontName_HelvB11, 27},
    {180, 16, "EditText_180X16", FontManager::FontName_HelvB11, 1},
    // A numbered name of 24 characters with its longest prefix ("032:(USER)").
    {210, 16, "EditText_210X16", FontManager::FontName_HelvB11, 1},
};
// Both dimensions must match exactly; there is no nearest size, and null means that no frame
// exists.
const TextEditStyle* FindTextEdit(int width, int height) {
  for (const TextEditStyle& s : kTextEdits)
    if (s.width == width && s.height == height) return &s;
  return nullptr;
}

// One value bar, chosen by size. The size is a key and not always the picture's width: 40 uses a
// picture named for 39. In the rows that show a value, dispX is the bar width plus 8, as in 63 and
// 71; the bars without a value have 0 for position, cells and showsValue.
struct ValueBarStyle {
  int size;
  const char* back;
  const char* bar;
  int barWidth, barHeight, dispX, dispY, cells, showsValue;
};
constexpr ValueBarStyle kValueBars[] = {
    {96, "HorizontalValueBarBack_96X13_4C", "HorizontalValueBar", 63, 0, 71, 2, 4, 1},
    {88, "HorizontalValueBarBack_88X13_5C", "HorizontalValueBar", 47, 0, 55, 2, 5, 1},
    {154, "HorizontalValueBarBack_154X13_4C", "HorizontalValueBar", 121, 0, 129, 2, 4, 1},
    // A five-cell back with four cells.
    {146, "HorizontalValueBarBack_146X13_5C", "HorizontalValueBar", 105, 0, 113, 2, 4, 1},
    {103, "HorizontalValueBarBack_103X13", "HorizontalValueBar", 63, 0, 71, 2, 5, 1},
    {67, "HorizontalValueBarBack_67X13_0C", "HorizontalValueBar", 63, 0, 0, 0, 0, 0},
    // A table's cell: a short bar with its value beside it, two columns clear of the next cell.
    {65, "HorizontalValueBarBack_65X13_5C", "HorizontalValueBar", 24, 0, 32, 2, 5, 1},
    // A short bar with the value beside it, for rows of intensities.
    {68, "HorizontalValueBarBack_68X13_4C", "HorizontalValueBar", 35, 0, 43, 2, 4, 1},
    {30, "HorizontalValueBarBack_30X10_0C", "HorizontalValueBar_30X10", 26, 8, 0, 0, 0, 0},
    {39, "HorizontalValueBarBack_39X4_0C", "HorizontalValueBar_39X4", 35, 3, 0, 0, 0, 0},
    {40, "HorizontalValueBarBack_39X6_0C", "HorizontalValueBar_39X4", 35, 4, 0, 0, 0, 0},
    {51, "HorizontalValueBarBack_51X13_0C", "HorizontalValueBar", 47, 0, 0, 0, 0, 0},
};
// The search in HorizontalValueBarParam starts from this row, so its style pointer is valid even
// when no size matches.
constexpr ValueBarStyle kUnknownValueBar = {0, "", "HorizontalValueBar", 0, 0, 0, 0, 0, 1};

// One dropdown look. The style code that callers pass is the row's index in kDropdowns, so
// inserting or reordering rows changes what existing codes mean; a new look belongs at the end.
struct DropdownStyle {
  const char* image;
  const char* font;
  uint32_t colour;
  int hAlign, hMargin, arrowWidth;
  bool halfHeight;  // a two-frame switch strip
};
constexpr const char* kGeneva9 = FontManager::FontName_Geneva9;
constexpr const char* kHelvB11 = FontManager::FontName_HelvB11;
constexpr DropdownStyle kDropdowns[] = {
    {"DropdownList_154X13", kGeneva9, kFieldText, 0, 13, 0, false},
    {"DropdownList_129X13", kGeneva9, kFieldText, 0, 13, 0, false},
    {"DropdownList_115X13", kGeneva9, kFieldText, 0, 13, 0, false},
    {"DropdownList_108X13", kGeneva9, kFieldText, 0, 13, 0, false},
    {"DropdownList_96X13", kGeneva9, kFieldText, 0, 13, 0, false},
    {"DropdownList_80X13", kGeneva9, kFieldText, 0, 13, 0, false},
    {"DropdownList_65X13", kGeneva9, kFieldText, 0, 13, 0, false},
    {"DropdownList_40X13", kGeneva9, kFieldText, 0, 13, 0, false},
    {"DropdownList_37X13", kGeneva9, kFieldText, 0, 13, 0, false},
    {"DropdownList_31X13", kGeneva9, kFieldText, 0, 13, 0, false},
    {"DropdownList_BlueBrowser", kHelvB11, kBlueText, 0, 5, 22, false},
    {"DropdownSwitch_BlueBrowser", kHelvB11, kBlueText, 0, 5, 22, true},
    {"DropdownSwitch_BlueBrowser", kHelvB11, kBlueText, 1, 5, 22, true},
    {"DropdownSwitch_RedBrowser", kHelvB11, kRedText, 1, 2, 22, true},
    {"DropdownList_Cat_137X13", kGeneva9, 0xFF0000FFu, 0, 13, 0, false},
    {"DropdownList_Bank_25X13", kGeneva9, 0xFF0000FFu, 0, 13, 0, false},
    {"DropdownSwitch_BlueBrowser_110X18", kHelvB11, kBlueText, 0, 5, 22, true},
    {"DropdownSwitch_RedBrowser_105X18", kHelvB11, kRedText, 1, 2, 22, true},
};

// One selector look, again addressed by its index in the table. A picture may appear twice with
// different flags: codes 3 and 4 share the 96-pixel frame and differ only in stripColon.
struct SelectorStyle {
  const char* image;
  int margin, stripColon, stripParenthesis, number;  // margin: clear of a light box's dark outline and bevel
  uint32_t colour;
};
constexpr uint32_t kBoxText = 0xFF000000u;
constexpr SelectorStyle kSelectors[] = {
    {"SoundSelector_LCD_40X13", 5, 0, 0, 0, kFieldText},   {"SoundSelector_LCD_65X13", 2, 0, 0, 0, kFieldText},
    {"SoundSelector_LCD_79X13", 4, 1, 0, 0, kFieldText},   {"SoundSelector_LCD_96X13", 4, 0, 0, 0, kFieldText},
    {"SoundSelector_LCD_96X13", 4, 1, 0, 0, kFieldText},   {"SoundSelector_LCD_108X13", 4, 0, 0, 0, kFieldText},
    {"SoundSelector_LCD_118X13", 4, 0, 0, 0, kFieldText},  {"SoundSelector_LCD_129X13", 4, 0, 0, 0, kFieldText},
    {"SoundSelector_LCD_139X13", 4, 0, 0, 0, kFieldText},  {"SoundSelector_LCD_139X13", 4, 1, 0, 0, kFieldText},
    {"SoundSelector_LCD_154X13", 4, 0, 0, 0, kFieldText},  {"SoundSelector_LCD_180X13", 4, 0, 0, 0, kFieldText},
    {"SoundSelector_LCD_200X13", 4, 0, 0, 0, kFieldText},  {"SoundSelector_LCD_129X13", 4, 1, 0, 1, kFieldText},
    {"SoundSelector_Box_120X13", 4, 1, 0, 0, kBoxText},    {"SoundSelector_Box_Tiny", 4, 1, 0, 0, kBoxText},
    {"SoundSelector_Box_Fx", 3, 1, 0, 0, kBoxText},        {"SoundSelector_Box_96X13", 3, 1, 1, 0, kBoxText},
    {"SoundSelector_Box_79X13", 2, 1, 0, 0, kBoxText},     {"SoundSelector_Box_46X13", 2, 1, 0, 0, kBoxText},
    {"SoundSelector_Box_94x11", 0, 1, 0, 0, kBoxText},     {"SoundSelector_Box_Elements", 4, 1, 0, 0, kBoxText},
    // A drum kit's full name across the two zone columns of the Program play overview.
    {"SoundSelector_Box_207X13", 3, 1, 1, 0, kBoxText},
};

// Turns a style code into a table row, or null when the code is negative or past the end. The
// table's length comes from the array type, so added rows are accepted without another change.
template <class T, size_t N>
const T* Style(const T (&table)[N], int code) {
  return code >= 0 && code < int(N) ? &table[code] : nullptr;
}

struct ScrollScheme {
  const char* horizontal;
  const char* vertical;
  uint32_t thumb, track;
};
constexpr ScrollScheme kScrollSchemes[] = {
    {"Scrollbar_Blue_Horizontal_IncDec", "Scrollbar_Blue_Vertical_IncDec", 0xFF6178C2u, 0xFF07080Fu},
    {"Scrollbar_Red_Vertical_IncDec", "Scrollbar_Red_Vertical_IncDec", 0xFFC0543Eu, 0xFF190B08u},
    {"Scrollbar_Param_Vertical_IncDec", "Scrollbar_Param_Vertical_IncDec", 0xFF89AD51u, 0xFF13170Bu},
};

// MIDIIndicatorParam passes the address of this array on in its record. It has static storage, so
// the pointer stays valid for as long as the program runs.
constexpr int kFlashLevels[] = {0, 1, 2, 3, 4};

}  // namespace

// Only writes the message. What the caller returns is its own choice: CreateLabel gives null,
// while CreateTextEdit still passes its control to Finish.
void XEControlCreater::Unbuilt(const char* what, int code) {
  std::fprintf(stderr, "XEControlCreater: %s %d cannot be built; the control is left empty\n", what, code);
}

// Gives null for an empty name without a word, and null with a message when the picture can't be
// had, which includes the case that no resource manager exists yet. Callers test the pointer and
// need not report the missing picture again.
CLumBmp* XEControlCreater::Image(const std::string& name) {
  ResourceManager* images = ResourceManager::GetInstance();
  CLumBmp* image = images && !name.empty() ? images->LoadImage(name) : nullptr;
  if (!image && !name.empty())
    std::fprintf(stderr, "XEControlCreater: image \"%s\" is missing from the bundle\n", name.c_str());
  return image;
}

// A null name gives null silently; a name that isn't found is reported. The same message appears
// when the font manager doesn't exist yet, so it has to be set up before controls with text are
// built.
tagLumBmpFontInfo* XEControlCreater::Font(const char* name) {
  tagLumBmpFontInfo* font = FontManager::mInstance && name ? FontManager::mInstance->GetBmpFontInfo(name) : nullptr;
  if (!font && name) std::fprintf(stderr, "XEControlCreater: font \"%s\" is unknown\n", name);
  return font;
}

// ---- switches --------------------------------------------------------------------------------------------

tagLumCtrlSwitchParamEx XEControlCreater::SwitchParam(int x, int y, const std::string& image, int states) const {
  CLumBmp* strip = Image(image);
  tagLumCtrlSwitchParamEx p{};
  // Assigns only the strip part of the record; the fields that the derived record adds keep the
  // zeros from the initialiser until they are set below. The values follow the member order of
  // tagLumCtrlStripParam, so a change there has to be carried over here.
  static_cast<tagLumCtrlStripParam&>(p) = {X(x), Y(y), 0, states > 0 ? H(strip) / states : 0, strip, m_pBackImage, x, y};
  p.states = states;
  p.singleFrame = 1;
  p.disabledFrame = 0;
  return p;
}

// The range runs from 0 to states - 1 and is set only after CreateEx has succeeded. When the strip
// is missing, the control goes to Finish without having been created.
CLumCtrlSwitch* XEControlCreater::CreateSwitch(int x, int y, const std::string& image, int states, int id,
                                               int userValue) const {
  auto* c = new CLumCtrlSwitch();
  tagLumCtrlSwitchParamEx p = SwitchParam(x, y, image, states);
  if (p.image && c->CreateEx(&p, id, userValue)) {
    c->SetMinIntValue(0, true);
    c->SetMaxIntValue(states - 1, true);
  }
  return Finish(c);
}

CLumCtrlSwitch* XEControlCreater::CreateCheckBox(int x, int y, int id, int userValue) const {
  return CreateSwitch(x, y, "Switch_CheckBox", 2, id, userValue);
}

// Extends SwitchParam's record with font, colour and text placement, so the strip and frame rules
// are the same as for a plain switch. A font that isn't found leaves p.font null; CreateTextSwitch
// checks only the image before it goes on.
tagLumCtrlTextSwitchParam XEControlCreater::TextSwitchParam(int x, int y, const std::string& image, int states,
                                                            const char* font, uint32_t colour, int hMargin,
                                                            int vMargin, int hAlign) const {
  tagLumCtrlTextSwitchParam p{};
  static_cast<tagLumCtrlSwitchParamEx&>(p) = SwitchParam(x, y, image, states);
  p.font = Font(font);
  p.text = "";
  p.colour = colour;
  p.hAlign = hAlign;
  p.hOffset = hMargin;
  p.vAlign = 1;
  p.vOffset = vMargin;
  return p;
}

CLumCtrlTextSwitch* XEControlCreater::CreateTextSwitch(int x, int y, const std::string& image, int states,
                                                       const char* font, uint32_t colour, int id, int hMargin,
                                                       int vMargin, int hAlign) const {
  return CreateTextSwitch(new CLumCtrlTextSwitch(), x, y, image, states, font, colour, id, hMargin, vMargin, hAlign);
}

// Takes a control that the caller has already constructed, so that a class derived from
// CLumCtrlTextSwitch can be built the same way. The pointer must not be null, and it is passed to
// Finish whether or not creation worked.
CLumCtrlTextSwitch* XEControlCreater::CreateTextSwitch(CLumCtrlTextSwitch* c, int x, int y, const std::string& image,
                                                       int states, const char* font, uint32_t colour, int id,
                                                       int hMargin, int vMargin, int hAlign) const {
  tagLumCtrlTextSwitchParam p = TextSwitchParam(x, y, image, states, font, colour, hMargin, vMargin, hAlign);
  if (p.image && c->Create(&p, id, 0)) {
    c->SetMinIntValue(0, true);
    c->SetMaxIntValue(states - 1, true);
  }
  return Finish(c);
}

// Short form with the bold 11-point font, a horizontal margin of 1 and alignment 1. The colour
// directly follows the state count here, where the long form expects a font name, and the last
// argument is the vertical margin.
CLumCtrlTextSwitch* XEControlCreater::CreateTextSwitch(int x, int y, const std::string& image, int states,
                                                       uint32_t colour, int id, int vMargin) const {
  return CreateTextSwitch(x, y, image, states, kHelvB11, colour, id, 1, vMargin, 1);
}

// Divides the strip by its frames as SwitchParam does by its states, with the same guard against
// 0. Both the vertical and the horizontal slide switch use this record.
tagLumCtrlSlideSwitchParam XEControlCreater::SlideSwitchParam(int x, int y, const std::string& image,
                                                              int frames) const {
  CLumBmp* strip = Image(image);
  tagLumCtrlSlideSwitchParam p{};
  static_cast<tagLumCtrlStripParam&>(p) = {X(x), Y(y), 0, frames > 0 ? H(strip) / frames : 0, strip, m_pBackImage, x, y};
  p.frames = frames;
  p.reserved = 0;
  return p;
}

CLumCtrlSlideSwitch* XEControlCreater::CreateSlideSwitch(int x, int y, const std::string& image, int frames,
                                                         int id) const {
  const tagLumCtrlSlideSwitchParam p = SlideSwitchParam(x, y, image, frames);
  // The second argument tells Made whether the picture was found; the other creators that go
  // through Made pass the same kind of test.
  return Made<CLumCtrlSlideSwitch>(p, p.image != nullptr, id, 0);
}

CLumCtrlHorizontalSlideSwitch* XEControlCreater::CreateHorizontalSlideSwitch(int x, int y, const std::string& image,
                                                                             int frames, int id) const {
  const tagLumCtrlHorizontalSlideSwitchParam p = SlideSwitchParam(x, y, image, frames);
  return Made<CLumCtrlHorizontalSlideSwitch>(p, p.image != nullptr, id, 0);
}

// ---- static controls -------------------------------------------------------------------------------------

SXEStaticBmp XEControlCreater::StaticBmpParam(int x, int y, int width, int height, const std::string& image) const {
  CLumBmp* picture = Image(image);
  return {X(x), Y(y), width ? width : W(picture), height ? height : H(picture), picture, 0, 0};
}

XEStaticBmp* XEControlCreater::CreateStaticBmp(int x, int y, int width, int height, const std::string& image,
                                               int id) const {
  const SXEStaticBmp p = StaticBmpParam(x, y, width, height, image);
  return Made<XEStaticBmp>(p, p.image != nullptr, id, 0);
}

// A null back selects the panel's own background. The same x and y go with it in either case, so a
// background passed by the caller is addressed in the panel's coordinates too.
SXEStaticText XEControlCreater::StaticTextParam(int x, int y, int width, int height, const char* text,
                                                tagLumBmpFontInfo* font, uint32_t colour, int hAlign, int vAlign,
                                                CLumBmp* back) const {
  return {X(x), Y(y), width, height, back ? back : m_pBackImage, x, y, font, text, colour, hAlign, 0, vAlign, 0};
}

// Takes a font record that has already been looked up and doesn't test it. The text is switched on
// only after Create has succeeded.
XEStaticText* XEControlCreater::CreateStaticText(int x, int y, int width, int height, const char* text,
                                                 tagLumBmpFontInfo* font, uint32_t colour, int hAlign, int vAlign,
                                                 int id, CLumBmp* back) const {
  auto* c = new XEStaticText();
  SXEStaticText p = StaticTextParam(x, y, width, height, text, font, colour, hAlign, vAlign, back);
  if (c->Create(&p, id, 0)) c->Enable(true);
  return Finish(c);
}

// An unknown font name gives null here, not an empty control, so a caller has to check the result
// before using it.
XEStaticText* XEControlCreater::CreateStaticText(int x, int y, int width, int height, const char* text,
                                                 const char* font, uint32_t colour, int hAlign, int vAlign, int id,
                                                 CLumBmp* back) const {
  tagLumBmpFontInfo* record = Font(font);
  if (!record) return nullptr;
  return CreateStaticText(x, y, width, height, text, record, colour, hAlign, vAlign, id, back);
}

// Kinds 0, 5 and 6 share one font, as do 2 and 4. Null marks an unknown kind, which CreateLabel
// reports.
const char* XEControlCreater::LabelFont(int kind) {
  switch (kind) {
    case 0: case 5: case 6: return FontManager::FontName_ParamValue;
    case 1: return FontManager::FontName_CategoryLabel;
    case 2: case 4: return FontManager::FontName_ParamLabel;
    case 3: return FontManager::FontName_Geneva10_for_Label;
    default: return nullptr;
  }
}

// Null comes back in two cases: for an unknown kind, and for a known kind whose font the font
// manager doesn't have. The colour is fixed; callers who need another use CreateStaticText.
XEStaticText* XEControlCreater::CreateLabel(int x, int y, const char* text, int width, int height, int kind,
                                            int hAlign, int vAlign, int id, CLumBmp* back) const {
  const char* font = LabelFont(kind);
  if (!font) {
    Unbuilt("label kind", kind);
    return nullptr;
  }
  return CreateStaticText(x, y, width, height, text, font, kLabelText, hAlign, vAlign, id, back);
}

// ---- text edit -------------------------------------------------------------------------------------------

int XEControlCreater::TextEditLength(int width, int height) {
  const TextEditStyle* s = FindTextEdit(width, height);
  return s ? s->length : 1;
}

bool XEControlCreater::HasTextEditSize(int width, int height) { return FindTextEdit(width, height) != nullptr; }

bool XEControlCreater::HasValueBarSize(int size) {
  for (const ValueBarStyle& style : kValueBars)
    if (style.size == size) return true;
  return false;
}

// Works out two rectangles: the frame in spec.param and the smaller text field inside it. For an
// unknown size the frame stays null and a default font is still looked up; CreateTextEdit then
// refuses to build. The alignment argument counts only for widths such as 13, 23, 37, 40 and 96,
// since the name-sized and long fields are set to 0.
XETextEditSpec XEControlCreater::TextEditParam(int x, int y, int width, int height, int maxLength,
                                               int alignment) const {
  const TextEditStyle* s = FindTextEdit(width, height);
  CLumBmp* frame = s ? Image(s->image) : nullptr;
  tagLumBmpFontInfo* font = Font(s ? s->font : kGeneva9);
  // This row's picture decides the real width. The replacement has to come after the lookup, which
  // needs the nominal 70, and before the width goes into the record and the field below.
  if (s && width == 70) width = W(frame);
  XETextEditSpec spec{};
  tagLumCtrlCharEditTextParamEx2& p = spec.param;
  p.x = X(x);
  p.y = Y(y);
  p.width = width;
  p.height = H(frame);  // the height argument only picks the frame
  p.strip = font ? font->image : nullptr;
  p.backImage = m_pBackImage;
  p.overlayImage = frame;
  p.backX = x;
  p.backY = y;
  p.rows = 1;
  p.columns = maxLength;
  p.selectionColour = 0x2B0000FFu;
  p.cursorColour = 0xFF000000u;
  p.dragRatio = 1.0;
  p.fineDragRatio = 0.1;
  p.proportional = 1;
  p.font = font;
  p.textColour = kFieldText;
  // Long fields and the name-sized ones read from the left.
  spec.alignment = width > 100 || width == 48 || width == 53 || width == 64 ? 0 : alignment;
  // The field lies two pixels inside the frame on the left, right and top. A frame of 96 by 13
  // leaves a field of 92 by 10, whose last row is one pixel above the frame's bottom.
  spec.fieldX = X(x) + 2;
  spec.fieldY = Y(y) + 2;
  spec.fieldWidth = width - 4;
  spec.fieldHeight = height - 3;  // room for the descenders below the 9-pixel cell
  return spec;
}

// Both the frame and the font must be present, and the message names only the width even when the
// height is what didn't match.
CLumCtrlCharEditText* XEControlCreater::CreateTextEdit(int x, int y, int width, int height, int maxLength, int id,
                                                       bool readOnly, int alignment, int userValue) const {
  auto* c = new CLumCtrlCharEditText();
  XETextEditSpec spec = TextEditParam(x, y, width, height, maxLength, alignment);
  if (!spec.param.overlayImage || !spec.param.font) {
    Unbuilt("text edit width", width);
    return Finish(c);
  }
  if (c->CreateEx2(&spec.param, id, userValue)) {
    c->SetFocusColor(0xFF4E62DBu);
    // The record has no place for the alignment, so it is set on the engine directly, which is
    // possible only after CreateEx2 has succeeded.
    c->GetEngine()->m_iAlignment = spec.alignment;
    c->SetFocusMergin(2);
    // CreateEx2 was given the whole frame's rectangle; these two calls then narrow the control to
    // the text field. They have to follow it in order to replace that rectangle.
    c->Move(spec.fieldX, spec.fieldY, false);
    c->Resize(spec.fieldWidth, spec.fieldHeight, false);
    // A read-only field also gives up focus on a press and editing by double click, so neither
    // route into editing stays open.
    if (readOnly) {
      c->SetTakeFocusOnPress(false);
      c->m_bDoubleClickEdits = 0;
      c->SetReadOnly(true);
    }
  }
  return Finish(c);
}

// Short form: the length comes from the size table, and alignment 2 is requested, which
// TextEditParam turns into 0 for the name-sized and long fields.
CLumCtrlCharEditText* XEControlCreater::CreateTextEdit(int x, int y, int width, int height, int id,
                                                       bool readOnly) const {
  return CreateTextEdit(x, y, width, height, TextEditLength(width, height), id, readOnly, 2, 0);
}

// ---- knob and slider -------------------------------------------------------------------------------------

tagQ95lKnobParamEx XEControlCreater::KnobParam(int x, int y, int min, int max, int origin, int digits) const {
  tagQ95lKnobParamEx p = XEEditKnobParam(x, y, min, max, origin, digits, m_pBackImage);
  p.x = X(x);
  p.y = Y(y);
  return p;
}

XEKnob* XEControlCreater::CreateKnob(int x, int y, int min, int max, int origin, bool, int digits, int id) const {
  auto* c = new XEKnob();
  tagQ95lKnobParamEx p = KnobParam(x, y, min, max, origin, digits);
  if (!p.meter) Image("Knob_Meter");  // reports it
  else if (c->CreateEx(&p, id, 0)) c->SetFocusColor(0);
  return c;
}

// Loads three pictures by name, and each missing one is reported by Image. Only the strip decides
// in CreateHorizontalSlider whether the slider is built.
tagLumCtrlHozSliderParam XEControlCreater::HorizontalSliderParam(int x, int y, int min, int max,
                                                                 const std::string& back, int frames) const {
  return {X(x), Y(y), 0, 0, Image("FlValSlider"), Image("FlValSlider_Back"), Image(back), X(x), Y(y), frames, 0,
          min, max, 14, 20};
}

CLumCtrlHorizontalSlider* XEControlCreater::CreateHorizontalSlider(int x, int y, int min, int max,
                                                                   const std::string& back, int frames,
                                                                   int id) const {
  auto* c = new CLumCtrlHorizontalSlider();
  tagLumCtrlHozSliderParam p = HorizontalSliderParam(x, y, min, max, back, frames);
  if (p.strip && c->Create(&p, id, 0)) c->SetOffsetMode(min);
  return c;
}

// ---- value bar -------------------------------------------------------------------------------------------

int XEControlCreater::ValueBarOrigin(int min, int max, int zero) {
  if (min >= 0 || max <= 0) return min;
  return max == -min ? 0 : zero;
}

// The base record comes from XEValueBarParam; the fields assigned after it replace its values and
// must stay below that call. The position goes through X and Y only afterwards, as for the knob.
tagXBCtrlHorizontalValueBarParamEx2 XEControlCreater::HorizontalValueBarParam(int x, int y, int size, int min,
                                                                              int max, int zero,
                                                                              bool random) const {
  const ValueBarStyle* s = &kUnknownValueBar;
  for (const ValueBarStyle& style : kValueBars)
    if (style.size == size) s = &style;
  tagXBCtrlHorizontalValueBarParamEx2 p = XEValueBarParam(x, y, min, max, ValueBarOrigin(min, max, zero), m_pBackImage,
                                                          s->back, s->barWidth, s->dispX, s->cells);
  if (!p.backImage) Image(s->back);  // reports it
  p.x = X(x);
  p.y = Y(y);
  p.barHeight = s->barHeight;
  p.barImage = Image(s->bar);
  p.dispY = s->dispY;
  p.showsValue = s->showsValue;
  p.minIsRandom = random ? 1 : 0;
  return p;
}

// An unknown size and a missing picture end in the same message. When a picture is to blame, Image
// has already written its name, which tells the two apart.
CXBCtrlHorizontalValueBar* XEControlCreater::CreateHorizontalValueBar(int x, int y, int size, int min, int max,
                                                                      int zero, int id, bool random) const {
  auto* c = new CXBCtrlHorizontalValueBar();
  tagXBCtrlHorizontalValueBarParamEx2 p = HorizontalValueBarParam(x, y, size, min, max, zero, random);
  if (!p.backImage || !p.barImage) Unbuilt("value bar size", size);
  else if (c->CreateEx2(&p, id, 0)) c->SetFocusColor(0);
  return Finish(c);
}

// ---- dropdowns and selectors -----------------------------------------------------------------------------

SXEDropdownListParam XEControlCreater::DropdownListParam(int x, int y, int style) const {
  const DropdownStyle* s = Style(kDropdowns, style);
  CLumBmp* strip = s ? Image(s->image) : nullptr;
  SXEDropdownListParam p{};
  static_cast<tagLumCtrlStripParam&>(p) = {X(x), Y(y), 0, s && s->halfHeight ? H(strip) / 2 : 0, strip,
                                           m_pBackImage, x, y};
  p.states = 1;
  p.singleFrame = 1;
  p.font = s ? Font(s->font) : nullptr;
  p.text = "";
  p.vAlign = 1;
  if (s) {
    p.colour = s->colour;
    p.hAlign = s->hAlign;
    p.hOffset = s->hMargin;
    p.arrowWidth = s->arrowWidth;
  }
  return p;
}

XEDropdownList* XEControlCreater::CreateDropdownList(int x, int y, int style, int id) const {
  auto* c = new XEDropdownList();
  SXEDropdownListParam p = DropdownListParam(x, y, style);
  if (!p.image) Unbuilt("dropdown style", style);
  else if (c->Create(&p, id, 0)) c->SetFocusColor(0);
  return Finish(c);
}

// The scheme indexes both the picture names and kSchemeColour, so the two must keep the same
// order. The range test guards both lookups, and an unknown scheme gives a null image and colour
// 0.
SXEDropdownListSwitchParam XEControlCreater::DropdownListSwitchParam(int x, int y, int scheme, int hAlign) const {
  static constexpr const char* kImages[] = {"DropdownSwitch_BlueBrowser", "DropdownSwitch_RedBrowser",
                                            "DropdownSwitch_ParamBrowser"};
  const bool known = scheme >= 0 && scheme < 3;
  CLumBmp* strip = known ? Image(kImages[scheme]) : nullptr;
  SXEDropdownListSwitchParam p{};
  static_cast<tagLumCtrlStripParam&>(p) = {x, y, 0, H(strip) / 2, strip, m_pBackImage, x, y};
  p.states = 2;
  p.singleFrame = 1;
  p.font = Font(kHelvB11);
  p.text = "";
  p.colour = known ? kSchemeColour[scheme] : 0;
  p.hAlign = hAlign;
  p.hOffset = 4;
  p.vAlign = 0;
  p.vOffset = 4;
  return p;
}

XEDropdownListSwitch* XEControlCreater::CreateDropdownListSwitch(int x, int y, int scheme, int hAlign, int id) const {
  const SXEDropdownListSwitchParam p = DropdownListSwitchParam(x, y, scheme, hAlign);
  if (!p.image) Unbuilt("dropdown switch scheme", scheme);
  return Made<XEDropdownListSwitch>(p, p.image != nullptr, id, 0);
}

// An unknown style returns early with a null frame, which is what makes CreateSoundSelector report
// it and hold back creation.
SXESoundSelector XEControlCreater::SoundSelectorParam(int x, int y, int kind, int style) const {
  const SelectorStyle* s = Style(kSelectors, style);
  if (!s) return {kind, X(x), Y(y), nullptr, m_pBackImage, x, y, nullptr, 0, 0, 0, 0, kFieldText};
  // A box selector carries its browse mark at the right (about 5 pixels, ending 2 before the edge).
  const bool box = std::strncmp(s->image, "SoundSelector_Box_", 18) == 0;
  // The last value keeps the text clear of the mark. Together with the margin it comes to 8
  // pixels: a box with margin 3 reserves 5, and one with margin 0 reserves all 8. The LCD frames
  // reserve nothing.
  return {kind, X(x), Y(y), Image(s->image), m_pBackImage, x, y, Font(kGeneva9), s->margin, s->stripColon,
          s->stripParenthesis, s->number, s->colour, box ? 8 - s->margin : 0};
}

XESoundSelector* XEControlCreater::CreateSoundSelector(int x, int y, int kind, int style, int id,
                                                       int userValue) const {
  const SXESoundSelector p = SoundSelectorParam(x, y, kind, style);
  if (!p.frame) Unbuilt("sound selector style", style);
  return Made<XESoundSelector>(p, p.frame != nullptr, id, userValue);
}

// The frame picture is the same for each kind; kind and prefix go into the record unchecked, the
// prefix as a bare pointer.
SXEImageSelector XEControlCreater::ImageSelectorParam(int x, int y, int kind, const char* prefix) const {
  return {kind, X(x), Y(y), prefix, Image("Container_FlavorSel"), m_pBackImage, x, y, Font(kHelvB11), 0xFF0000FFu};
}

XEImageSelector* XEControlCreater::CreateImageSelector(int x, int y, int kind, const char* prefix, int id,
                                                       int userValue) const {
  const SXEImageSelector p = ImageSelectorParam(x, y, kind, prefix);
  return Made<XEImageSelector>(p, p.frame != nullptr, id, userValue);
}

// ---- list, scroll bar, MIDI indicator ---------------------------------------------------------------------

tagTRZCtrlListParamEx XEControlCreater::ListControlParam(int x, int y, int width, int height, int scheme,
                                                         int columns, int rows, bool verticalOrder) const {
  tagLumBmpFontInfo* font = Font(FontManager::FontName_Geneva9_for_Controls);
  tagTRZCtrlListParamEx p{};
  p.x = p.backX = x;
  p.y = p.backY = y;
  p.width = width;
  p.height = height;
  p.backImage = m_pBackImage;
  p.font = font ? font->image : nullptr;
  p.columns = columns;
  p.rows = rows;
  p.textX = 1;
  p.horizontal = verticalOrder ? 1 : 0;  // the framework's name for filling column by column
  p.selectedColour = scheme >= 0 && scheme < 3 ? kSchemeColour[scheme] : 0;
  p.holdColour = 0xFFFFFFFFu;
  p.dropTargetColour = 0xFFFFFFFFu;
  p.proportional = 1;
  p.propFont = font;
  p.textColour = 0xFFFFFFFFu;
  return p;
}

CTRZCtrlList* XEControlCreater::CreateListControl(int x, int y, int width, int height, int scheme, int columns,
                                                  int rows, bool verticalOrder, int id) const {
  auto* c = new CTRZCtrlList();
  tagTRZCtrlListParamEx p = ListControlParam(x, y, width, height, scheme, columns, rows, verticalOrder);
  if (p.font && c->CreateEx(&p, id, 0)) c->SetFocusColor(0);
  return Finish(c);
}

// The length runs along the bar and the thickness comes from the button picture: its full width
// for a vertical bar, a quarter of its height for a horizontal one. A horizontal bar of length 200
// with a picture 40 high is therefore 200 by 10. An unknown scheme leaves the picture null and the
// thickness 0.
tagTRZCtrlScrollBarParam XEControlCreater::ScrollBarParam(int x, int y, int length, int orientation,
                                                          int scheme) const {
  const ScrollScheme* s = Style(kScrollSchemes, scheme);
  const bool vertical = orientation != 0;
  CLumBmp* switches = s ? Image(vertical ? s->vertical : s->horizontal) : nullptr;
  tagTRZCtrlScrollBarParam p{};
  p.x = p.backX = x;
  p.y = p.backY = y;
  p.width = vertical ? W(switches) : length;
  p.height = vertical ? length : H(switches) / 4;
  p.backImage = m_pBackImage;
  p.switchImage = switches;
  p.vertical = orientation;
  if (s) {
    p.thumbColour = s->thumb;
    p.trackColour = s->track;
  }
  p.max = 1;
  p.page = 1;
  // The insets apply across the bar, two pixels on each long side, and leave the direction of
  // travel at full length.
  p.insetLeft = p.insetRight = vertical ? 2 : 0;
  p.insetTop = p.insetBottom = vertical ? 0 : 2;
  return p;
}

CTRZCtrlScrollBar* XEControlCreater::CreateScrollBar(int x, int y, int length, int orientation, int scheme,
                                                     int id) const {
  const tagTRZCtrlScrollBarParam p = ScrollBarParam(x, y, length, orientation, scheme);
  if (!p.switchImage) Unbuilt("scroll bar scheme", scheme);
  return Made<CTRZCtrlScrollBar>(p, p.switchImage != nullptr, id, 0);
}

// Ports count from 0 but the picture names from 1, with two digits: port 0 gives
// MidiIndicatorNum01Sw, and port 11 in the small form gives MidiIndicatorNum12Sw_s. The buffer has
// room for the longest int, so the name isn't cut off.
std::string XEControlCreater::MIDIIndicatorImage(int port, bool small) {
  char name[40];
  std::snprintf(name, sizeof name, "MidiIndicatorNum%02dSw%s", port + 1, small ? "_s" : "");
  return name;
}

// The picture holds six frames on top of each other, so one frame is a sixth of its height; a
// picture 60 high gives frames of 10.
tagTRZCtrlFlashParam XEControlCreater::MIDIIndicatorParam(int x, int y, int port, bool small) const {
  CLumBmp* frames = Image(MIDIIndicatorImage(port, small));
  return {X(x), Y(y), W(frames), H(frames) / 6, frames, x, y, m_pBackImage, 5, 5, 50, kFlashLevels};
}

CTRZCtrlFlash* XEControlCreater::CreateMIDIIndicator(int x, int y, int port, int id, bool small) const {
  auto* c = new CTRZCtrlFlash();
  tagTRZCtrlFlashParam p = MIDIIndicatorParam(x, y, port, small);
  // Without the picture the indicator is returned uncreated. No further message is needed, because
  // Image has already named the missing file.
  if (p.frameImage) c->Create(&p, id, 0);
  return c;
}
