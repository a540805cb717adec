#pragma once
// Evaluator of the small expressions in the number formats ("100-v", "-1*v", "v<0").
// Strictly left to right, no precedence; numbers in the C locale's notation whatever the
// process locale. On failure the result is left unchanged and false is returned.
namespace mathexp {

bool eval(const char* expression, double v, double* result);
bool eval(const char* expression, float v, float* result);

}  // namespace mathexp
