/*
 * Builds the style for a chart frame by joining a copy of the user's chart settings with colours
 * chosen from brightness, price-colour convention and colour-blind mode. buildChartStyle()
 * collects the current values and passes them to makeChartStyle(), which reads no global state, so
 * equal arguments give equal colours and settings. The equality and hash functions work on the
 * finished style. Hidden tags need care in both, because their list keeps insertion order while
 * its meaning is that of a set.
 */
#include "charts/chart_style.h"

#include "store/user_data.h"
#include "theme/colors.h"
#include "theme/theme_controller.h"

#include <QHashFunctions>
#include <algorithm>

namespace tavo {

namespace {

// Replaces the colour's own alpha; a is a fraction from 0 to 1. With 0.2 the alpha is 51, so
// 0xFFF44336 becomes 0x33F44336.
QRgb withAlpha(QRgb c, double a) { return qRgba(qRed(c), qGreen(c), qBlue(c), qRound(255 * a)); }

QList<int> sortedBits(const QList<int>& bits)
{
    // Works on a copy, leaving the caller's order alone. Duplicates go too, so {4, 1, 4} and {1,
    // 4} both give {1, 4}.
    QList<int> s = bits;
    std::sort(s.begin(), s.end());
    s.erase(std::unique(s.begin(), s.end()), s.end());
    return s;
}

size_t hashText(const ChartTextStyle& t, size_t seed)
{
    return qHashMulti(seed, t.size, t.color, t.weight, t.letterSpacing);
}

} // namespace

// The entries are bit values, not positions, so they are simply combined: {1, 4, 8} gives 13.
// Order and duplicates do not affect the result, which lets the hash use it for the tag set.
int ChartStyle::hiddenTagMask() const
{
    int mask = 0;
    for (int b : hiddenTagBits)
        mask |= b;
    return mask;
}

bool operator==(const ChartStyle& a, const ChartStyle& b)
{
    // Pulse settings are compared by effect, so an absent one equals true. The tag lists are first
    // compared as they are, which spares the sorted copies when they already match.
    return a.oscillatorPaneRatio == b.oscillatorPaneRatio && a.smallLabelStyle == b.smallLabelStyle
        && a.axisLabelStyle == b.axisLabelStyle && a.tooltipTextStyle == b.tooltipTextStyle
        && a.riseColor == b.riseColor && a.fallColor == b.fallColor && a.gridColor == b.gridColor
        && a.riseFillColor == b.riseFillColor && a.backdropColor == b.backdropColor
        && a.dividerColor == b.dividerColor && a.showMacd == b.showMacd && a.macdZxStyle == b.macdZxStyle
        && a.macdHeightFactor == b.macdHeightFactor && a.showRsi == b.showRsi
        && a.showShortWashout == b.showShortWashout && a.showZxShort == b.showZxShort
        && a.showZxLong == b.showZxLong && a.maMask == b.maMask && a.showSingleNeedle == b.showSingleNeedle
        && a.showFvg == b.showFvg && a.showHistoryFvg == b.showHistoryFvg && a.showAmvHit == b.showAmvHit
        && a.showBrick == b.showBrick && a.brickHeightFactor == b.brickHeightFactor && a.brick4x4 == b.brick4x4
        && a.brickTurnSignal == b.brickTurnSignal && a.volumeOpacity == b.volumeOpacity && a.isDark == b.isDark
        && a.pulseAnimationOn() == b.pulseAnimationOn()
        && (a.hiddenTagBits == b.hiddenTagBits || sortedBits(a.hiddenTagBits) == sortedBits(b.hiddenTagBits));
}

size_t qHash(const ChartStyle& s, size_t seed)
{
    // The optional ratio goes in as a presence flag plus a value, so that an absent ratio and 0.0,
    // which compare as different, do not feed the hash the same input. Each group's result is the
    // seed of the next.
    size_t h = qHashMulti(seed, s.volumePaneRatio, s.oscillatorPaneRatio.has_value(),
        s.oscillatorPaneRatio.value_or(0), s.priceAxisWidth, s.timeAxisHeight);
    h = hashText(s.smallLabelStyle, h);
    h = hashText(s.axisLabelStyle, h);
    h = hashText(s.tooltipTextStyle, h);
    h = qHashMulti(h, s.riseColor, s.fallColor, s.neutralColor, s.gridColor, s.riseFillColor, s.backdropColor,
        s.dividerColor, s.crosshairColor, s.labelBoxColor);
    h = qHashMulti(h, s.showMacd, s.macdZxStyle, s.macdHeightFactor, s.showRsi, s.showShortWashout, s.showZxShort,
        s.showZxLong, s.maMask, s.showSingleNeedle, s.showFvg, s.showHistoryFvg, s.showAmvHit, s.showBrick);
    h = qHashMulti(h, s.brickHeightFactor, s.brick4x4, s.brickTurnSignal, s.hiddenTagMask(), s.volumeOpacity,
        s.signalColor, s.isDark, s.colorScheme, s.pulseAnimationOn());
    return h;
}

RiseFall chartRiseFallColors(bool dark, bool greenUp, bool colorBlind)
{
    const QRgb red = 0xFFF44336;
    // Only green is replaced in colour-blind mode; red stays. Dark, green-up and colour-blind
    // together give rise 0xFF90A4AE and fall 0xFFF44336.
    const QRgb green = colorBlind ? (dark ? 0xFF90A4AE : 0xFF78909C) : 0xFF4CAF50;
    return greenUp ? RiseFall{green, red} : RiseFall{red, green};
}

ChartStyle makeChartStyle(bool dark, bool greenUp, bool colorBlind, const ChartSettings& st)
{
    ChartStyle s;
    const QRgb label = dark ? 0xFFE0E0E0 : 0xFF212121;
    s.smallLabelStyle = ChartTextStyle{11, label};
    s.axisLabelStyle = ChartTextStyle{12, label};
    s.tooltipTextStyle = ChartTextStyle{12, dark ? 0xFFEEEEEEu : 0xB3FFFFFFu};
    const RiseFall rf = chartRiseFallColors(dark, greenUp, colorBlind);
    s.riseColor = rf.rise;
    s.fallColor = rf.fall;
    for (int k = 0; k < 2; ++k) {
        QPen pen(QColor::fromRgba(k == 0 ? 0xFF03A9F4 : 0xFFFF9800), 1.0);
        pen.setCapStyle(Qt::RoundCap);
        s.trendLinePaints[k] = pen;
    }
    s.gridColor = dark ? 0xFF616161 : 0xFF9E9E9E;
    // Derived from riseColor, so it must follow the assignment above to pick up the green-up and
    // colour-blind choices.
    s.riseFillColor = withAlpha(s.riseColor, 0.2);
    s.backdropColor = dark ? 0xF2303030 : 0x8A000000;
    s.dividerColor = dark ? 0xFF424242 : 0xFFE0E0E0;
    // Assigns just the settings base and leaves the colours alone. The cast must be to a
    // reference; a cast to a value would assign to a temporary and lose the settings.
    static_cast<ChartSettings&>(s) = st;
    s.isDark = dark;
    return s;
}

// Copies the settings by value, so a style already built does not change when UserData does; a new
// value shows with the next build. A field added to ChartSettings has to be copied here too, or it
// stays at its default.
ChartSettings chartSettingsFromUserData()
{
    using U = UserData;
    ChartSettings s;
    s.showMacd = U::showMacd;
    s.macdZxStyle = U::macdZhixingStyle;
    s.macdHeightFactor = U::macdHeightFactor;
    s.showRsi = U::showRsi;
    s.showShortWashout = U::showShakeoutMarks;
    s.showZxShort = U::showZhixingShort;
    s.showZxLong = U::showZhixingLong;
    s.maMask = U::enabledMaMask;
    s.showSingleNeedle = U::showSingleNeedleMarks;
    s.showFvg = U::showFvg;
    s.showHistoryFvg = U::showHistoryFvg;
    s.showAmvHit = U::showAmvMarks;
    s.showBrick = U::showBrickChart;
    s.brickHeightFactor = U::brickHeightFactor;
    s.brick4x4 = U::brick4x4Mode;
    s.brickTurnSignal = U::showBrickTurns;
    s.hiddenTagBits = U::hiddenTags; // the same list object (shared), never edited in place
    s.volumeOpacity = U::volumeOpacity;
    s.showPulseAnimation = U::showPulseAnimation;
    return s;
}

ChartStyle buildChartStyle()
{
    return makeChartStyle(ThemeController::instance().isDark(), isGreenUp(), UserData::colorBlindMode,
        chartSettingsFromUserData());
}

} // namespace tavo
