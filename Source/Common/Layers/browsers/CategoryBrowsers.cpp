/*
 * Narrows the red value lists to one category. The tables hold run lengths, so a category's first
 * value is the sum of the lengths before it, and a value's category is found by adding lengths
 * until the sum passes the value. OnCreate adds the selector where categories apply and then runs
 * the base OnCreate. InitListControl reads the selector, takes -1 as no filter, and hands
 * FillWithValues a test that tells which values to list.
 */
#include "Source/Common/Layers/browsers/CategoryBrowsers.h"

#include <iterator>
#include <numeric>

#include "Source/Common/Controls/XEControlCreater.h"
#include "Source/Common/Controls/XEDropdownList.h"
#include "framework/CLumDrawContext.h"

// Lengths and names are matched by index, so both tables must change together. Values 0 to 6 are
// "Dynamic" and 7 to 19 "EQ/Filter"; the first nine lengths add up to 172, which leaves 172 to 193
// for "Double Size".
const int EffectBrowser::numCategoryItems[] = {7, 13, 9, 20, 19, 16, 11, 32, 45, 22};
const char* const EffectBrowser::sTheFxCatList[] = {"Dynamic",      "EQ/Filter", "OD Amp/Mic", "Cho/Fln/Phaser",
                                                    "Mod./P.Shift", "Delay",     "Reverb/ER",  "Mono-Mono",
                                                    "Mono//Mono",   "Double Size"};

