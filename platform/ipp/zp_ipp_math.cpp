#include "platform/ipp/zp_ipp_math.h"

#include "platform/ipp/zp_ipp_math_internal.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

std::uint64_t Bits(double x)
{
    std::uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

double FromBits(std::uint64_t b)
{
    double x;
    std::memcpy(&x, &b, sizeof x);
    return x;
}

// Biased exponent field.
int ExponentField(double x)
{
    return static_cast<int>((Bits(x) >> 52) & 0x7ff);
}

// 2^e for a normal exponent (-1022..1023), exact.
double TwoTo(int e)
{
    return FromBits(static_cast<std::uint64_t>(e + 1023) << 52);
}

// x 2^e (e from -1082 to 2046), rounded once at most: only a subnormal result is rounded.
double Scale(double x, int e)
{
    if (e > 1023)
        return x * TwoTo(1023) * TwoTo(e - 1023);
    if (e < -1022)
        return (x * TwoTo(e + 60)) * TwoTo(-60);
    return x * TwoTo(e);
}

// A 64-bit integer as a double, rounded once (the same way on every target).
double ToDouble(std::uint64_t v)
{
    return static_cast<double>(static_cast<std::uint32_t>(v >> 32)) * 0x1p32 +
           static_cast<double>(static_cast<std::uint32_t>(v));
}

constexpr double kRoundToInteger = kZpIppRoundToInteger;

// Splits a double into two halves of 26 bits (Dekker), for exact products without fused
// multiply-add.
void Split(double a, double& hi, double& lo)
{
    const double c = kZpIppSplitter * a;
    hi = c - (c - a);
    lo = a - hi;
}

// a b = p + e exactly.
void TwoProduct(double a, double b, double& p, double& e)
{
    p = a * b;
    double ah, al, bh, bl;
    Split(a, ah, al);
    Split(b, bh, bl);
    e = ((ah * bh - p) + ah * bl + al * bh) + al * bl;
}

// ---- Reduction by pi/2: x - n pi/2 = y0 + y1, |y0| <= about pi/4; returns n mod 4.

constexpr double kInvPio2 = kZpIppInvPio2;
constexpr double kPio2_1 = kZpIppPio2_1, kPio2_1t = kZpIppPio2_1t;
constexpr double kPio2_2 = kZpIppPio2_2, kPio2_2t = kZpIppPio2_2t;
constexpr double kPio2_3 = kZpIppPio2_3, kPio2_3t = kZpIppPio2_3t;
constexpr double kPio2Hi = kZpIppPio2Hi, kPio2Lo = kZpIppPio2Lo;

// The bits of 2/pi, 32 a word, from the binary point on.
constexpr std::uint32_t kTwoOverPi[] = {
    0xa2f9836e, 0x4e441529, 0xfc2757d1, 0xf534ddc0, 0xdb629599, 0x3c439041, 0xfe5163ab, 0xdebbc561,
    0xb7246e3a, 0x424dd2e0, 0x06492eea, 0x09d1921c, 0xfe1deb1c, 0xb129a73e, 0xe88235f5, 0x2ebb4484,
    0xe99c7026, 0xb45f7e41, 0x3991d639, 0x835339f4, 0x9c845f8b, 0xbdf9283b, 0x1ff897ff, 0xde05980f,
    0xef2f118b, 0x5a0a6d1f, 0x6d367ecf, 0x27cb09b7, 0x4f463f66, 0x9e5fea2d, 0x7527bac7, 0xebe5f17b,
    0x3d0739f7, 0x8a5292ea, 0x6bfb5fb1, 0x1f8d5d08, 0x56033046, 0xfc7b6bab, 0xf0cfbc20, 0x9af4361d};

// Below 2^20 pi/2: Cody and Waite, with as many pieces of pi/2 as the cancellation needs (n pi/2
// piece by piece is exact, since n has at most 20 bits).
int ReduceMedium(double x, double& y0, double& y1)
{
    const double fn = (x * kInvPio2 + kRoundToInteger) - kRoundToInteger;
    const int n = static_cast<int>(fn);
    double r = x - fn * kPio2_1;
    double w = fn * kPio2_1t;
    y0 = r - w;
    const int ex = ExponentField(x);
    if (ex - ExponentField(y0) > 16)
    {
        double t = r;
        w = fn * kPio2_2;
        r = t - w;
        w = fn * kPio2_2t - ((t - r) - w);
        y0 = r - w;
        if (ex - ExponentField(y0) > 49)
        {
            t = r;
            w = fn * kPio2_3;
            r = t - w;
            w = fn * kPio2_3t - ((t - r) - w);
            y0 = r - w;
        }
    }
    y1 = (r - y0) - w;
    return n & 3;
}

// Bits [position, position + 64) of a little-endian array of 32-bit words (zeros beyond).
std::uint64_t BitsAt(const std::uint32_t* words, int count, int position)
{
    std::uint64_t result = 0;
    for (int i = 0; i < 64; i += 32)
    {
        const int p = position + i;
        const int w = p >> 5, s = p & 31;
        std::uint64_t lo = w < count ? words[w] : 0, hi = w + 1 < count ? words[w + 1] : 0;
        const std::uint64_t piece = ((lo | (hi << 32)) >> s) & 0xffffffffu;
        result |= piece << i;
    }
    return result;
}

// Any larger finite x > 0: x 2/pi in exact integer arithmetic over a window of 2/pi wide enough for
// the closest approach of a double to a multiple of pi/2 (about 2^-61 relative).
int ReduceLarge(double x, double& y0, double& y1)
{
    constexpr int kWords = 8;
    const std::uint64_t b = Bits(x);
    const std::uint64_t m = (b & ((std::uint64_t(1) << 52) - 1)) | (std::uint64_t(1) << 52);
    const int e = ExponentField(x) - 1075; // x = m 2^e
    // Words whose products lie wholly at 2^2 and above are multiples of 4: skip them.
    int first = (e - 1 + 31) / 32 - 1;
    if (first < 0)
        first = 0;
    // Product m * window, little-endian words: window word j (most significant first) is
    // kTwoOverPi[first + j].
    std::uint32_t product[kWords + 2] = {};
    const std::uint64_t mLo = m & 0xffffffffu, mHi = m >> 32;
    for (int j = 0; j < kWords; ++j)
    {
        const std::uint64_t w = kTwoOverPi[first + j];
        const int at = kWords - 1 - j; // word index of this window word in the product
        std::uint64_t carry = 0;
        const std::uint64_t parts[2] = {mLo * w, mHi * w};
        for (int k = 0; k < 2; ++k)
        {
            std::uint64_t sum = static_cast<std::uint64_t>(product[at + k]) + (parts[k] & 0xffffffffu) + carry;
            product[at + k] = static_cast<std::uint32_t>(sum);
            carry = (sum >> 32) + (parts[k] >> 32);
        }
        for (int k = at + 2; k < kWords + 2 && carry != 0; ++k)
        {
            const std::uint64_t sum = static_cast<std::uint64_t>(product[k]) + carry;
            product[k] = static_cast<std::uint32_t>(sum);
            carry = sum >> 32;
        }
    }
    // The product's lowest bit weighs 2^(e - 32 (first + kWords)); the binary point sits above
    // `point` bits.
    const int point = 32 * (first + kWords) - e;
    int n = static_cast<int>(BitsAt(product, kWords + 2, point) & 3);
    std::uint64_t f1 = BitsAt(product, kWords + 2, point - 64), f0 = BitsAt(product, kWords + 2, point - 128);
    // Nearest quadrant: a fraction of one half or more counts from the next one, negatively.
    bool negative = false;
    if (f1 >> 63)
    {
        n = (n + 1) & 3;
        negative = true;
        f0 = ~f0 + 1;
        f1 = ~f1 + (f0 == 0 ? 1 : 0);
    }
    // The 128-bit fraction f1:f0 (times 2^-128) as a double-double, then times pi/2.
    int shift = 0;
    while (shift < 128 && (f1 >> 63) == 0)
    {
        f1 = (f1 << 1) | (f0 >> 63);
        f0 <<= 1;
        ++shift;
    }
    if (shift == 128)
    {
        y0 = y1 = 0.0;
        return n;
    }
    const double hi = Scale(ToDouble(f1 >> 11), -64 + 11 - shift);
    const std::uint64_t rest = ((f1 & 0x7ff) << 53) | (f0 >> 11);
    const double lo = Scale(ToDouble(rest), -128 + 11 - shift);
    double p, err;
    TwoProduct(hi, kPio2Hi, p, err);
    err += hi * kPio2Lo + lo * kPio2Hi;
    y0 = p + err;
    y1 = err - (y0 - p);
    if (negative)
    {
        y0 = -y0;
        y1 = -y1;
    }
    return n;
}

// n mod 4 of x = n pi/2 + y0 + y1.
int Reduce(double x, double& y0, double& y1)
{
    const double a = x < 0 ? -x : x;
    if (a <= kZpIppPio4)
    {
        y0 = x;
        y1 = 0.0;
        return 0;
    }
    if (a < kZpIppMediumReductionLimit)
        return ReduceMedium(x, y0, y1);
    int n = ReduceLarge(a, y0, y1);
    if (x < 0)
    {
        y0 = -y0;
        y1 = -y1;
        n = (4 - n) & 3;
    }
    return n;
}

// sin(y0 + y1) and cos(y0 + y1) for |y0 + y1| <= about pi/4, |y1| below an ulp of y0: Taylor
// series to x^17 and x^16 (truncation far below an ulp), summed small terms first.
double KernelSin(double y0, double y1)
{
    const double* k = kZpIppSinR;
    const double z = y0 * y0, v = z * y0;
    const double r = k[0] + z * (k[1] + z * (k[2] + z * (k[3] + z * (k[4] + z * (k[5] + z * k[6])))));
    return y0 + (v * kZpIppSinC1 + (z * (v * r - 0.5 * y1) + y1));
}

double KernelCos(double y0, double y1)
{
    const double* k = kZpIppCosR;
    const double z = y0 * y0;
    const double r = z * (k[0] + z * (k[1] + z * (k[2] + z * (k[3] + z * (k[4] + z * (k[5] + z * k[6]))))));
    const double hz = 0.5 * z;
    const double w = 1.0 - hz;
    // 1 - hz rounded, and what that rounding lost, exactly.
    return w + (((1.0 - w) - hz) + (z * r - y0 * y1));
}

// ---- Exponential: x = (32 k + j) ln2/32 + r, e^x = 2^k 2^(j/32) e^r, |r| <= ln2/64.

constexpr double kInvLn2By32 = 0x1.71547652b82fep+5;
constexpr double kLn2By32Hi = 0x1.62e42fefa0000p-6, kLn2By32Lo = 0x1.cf79abc9e3b3ap-45; // hi: 36 bits

// 2^(j/32) as hi + lo.
constexpr double kExp2Table[32][2] = {
    {0x1.0000000000000p+0, 0x0.0p+0},
    {0x1.059b0d3158574p+0, 0x1.d73e2a475b465p-55},
    {0x1.0b5586cf9890fp+0, 0x1.8a62e4adc610bp-54},
    {0x1.11301d0125b51p+0, -0x1.6c51039449b3ap-54},
    {0x1.172b83c7d517bp+0, -0x1.19041b9d78a76p-55},
    {0x1.1d4873168b9aap+0, 0x1.e016e00a2643cp-54},
    {0x1.2387a6e756238p+0, 0x1.9b07eb6c70573p-54},
    {0x1.29e9df51fdee1p+0, 0x1.612e8afad1255p-55},
    {0x1.306fe0a31b715p+0, 0x1.6f46ad23182e4p-55},
    {0x1.371a7373aa9cbp+0, -0x1.63aeabf42eae2p-54},
    {0x1.3dea64c123422p+0, 0x1.ada0911f09ebcp-55},
    {0x1.44e086061892dp+0, 0x1.89b7a04ef80d0p-59},
    {0x1.4bfdad5362a27p+0, 0x1.d4397afec42e2p-56},
    {0x1.5342b569d4f82p+0, -0x1.07abe1db13cadp-55},
    {0x1.5ab07dd485429p+0, 0x1.6324c054647adp-54},
    {0x1.6247eb03a5585p+0, -0x1.383c17e40b497p-54},
    {0x1.6a09e667f3bcdp+0, -0x1.bdd3413b26456p-54},
    {0x1.71f75e8ec5f74p+0, -0x1.16e4786887a99p-55},
    {0x1.7a11473eb0187p+0, -0x1.41577ee04992fp-55},
    {0x1.82589994cce13p+0, -0x1.d4c1dd41532d8p-54},
    {0x1.8ace5422aa0dbp+0, 0x1.6e9f156864b27p-54},
    {0x1.93737b0cdc5e5p+0, -0x1.75fc781b57ebcp-57},
    {0x1.9c49182a3f090p+0, 0x1.c7c46b071f2bep-56},
    {0x1.a5503b23e255dp+0, -0x1.d2f6edb8d41e1p-54},
    {0x1.ae89f995ad3adp+0, 0x1.7a1cd345dcc81p-54},
    {0x1.b7f76f2fb5e47p+0, -0x1.5584f7e54ac3bp-56},
    {0x1.c199bdd85529cp+0, 0x1.11065895048ddp-55},
    {0x1.cb720dcef9069p+0, 0x1.503cbd1e949dbp-56},
    {0x1.d5818dcfba487p+0, 0x1.2ed02d75b3707p-55},
    {0x1.dfc97337b9b5fp+0, -0x1.1a5cd4f184b5cp-54},
    {0x1.ea4afa2a490dap+0, -0x1.e9c23179c2893p-54},
    {0x1.f50765b6e4540p+0, 0x1.9d3e12dd8a18bp-54},
};

// e^(x + tail), |tail| at most an ulp or so of x.
double ExpWithTail(double x, double tail)
{
    if (x != x)
        return x + x;
    if (x > 709.8)
        return x * 0x1p1023 * 2.0; // +inf
    if (x < -745.2)
        return 0.0;
    const double fk = (x * kInvLn2By32 + kRoundToInteger) - kRoundToInteger;
    const int k = static_cast<int>(fk);
    const double rHi = x - fk * kLn2By32Hi; // exact
    const double rLo = fk * kLn2By32Lo;
    const double r = rHi - rLo;
    const double rTail = ((rHi - r) - rLo) + tail;
    // e^r - 1 to r^6 (truncation below 2^-60 relative), the tail folded in to first order.
    const double p =
        r + (r * r * (0.5 + r * (1.0 / 6 + r * (1.0 / 24 + r * (1.0 / 120 + r * (1.0 / 720))))) + rTail * (1.0 + r));
    const int j = k & 31;
    const int e = (k - j) / 32;
    const double* t = kExp2Table[j];
    return Scale(t[0] + (t[1] + t[0] * p), e);
}

// ---- Logarithm: x = 2^k (1 + f), sqrt(1/2) <= 1 + f < sqrt(2); log(1 + f) = 2 atanh(s), s = f/(2 + f).

constexpr double kLn2Hi = 0x1.62e42fefa3800p-1, kLn2Lo = 0x1.ef35793c76730p-45; // hi: 42 bits
constexpr double kLn10Hi = 0x1.26bb1bbb55516p+1, kLn10Lo = -0x1.f48ad494ea3e9p-53;

// ---- Arc tangent (the table and the polynomial are in the internal header).

constexpr double kPiHi = kZpIppPiHi, kPiLo = kZpIppPiLo;

// s + e = a + b exactly.
void TwoSum(double a, double b, double& s, double& e)
{
    s = a + b;
    const double part = s - a;
    e = (a - (s - part)) + (b - part);
}

// a / b as hi + lo (no overflow in the products: the callers scale).
void Divide(double a, double b, double& hi, double& lo)
{
    hi = a / b;
    double p, e;
    TwoProduct(hi, b, p, e);
    lo = ((a - p) - e) / b;
}

void AtanOf(double tHi, double tLo, double& hi, double& lo)
{
    const int i = static_cast<int>(tHi * 8.0 + 0.5);
    double uHi = tHi, uLo = tLo;
    if (i > 0)
    {
        const double c = 0.125 * i;
        double nHi, nLo;
        TwoSum(tHi - c, tLo, nHi, nLo); // t - c: exact in double (t is within c/2 .. 2c)
        double p, e, dHi, dLo;
        TwoProduct(tHi, c, p, e);
        TwoSum(1.0, p, dHi, dLo);
        dLo += e + tLo * c;
        uHi = nHi / dHi;
        double q, qe;
        TwoProduct(uHi, dHi, q, qe);
        uLo = (((nHi - q) - qe) + nLo - uHi * dLo) / dHi;
    }
    // atan(u) - u to u^17 (the rest below 2^-70 relative).
    const double* k = kZpIppAtanP;
    const double z = uHi * uHi;
    const double poly =
        uHi * z * (k[0] + z * (k[1] + z * (k[2] + z * (k[3] + z * (k[4] + z * (k[5] + z * (k[6] + z / 17)))))));
    if (i == 0)
    {
        TwoSum(uHi, uLo + poly, hi, lo);
        return;
    }
    const double* a = kZpIppAtanTable[i];
    double s, se;
    TwoSum(a[0], uHi, s, se);
    TwoSum(s, se + a[1] + uLo + poly, hi, lo);
}

// k - (hi + lo) for a constant kHi + kLo, as hi + lo.
void SubtractFrom(double kHi, double kLo, double& hi, double& lo)
{
    double s, e;
    TwoSum(kHi, -hi, s, e);
    TwoSum(s, e + (kLo - lo), hi, lo);
}

} // namespace

