#pragma once
// Small numeric helpers shared by the chart's layout, view and painters.
#include <algorithm>
#include <cmath>

namespace tavo {

// std::clamp with bounds that come from sizes or data: an inverted range (a tiny widget, no bars)
// is not undefined behaviour here; the lower bound wins, and a NaN value gives the lower bound.
inline double safeClamp(double v, double lo, double hi)
{
    if (!(v >= lo))
        return lo;
    if (v > hi)
        return hi < lo ? lo : hi;
    return v;
}

// min/max that spread NaN: once a NaN is met, the result is NaN.
inline double nanMin(double a, double b) { return (std::isnan(a) || std::isnan(b)) ? NAN : std::min(a, b); }
inline double nanMax(double a, double b) { return (std::isnan(a) || std::isnan(b)) ? NAN : std::max(a, b); }

} // namespace tavo
