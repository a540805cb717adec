#pragma once
// Value translators: a macro knob turns a parameter's stored value and its own position into a new
// value by running a chain of these links, each translating the previous link's result.
#include <memory>

namespace Q52230 {

// Translator types, as the macro-knob section's link-type parameters number them.
enum eHighLevelParam_TRANS : int {
  eTRANS_LinearA = 0,
  eTRANS_LinearB = 1,
  eTRANS_ACurveA = 2,
  eTRANS_ACurveB = 3,
  eTRANS_CCurveA = 4,
  eTRANS_CCurveB = 5,
  eTRANS_Relative = 6,
  eTRANS_Default = 7,
};

extern const char FMTSTR_TRANSLATOR[];

class ValueTranslator {
 public:
  explicit ValueTranslator(std::unique_ptr<ValueTranslator> next) : m_next(std::move(next)) {}
  virtual ~ValueTranslator() = default;
  ValueTranslator(const ValueTranslator&) = delete;
  ValueTranslator& operator=(const ValueTranslator&) = delete;

  virtual int translate(int value, int knob) const = 0;

  // Runs this link and every following one with the same knob position.
  int operator()(int value, int knob) const;
  // Link n counted from this one (0 = this), or null when the chain is shorter.
  ValueTranslator* nthItem(int n);

 private:
  std::unique_ptr<ValueTranslator> m_next;
};

// The curve translators: bounded to [lo, hi], scaled by amount / 10.
class Base_ValueTranslator : public ValueTranslator {
 public:
  Base_ValueTranslator(int lo, int hi, int amount, std::unique_ptr<ValueTranslator> next);
  void setLo(int lo) { m_lo = lo; }
  void setHi(int hi) { m_hi = hi; }
  void setAmount(int amount);
  int lo() const { return m_lo; }
  int hi() const { return m_hi; }
  float factor() const { return m_factor; }

 protected:
  // Headroom toward the bound in the knob's direction.
  double headroom(int value, int knob) const;
  int clamp(double r) const;

  int m_lo;
  int m_hi;
  float m_factor;
};

#define ZEMRA_CURVE_TRANSLATOR(Name)                                        \
  class Name : public Base_ValueTranslator {                                \
   public:                                                                  \
    using Base_ValueTranslator::Base_ValueTranslator;                       \
    int translate(int value, int knob) const override;                      \
  };
ZEMRA_CURVE_TRANSLATOR(LinearA_ValueTranslator)
ZEMRA_CURVE_TRANSLATOR(LinearB_ValueTranslator)
ZEMRA_CURVE_TRANSLATOR(ACurveA_ValueTranslator)
ZEMRA_CURVE_TRANSLATOR(ACurveB_ValueTranslator)
ZEMRA_CURVE_TRANSLATOR(CCurveA_ValueTranslator)
ZEMRA_CURVE_TRANSLATOR(CCurveB_ValueTranslator)
#undef ZEMRA_CURVE_TRANSLATOR

// Adds the knob position to the value, unbounded.
class Old_RelativeValueTranslator : public ValueTranslator {
 public:
  using ValueTranslator::ValueTranslator;
  int translate(int value, int knob) const override;
};

// Passes the value through.
class DefaultValueTranslator : public ValueTranslator {
 public:
  using ValueTranslator::ValueTranslator;
  int translate(int value, int knob) const override;
};

// One link of the given type in front of next; any type number outside 0..7 builds a pass-through.
std::unique_ptr<ValueTranslator> MakeValueTranslator(int type, int lo, int hi, int amount,
                                                     std::unique_ptr<ValueTranslator> next);

}  // namespace Q52230