void ZpIppSinCos(double x, double* sine, double* cosine)
{
    if (!(x - x == 0.0)) // infinity or NaN
    {
        *sine = *cosine = x - x;
        return;
    }
    if (ExponentField(x) < 1023 - 27) // |x| < 2^-27: x and 1 are the rounded values (and -0 stays)
    {
        *sine = x;
        *cosine = 1.0;
        return;
    }
    double y0, y1;
    const int n = Reduce(x, y0, y1);
    const double s = KernelSin(y0, y1), c = KernelCos(y0, y1);
    switch (n)
    {
    case 0:
        *sine = s;
        *cosine = c;
        break;
    case 1:
        *sine = c;
        *cosine = -s;
        break;
    case 2:
        *sine = -s;
        *cosine = -c;
        break;
    default:
        *sine = -c;
        *cosine = s;
        break;
    }
}

double ZpIppSin(double x)
{
    if (!(x - x == 0.0))
        return x - x;
    if (ExponentField(x) < 1023 - 27)
        return x;
    double y0, y1;
    const int n = Reduce(x, y0, y1);
    switch (n)
    {
    case 0:
        return KernelSin(y0, y1);
    case 1:
        return KernelCos(y0, y1);
    case 2:
        return -KernelSin(y0, y1);
    default:
        return -KernelCos(y0, y1);
    }
}

