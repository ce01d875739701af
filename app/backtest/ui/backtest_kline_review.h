#pragma once
// The K-line review of the backtested stock: its day bars over the period with the trades marked,
// and a strip of the values of the bar under the pointer (the last bar when none) with the trade
// of that day. The editor shows it as a tab in a bordered box; the workbench as the upper part of
// its right column, under a title bar, with a height the user drags (stored) and the trade list
// below. Pointer moves repaint the strip only, never the chart.
#include "backtest/backtest_view_state.h"
#include "base/refresh_hub.h"
#include "charts/ui/kline_chart_panel.h"
#include "widgets/ui/label_value_chip.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QWidget>
#include <optional>

class QLabel;

namespace tavo {

class BacktestTradeList;
class ProgressSpinner;
class TradeReasonToolTip;

// The chip of the trade marked on the strip's bar: a dot and the text in the chip's colour on a
// tint of it, with an information icon when the trade behind the mark is known.
struct ReviewTradeChip {
    struct Input {
        QString text;
        QColor color;
        bool info = false;
        bool operator==(const Input&) const = default;
    };
    static Input of(const TradeMarker& marker, bool hasTrade, const QString& code, bool dark);
    static QSizeF size(const Input& input);
    static void paint(QPainter& painter, const QRectF& box, const Input& input);
};

class ReviewTradeChipWidget : public QWidget {
    Q_OBJECT
public:
    explicit ReviewTradeChipWidget(QWidget* parent = nullptr);
    void setInput(const ReviewTradeChip::Input& input);
    const ReviewTradeChip::Input& input() const { return m_input; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void tapped();

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ReviewTradeChip::Input m_input;
    const void* m_theme = nullptr; // the theme the size and the picture were made in
    QSize m_size;
    // The chip as last drawn: it is repainted under every repaint of the chart below it.
    QPixmap m_picture;
};

// The strip's chips as pictures, by what they show and where they fall on the pixel grid, and
// their sizes by their texts: the pointer sweeping the chart comes back to the same bars, and
// shaping and painting a chip's texts is most of what a pointer move costs the strip.
class ReviewChipPictures {
public:
    QSizeF size(const LabelValueChip::Input& input);
    QSizeF size(const ReviewTradeChip::Input& input);
    // The picture of a chip whose box starts `offset` device pixels past the pixel grid.
    const QPixmap& picture(const LabelValueChip::Input& input, QSizeF size, QPointF offset, qreal dpr);

private:
    QString key(const LabelValueChip::Input& input) const;
    void checkTheme();

    const void* m_theme = nullptr;
    QHash<QString, QSizeF> m_sizes;
    QHash<QString, QPixmap> m_pictures;
};

class ReviewQuoteStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int kGap = 6;
    static constexpr int kGapAfterTrade = 8;

    struct Content {
        CandlePtr candle; // the bar shown
        std::optional<TradeMarker> marker;
        std::optional<BacktestTrade> trade;
        std::optional<ReviewTradeChip::Input> tradeChip;
        QList<LabelValueChip::Input> chips;
    };
    // What the strip shows for the state's bar (the hovered one, else the last).
    static Content contentFor(BacktestViewState& state, bool dark, bool compact);

    ReviewQuoteStrip(BacktestViewState& state, QWidget* parent = nullptr);
    const Content& content() const { return m_content; }
    ReviewTradeChipWidget* tradeChip() const { return m_tradeChip; }
    TradeReasonToolTip* tradeToolTip() const { return m_toolTip; }
    // The chips' boxes in the strip's coordinates, the trade chip's first when shown.
    QList<QRectF> chipBoxes() const;
    int updates() const { return m_updates; }
    QSize sizeHint() const override;

    void sync();

Q_SIGNALS:
    void tradeTapped(const BacktestTrade& trade);

protected:
    void paintEvent(QPaintEvent*) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent*) override;

private:
    double contentWidth() const;
    void placeTradeChip();

    BacktestViewState& m_state;
    Content m_content;
    ReviewTradeChipWidget* m_tradeChip;
    TradeReasonToolTip* m_toolTip = nullptr;
    double m_offset = 0; // horizontal scroll
    int m_updates = 0;
    // The strip is repainted under every repaint of the chart below it, far more often than
    // its content changes, and its content changes with every bar the pointer crosses.
    ReviewChipPictures m_pictures;
    QList<QRectF> m_boxes; // the chips' boxes without the scroll offset
    void layOutChips();
    struct PlacedPicture {
        QPointF at;
        QPixmap picture;
    };
    QList<PlacedPicture> m_placed; // the shown chips' pictures where they are drawn
    bool m_placedValid = false;
    double m_placedOffset = 0;
    qreal m_placedDpr = 0;
};

class BacktestKlineReview : public QWidget, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kMinBars = 3;
    static constexpr double kMinChartHeight = 150;
    static constexpr int kTitleHeight = 48;
    static constexpr int kHandleHeight = 10;
    static constexpr int kListReserve = 100;
    static constexpr const char* kHeightPreference = "backtest_chart_height";

    BacktestKlineReview(BacktestViewState& state, QWidget* parent = nullptr);

    KlineChartPanel* chart() const { return m_chart; }
    ReviewQuoteStrip* strip() const { return m_strip; }
    QLabel* placeholder() const { return m_placeholder; }
    ProgressSpinner* spinner() const { return m_spinner; }
    // Workbench only.
    QLabel* title() const { return m_title; }
    QWidget* chartBox() const { return m_box; }
    QWidget* resizeHandle() const { return m_handle; }
    BacktestTradeList* tradeList() const { return m_tradeList; }
    // The tallest the workbench chart may be in the present height.
    double maxChartHeight() const;
    // How often the chart was handed new inputs.
    int chartBuilds() const { return m_chartBuilds; }

    // A vertical drag of the handle by dy (what the handle's mouse moves do).
    void dragHandle(double dy);
    void refresh() override;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void sync();
    void syncChart();
    void place();
    void onPointer(const CandlePtr& candle);
    void showReason(const BacktestTrade& trade);

    BacktestViewState& m_state;
    QWidget* m_box = nullptr;
    KlineChartPanel* m_chart = nullptr;
    ReviewQuoteStrip* m_strip = nullptr;
    QLabel* m_placeholder = nullptr;
    ProgressSpinner* m_spinner = nullptr;
    QWidget* m_titleBar = nullptr;
    QLabel* m_titleIcon = nullptr;
    QLabel* m_title = nullptr;
    QWidget* m_handle = nullptr;
    BacktestTradeList* m_tradeList = nullptr;
    QList<TradeMarker> m_markerList;
    TradeMarkerList m_markers;
    bool m_chartSynced = false;
    int m_chartBuilds = 0;
};

} // namespace tavo
