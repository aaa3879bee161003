// Student's t distribution, for the interval and test of a mean taken from
// few values (the paired rounds of `compare --run`).
#pragma once

namespace vorlent {

// P(|T| >= |t|) for T with `df` degrees of freedom (df >= 1).
double StudentTTwoSidedP(double t, double df);

// The t with P(|T| >= t) = 5%: the half-width, in standard errors, of a
// 95% interval of a mean of df + 1 values.
double StudentT95(double df);

}  // namespace vorlent