double ZpIppCos(double x)
{
    if (!(x - x == 0.0))
        return x - x;
    double y0, y1;
    const int n = Reduce(x, y0, y1);
    switch (n)
    {
    case 0:
        return KernelCos(y0, y1);
    case 1:
        return -KernelSin(y0, y1);
    case 2:
        return -KernelCos(y0, y1);
    default:
        return KernelSin(y0, y1);
    }
}

double ZpIppExp(double x)
{
    return ExpWithTail(x, 0.0);
}

double ZpIppPow10(double x)
{
    if (!(x - x == 0.0))
        return x != x ? x + x : (x > 0 ? x : 0.0);
    if (x > 308.3)
        return 0x1p1023 * 2.0;
    if (x < -323.7)
        return 0.0;
    double p, e;
    TwoProduct(x, kLn10Hi, p, e);
    return ExpWithTail(p, e + x * kLn10Lo);
}

double ZpIppLog(double x)
{
    if (x != x)
        return x + x;
    if (x <= 0.0)
        return x == 0.0 ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::quiet_NaN();
    if (x - x != 0.0)
        return x; // +inf
    int k = 0;
    if (ExponentField(x) == 0)
    {
        x *= 0x1p54; // subnormal: normalise
        k = -54;
    }
    const std::uint64_t b = Bits(x);
    k += ExponentField(x) - 1023;
    double m = FromBits((b & ((std::uint64_t(1) << 52) - 1)) | (std::uint64_t(1023) << 52)); // [1, 2)
    if (m > 0x1.6a09e667f3bcdp+0)
    {
        m *= 0.5;
        ++k;
    }
    const double f = m - 1.0; // exact
    const double s = f / (2.0 + f);
    const double z = s * s;
    // R = 2 atanh(s)/s - 2 over s^2 .. s^22: 2/3 z + 2/5 z^2 + ...
    const double r =
        z * (2.0 / 3 +
             z * (2.0 / 5 +
                  z * (2.0 / 7 +
                       z * (2.0 / 9 +
                            z * (2.0 / 11 +
                                 z * (2.0 / 13 +
                                      z * (2.0 / 15 +
                                           z * (2.0 / 17 + z * (2.0 / 19 + z * (2.0 / 21 + z * (2.0 / 23)))))))))));
    const double hfsq = 0.5 * f * f;
    const double fk = static_cast<double>(k);
    return fk * kLn2Hi - ((hfsq - (s * (hfsq + r) + fk * kLn2Lo)) - f);
}

