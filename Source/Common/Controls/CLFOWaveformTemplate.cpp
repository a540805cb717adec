/*
 * Turns an LFO type into a table of signed bytes, one cycle long, and keeps a second table that
 * bends those bytes. The constructor samples the equation chosen by type at each position and then
 * calls MakeShapeTable, so GetData and Shape are plain lookups afterwards. Equations take the
 * position i, the amplitude A and the cycle length L. The bend can be rebuilt without sampling the
 * wave again.
 */
#include "Source/Common/Controls/CLFOWaveformTemplate.h"

#include <algorithm>
#include <cmath>

namespace {

// The nearest integer, halves away from zero.
int Nearest(double v) { return int(std::round(v)); }

// The amplitude is ignored: the slope is one level per sample, so the peak is about L / 4. With L
// = 140 it climbs to 35 at i = 35 and reaches -35 at i = 105.
int EquationTriangle(int i, int, int L) {
  if (i < L / 4) return i;
  if (i < 3 * L / 4) return Nearest(L * 0.5 - i);
  return i - L;
}
int EquationSaw(int i, int A, int L) { return (L - i) * A / L - A / 2; }
int EquationSquare(int i, int A, int L) { return i < L / 2 ? A / 2 : -(A / 2); }
int EquationSine(int i, int A, int L) { return Nearest(std::sin(2 * M_PI * i / L) * (A >> 1)); }
// Squaring the sine keeps the hump from going negative. It peaks two thirds of the way through,
// where the cosine is 0.5 and the sine is 1.
int EquationGuitar(int i, int A, int L) {
  const double s = std::sin((1 - std::cos(M_PI * i / L * 0.5)) * M_PI);
  const double v = s * s * (A >> 1);
  return int(v > 0 ? v + 0.5 : v);
}
// Runs from -A / 2 at the start to A / 2 at the middle and back. With an odd L, x can exceed H (L
// = 141 gives 70 and -71), and the max keeps the root's argument from going negative.
int EquationExpTriangle(int i, int A, int L) {
  const int H = L >> 1;
  const int x = i < H ? i : i - L;
  return Nearest((H * 0.5 - std::sqrt(std::max(0.0, double(H) * H - double(x) * x))) * A / H);
}
int EquationExpSawDown(int i, int A, int L) {
  return Nearest((L * 0.5 - std::sqrt(std::max(0.0, double(L) * L - double(i - L) * (i - L)))) * A / L);
}
int EquationExpSawUp(int i, int A, int L) {
  return Nearest((L * 0.5 - std::sqrt(std::max(0.0, double(L) * L - double(i + 1) * (i + 1)))) * A / L);
}
int EquationStepTri4(int i, int A, int L) {
  if (i < L >> 2) return -(A >> 1);
  if (i < L >> 1) return 0;
  if (i < (3 * L) >> 2) return A >> 1;
  return 0;
}
int EquationStepTri6(int i, int A, int L) {
  if (i < L / 6) return -(A >> 1);
  if (i < L / 3) return -(A / 6);
  if (i < L >> 1) return A / 6;
  if (i < 2 * L / 3) return A >> 1;
  if (i < 5 * L / 6) return A / 6;
  return -(A / 6);
}
int EquationStepSaw4(int i, int A, int L) {
  if (i < L >> 2) return A >> 1;
  if (i < L >> 1) return A / 6;
  if (i < (3 * L) >> 2) return -(A / 6);
  return -(A >> 1);
}
int EquationStepSaw6(int i, int A, int L) {
  if (i < L / 6) return A >> 1;
  if (i < L / 3) return 3 * A / 10;
  if (i < L >> 1) return A / 10;
  if (i < 2 * L / 3) return -(A / 10);
  if (i < 5 * L / 6) return -(3 * A / 10);
  return -(A >> 1);
}

// Steps: (breakpoint numerator over 60 of N, level); the last level holds at i = N.
struct Step {
  int until60;
  int level;
};
// The steps must ascend, since the first breakpoint above i wins. With N = 140 the entry 17 ends
// at sample 39.
template <size_t K>
int Steps(int i, int N, const Step (&steps)[K], int last) {
  if (i >= N) return last;
  for (const Step& s : steps)
    if (i < s.until60 * N / 60) return s.level;
  return steps[K - 1].level;
}
int EquationRandomSH1(int i, int A, int L) {
  const int N = L - 1;
  if (i >= N) return 4 * A / 30;
  if (i < N / 6) return 7 * A / 30;
  if (i < N / 3) return A / 2;
  if (i < N >> 1) return -(A / 10);
  if (i < 2 * N / 3) return -(A / 3);
  if (i < 5 * N / 6) return 12 * A / 30;
  return -(A / 2);
}
int EquationRandomSH2(int i, int A, int L) {
  const int N = L - 1;
  if (i >= N) return -(A / 6);
  if (i < N / 12) return 7 * A / 30;
  const Step steps[] = {{17, -(A / 10)}, {20, A / 2}, {29, A / 5}, {36, A / 3}, {40, -(A / 3)},
                        {50, A / 3},     {57, A / 10}, {60, A / 2}};
  return Steps(i, N, steps, -(A / 6));
}
int EquationRandomSH3(int i, int A, int L) {
  const int N = L - 1, h = A >> 1;
  if (i >= N) return -h;
  if (i < N / 12) return h;
  const Step steps[] = {{17, -h}, {20, h}, {29, -h}, {50, h}, {57, -h}, {60, h}};
  return Steps(i, N, steps, -h);
}
int EquationRandomCnt1(int i, int A, int L) {
  static const unsigned char s_byStepYin60[] = {0, 10, 20, 30, 40, 50, 60};
  static const signed char s_sbyStepXin30[] = {13, -11, -1, -5, 6, 8, -2};
  const int N = L - 1;
  return i == N ? -2 * A / 30 : CLFOWaveformTemplate::EquationPolyline(i, A, N, 6, s_byStepYin60, s_sbyStepXin30);
}
int EquationRandomCnt2(int i, int A, int L) {
  static const unsigned char s_byStepYin60[] = {0, 5, 10, 25, 33, 37, 43, 50, 54, 60};
  static const signed char s_sbyStepXin30[] = {7, 15, -14, 9, 6, -12, 4, -3, 15, -8};
  const int N = L - 1;
  return i == N ? -8 * A / 30 : CLFOWaveformTemplate::EquationPolyline(i, A, N, 9, s_byStepYin60, s_sbyStepXin30);
}
int EquationRandomCnt3(int i, int A, int L) {
  static const unsigned char s_byStepYin60[] = {0, 5, 17, 20, 29, 50, 57, 60};
  static const signed char s_sbyStepXin30[] = {15, -15, 15, -15, 15, -15, 15, -15};
  const int N = L - 1;
  return i == N ? -15 * A / 30 : CLFOWaveformTemplate::EquationPolyline(i, A, N, 7, s_byStepYin60, s_sbyStepXin30);
}
int EquationSquarePlus(int i, int A, int L) { return i < L / 2 ? A / 2 : 0; }
int EquationSorrelTriangle(int i, int A, int L) { return (i < L / 2 ? i - L / 4 : 3 * L / 4 - i) * A * 2 / L; }
int EquationNone(int, int, int) { return 0; }

}  // namespace

