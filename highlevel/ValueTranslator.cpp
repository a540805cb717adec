/*
 * Computes a new parameter value from a stored value and a knob position by passing it along an
 * owned chain of links. Each curve link works out a shift from the knob, scales it by its factor,
 * adds it to the incoming value and clamps the sum. The A forms scale by the room left toward the
 * bound, the B forms by the whole range whatever the value. MakeValueTranslator builds a chain
 * from its tail, since each new link takes over the one after it.
 */
#include "highlevel/ValueTranslator.h"

#include <cmath>
#include <cstdint>

namespace Q52230 {

// The numbers must match the cases of MakeValueTranslator, as they are what a list choice stores.
const char FMTSTR_TRANSLATOR[] =
    "0\tLinear 1\n1\tLinear 2\n2\tA Curve 1\n3\tA Curve 2\n4\tC Curve 1\n5\tC Curve 2\n6\tDirect(val+knob)\n"
    "7\tOrgVal(Thru)\n";

namespace {

double Abs(double x) { return x > 0 ? x : -x; }

// Arctangent curve, normalised to +-1 at the knob's ends.
double ArcCurve(int knob) { return std::atan(knob / 10.0) / Abs(std::atan(-10.0)); }

// Tangent curve; 3.14 and 210 make it reach about +-13.21 at the knob's ends.
double TanCurve(int knob) { return std::tan(knob * 3.14 / 210.0); }

}  // namespace

int ValueTranslator::operator()(int value, int knob) const {
  for (const ValueTranslator* link = this; link; link = link->m_next.get()) value = link->translate(value, knob);
  return value;
}

ValueTranslator* ValueTranslator::nthItem(int n) {
  ValueTranslator* link = this;
  for (; link && n > 0; --n) link = link->m_next.get();
  // A negative n skips the loop and gives null; n equal to the chain's length steps just past the
  // end and gives null too.
  return n == 0 ? link : nullptr;
}

Base_ValueTranslator::Base_ValueTranslator(int lo, int hi, int amount, std::unique_ptr<ValueTranslator> next)
    : ValueTranslator(std::move(next)), m_lo(lo), m_hi(hi), m_factor(float(amount) / 10.0f) {}

void Base_ValueTranslator::setAmount(int amount) { m_factor = float(amount) / 10.0f; }

// In 0..127 a value of 30 has 30 left for a negative knob and 97 otherwise; knob 0 counts as
// upward.
double Base_ValueTranslator::headroom(int value, int knob) const {
  return knob < 0 ? double(value) - m_lo : double(m_hi) - value;
}

// Bounds are tested on the double because converting one that does not fit an int is undefined.
int Base_ValueTranslator::clamp(double r) const {
  if (r > m_hi) return m_hi;
  if (r < m_lo) return m_lo;
  return int(r);  // [lo, hi] fits an int; truncates toward zero
}

// The last multiplication and the addition of the value are one fused step, rounded once.
int LinearA_ValueTranslator::translate(int v, int k) const {
  return clamp(std::fma((headroom(v, k) * m_factor) / 100.0, double(k), double(v)));
}

// Full knob travel shifts by half the range at factor 1: in 0..127, 20 at knob 100 becomes 83.5,
// cut to 83.
int LinearB_ValueTranslator::translate(int v, int k) const {
  const float step = float(m_hi - m_lo) * m_factor / 200.0f;
  return clamp(std::fma(double(k), double(step), double(v)));
}

int ACurveA_ValueTranslator::translate(int v, int k) const {
  return clamp(std::fma(headroom(v, k) * ArcCurve(k), double(m_factor), double(v)));
}

int ACurveB_ValueTranslator::translate(int v, int k) const {
  return clamp(std::fma((ArcCurve(k) * (double(m_hi) - m_lo)) * 0.5, double(m_factor), double(v)));
}

// Flat near the centre and steep at the ends. With headroom 100 and factor 1, knob 50 adds about
// 9, but knob 100 about 132, more than the headroom, so the clamp does real work here.
int CCurveA_ValueTranslator::translate(int v, int k) const {
  const double t = headroom(v, k) * TanCurve(k);
  return clamp(std::fma((t + t) / 20.0, double(m_factor), double(v)));
}

int CCurveB_ValueTranslator::translate(int v, int k) const {
  return clamp(std::fma((TanCurve(k) * (double(m_hi) - m_lo)) / 20.0, double(m_factor), double(v)));
}

int Old_RelativeValueTranslator::translate(int v, int k) const {
  return int(uint32_t(v) + uint32_t(k));  // a 32-bit sum that wraps rather than overflows
}

int DefaultValueTranslator::translate(int v, int) const { return v; }

// Takes ownership of next in whichever case runs. The bounds and amount are unused by the relative
// and pass-through links.
std::unique_ptr<ValueTranslator> MakeValueTranslator(int type, int lo, int hi, int amount,
                                                     std::unique_ptr<ValueTranslator> next) {
  switch (type) {
    case eTRANS_LinearA: return std::make_unique<LinearA_ValueTranslator>(lo, hi, amount, std::move(next));
    case eTRANS_LinearB: return std::make_unique<LinearB_ValueTranslator>(lo, hi, amount, std::move(next));
    case eTRANS_ACurveA: return std::make_unique<ACurveA_ValueTranslator>(lo, hi, amount, std::move(next));
    case eTRANS_ACurveB: return std::make_unique<ACurveB_ValueTranslator>(lo, hi, amount, std::move(next));
    case eTRANS_CCurveA: return std::make_unique<CCurveA_ValueTranslator>(lo, hi, amount, std::move(next));
    case eTRANS_CCurveB: return std::make_unique<CCurveB_ValueTranslator>(lo, hi, amount, std::move(next));
    case eTRANS_Relative: return std::make_unique<Old_RelativeValueTranslator>(std::move(next));
    default: return std::make_unique<DefaultValueTranslator>(std::move(next));
  }
}

}  // namespace Q52230
