// Segment clipping and the non-template parts of the polygon fill.
#include "graphics/zp_bitmap.h"
#include "graphics/zp_bitmap_raster.h"

#include "core/zp_sort.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// End points farther out than this are first cut to the square of this half-width around the
// origin (which holds every integer clip rectangle), so that the differences and products of the
// outcode clipper stay finite and keep their precision.
constexpr double kFarCoordinate = 0x1p33;

// The part of the segment from r towards e (t from 0 at r to 1 at e) that lies in the far square,
// computed on half differences, which are finite for any finite points. False when none does.
bool farSquarePart(const ZpPointF& r, const ZpPointF& e, double& t0, double& t1)
{
    const double hx = 0.5 * e.x - 0.5 * r.x, hy = 0.5 * e.y - 0.5 * r.y;
    t0 = 0.0;
    t1 = 1.0;
    auto limit = [&](double from, double h) {
        const double low = -0.5 * kFarCoordinate - 0.5 * from, high = 0.5 * kFarCoordinate - 0.5 * from;
        if (h == 0.0)
            return low <= 0.0 && high >= 0.0;
        const double tl = low / h, th = high / h;
        t0 = std::max(t0, h > 0.0 ? tl : th);
        t1 = std::min(t1, h > 0.0 ? th : tl);
        return t0 <= t1;
    };
    return limit(r.x, hx) && limit(r.y, hy);
}

// r + t (e - r) without forming e - r; the clamp absorbs the last rounding at the square's edge.
ZpPointF farSquarePoint(const ZpPointF& r, const ZpPointF& e, double t)
{
    const double hx = 0.5 * e.x - 0.5 * r.x, hy = 0.5 * e.y - 0.5 * r.y;
    return ZpPointF{std::clamp(r.x + t * hx + t * hx, -kFarCoordinate, kFarCoordinate),
                    std::clamp(r.y + t * hy + t * hy, -kFarCoordinate, kFarCoordinate)};
}

// Cuts the segment to the square [-kFarCoordinate, kFarCoordinate]^2; false when it misses it.
// Interpolating from a far end point would cancel away every digit near the origin, so the cut
// starts from a point of the segment near the origin: halving the segment towards its point
// closest to the origin, which lies within the square's corner distance whenever the segment
// meets the square.
bool cutToFarSquare(ZpPointF& p, ZpPointF& q)
{
    auto code = [](const ZpPointF& v) {
        return (v.x < -kFarCoordinate ? 1 : 0) | (v.x > kFarCoordinate ? 2 : 0) | (v.y < -kFarCoordinate ? 4 : 0) |
               (v.y > kFarCoordinate ? 8 : 0);
    };
    ZpPointF a = p, b = q, r;
    bool found = false;
    // From 2^1025 apart down to within the square's size takes about a thousand halvings.
    for (int i = 0; i < 1100 && !found; ++i)
    {
        if (code(a) & code(b))
            return false;
        r = ZpPointF{0.5 * a.x + 0.5 * b.x, 0.5 * a.y + 0.5 * b.y};
        if (std::abs(r.x) <= 2 * kFarCoordinate && std::abs(r.y) <= 2 * kFarCoordinate)
        {
            found = true;
            break;
        }
        const double hx = 0.5 * b.x - 0.5 * a.x, hy = 0.5 * b.y - 0.5 * a.y;
        const double scale = std::max(std::abs(hx), std::abs(hy));
        if (scale == 0.0)
            return false;
        // The distance to the origin falls towards a when the midpoint's direction agrees with b - a.
        if (r.x * (hx / scale) + r.y * (hy / scale) > 0.0)
            b = r;
        else
            a = r;
    }
    if (!found)
        return false;
    double p0, p1, q0, q1;
    const bool towardsP = farSquarePart(r, p, p0, p1), towardsQ = farSquarePart(r, q, q0, q1);
    if (towardsP && towardsQ)
    {
        const ZpPointF np = farSquarePoint(r, p, p1), nq = farSquarePoint(r, q, q1);
        p = np;
        q = nq;
    }
    else if (towardsP)
    {
        const ZpPointF np = farSquarePoint(r, p, p1), nq = farSquarePoint(r, p, p0);
        p = np;
        q = nq;
    }
    else if (towardsQ)
    {
        const ZpPointF np = farSquarePoint(r, q, q0), nq = farSquarePoint(r, q, q1);
        p = np;
        q = nq;
    }
    else
        return false;
    return true;
}

} // namespace

