#pragma once
// The K-line chart's style for one frame: theme-derived text styles and colours plus a copy of
// every chart display setting. Compared by value so an unchanged rebuild skips repainting.
#include <QList>
#include <QPen>
#include <QRgb>
#include <QString>
#include <array>
#include <optional>

namespace tavo {

struct ChartTextStyle {
    double size = 12;
    QRgb color = 0xFF212121;
    int weight = 400;
    double letterSpacing = 0;

    ChartTextStyle withSize(double s) const { auto c = *this; c.size = s; return c; }
    ChartTextStyle withColor(QRgb col) const { auto c = *this; c.color = col; return c; }
    ChartTextStyle withWeight(int w) const { auto c = *this; c.weight = w; return c; }
    friend bool operator==(const ChartTextStyle&, const ChartTextStyle&) = default;
};

// The chart display settings as UserData holds them at build time.
struct ChartSettings {
    bool showMacd = true;
    bool macdZxStyle = false;
    double macdHeightFactor = 0.2;
    bool showRsi = false;
    bool showShortWashout = false;
    bool showZxShort = true;
    bool showZxLong = true;
    int maMask = 0;
    bool showSingleNeedle = true;
    bool showFvg = true;
    bool showHistoryFvg = false;
    bool showAmvHit = false;
    bool showBrick = true;
    double brickHeightFactor = 0.2;
    bool brick4x4 = true;
    bool brickTurnSignal = true;
    QList<int> hiddenTagBits = {1, 4, 8}; // insertion-ordered; compared as a set
    double volumeOpacity = 0.7;
    std::optional<bool> showPulseAnimation = false;
};

// The settings part of the style is ChartSettings itself (one owner of those fields).
struct ChartStyle : ChartSettings {
    double volumePaneRatio = 0.25;
    std::optional<double> oscillatorPaneRatio = 0.0;
    double priceAxisWidth = 50;
    double timeAxisHeight = 16;
    ChartTextStyle smallLabelStyle;
    ChartTextStyle axisLabelStyle;
    ChartTextStyle tooltipTextStyle;
    QRgb riseColor = 0xFFF44336;
    QRgb fallColor = 0xFF4CAF50;
    QRgb neutralColor = 0xFF9E9E9E;
    std::array<QPen, 2> trendLinePaints; // not compared: paints have identity only
    QRgb gridColor = 0xFF9E9E9E;
    QRgb riseFillColor = 0;
    QRgb backdropColor = 0;
    QRgb dividerColor = 0;
    QRgb crosshairColor = 0xAAFF6B6B;
    QRgb labelBoxColor = 0xDD2D3748;
    QRgb signalColor = 0xFFFF8F00;
    bool isDark = false;
    QString colorScheme = QStringLiteral("standard");

    // An absent pulse setting counts as on.
    bool pulseAnimationOn() const { return showPulseAnimation.value_or(true); }
    bool isTagHidden(int bit) const { return hiddenTagBits.contains(bit); }
    int hiddenTagMask() const;

    friend bool operator==(const ChartStyle& a, const ChartStyle& b);
};

size_t qHash(const ChartStyle& style, size_t seed = 0);

// The rise and fall colours: red 0xFFF44336 and green 0xFF4CAF50 (blue-grey in colour-blind
// mode), swapped under the green-up convention.
struct RiseFall {
    QRgb rise;
    QRgb fall;
};
RiseFall chartRiseFallColors(bool dark, bool greenUp, bool colorBlind);

// The style for a brightness, a price-colour convention and the settings.
ChartStyle makeChartStyle(bool dark, bool greenUp, bool colorBlind, const ChartSettings& settings);

} // namespace tavo

namespace tavo {

// The chart settings UserData holds now.
ChartSettings chartSettingsFromUserData();
// The style for the current theme brightness, price-colour convention and chart settings.
ChartStyle buildChartStyle();

} // namespace tavo
