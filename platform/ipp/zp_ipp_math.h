#pragma once
// Elementary functions of the signal-processing layer, one implementation for every build: plain
// double arithmetic (no fused multiply-add, no x87, no C library), so each result is the same bit
// for bit on every target and within 1 ulp of the correctly rounded value.

// Sine and cosine of any finite double (exact reduction by pi/2 for large arguments); NaN for
// infinities and NaN.
double ZpIppSin(double x);
double ZpIppCos(double x);
void ZpIppSinCos(double x, double* sine, double* cosine);
// e^x: +inf above about 709.78, 0 below about -745.13 (subnormal results in between).
double ZpIppExp(double x);
// 10^x, with x ln 10 carried in double-double, so large exponents lose nothing in the product.
double ZpIppPow10(double x);
// Natural logarithm: -inf at +-0, NaN below 0, +inf at +inf.
double ZpIppLog(double x);
// Angle of (x, y) in [-pi, pi], with the usual signs for zeros and infinities; NaN for NaN.
double ZpIppAtan2(double y, double x);
