#pragma once
// Number helpers of the fleet rules: truncation toward zero that stays defined for any value
// (money sums of damaged saves must not overflow), and float reads of document numbers.
#include <cmath>
#include <cstdint>

// trunc(v) held to the int32 range; NaN reads 0.
inline int32_t TruncD(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

inline int32_t ClampI64(int64_t v) {
  return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v));
}

// A stored float that must be a finite value of at least 0; anything else reads 0.
inline float FiniteOrZero(float v) { return std::isfinite(v) && v >= 0.0f ? v : 0.0f; }

// A document number as a float; values beyond the float range read 0.
inline float DocFloat(double v) { return std::isfinite(v) && std::fabs(v) <= 3.0e38 ? static_cast<float>(v) : 0.0f; }
