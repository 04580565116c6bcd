// The sixteen operators, solid and source forms, against a reference written straight from the
// per-channel formulas (plain ints, one switch per pixel), over a grid of pixels and weights.
#include "core/zp_exception.h"
#include "graphics/zp_bitmap.h"
#include "graphics/zp_color_op.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

// Channels are plain ints in the b, g, r, a order of the ZpColor constructor, so a reference
// result below 0 or above 255 stays visible in the comparison and is not wrapped to a byte.
struct Px
{
    int b, g, r, a;
};

int clampByte(int v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// Hue, saturation and value all use a 0 to 255 scale, with green at hue 85 and blue at 170. Grey
// has no spread between its channels, so it returns before the divisions by d with hue and
// saturation 0. When channels tie for the maximum, red wins over green and green over blue.
void hsvOf(const Px& p, int& h, int& s, int& v)
{
    int mx = std::max({p.r, p.g, p.b}), mn = std::min({p.r, p.g, p.b});
    v = mx;
    int d = mx - mn;
    if (d == 0)
    {
        h = s = 0;
        return;
    }
    s = d * 255 / mx;
    if (p.r == mx)
        h = (p.g - p.b) * 255 / (6 * d);
    else if (p.g == mx)
        h = (p.b - p.r) * 255 / (6 * d) + 85;
    else
        h = (p.r - p.g) * 255 / (6 * d) + 170;
    // The red branch can give a negative hue and % keeps the sign, hence the second modulo. With r
    // 200, g 0 and b 100 the branch gives -21, which becomes 235.
    h = ((h % 256) + 256) % 256;
}

Px fromHsv(int h, int s, int v, int alpha)
{
    if (s == 0)
        return Px{v, v, v, alpha};
    // i is one of six hue sectors and f the position inside it; h 255 gives 1530 >> 8 = 5, so i
    // stays inside the table. Hue 85 gives sector 1 and f 254, and with s and v at 255 the result
    // is r 1, g 255, b 0.
    int i = (6 * h) >> 8, f = (6 * h) & 255;
    int p = ((255 - s) * (v + 1)) >> 8;
    int q = ((255 - (((s + 1) * f) >> 8)) * (v + 1)) >> 8;
    int t = ((255 - (((s + 1) * (255 - f)) >> 8)) * (v + 1)) >> 8;
    // Rows are in r, g, b order while Px starts with b, so the return reads columns 2, 1, 0.
    int rgb[6][3] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
    return Px{rgb[i][2], rgb[i][1], rgb[i][0], alpha};
}

// One pixel of operation op with colour X at weight w (AddAndOverflow ignores w).
Px reference(int op, Px D, Px X, int w)
{
    int dc[3] = {D.b, D.g, D.r}, xc[3] = {X.b, X.g, X.r}, out[3];
    // The weights add up to 255 but the shift divides by 256, so even mixing a channel with itself
    // loses a little: 200 with 200 gives 51000 >> 8 = 199.
    auto mix = [&](int v, int d) { return (v * w + d * (255 - w)) >> 8; };
    switch (op)
    {
    case 3:
        return Px{X.b, X.g, X.r, w};
    case 4:
        // A destination with alpha 0 takes the colour unmixed and w as its alpha; the mix below
        // would let the invisible pixel's colour show through.
        if (D.a == 0)
            return Px{X.b, X.g, X.r, w};
        for (int c = 0; c < 3; ++c)
            out[c] = mix(xc[c], dc[c]);
        return Px{out[0], out[1], out[2], std::min(255, D.a + w)};
    case 5:
    {
        int hx, sx, vx, hd, sd, vd;
        hsvOf(X, hx, sx, vx);
        hsvOf(D, hd, sd, vd);
        Px n = fromHsv(hx, sd, vd, D.a);
        int nc[3] = {n.b, n.g, n.r};
        for (int c = 0; c < 3; ++c)
            out[c] = mix(nc[c], dc[c]);
        return Px{out[0], out[1], out[2], D.a};
    }
    case 9:
    case 10:
    {
        int vdv = std::max({D.r, D.g, D.b}), vxv = std::max({X.r, X.g, X.b});
        // Only the largest channel is moved, and the others are scaled by nv / vdv to keep their
        // ratios. For D b 10, g 20, r 40 and op 9 with vxv 255 at w 128, nv is 40 + 128 = 168 and
        // the channels become 42, 84 and 168.
        int nv = op == 9 ? std::min(255, vdv + (((vxv + 1) * w) >> 8)) : std::max(0, vdv - (((256 - vxv) * w) >> 8));
        // Black has no ratios to keep and would make vdv a zero divisor. Op 9 turns it into grey;
        // op 10 leaves it black, because nv is 0 here.
        if (vdv == 0)
            return Px{nv, nv, nv, D.a};
        return Px{D.b * nv / vdv, D.g * nv / vdv, D.r * nv / vdv, D.a};
    }
    default:
        break;
    }
    for (int c = 0; c < 3; ++c)
    {
        int d = dc[c], x = xc[c], v = 0;
        switch (op)
        {
        case 1:
            v = mix(x, d);
            break;
        case 2:
            v = mix(((d + 1) * x) >> 8, d);
            break;
        case 6:
            v = mix(255 - d, d);
            break;
        case 7:
            v = std::min(255, d + (((x + 1) * w) >> 8));
            break;
        case 8:
            v = std::max(0, d - (((x + 1) * w) >> 8));
            break;
        case 11:
            v = mix(std::max(0, x - d), d);
            break;
        case 12:
            // The slope around the pivot 127 is 1 for x 255 and 4335 / 255 = 17 for x 0, where a
            // channel of 128 becomes 144 before the mix.
            v = mix(clampByte(127 + ((4335 - 16 * x) * (d - 127)) / 255), d);
            break;
        case 13:
            v = mix(clampByte(127 + (x * (d - 127)) / 255), d);
            break;
        case 14:
        {
            int s = ((x + 1) * w) >> 8;
            // s is 255 only when x and w both are, and the divisor would then be zero. Below that
            // the channel is stretched: s 128 takes 50 to 12750 / 127 = 100.
            v = s == 255 ? 255 : std::min(255, d * 255 / (255 - s));
            break;
        }
        case 15:
        {
            int s = ((256 - x) * w) >> 8;
            // A channel below s gives a negative quotient, which the clamp turns into 0; s 128
            // takes 200 to 18360 / 127 = 144.
            v = s == 255 ? 0 : clampByte((d - s) * 255 / (255 - s));
            break;
        }
        case 16:
            v = (d + x) % 256;
            break;
        }
        out[c] = v;
    }
    return Px{out[0], out[1], out[2], D.a};
}

std::vector<Px> samplePixels()
{
    // The levels crowd around 0, 127 and 255, where truncation, the contrast pivot and saturation
    // change results. Blue and green run through all 100 pairs of levels, and index arithmetic
    // makes red and alpha vary with them.
    const int levels[] = {0, 1, 2, 50, 126, 127, 128, 200, 254, 255};
    std::vector<Px> result;
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j)
            result.push_back(Px{levels[i], levels[j], levels[(i * 3 + j * 7) % 10], levels[(i + 2 * j) % 10]});
    result.push_back(Px{10, 20, 40, 0});
    result.push_back(Px{255, 0, 10, 255});
    result.push_back(Px{1, 0, 255, 128});
    return result;
}