// The type is the index, so the order must match ELFOWaveformType, with EquationNone at 20, where
// EquationIndex sends types outside 0 to 19.
const CLFOWaveformTemplate::Equation CLFOWaveformTemplate::sm_ifpWaveformEquations[kEquations] = {
    EquationTriangle,   EquationSaw,        EquationSquare,     EquationSine,       EquationGuitar,
    EquationExpTriangle, EquationExpSawDown, EquationExpSawUp,  EquationStepTri4,   EquationStepTri6,
    EquationStepSaw4,   EquationStepSaw6,   EquationRandomSH1,  EquationRandomSH2,  EquationRandomSH3,
    EquationRandomCnt1, EquationRandomCnt2, EquationRandomCnt3, EquationSquarePlus, EquationSorrelTriangle,
    EquationNone};

// Takes count + 1 ascending breakpoints in 60ths of N and levels in 30ths of A. For
// EquationRandomCnt1 with A = 70, N = 140 and i = 10, the segment spans 0 to 23 and falls from 30
// to -25, giving 30 - 550 / 23 = 7.
int CLFOWaveformTemplate::EquationPolyline(int i, int A, int N, int count, const unsigned char* xs, const signed char* ys) {
  int k = count;
  for (int j = 1; j <= count; ++j)
    if (xs[j] * N / 60 > i) {
      k = j;
      break;
    }
  const int x0 = xs[k - 1] * N / 60, x1 = xs[k] * N / 60;
  const int y0 = ys[k - 1] * A / 30, y1 = ys[k] * A / 30;
  // A period too short to part two breakpoints holds the level.
  return x1 == x0 ? y0 : y0 + (i - x0) * (y1 - y0) / (x1 - x0);
}

