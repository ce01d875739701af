/*
 * Turns the counts of one change distribution into what a chart draws: coloured columns, bar
 * heights and a ratio bar. A caller builds the buckets, takes their largest count from
 * breadthMaxCount and passes each count with that maximum to breadthBarHeight. Negative counts are
 * treated as 0 in each step. No state is kept between calls.
 */
#include "market/overview/market_breadth.h"

#include "text/formatters.h"
#include "theme/colors.h"

#include <algorithm>
#include <cmath>

namespace tavo {

namespace {

// Colours are 0xAARRGGBB. Within one scale only base and light change from step to step; the text
// colour is the same in all five.
struct Shade {
    QRgb base, light, text;
};
// Shade 1 (strongest) to 5 (lightest).
constexpr Shade kRedShades[5] = {{0xFFCF1322, 0xFFFF4D4F, 0xFFFF4D4F},
                                 {0xFFD9363E, 0xFFFF5C5C, 0xFFFF4D4F},
                                 {0xFFE04147, 0xFFFF6B6B, 0xFFFF4D4F},
                                 {0xFFE84D55, 0xFFFF7A7A, 0xFFFF4D4F},
                                 {0xFFED5A5A, 0xFFFF8A8A, 0xFFFF4D4F}};
constexpr Shade kGreenShades[5] = {{0xFF135200, 0xFF237804, 0xFF389E0D},
                                   {0xFF1B6102, 0xFF318C0E, 0xFF389E0D},
                                   {0xFF237804, 0xFF3EA314, 0xFF389E0D},
                                   {0xFF2B8A09, 0xFF49BA1D, 0xFF389E0D},
                                   {0xFF389E0D, 0xFF5CD128, 0xFF389E0D}};
constexpr Shade kNeutralShade = {0xFF8C8C8C, 0xFFA6A6A6, 0xFF8C8C8C};

BreadthBucket bucket(const char16_t* label, int count, const Shade& shade)
{
    return {QString::fromUtf16(label), std::max(0, count), QColor::fromRgba(shade.base), QColor::fromRgba(shade.light),
            QColor::fromRgba(shade.text)};
}

} // namespace

QList<BreadthBucket> buildBreadthBuckets(const ChangeDistribution& d)
{
    const bool greenUp = isGreenUp();
    // Only the two scales change places, never the order of the columns. The index runs 0 to 4 on
    // the rising side and 4 to 0 on the falling side, so the colours fade from both limits towards
    // the flat column.
    const Shade* rise = greenUp ? kGreenShades : kRedShades;
    const Shade* fall = greenUp ? kRedShades : kGreenShades;
    return {
        bucket(u"涨停", d.limitUp, rise[0]),
        bucket(u">7%", d.up7ToLimit, rise[1]),
        bucket(u"5~7%", d.up5To7, rise[2]),
        bucket(u"2~5%", d.up2To5, rise[3]),
        bucket(u"0~2%", d.up0To2, rise[4]),
        bucket(u"平盘", d.flat, kNeutralShade),
        bucket(u"0~2%", d.down0To2, fall[4]),
        bucket(u"2~5%", d.down2To5, fall[3]),
        bucket(u"5~7%", d.down5To7, fall[2]),
        bucket(u">7%", d.down7ToLimit, fall[1]),
        bucket(u"跌停", d.limitDown, fall[0]),
    };
}

int breadthMaxCount(const QList<BreadthBucket>& buckets)
{
    int max = 0;
    for (const BreadthBucket& b : buckets)
        max = std::max(max, b.count);
    // The 1 for an empty or all-zero list keeps the divisor in breadthBarHeight above zero.
    return max > 0 ? max : 1;
}

double breadthBarHeight(int count, int maxCount)
{
    // A negative count would take the square root of a negative number.
    if (count <= 0)
        return kBreadthBarEmpty;
    // A count of 25 against a maximum of 100 gives 5 / 10 = 0.5 and a height of 30.5. A count of 1
    // against 400 gives 0.05 and 3.05, which is raised to the minimum of 5. A count above the
    // maximum is held at the full height.
    const double r = std::clamp(std::sqrt(double(count)) / std::sqrt(double(std::max(1, maxCount))), 0.0, 1.0);
    return std::clamp(kBreadthBarArea * r, kBreadthBarMin, kBreadthBarArea);
}

std::optional<BreadthRatio> breadthRatio(int upCount, int downCount)
{
    // Kept as doubles, so the sum of two large counts cannot overflow.
    const double up = std::max(0, upCount);
    const double down = std::max(0, downCount);
    if (up + down <= 0)
        return std::nullopt;
    const double x = up / (up + down);
    BreadthRatio r;
    r.upText = formatFixed(x * 100, 0) + QLatin1Char('%');
    r.downText = formatFixed((1 - x) * 100, 0) + QLatin1Char('%');
    // Three up and one down give x = 0.75 and the weights 750 and 250. With rises only, x is 1 and
    // the weights are 999 and 1, so neither segment gets a weight of zero. Truncation can lose a
    // unit: one up and two down give 333 and 666.
    r.upWeight = std::clamp(int(std::trunc(x * 1000)), 1, 999);
    r.downWeight = std::clamp(int(std::trunc((1 - x) * 1000)), 1, 999);
    return r;
}

} // namespace tavo