const uint32_t kWeights[] = {0, 1, 2, 64, 127, 128, 129, 200, 254, 255};

template <ZpColorOp kOp>
void checkOperation()
{
    const int op = int(kOp);
    const std::vector<Px> pixels = samplePixels();
    int failures = 0;
    for (const Px& d : pixels)
        for (const Px& x : pixels)
        {
            ZpColor dc(uint8_t(d.b), uint8_t(d.g), uint8_t(d.r), uint8_t(d.a));
            ZpColor xc(uint8_t(x.b), uint8_t(x.g), uint8_t(x.r), uint8_t(x.a));
            // Built once for each colour and reused for all the weights, so a result that depended
            // on an earlier Apply would show as a mismatch.
            ZpSolidOperator<kOp> solid(xc);
            for (uint32_t k : kWeights)
            {
                // Alpha 255 leaves k as it is, alpha 128 with k 255 gives 32895 >> 8 = 128, and
                // alpha 0 gives 0 for every k in the list.
                int w = ((x.a + 1) * int(k)) >> 8;
                Px want = reference(op, d, x, w);
                ZpColor got = dc;
                solid.Apply(got, 3, 4, k);
                // The counter moves only on a mismatch, because && skips it otherwise. Both forms
                // share it, so at most five messages are printed for an operator while the final
                // check still reports the full number.
                if ((got.b != want.b || got.g != want.g || got.r != want.r || got.a != want.a) && failures++ < 5)
                    ADD_FAILURE() << ZpGetColorOpIdentifier(kOp) << " solid D=(" << d.b << "," << d.g << "," << d.r
                                  << "," << d.a << ") X=(" << x.b << "," << x.g << "," << x.r << "," << x.a
                                  << ") k=" << k << " got (" << int(got.b) << "," << int(got.g) << "," << int(got.r)
                                  << "," << int(got.a) << ") want (" << want.b << "," << want.g << "," << want.r << ","
                                  << want.a << ")";
                // Source form: the source pixel's alpha and the global alpha make the weight.
                ZpSourceOperator<kOp> source{uint8_t(k)};
                // Apply changes its first argument in place, so the pixel is reset before the
                // source form runs against the same wanted value.
                got = dc;
                source.Apply(got, xc);
                if ((got.b != want.b || got.g != want.g || got.r != want.r || got.a != want.a) && failures++ < 5)
                    ADD_FAILURE() << ZpGetColorOpIdentifier(kOp) << " source k=" << k;
            }
        }
    EXPECT_EQ(failures, 0) << ZpGetColorOpIdentifier(kOp);
}

} // namespace

