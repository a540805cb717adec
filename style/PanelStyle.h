#pragma once
// The panel's style sheet: one look that every generated image and the platform layer's standard controls
// follow. Plain data, so that every layer can read it. Draw new art with these colours and the helpers of
// resources/PanelDraw.h rather than picking values of your own.
//
// The look
// - A dark charcoal instrument panel. Controls sit on it as raised parts (buttons, knob caps, switch
//   bodies) or as recessed wells (value fields, LCDs, tracks, list areas).
// - Light comes from the top left: a raised part has a light top-left edge and a dark bottom-right
//   edge; a recessed well the other way round. Bevels are one pixel wide, never more.
// - Corners: 2 px on fields, wells and tracks; 3 px on buttons, tabs and boxes; knobs and LEDs round.
// - Values a user reads are dark text on a light field (the controls draw 0xFF4B4B4B or black on them);
//   captions and list entries are light text on the panel.
// - One accent, amber, marks what is lit or active: the knob's value arc, value bars, slider fills,
//   LEDs that are on. Browser schemes keep their own colours (blue, red, green) for their frames, and a
//   lighter blue and red for their texts.
// - States stand apart by more than colour alone: pressed parts darken and move down by one pixel,
//   lit parts glow amber, disabled parts are drawn by the controls at a quarter opacity.
// - Everything is anti-aliased; straight edges lie on whole pixels (lines on half pixels), so art is
//   crisp at 100% scale. Images keep transparent corners where the panel must show through.
#include <cstdint>

namespace panelstyle {

struct Rgb {
  double r, g, b;
};
constexpr Rgb FromHex(uint32_t rgb) {
  return {double(rgb >> 16 & 0xFF) / 255.0, double(rgb >> 8 & 0xFF) / 255.0, double(rgb & 0xFF) / 255.0};
}

// Panel and its parts.
constexpr Rgb kPanel = FromHex(0x2A2D33);       // the panel itself
constexpr Rgb kPanelDeep = FromHex(0x1C1E22);   // wells and tracks cut into the panel
constexpr Rgb kPanelRaised = FromHex(0x3C4049); // bodies of buttons and boxes
constexpr Rgb kHighlight = FromHex(0x5A606B);   // lit top-left edge of raised parts
constexpr Rgb kShadow = FromHex(0x0E0F12);      // dark bottom-right edge, outlines
// Light fields the values are read from.
constexpr Rgb kField = FromHex(0xDCDFDA);
constexpr Rgb kFieldShade = FromHex(0xB8BCB5);  // the field's inner top-left shadow
constexpr Rgb kLcd = FromHex(0xC9D5BE);         // sound-selector LCDs, a green-grey
// Lit and active.
constexpr Rgb kAccent = FromHex(0xF29E33);
constexpr Rgb kAccentDim = FromHex(0x5B4322);   // the unlit track under an accent fill
constexpr Rgb kAccentText = FromHex(0xFFB85C);  // lit words on raised bodies, above 4.5:1 there
// Text.
constexpr Rgb kTextOnPanel = FromHex(0xEDEEF2);
constexpr Rgb kTextOnField = FromHex(0x4B4B4B);  // the colour the controls draw values in
// Words of parts that are not chosen (inactive tabs, unlit switches): dimmer than kTextOnPanel, above 4.5:1 on the
// panel's wells and on raised bodies.
constexpr Rgb kTextDim = FromHex(0xB4B9C2);
// Browser schemes (their colours are fixed by the controls that use them).
constexpr Rgb kSchemeBlue = FromHex(0x6178C2);
constexpr Rgb kSchemeRed = FromHex(0xC0543E);
constexpr Rgb kSchemeGreen = FromHex(0x89AD51);
// The schemes' blue and red lightened for texts and lines on the dark panel, its raised bodies and the
// browsers' dark fields (above 4.5:1 on all; the frame colours themselves stay near 3:1). The green reads as it is.
constexpr Rgb kSchemeBlueText = FromHex(0xA8B8F8);
constexpr Rgb kSchemeRedText = FromHex(0xE8806C);
// The effect-routing graph's lines: the blue that reads on the panel.
constexpr Rgb kRouteLine = kSchemeBlueText;
// The graphs' ink on the field, deep enough to read at 4.5:1 over the field, its shade, the grid and the graphs'
// own shaded areas: curves, the second filter's curve, key-track break marks, velocity zone borders and range.
constexpr Rgb kGraphCurve = FromHex(0x0000A0);
constexpr Rgb kGraphCurveGreen = FromHex(0x1A4A10);
constexpr Rgb kGraphMark = FromHex(0x505050);
constexpr Rgb kZoneBorder = FromHex(0xA83030);
constexpr Rgb kZoneRange = FromHex(0x004090);
constexpr uint32_t ArgbOf(Rgb c) {
  return 0xFF000000u | uint32_t(c.r * 255.0 + 0.5) << 16 | uint32_t(c.g * 255.0 + 0.5) << 8 |
         uint32_t(c.b * 255.0 + 0.5);
}

constexpr double kFieldRadius = 2.0;
constexpr double kBoxRadius = 3.0;

}  // namespace panelstyle
