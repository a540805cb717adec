#pragma once
// One arpeggio pattern as a grid of 48 steps by 12 tones, read from the pattern's 424-byte record as it
// lies in the instrument image. Steps past the pattern's length are drawn dimmed; preset patterns are
// shown disabled with every cell dark. Display only.
#include <cstdint>
#include <memory>

#include "framework/LumControl.h"

struct tagArpPatValue {
  static constexpr int kRecordSize = 424;
  int32_t pattern;  // 0..4 presets, 5 and up the user patterns, -1 none
  uint8_t record[kRecordSize];
};

// Seven words.
struct tagXBCtrlArpPatParam {
  int32_t x, y, width, height;
  CLumBmp* image;  // the tone labels at the left edge
  int32_t srcX, srcY;
};

class CXBCtrlArpPat : public CLumControl {
 public:
  static const tagXBCtrlArpPatParam sm_mInitParam;
  static constexpr int kSteps = 48, kTones = 12, kCell = 7, kGap = 3;
  static constexpr int kPresets = 5, kLastPattern = 1032;
  // Record layout.
  static constexpr int kStyleByte = 24, kFramedBit = 0x10, kLengthByte = 25, kFirstStep = 40, kStepSize = 8;
  static constexpr int kSquareMark = 101;

  int Create(const tagXBCtrlArpPatParam* param, int id, int userValue);
  void Destroy() override;
  void SetArpPatValue(const tagArpPatValue* value, bool redraw);
  void SetPtrValue(void* value, bool redraw) override;
  bool GetArpPatValue(tagArpPatValue* out) const;

  // The user patterns of the instrument image: `count` records of 424 bytes from pattern 5 on.
  void SetUserPatterns(const uint8_t* first, int count) {
    mUserPatterns = first;
    m_iUserPatternCount = count;
  }
  // The record of user pattern `pattern`, or null for a preset, a number past the image or none held.
  const uint8_t* UserPatternRecord(int pattern) const;

  void Draw(CLumDrawContext* ctx) override;
  void Erase(CLumDrawContext* ctx) override;

  // What a cell shows: the picture's name and whether the lit half is taken.
  struct Cell {
    const char* picture;
    bool lit;
  };
  Cell CellOf(int step, int tone) const;
  bool Preset() const { return mValue && mValue->pattern >= 0 && mValue->pattern < kPresets; }
  tagLumPoint CellAt(int step, int tone) const;

  const uint8_t* mUserPatterns = nullptr;

 protected:
  int ImageWidth() const;

  tagXBCtrlArpPatParam m_param = sm_mInitParam;
  std::unique_ptr<tagArpPatValue> mValue;
  int m_iUserPatternCount = 0;
};