const int MultisampleBrowser::mscatnumitems_mono[] = {33, 37, 18, 47, 29, 14, 17, 43, 37, 9, 59, 52, 30, 45, 36, 35};
// Only "Brass" (values 0 and 1) and "String" (value 2) have stereo entries. An empty run matches
// no value, so the seventeenth entry, which has no name in mscatlist, is never returned as a
// category.
const int MultisampleBrowser::mscatnumitems_stereo[] = {0, 0, 0, 0, 2, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
const char* const MultisampleBrowser::mscatlist[] = {
    "Keyboard", "Organ",      "Mallet/Bell", "Woodwind", "Brass", "Choir", "String",   "Guitar",
    "Bass",     "Ethnic Plucked", "Synth Wave", "Single Wave", "DWGS", "SE 1", "SE 2", "Drum Wave"};

// Mono and stereo samples are each numbered from 0, so a value has a category only together with
// its kind: 30 is "BD Dance" in mono but "SD Dance" in stereo.
const int DrumSampleBrowser::dscatnumitems_mono[] = {25, 135, 43, 181, 33, 53, 29, 106, 18,
                                                     15, 7,   12, 295, 54, 7,  98, 61};
const int DrumSampleBrowser::dscatnumitems_stereo[] = {4, 14, 7, 33, 8, 4, 0, 17, 3, 3, 0, 1, 10, 0, 0, 0, 0};
const char* const DrumSampleBrowser::dscatlist[] = {
    "BD Normal", "BD Dance", "SD Normal",    "SD Dance",     "Tom Normal",  "Tom Dance",   "HH Normal",
    "HH Dance",  "Crash",    "Ride",         "China/Splash", "Perc. Normal", "Perc. Dance", "Hit/Scratch",
    "Industry",  "Voice",    "SE"};

namespace {

// The category whose run holds `value`, runs following each other from value 0; -1 past the last.
template <size_t N>
int CategoryOf(const int (&counts)[N], int value) {
  // Without this test a negative value would lie below the first sum and pass for category 0.
  if (value < 0) return -1;
  // The sum is the first value after run c. With the mono multisample lengths, value 75 is past 33
  // and 70 but below 88, so it gets category 2; value 33 itself already belongs to category 1.
  int end = 0;
  for (size_t c = 0; c < N; ++c)
    if (value < (end += counts[c])) return int(c);
  return -1;
}

}  // namespace

XEDropdownList* AddRedSelector(XELayerBase* page, int x, const char* label, const std::vector<std::string>& names,
                               int id, bool narrow) {
  // Style numbers for CreateDropdownList, not pixel widths: the narrow drop-down has the larger
  // number.
  constexpr int kWide = 13, kNarrow = 17;
  XEControlCreater creater;
  creater.m_pBackImage = page->GetBackground();
  tagLumBmpFontInfo* font = XEControlCreater::Font("FontGeneva10");
  // The label is as wide as its text in this font; 100 stands in when the font is not found.
  const int width = font ? LumGetBmpTextWidth(font, label) : 100;
  if (CLumControl* text = creater.CreateStaticText(x + 3, 6, width, 13, label, "FontGeneva10", kRedLabelColour, 0, 0,
                                                   -1, creater.m_pBackImage))
    page->AddControl(text, true), text->Show(false);
  XEDropdownList* list = creater.CreateDropdownList(x, 19, narrow ? kNarrow : kWide, id);
  if (!list) return nullptr;
  page->AddControl(list, true);
  list->m_pListener = page;
  list->AddItem("ALL", false);
  for (const std::string& name : names) list->AddItem(name.c_str(), false);
  // "ALL" stands for -1, each name for its index.
  list->SetMinIntValue(-1, false);
  list->SetIntValue(-1, false);
  list->Show(false);
  return list;
}

// ---- the shared selector ----------------------------------------------------------------------------------

int CategoryBrowserBase::GetSelectedCategory() const { return m_pCategory ? m_pCategory->GetIntValue() : -1; }

void CategoryBrowserBase::CreateCategorySelector(const char* const* names, int count) {
  m_pCategory = AddRedSelector(this, 10, "CATEGORY", std::vector<std::string>(names, names + count), kIdCategory);
}

// ---- effects ----------------------------------------------------------------------------------------------

int EffectBrowser::OnCreate() {
  // "Double Size" only where the parameter offers the double-size types.
  PARAMDESC desc{};
  // The first nine runs end at 171, so a higher maximum means that double-size types are on offer.
  // A parameter without a description gets the full set of names. The limit must follow any change
  // to the run lengths.
  const bool doubles = !GetParamDesc(&desc, GetTargetMode(), m_iParamId) || desc.maxValue > 171;
  // Leaving out the last name keeps the indices of the others, which still match numCategoryItems.
  CreateCategorySelector(sTheFxCatList, doubles ? kCategories : kCategories - 1);
  return CategoryBrowserBase::OnCreate();
}

void EffectBrowser::InitListControl() {
  const int c = GetSelectedCategory();
  // Category 2 starts at 7 + 13 = 20 and ends before 29, so it lists 20 to 28. For "ALL" the
  // bounds are opened wide, and numCategoryItems is not indexed with -1.
  const int from = c < 0 ? INT_MIN : std::accumulate(numCategoryItems, numCategoryItems + c, 0);
  const int to = c < 0 ? INT_MAX : from + numCategoryItems[c];
  FillWithValues(true, [&](int v) { return v >= from && v < to; });
}

// ---- multisamples -----------------------------------------------------------------------------------------

MultisampleBrowser::MultisampleBrowser(IRemoteSynth* synth, Q52230::eMode mode, int paramId, const std::string& title,
                                       bool drumKits)
    : CategoryBrowserBase(synth, mode, paramId, title), m_bDrumKits(drumKits) {
  // The kind is taken once, at construction; both the selector's presence and the filter rest on
  // it.
  m_iKind = GetParamValue(mode, paramId - 1);
}

bool MultisampleBrowser::isCategoryMenuAvailable() const { return !m_bDrumKits && m_iKind < 2; }

int MultisampleBrowser::getMultisampleCategory(int kind, int value) {
  if (kind == 0) return CategoryOf(mscatnumitems_mono, value);
  if (kind == 1) return CategoryOf(mscatnumitems_stereo, value);
  return -1;
}

int MultisampleBrowser::OnCreate() {
  if (isCategoryMenuAvailable()) CreateCategorySelector(mscatlist, kCategories);
  return CategoryBrowserBase::OnCreate();
}

// Drum kits and kinds from 2 up have no selector, so c is -1 and no value is filtered out. Values
// beyond the table, such as 541 in mono, have category -1 and show only under "ALL".
void MultisampleBrowser::InitListControl() {
  const int c = GetSelectedCategory();
  FillWithValues(true, [&](int v) { return c == -1 || getMultisampleCategory(m_iKind, v) == c; });
}

// ---- drum samples -----------------------------------------------------------------------------------------

DrumSampleBrowser::DrumSampleBrowser(IRemoteSynth* synth, Q52230::eMode mode, int paramId, const std::string& title)
    : CategoryBrowserBase(synth, mode, paramId, title) {
  m_iKind = GetParamValue(mode, paramId - 1);
}

bool DrumSampleBrowser::isCategoryMenuAvailable() const { return m_iKind < 2; }

int DrumSampleBrowser::getDrumsampleCategory(int kind, int value) {
  if (kind == 0) return CategoryOf(dscatnumitems_mono, value);
  if (kind == 1) return CategoryOf(dscatnumitems_stereo, value);
  return -1;
}

int DrumSampleBrowser::OnCreate() {
  if (isCategoryMenuAvailable()) CreateCategorySelector(dscatlist, kCategories);
  return CategoryBrowserBase::OnCreate();
}

// Works as in the multisample browser, with the drum tables: "SD Normal" in mono lists 160 to 202,
// as 25 + 135 values come before it.
void DrumSampleBrowser::InitListControl() {
  const int c = GetSelectedCategory();
  FillWithValues(true, [&](int v) { return c == -1 || getDrumsampleCategory(m_iKind, v) == c; });
}
