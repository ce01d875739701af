#pragma once
// The sentiment panel's chart: the visible slice of the series through SentimentChartPainter and
// the hover card of the point under the pointer. A drag pans, Ctrl + wheel (a notch scales by
// 1.1) and a touchpad pinch zoom about the pointer; the painter only repaints when what it draws
// changed.
#include "base/refresh_hub.h"
#include "charts/ui/sentiment_chart_painter.h"
#include "market/overview/sentiment_panel_state.h"

#include <QStringList>
#include <QWidget>

namespace tavo {

class SentimentChartView : public QWidget, public Refreshable {
    Q_OBJECT
public:
    static constexpr double kWheelNotchScale = 1.1;

    explicit SentimentChartView(SentimentPanelState& state, QWidget* parent = nullptr);

    // Takes the state's slice, view mode and hover; repaints when any of them changed.
    void sync();
    void refresh() override;

    const SentimentChartPainter& painter() const { return m_painter; }
    // The hover card as drawn now (none while nothing is hovered), and its lines of text.
    std::optional<QRectF> hoverCardRect() const;
    QStringList hoverCardTexts() const;
    int paintCount() const { return m_paints; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct CardRow {
        QString label;
        QString value;
        QColor color;
        bool bold = false;
    };
    QList<CardRow> cardRows() const;
    double cardHeight() const;
    void paintHoverCard(QPainter& p) const;

    SentimentPanelState& m_state;
    SentimentChartPainter m_painter;
    // The slice the painter's lists were taken from.
    SentimentSeries m_sliceSeries;
    int m_sliceFirst = -1;
    int m_sliceEnd = -1;
    bool m_dragging = false;
    double m_lastDragX = 0;
    bool m_pinching = false;
    double m_pinchScale = 1;
    int m_paints = 0;
};

} // namespace tavo
