// Test-only reference for the polygon fill: the exact area of a polygon inside
// each pixel square, found by clipping every ring to the square
// (Sutherland-Hodgman against its four sides) and taking the shoelace area.
// Rings of one polygon may nest but not cross, so the even-odd area of a pixel
// is |outer| minus |holes|, each counted inside the square.
#pragma once
#include <math.h>
#include <stdint.h>
#include <vector>

struct RefPoint {
    double x, y;
};
typedef std::vector<RefPoint> RefRing;

// Keeps the part of `in` on the side of the line where side(p) >= 0; side is
// linear along an edge, so the crossing lies at the ratio of its two values.
template <typename Side>
inline void ClipRing(const RefRing& in, RefRing& out, Side side) {
    out.clear();
    size_t n = in.size();
    for (size_t i = 0; i < n; i++) {
        RefPoint a = in[i], b = in[(i + 1) % n];
        double sa = side(a), sb = side(b);
        if (sa >= 0) out.push_back(a);
        if ((sa >= 0) != (sb >= 0)) {
            double t = sa / (sa - sb);
            out.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
        }
    }
}

inline double ShoelaceArea(const RefRing& ring) {
    double sum = 0;
    size_t n = ring.size();
    for (size_t i = 0; i < n; i++) {
        const RefPoint& a = ring[i];
        const RefPoint& b = ring[(i + 1) % n];
        sum += a.x * b.y - b.x * a.y;
    }
    return sum / 2;
}

// |area| of the ring inside [x0, x1] x [y0, y1].
inline double RingAreaInBox(const RefRing& ring, double x0, double y0, double x1, double y1) {
    RefRing a, b;
    ClipRing(ring, a, [&](RefPoint p) { return p.x - x0; });
    ClipRing(a, b, [&](RefPoint p) { return x1 - p.x; });
    ClipRing(b, a, [&](RefPoint p) { return p.y - y0; });
    ClipRing(a, b, [&](RefPoint p) { return y1 - p.y; });
    return b.size() < 3 ? 0.0 : fabs(ShoelaceArea(b));
}

// Pixel (i, j) spans [i - 0.5, i + 0.5] x [j - 0.5, j + 0.5]; the result is
// that pixel's even-odd covered area times 256 (0..256).
inline double ExactCoverage(const std::vector<RefRing>& rings, int i, int j) {
    double area = 0;
    for (size_t r = 0; r < rings.size(); r++) {
        double a = RingAreaInBox(rings[r], i - 0.5, j - 0.5, i + 0.5, j + 0.5);
        area += r == 0 ? a : -a;
    }
    return area * 256;
}

// Where the fill places a vertex: its 24.8 conversion, truncated toward zero.
inline double QuantizedCoordinate(float v) { return (int32_t)((v + 0.5f) * 256.0f) / 256.0 - 0.5; }