CLFOWaveformTemplate::CLFOWaveformTemplate(int type, unsigned short amplitude, unsigned short length, int shape) {
  const int t = EquationIndex(type);
  // Types from 12 up get one extra sample, which the random equations treat as their end point i =
  // N. The floor of 1 keeps GetData from dividing by zero.
  const int L = std::max(int(length) + (t > 11 ? 1 : 0), 1);
  m_data.resize(size_t(L));
  for (int i = 0; i < L; ++i) m_data[size_t(i)] = static_cast<signed char>(std::clamp(sm_ifpWaveformEquations[t](i, amplitude, L), -127, 127));
  // Must be sized before MakeShapeTable, which takes the entry count from it.
  m_shape.resize(size_t(amplitude) + 1);
  MakeShapeTable(kCurved, shape);
}

int CLFOWaveformTemplate::GetData(int i) const {
  const int L = Length();
  // The second remainder folds negative positions back in: -1 reads the last sample.
  return m_data[size_t(((i % L) + L) % L)];
}

int CLFOWaveformTemplate::Shape(signed char v) const {
  const int S = ShapeLength();
  return m_shape[size_t(std::clamp(int(v) + (S >> 1), 0, S - 1))];
}

void CLFOWaveformTemplate::MakeShapeTable(int kind, int amount) {
  const int S = ShapeLength();
  const int c = (S - 1) >> 1;
  // An amplitude of 0 or 1 makes c zero, which the bend below would divide by.
  if (kind == kIdentity || (kind == kCurved && amount == 0) || c == 0) {
    for (int k = 0; k < S; ++k) m_shape[size_t(k)] = static_cast<signed char>(std::clamp(k - c, -127, 127));
    return;
  }
  if (kind != kCurved) return;
  const double d = kiDepthScalarMax_2, m = S - 1;
  const double a = std::abs(double(amount));
  for (int k = 0; k < S; ++k) {
    // With 71 entries and an amount of 99, k = 35 bends to 17.5 and f is 70 - 17.5 - 35, so level
    // 0 is lifted to 17.
    const double bend = (k * double(k) + double(k) / c) / m;
    double f = 0;
    if (a < d) {
      f = (d * k - a * bend) / (d - a) - c;
    } else {
      // At and past the depth's maximum the divisor is gone: the entry is the limit the curve runs to as
      // the amount approaches it, the byte's end on the side its numerator points to.
      const double numerator = d * (k - bend);
      f = numerator > 0 ? 127.0 : numerator < 0 ? -127.0 : -c;
    }
    const int v = std::clamp(int(std::round(amount > 0 ? f : -f)), -127, 127);
    // A negative amount stores the same curve negated and in reverse order: -99 turns level 0 into
    // -17.
    m_shape[size_t(amount > 0 ? k : S - 1 - k)] = static_cast<signed char>(v);
  }
}
