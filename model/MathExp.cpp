/*
 * Evaluates short arithmetic and logic expressions in one variable, v, for double and float.
 * EvalText answers a bare v at once and hands everything else to Evaluate, which has Tokenise
 * split the text and then works through the tokens from left to right without operator precedence.
 * Brackets are the way to group: Tokenise evaluates their contents through Evaluate and stores one
 * value. On failure the functions return false and the caller's result stays unwritten.
 */
#include "model/MathExp.h"

#include <charconv>
#include <cstring>
#include <string>
#include <vector>

#include "model/ModelTrace.h"

namespace mathexp {

namespace {

// Packs one or two characters into an int usable as a case label: '<' is 0x3C and "<=" is 0x3C3D,
// so single and double operators can't collide.
constexpr int Op(char a, char b = 0) { return b ? (a << 8) | b : a; }

template <typename T>
struct Token {
  bool isValue;
  T value;
  int op;
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the number at p: digits, an optional fraction and an optional exponent; 0 for none.
size_t ScanNumber(const char* p, const char* end) {
  const char* q = p;
  bool digits = false;
  while (q < end && IsDigit(*q)) ++q, digits = true;
  if (q < end && *q == '.') {
    ++q;
    while (q < end && IsDigit(*q)) ++q, digits = true;
  }
  if (!digits) return 0;
  // An exponent counts only when a digit follows. In "2e+" the number ends after the 2, and the
  // leftover e is then rejected as a token.
  if (q < end && (*q == 'e' || *q == 'E')) {
    const char* e = q + 1;
    if (e < end && (*e == '+' || *e == '-')) ++e;
    if (e < end && IsDigit(*e)) {
      while (e < end && IsDigit(*e)) ++e;
      q = e;
    }
  }
  return static_cast<size_t>(q - p);
}

// Declared ahead because Tokenise and Evaluate call each other.
template <typename T>
bool Evaluate(const char* begin, const char* end, T v, T* result);

template <typename T>
bool Tokenise(const char* p, const char* end, T v, std::vector<Token<T>>& tokens) {
  // The first match wins, so "<=" must stand before "<", ">=" before ">" and "!=" before "!";
  // otherwise "<=" would be read as two operators.
  static const struct {
    const char* text;
    int op;
  } kOps[] = {{"<=", Op('<', '=')}, {"<", Op('<')}, {">=", Op('>', '=')}, {">", Op('>')},
              {"=", Op('=')},       {"!=", Op('!', '=')}, {"!", Op('!')}, {"&", Op('&')},
              {"|", Op('|')},       {"+", Op('+')},  {"-", Op('-')},  {"*", Op('*')}, {"/", Op('/')}};
  while (true) {
    while (p < end && IsSpace(*p)) ++p;
    if (p >= end) return true;
    if (*p == '(') {
      // Counting the depth finds the bracket that closes this one, so nested pairs stay inside the
      // text passed on.
      int depth = 0;
      const char* q = p;
      for (; q < end; ++q) {
        if (*q == '(') ++depth;
        if (*q == ')' && --depth == 0) break;
      }
      if (q >= end) {
        Q52230::ModelTrace("mathexp: parenthesis missmatch\n");
        return false;
      }
      T inner = 0;
      if (!Evaluate(p + 1, q, v, &inner)) return false;
      tokens.push_back({true, inner, 0});
      p = q + 1;
      continue;
    }
    bool matched = false;
    for (const auto& op : kOps) {
      size_t n = std::strlen(op.text);
      if (static_cast<size_t>(end - p) >= n && std::memcmp(p, op.text, n) == 0) {
        tokens.push_back({false, 0, op.op});
        p += n;
        matched = true;
        break;
      }
    }
    if (matched) continue;
    if (*p == 'v') {
      tokens.push_back({true, v, 0});
      ++p;
      continue;
    }
    size_t n = ScanNumber(p, end);
    double number = 0;
    if (n == 0 || std::from_chars(p, p + n, number).ec != std::errc()) {
      Q52230::ModelTrace("mathexp: invalid token\n");
      return false;
    }
    tokens.push_back({true, static_cast<T>(number), 0});
    p += n;
  }
}

template <typename T>
bool ReadOperand(const std::vector<Token<T>>& tokens, size_t& i, T& out) {
  if (i >= tokens.size()) return false;
  const Token<T>& t = tokens[i];
  if (t.isValue) {
    out = t.value;
    ++i;
    return true;
  }
  // A minus or ! applies to just the value after it. "2--3" gives 5 and "-(v+1)" works, since the
  // bracket is already one value, but "--v" is refused.
  if ((t.op == Op('-') || t.op == Op('!')) && i + 1 < tokens.size() && tokens[i + 1].isValue) {
    T x = tokens[i + 1].value;
    out = t.op == Op('-') ? -x : (x == 0 ? T(1) : T(0));
    i += 2;
    return true;
  }
  return false;
}

// Comparisons and logic yield 1 or 0, which can serve as operands again. a and b are copies, so
// Evaluate can pass acc as input and output at once.
template <typename T>
bool Combine(int op, T a, T b, T& out) {
  switch (op) {
    case Op('+'): out = a + b; return true;
    case Op('-'): out = a - b; return true;
    case Op('*'): out = a * b; return true;
    case Op('/'): out = a / b; return true;
    case Op('<'): out = a < b; return true;
    case Op('<', '='): out = a <= b; return true;
    case Op('>'): out = a > b; return true;
    case Op('>', '='): out = a >= b; return true;
    case Op('='): out = a == b; return true;
    case Op('!', '='): out = a != b; return true;
    case Op('&'): out = (a != 0 && b != 0); return true;
    case Op('|'): out = (a != 0 || b != 0); return true;
    default: return false;
  }
}

// With v = 4, "2+v*3" goes 2, 6, 18. With v = 7, "v>2&v<5" goes 1, 1, then 1<5 gives 1, whereas
// "(v>2)&(v<5)" gives 0; joined comparisons need brackets.
template <typename T>
bool Evaluate(const char* begin, const char* end, T v, T* result) {
  std::vector<Token<T>> tokens;
  if (!Tokenise(begin, end, v, tokens)) return false;
  if (tokens.empty()) return false;
  size_t i = 0;
  T acc = 0;
  bool ok = ReadOperand(tokens, i, acc);
  while (ok && i < tokens.size()) {
    const Token<T>& t = tokens[i++];
    T operand = 0;
    // Stops at two values in a row, as in "2 3", and at an operator with no operand after it.
    ok = !t.isValue && ReadOperand(tokens, i, operand) && Combine(t.op, acc, operand, acc);
  }
  if (!ok) {
    Q52230::ModelTrace("mathexp: invalid token sequence\n");
    return false;
  }
  *result = acc;
  return true;
}

// The value alone, spaces aside: what nearly every number format asks for, and what evaluating it gives.
bool IsValueAlone(const char* p) {
  while (IsSpace(*p)) ++p;
  // An empty text returns here, so p is never read beyond the terminator.
  if (*p++ != 'v') return false;
  while (IsSpace(*p)) ++p;
  return *p == '\0';
}

template <typename T>
bool EvalText(const char* expression, T v, T* result) {
  if (!expression || !*expression || !result) return false;
  if (IsValueAlone(expression)) {
    *result = v;
    return true;
  }
  return Evaluate(expression, expression + std::strlen(expression), v, result);
}

}  // namespace

bool eval(const char* expression, double v, double* result) { return EvalText(expression, v, result); }
bool eval(const char* expression, float v, float* result) { return EvalText(expression, v, result); }

}  // namespace mathexp