TEST(ZpColorOp, EveryOperatorMatchesTheFormulas)
{
// The operator is a template argument, so a runtime loop could not choose it; the list macro
// expands to one call for each operator it names.
#define ZP_CHECK(OP) checkOperation<OP>();
    ZP_FOR_EACH_COLOR_OP(ZP_CHECK)
#undef ZP_CHECK
}

TEST(ZpColorOp, NamedEdgeCases)
{
    // op is only a tag whose type carries the operator. d is taken by value, so the caller gets
    // the changed copy back.
    auto solid = [](auto op, ZpColor d, ZpColor c, uint32_t k) {
        ZpSolidOperator<decltype(op)::value> s(c);
        s.Apply(d, 0, 0, k);
        return d;
    };
    using K = ZpColorOp;
    // Full-weight white gives 254; coverage 0 lowers non-zero channels by one.
    EXPECT_EQ(solid(ZpColorOpConstant<K::Alphablend>{}, ZpColor(0, 0, 0, 9), ZpColor(255, 255, 255, 255), 255),
              ZpColor(254, 254, 254, 9));
    EXPECT_EQ(solid(ZpColorOpConstant<K::Alphablend>{}, ZpColor(200, 100, 1, 50), ZpColor(255, 255, 255, 255), 0),
              ZpColor(199, 99, 0, 50));
    // Coverage 0 still replaces the colour under Copy; only the alpha follows the weight, here 201
    // * 0 >> 8 = 0.
    EXPECT_EQ(solid(ZpColorOpConstant<K::Copy>{}, ZpColor(1, 2, 3, 4), ZpColor(10, 20, 30, 200), 0),
              ZpColor(10, 20, 30, 0));
    // The weight is 100 * 255 >> 8 = 99, and 200 + 99 is held at 255.
    EXPECT_EQ(solid(ZpColorOpConstant<K::Overlay>{}, ZpColor(1, 2, 3, 200), ZpColor(0, 0, 0, 99), 255).a, 255);
    EXPECT_EQ(solid(ZpColorOpConstant<K::AddAndOverflow>{}, ZpColor(0, 0, 200, 7), ZpColor(0, 0, 100, 0), 0),
              ZpColor(0, 0, 44, 7));
    EXPECT_EQ(solid(ZpColorOpConstant<K::Lighten>{}, ZpColor(0, 0, 0, 1), ZpColor(255, 255, 255, 255), 255),
              ZpColor(255, 255, 255, 1));
    EXPECT_EQ(solid(ZpColorOpConstant<K::Lighten>{}, ZpColor(10, 20, 40, 1), ZpColor(0, 0, 255, 128), 255),
              ZpColor(42, 84, 168, 1));
    ZpSourceOperator<K::Copy> copy(255);
    // Under full global alpha the weight (a + 1) * 255 >> 8 equals a for each byte, so copying
    // loses no alpha.
    for (int a = 0; a < 256; ++a)
    {
        ZpColor d;
        copy.Apply(d, ZpColor(1, 2, 3, uint8_t(a)));
        EXPECT_EQ(d.a, a);
    }
}

// An even x + y takes the first colour and an odd one the second. The first call passes 0 as its
// last argument and still expects 254, so the weight comes from the colour's alpha alone; alpha
// 128 gives 255 * 128 >> 8 = 127.
TEST(ZpColorOp, CheckerAlternatesByPositionParity)
{
    ZpCheckerOperator checker(ZpColor(255, 0, 0, 255), ZpColor(0, 0, 255, 128));
    ZpColor d0(0, 0, 0, 33), d1(0, 0, 0, 33);
    checker.Apply(d0, 0, 0, 0);
    checker.Apply(d1, 1, 0, 255);
    EXPECT_EQ(d0, ZpColor(254, 0, 0, 33));
    EXPECT_EQ(d1, ZpColor(0, 0, 127, 33));
}

TEST(ZpColorOp, DispatchDrawsNothingOutsideTheRange)
{
    int calls = 0;
    for (int v : {0, 17, -1, 100})
        EXPECT_FALSE(ZpDispatchColorOp(ZpColorOp(v), [&](auto) { ++calls; }));
    for (int v = 1; v <= 16; ++v)
    {
        ZpColorOp seen = ZpColorOp::None;
        EXPECT_TRUE(ZpDispatchColorOp(ZpColorOp(v), [&](auto k) { seen = k.value; }));
        EXPECT_EQ(int(seen), v);
    }
    EXPECT_EQ(calls, 0);
}