double ZpIppAtan2(double y, double x)
{
    if (x != x || y != y)
        return x + y;
    const bool negativeY = (Bits(y) >> 63) != 0, negativeX = (Bits(x) >> 63) != 0;
    double ay = FromBits(Bits(y) & ~(std::uint64_t(1) << 63)), ax = FromBits(Bits(x) & ~(std::uint64_t(1) << 63));
    const double inf = std::numeric_limits<double>::infinity();
    double hi, lo;
    if (ay == 0.0)
    {
        hi = negativeX ? kPiHi : 0.0;
        lo = negativeX ? kPiLo : 0.0;
    }
    else if (ay == inf && ax == inf)
    {
        hi = negativeX ? 0x1.2d97c7f3321d2p+1 : 0x1.921fb54442d18p-1; // 3 pi/4, pi/4
        lo = 0.0;
    }
    else if (ax == inf)
    {
        hi = negativeX ? kPiHi : 0.0;
        lo = negativeX ? kPiLo : 0.0;
    }
    else if (ax == 0.0 || ay == inf)
    {
        hi = kPio2Hi;
        lo = kPio2Lo;
    }
    else
    {
        // The ratio only matters: keep the products of the exact division away from overflow.
        const double larger = ay > ax ? ay : ax;
        if (larger > kZpIppAtan2ScaleAbove)
        {
            ay *= 0x1p-600;
            ax *= 0x1p-600;
        }
        else if (larger < kZpIppAtan2ScaleBelow)
        {
            ay *= 0x1p600;
            ax *= 0x1p600;
        }
        double tHi, tLo;
        if (ay <= 2.0 * ax)
        {
            Divide(ay, ax, tHi, tLo);
            AtanOf(tHi, tLo, hi, lo);
        }
        else
        {
            Divide(ax, ay, tHi, tLo);
            AtanOf(tHi, tLo, hi, lo);
            SubtractFrom(kPio2Hi, kPio2Lo, hi, lo);
        }
        if (negativeX)
            SubtractFrom(kPiHi, kPiLo, hi, lo);
    }
    const double r = hi + lo;
    return negativeY ? -r : r;
}

void ZpIppSinCosGeneric(const double* x, double* sine, double* cosine, int len)
{
    for (int i = 0; i < len; ++i)
        ZpIppSinCos(x[i], &sine[i], &cosine[i]);
}

void ZpIppPhaseGeneric(const Ipp32fc* src, float* dst, int len)
{
    for (int i = 0; i < len; ++i)
        dst[i] = static_cast<float>(ZpIppAtan2(static_cast<double>(src[i].im), static_cast<double>(src[i].re)));
}

void ZpIppMagnitudeGeneric(const Ipp32fc* src, float* dst, int len)
{
    for (int i = 0; i < len; ++i)
    {
        const double re = src[i].re, im = src[i].im;
        dst[i] = static_cast<float>(std::sqrt(re * re + im * im));
    }
}
