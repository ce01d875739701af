#pragma once
// The data and view state of the sentiment panel: the series of the chosen board from
// app/market/sentiment (each board's last answer kept, stale answers only cached), the view mode,
// the guide, and the chart's viewport (how many points fill the width, where it starts, the
// hovered point) with its zoom, pan and hover maths.
#include "market/overview/sentiment_point.h"
#include "net/api_get.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <memory>
#include <optional>

namespace tavo {

// One board of the market selector and the index it is compared with.
struct SentimentMarket {
    QString key;        // "sh", "sz", "cy", "kc"
    QString label;      // the selector's label
    QString longLabel;  // the label with its index, e.g. "上海主板 (上证指数)"
    QString indexCode;  // bare, for the reminder dialog
    QString indexName;
    int walkStart = 0;  // the index's place in the K-line walk list
};

using SentimentSeries = std::shared_ptr<const QList<SentimentPoint>>;

// The visible part of the series: points [first, end) and how far the left edge lies past first.
struct SentimentSlice {
    int first = 0;
    int end = 0;
    double fraction = 0;
    int count() const { return end - first; }
};

// One summary card, from the latest point, as shown.
struct SentimentSummaryCard {
    enum class Tone { IndexChange, Panic, Euphoria, Greed, Fear };
    QString title;
    QString value;
    QString badge;
    Tone tone = Tone::IndexChange;
    double change = 0; // the index change (IndexChange only)
};

class SentimentPanelState : public QObject {
    Q_OBJECT
public:
    static constexpr int kLimit = 500;
    static constexpr double kDefaultVisible = 80;
    static constexpr double kMinVisible = 15;
    static constexpr double kMaxVisible = 300;
    static constexpr int kThinSeries = 2;
    static constexpr int kThinRetryMs = 2000;
    // The plot leaves this much room on either side for the axis labels.
    static constexpr double kPlotInset = 50;
    static constexpr double kHoverCardWidth = 180;

    // The request goes through the client with its error toast on.
    explicit SentimentPanelState(ApiGet get = defaultApiGet(), QObject* parent = nullptr);

    static const QList<SentimentMarket>& markets();
    // The board of a key; an unknown key reads as 上证指数 at walk start 0, without a long label.
    static SentimentMarket marketFor(const QString& key);
    // The long label before its first blank ("上海主板"); "对比指数" without a long label.
    static QString compareLabel(const QString& key);

    // Requests the chosen board's series (not silent: with the loading state).
    void fetchSentiment(bool silent = false);
    void selectMarket(const QString& key);
    void setSniMode(bool sniMode);
    void toggleGuide();
    void setGuideVisible(bool visible);
    void resetViewport();

    // Chart gestures on a chart `width` wide. A zoom starts at a focal x and scales from the
    // count it began with (a scale above 1 shows fewer points); a pan moves by a horizontal
    // pointer movement. Both clear the hover.
    void beginZoom(double focalX, double width);
    void updateZoom(double scale, double focalX, double width);
    void pan(double dx, double width);
    void hoverAt(const QPointF& pos, double width);
    void clearHover();

    // The visible slice; startIndex is clamped into the series first and kept so.
    SentimentSlice visibleSlice();
    double slotWidth(double width) const;
    // x of slice point i on a chart `width` wide.
    double xOfSlicePoint(int i, double fraction, double width) const;
    // The hover card's box for a card `height` tall, anchored at the hover position, on a chart
    // `width` × `chartHeight`: right of the column, or left of it near the right edge.
    static QRectF hoverCardRect(const QPointF& anchor, double width, double chartHeight, double height);

    // Localised; the compare label in simplified characters.
    static QList<SentimentSummaryCard> summaryCards(const SentimentPoint& latest, const QString& compareLabel);

    bool loading() const { return m_loading; }
    int requestGeneration() const { return m_generation; }
    const SentimentSeries& points() const { return m_points; }
    int pointCount() const { return m_points ? int(m_points->size()) : 0; }
    // The last answer for a board; none when none arrived.
    SentimentSeries cached(const QString& market) const { return m_cache.value(market); }
    bool guideVisible() const { return m_guideVisible; }
    int limit() const { return m_limit; }
    const QString& market() const { return m_market; }
    bool sniMode() const { return m_sniMode; }
    double visibleCount() const { return m_visibleCount; }
    double startIndex() const { return m_startIndex; }
    std::optional<int> hoverIndex() const { return m_hoverIndex; }
    std::optional<QPointF> hoverPosition() const { return m_hoverPosition; }
    bool retriedThinSeries() const { return m_retriedThinSeries; }

Q_SIGNALS:
    // Anything but the viewport changed: redraw the panel.
    void changed();
    // Only the viewport or the hover changed: redraw the chart.
    void viewportChanged();

private:
    void showSeries(SentimentSeries series);

    ApiGet m_get;
    bool m_loading = false;
    int m_generation = 0;
    SentimentSeries m_points;
    QHash<QString, SentimentSeries> m_cache;
    bool m_guideVisible = false;
    int m_limit = kLimit;
    QString m_market = QStringLiteral("sh");
    bool m_sniMode = false;
    double m_visibleCount = kDefaultVisible;
    double m_startIndex = 0;
    std::optional<int> m_hoverIndex;
    std::optional<QPointF> m_hoverPosition;
    bool m_retriedThinSeries = false;
    double m_zoomBaseCount = kDefaultVisible;
    double m_zoomAnchorIndex = 0;
    double m_zoomAnchorRatio = 0.5;
};

} // namespace tavo