bool ZpClipSegment(const ZpRectD& rect, ZpPointF& p, ZpPointF& q)
{
    if (rect.left + 1e-50 >= rect.right || rect.top + 1e-50 >= rect.bottom)
        return false;
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(q.x) || !std::isfinite(q.y))
        return false;
    if (std::max({std::abs(p.x), std::abs(p.y), std::abs(q.x), std::abs(q.y)}) > kFarCoordinate &&
        !cutToFarSquare(p, q))
        return false;
    if (q.x < p.x)
        std::swap(p, q);
    auto code = [&](const ZpPointF& v) {
        return (v.x < rect.left ? 1 : 0) | (v.x > rect.right ? 2 : 0) | (v.y < rect.top ? 4 : 0) |
               (v.y > rect.bottom ? 8 : 0);
    };
    int cp = code(p), cq = code(q);
    if (cp & cq)
        return false;
    if ((cp | cq) & 1)
    {
        p.y += (rect.left - p.x) * (q.y - p.y) / (q.x - p.x);
        p.x = rect.left;
    }
    if ((cp | cq) & 2)
    {
        q.y -= (q.y - p.y) * (q.x - rect.right) / (q.x - p.x);
        q.x = rect.right;
    }
    cp = code(p);
    cq = code(q);
    if (cp & cq)
        return false;
    const int f = cp | cq;
    if (f & 4)
    {
        if (rect.top > p.y)
        {
            p.x += (q.x - p.x) * (rect.top - p.y) / (q.y - p.y);
            p.y = rect.top;
        }
        else
        {
            q.x += (rect.top - q.y) * (q.x - p.x) / (q.y - p.y);
            q.y = rect.top;
        }
    }
    if (f & 8)
    {
        if (rect.bottom < p.y)
        {
            p.x -= (q.x - p.x) * (p.y - rect.bottom) / (q.y - p.y);
            p.y = rect.bottom;
        }
        else
        {
            q.x -= (q.y - rect.bottom) * (q.x - p.x) / (q.y - p.y);
            q.y = rect.bottom;
        }
    }
    // The cuts of a nearly vertical segment can leave q a rounding step left of p; the walk runs
    // from p to the right and needs p.x <= q.x to end.
    if (q.x < p.x)
        q.x = p.x;
    return true;
}

namespace {

// (a * b) / c truncated toward zero, exact for any 64-bit a and b whose product needs up to 128
// bits (coordinates 2^32 apart multiply past 64 bits); c != 0.
int64_t mulDiv(int64_t a, int64_t b, int64_t c)
{
    const bool negative = (a < 0) != (b < 0) ? c > 0 : c < 0;
    auto magnitude = [](int64_t v) { return v < 0 ? uint64_t(0) - uint64_t(v) : uint64_t(v); };
    const uint64_t ua = magnitude(a), ub = magnitude(b), uc = magnitude(c);
    // 128-bit product from 32-bit halves.
    const uint64_t a0 = ua & 0xFFFFFFFFu, a1 = ua >> 32, b0 = ub & 0xFFFFFFFFu, b1 = ub >> 32;
    const uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    const uint64_t middle = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
    uint64_t lo = (p00 & 0xFFFFFFFFu) | (middle << 32);
    uint64_t hi = p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32);
    // Long division by uc, one bit at a time.
    uint64_t quotient = 0, remainder = 0;
    for (int bit = 127; bit >= 0; --bit)
    {
        const bool top = (remainder >> 63) != 0;
        remainder = (remainder << 1) | ((bit >= 64 ? hi >> (bit - 64) : lo >> bit) & 1u);
        quotient <<= 1;
        if (top || remainder >= uc)
        {
            remainder -= uc;
            quotient |= 1u;
        }
    }
    // The clipped results lie between the end points, so the quotient fits.
    return negative ? -int64_t(quotient) : int64_t(quotient);
}

} // namespace

