#pragma once
// One cycle of an LFO waveform sampled from one of 21 fixed equations into signed bytes, and the shape
// table that bends those values.
#include <cstdint>
#include <vector>

class CLFOWaveformTemplate {
 public:
  enum ELFOWaveformType {
    kTriangle, kSaw, kSquare, kSine, kGuitar, kExpTriangle, kExpSawDown, kExpSawUp, kStepTri4, kStepTri6,
    kStepSaw4, kStepSaw6, kRandomSH1, kRandomSH2, kRandomSH3, kRandomCnt1, kRandomCnt2, kRandomCnt3,
    kSquarePlus, kSorrelTriangle, kNone
  };
  enum EWaveshapeType { kIdentity = 0, kCurved = 1 };
  static constexpr int kiDepthScalarMax_2 = 198;
  static constexpr int kEquations = 21;
  using Equation = int (*)(int i, int amplitude, int length);
  static const Equation sm_ifpWaveformEquations[kEquations];

  CLFOWaveformTemplate(int type, unsigned short amplitude, unsigned short length, int shape);

  int GetData(int i) const;
  int Shape(signed char v) const;
  void MakeShapeTable(int kind, int amount);
  int Length() const { return int(m_data.size()); }
  int ShapeLength() const { return int(m_shape.size()); }

  // The equation a type draws: types past the table (and below it) are the flat line.
  static int EquationIndex(int type) { return type < 0 || type > 19 ? kNone : type; }
  static int EquationPolyline(int i, int amplitude, int n, int count, const unsigned char* xs, const signed char* ys);

 private:
  std::vector<signed char> m_data;
  std::vector<signed char> m_shape;
};
