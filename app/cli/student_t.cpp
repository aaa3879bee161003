/*
 * Turns t into a two-sided p through the incomplete beta function, evaluated as a continued
 * fraction, and finds the 95% t by bisecting on that p.
 */
#include "app/cli/student_t.h"

#include <cmath>

namespace vorlent {

namespace {

// The continued fraction of the regularized incomplete beta function
// (modified Lentz), converging for x < (a + 1) / (a + b + 2).
double BetaFraction(double a, double b, double x) {
  constexpr double kTiny = 1e-300;
  double c = 1, d = 1 - (a + b) * x / (a + 1);
  if (std::fabs(d) < kTiny) d = kTiny;
  d = 1 / d;
  double h = d;
  for (int m = 1; m <= 300; ++m) {
    const double m2 = 2.0 * m;
    // The even coefficient; the inner loop's second pass uses the odd one set at its end.
    double step = m * (b - m) * x / ((a - 1 + m2) * (a + m2));
    for (int half = 0; half < 2; ++half) {
      d = 1 + step * d;
      if (std::fabs(d) < kTiny) d = kTiny;
      c = 1 + step / c;
      if (std::fabs(c) < kTiny) c = kTiny;
      d = 1 / d;
      h *= d * c;
      step = -(a + m) * (a + b + m) * x / ((a + m2) * (a + 1 + m2));
    }
    if (std::fabs(d * c - 1) < 1e-15) break;
  }
  return h;
}

// I_x(a, b).
double RegularizedBeta(double a, double b, double x) {
  if (x <= 0) return 0;
  if (x >= 1) return 1;
  const double front =
      std::exp(std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) + a * std::log(x) + b * std::log1p(-x));
  if (x < (a + 1) / (a + b + 2)) return front * BetaFraction(a, b, x) / a;
  // The mirror I_x(a, b) = 1 - I_(1-x)(b, a) keeps the fraction where it converges fast; front is
  // the same for both.
  return 1 - front * BetaFraction(b, a, 1 - x) / b;
}

}  // namespace

double StudentTTwoSidedP(double t, double df) {
  if (std::isnan(t)) return 1;
  if (std::isinf(t)) return 0;
  // With t = 1 and df = 1, x is 0.5 and so is p.
  return RegularizedBeta(df / 2, 0.5, df / (df + t * t));
}

double StudentT95(double df) {
  double low = 0, high = 1000;  // df = 1 needs 12.7
  for (int i = 0; i < 200; ++i) {
    // p falls as t grows, so p above 5% raises the low end.
    const double mid = (low + high) / 2;
    (StudentTTwoSidedP(mid, df) > 0.05 ? low : high) = mid;
  }
  return (low + high) / 2;
}

}  // namespace vorlent
