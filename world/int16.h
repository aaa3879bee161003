// 16-bit signed integers as the game stores them, with overflow trapping.
//
// All of the game's arithmetic is 16-bit and an overflow is a run-time
// error (number 6). Every checked operation lives here; callers never test
// ranges by hand. The throwing forms end a run; the Fits16 form is the plain
// check used on paths that must not raise (collision tests, see TestTank).
#pragma once

#include <cstdint>

#include "world/run_error.h"

namespace vorlent {

using i16 = std::int16_t;

inline constexpr std::int32_t kInt16Min = -32768;
inline constexpr std::int32_t kInt16Max = 32767;

// True when a wide intermediate value fits the signed 16-bit range.
constexpr bool Fits16(std::int32_t v) { return v >= kInt16Min && v <= kInt16Max; }

// Narrows a wide value to 16 bits; raises overflow (6) when it does not fit.
constexpr i16 Narrow16(std::int32_t v) {
  if (!Fits16(v)) ThrowRunError(ErrorNumber::Overflow);
  return static_cast<i16>(v);
}

// a + b, a - b, a * b in 16 bits; each raises overflow (6) when out of range.
constexpr i16 Add16(std::int32_t a, std::int32_t b) { return Narrow16(a + b); }
constexpr i16 Sub16(std::int32_t a, std::int32_t b) { return Narrow16(a - b); }
constexpr i16 Mul16(std::int32_t a, std::int32_t b) { return Narrow16(a * b); }

// Truth values are 16-bit: True is -1, False is 0, any non-zero reads as True.
inline constexpr i16 kTrue = -1;
inline constexpr i16 kFalse = 0;
constexpr i16 Bool16(bool b) { return b ? kTrue : kFalse; }

// v + 1 in 32 bits (the frame counter); raises overflow (6) past 2,147,483,647.
constexpr std::int32_t Increment32(std::int32_t v) {
  if (v == INT32_MAX) ThrowRunError(ErrorNumber::Overflow);
  return v + 1;
}

static_assert(Fits16(32767) && !Fits16(32768));
static_assert(Fits16(-32768) && !Fits16(-32769));
static_assert(Add16(32766, 1) == 32767);
static_assert(Sub16(-32767, 1) == -32768);
static_assert(Mul16(1023, 32) == 32736);
static_assert(Increment32(2147483646) == 2147483647 && Increment32(-1) == 0);
static_assert(Bool16(true) == -1 && Bool16(false) == 0);

}  // namespace vorlent