bool ZpClipLineToRect(const ZpRect& rect, ZpPoint& p, ZpPoint& q)
{
    if (rect.right < rect.left || rect.bottom < rect.top)
        return false;
    if (p.x > q.x)
        std::swap(p, q);
    // Products in 128 bits: coordinates far outside may not overflow.
    int64_t x0 = p.x, y0 = p.y, x1 = q.x, y1 = q.y;
    const int64_t l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
    auto code = [&](int64_t x, int64_t y) {
        return (x < l ? 1 : 0) | (x > r ? 2 : 0) | (y < t ? 4 : 0) | (y > b ? 8 : 0);
    };
    int c0 = code(x0, y0), c1 = code(x1, y1);
    if (c0 & c1)
        return false;
    int f = c0 | c1;
    if (f & 1)
    {
        y0 = y0 + mulDiv(y1 - y0, l - x0, x1 - x0);
        x0 = l;
    }
    if (f & 2)
    {
        y1 = y1 - mulDiv(y1 - y0, x1 - r, x1 - x0);
        x1 = r;
    }
    c0 = code(x0, y0);
    c1 = code(x1, y1);
    if (c0 & c1)
        return false;
    f = c0 | c1;
    if (f & 4)
    {
        if (y0 < t)
        {
            x0 = x0 + mulDiv(t - y0, x1 - x0, y1 - y0);
            y0 = t;
        }
        else
        {
            x1 = x1 + mulDiv(t - y1, x1 - x0, y1 - y0);
            y1 = t;
        }
    }
    if (f & 8)
    {
        if (y0 > b)
        {
            x0 = x0 - mulDiv(x1 - x0, y0 - b, y1 - y0);
            y0 = b;
        }
        else
        {
            x1 = x1 - mulDiv(x1 - x0, y1 - b, y1 - y0);
            y1 = b;
        }
    }
    p = ZpPoint{int32_t(x0), int32_t(y0)};
    q = ZpPoint{int32_t(x1), int32_t(y1)};
    return true;
}

namespace {

int compareEdges(const ZpPolygonEdge& a, const ZpPolygonEdge& b)
{
    if (a.topY != b.topY)
        return a.topY < b.topY ? -1 : 1;
    if (a.topX != b.topX)
        return a.topX < b.topX ? -1 : 1;
    return 0;
}

int64_t edgeXAt(const ZpPolygonEdge& e, int64_t y)
{
    // Widened before subtracting: ends 2^31 apart overflow 32 bits. Spans and rows of up to 2^31
    // multiply in 64 bits; farther ones need the 128-bit product.
    const int64_t dx = int64_t(e.bottomX) - e.topX, dy = y - e.topY, height = int64_t(e.bottomY) - e.topY;
    constexpr int64_t kLimit = int64_t(1) << 31;
    if (dx > -kLimit && dx < kLimit && dy > -kLimit && dy < kLimit)
        return e.topX + (dx * dy) / height;
    return e.topX + mulDiv(dx, dy, height);
}

// Rows closer than this to the clip top are walked exactly; farther ones are jumped over.
constexpr int64_t kWalkedRows = 4096;
// How far back the order of edges meeting on the first row is decided when rows are jumped.
constexpr int64_t kHistoryRows = 64;

} // namespace

void ZpSortPolygonEdges(std::vector<ZpPolygonEdge>& edges)
{
    // The library's list quicksort: ties end where it puts them, as for every sorted list.
    if (edges.size() > 1)
        ZpQuickSort(edges.data(), 0, int32_t(edges.size()) - 1, compareEdges);
}