// The operations' texts, as stored in skins and settings, both ways.
TEST(ZpColorOp, IdentifiersNameAndParseEveryOperation)
{
    // The position of a name is the operator's numeric value, which the loop below relies on, so a
    // new operator needs its name at the matching place.
    const char* const names[kZpColorOpCount] = {"None",
                                                "Alphablend",
                                                "Modulate",
                                                "Copy",
                                                "Overlay",
                                                "Color",
                                                "Invert",
                                                "Add",
                                                "Subtract",
                                                "Lighten",
                                                "Darken",
                                                "Difference",
                                                "IncContrast",
                                                "DecContrast",
                                                "LightenByContrast",
                                                "DarkenByContrast",
                                                "AddAndOverflow"};
    for (int32_t v = 0; v < kZpColorOpCount; ++v)
    {
        EXPECT_STREQ(ZpGetColorOpIdentifier(ZpColorOp(v)), names[v]);
        EXPECT_EQ(int32_t(ZpParseColorOp(ZpString(names[v]))), v) << names[v];
    }
    // Values on both sides of the range must yield a string; a null pointer would fail the
    // comparison.
    EXPECT_STREQ(ZpGetColorOpIdentifier(ZpColorOp(-1)), "");
    EXPECT_STREQ(ZpGetColorOpIdentifier(ZpColorOp(kZpColorOpCount)), "");
    // Parsing ignores case, and a default-constructed string gives Alphablend where an unknown
    // name throws.
    EXPECT_EQ(ZpParseColorOp(ZpString("darkenbycontrast")), ZpColorOp::DarkenByContrast);
    EXPECT_EQ(ZpParseColorOp(ZpString()), ZpColorOp::Alphablend);
    try
    {
        ZpParseColorOp(ZpString("Blend"));
        ADD_FAILURE() << "no exception";
    }
    catch (const ZpException& e)
    {
        EXPECT_EQ(e.GetMessage().ToUTF8String(), "Invalid ZpColorOp identifier to parse (Blend).");
    }
}

// The SSE2 row kernels give the portable kernels' pixels for awkward lengths and offsets.
TEST(ZpRasterKernels, SimdTableMatchesPortable)
{
    const ZpRasterKernels& generic = ZpGenericRasterKernels();
    ZpSelectRasterKernels(true);
    const ZpRasterKernels& fast = ZpGetRasterKernels();
    uint32_t seed = 12345;
    // The fixed seed makes each run repeat the same pixels. The byte comes from bits 16 to 23
    // because the low bits of such a generator repeat after short periods.
    auto rnd = [&] { return seed = seed * 1103515245u + 12345u, uint8_t(seed >> 16); };
    for (int count : {0, 1, 3, 4, 5, 8, 17, 33, 47, 70, 1023})
        for (int offset : {0, 1, 2, 3})
            for (uint32_t g : {0u, 1u, 128u, 254u, 255u})
            {
                // The vectors extend past the pixels a kernel may touch, and whole vectors are
                // compared, so a write before the offset or after count pixels shows as a
                // difference.
                std::vector<ZpColor> src(size_t(count + offset + 4)), a(src.size()), b(src.size());
                for (size_t i = 0; i < src.size(); ++i)
                {
                    src[i] = ZpColor(rnd(), rnd(), rnd(), rnd());
                    a[i] = b[i] = ZpColor(rnd(), rnd(), rnd(), rnd());
                }
                // Each run starts from fresh copies of the equal vectors a and b, so a mismatch in
                // one kernel does not carry over into the next.
                auto run = [&](auto kernel, auto... args) {
                    std::vector<ZpColor> x = a, y = b;
                    (generic.*kernel)(x.data() + offset, args..., count);
                    (fast.*kernel)(y.data() + offset, args..., count);
                    EXPECT_TRUE(x == y) << "count " << count << " offset " << offset << " g " << g;
                };
                const ZpColor* s = src.data() + offset;
                run(&ZpRasterKernels::blendSource, s, g);
                run(&ZpRasterKernels::copyAlpha, s, g);
                run(&ZpRasterKernels::addWrap, s);
                // The random colour is evaluated once, at the call, so both tables receive the
                // same one.
                run(&ZpRasterKernels::blendSolid, ZpColor(rnd(), rnd(), rnd(), rnd()), g);
                run(&ZpRasterKernels::fillSolid, ZpColor(rnd(), rnd(), rnd(), rnd()));
            }
}