void ZpAdvancePolygonEdges(std::vector<ZpPolygonEdge>& active)
{
    size_t kept = 0;
    for (size_t i = 0; i < active.size(); ++i)
    {
        ZpPolygonEdge e = active[i];
        ++e.currentY;
        if (e.currentY > e.bottomY)
            continue;
        e.currentX = int32_t(edgeXAt(e, e.currentY));
        active[kept++] = e;
    }
    active.resize(kept);
}

void ZpActivatePolygonEdgesAt(const std::vector<ZpPolygonEdge>& table, size_t& next, int64_t y,
                              std::vector<ZpPolygonEdge>& active)
{
    active.clear();
    next = 0;
    if (table.empty())
        return;
    int64_t row = table[0].topY;
    if (y - row <= kWalkedRows)
    {
        while (next < table.size() && table[next].topY == row)
            active.push_back(table[next++]);
        while (row < y && !active.empty())
        {
            ZpAdvancePolygonEdges(active);
            ++row;
            while (next < table.size() && table[next].topY == row)
                active.push_back(table[next++]);
            for (size_t i = 1; i < active.size(); ++i)
                for (size_t j = i; j > 0 && active[j - 1].currentX > active[j].currentX; --j)
                    std::swap(active[j - 1], active[j]);
        }
        return;
    }
    // Far above the clip: take the edges crossing row y directly. Walking the rows would leave
    // them sorted by x, ties in the order of their x on the rows above (an edge not yet started
    // counts as farthest right), then in table order.
    std::vector<std::pair<size_t, ZpPolygonEdge>> crossing;
    while (next < table.size() && table[next].topY <= y)
    {
        const ZpPolygonEdge& e = table[next];
        if (e.bottomY >= y)
        {
            ZpPolygonEdge c = e;
            c.currentY = int32_t(y);
            c.currentX = int32_t(edgeXAt(e, y));
            crossing.emplace_back(next, c);
        }
        ++next;
    }
    auto before = [&](const std::pair<size_t, ZpPolygonEdge>& a, const std::pair<size_t, ZpPolygonEdge>& b) {
        for (int64_t k = 0; k <= kHistoryRows; ++k)
        {
            const int64_t yy = y - k;
            const bool aOn = yy >= a.second.topY, bOn = yy >= b.second.topY;
            if (!aOn && !bOn)
                break;
            if (aOn != bOn)
                return aOn;
            const int64_t xa = edgeXAt(a.second, yy), xb = edgeXAt(b.second, yy);
            if (xa != xb)
                return xa < xb;
        }
        return a.first < b.first;
    };
    std::stable_sort(crossing.begin(), crossing.end(), before);
    for (const auto& c : crossing)
        active.push_back(c.second);
}

void ZpPolygonRowSpans(const std::vector<ZpPolygonEdge>& active, int32_t clipLeft, int32_t clipRight,
                       std::vector<std::pair<int32_t, int32_t>>& spans)
{
    spans.clear();
    const int64_t n = int64_t(active.size());
    auto x = [&](int64_t i) { return active[size_t(i)].currentX; };
    auto dir = [&](int64_t i) { return active[size_t(i)].direction; };
    int64_t d = clipLeft;
    int64_t l = 0;
    while (l < n)
    {
        d = std::max<int64_t>(d, x(l));
        const int32_t e = dir(l);
        int64_t k = l + 1;
        while (k < n - 1)
        {
            if (k < n - 2 && x(k) == x(k + 1) && dir(k) != dir(k + 1))
                k += 3;
            else if (dir(k) != e)
                break;
            else
                ++k;
        }
        if (k < n && x(k) != x(k - 1))
            while (k < n - 2 && dir(k + 1) != e)
                ++k;
        const int64_t c = std::min(k, n - 1);
        int64_t m = x(c);
        l = k + 1;
        if (d > clipRight || m < clipLeft)
            continue;
        m = std::min<int64_t>(m, clipRight);
        if (m < d)
            m = d;
        spans.emplace_back(int32_t(d), int32_t(m));
        d = m + 1;
    }
}
