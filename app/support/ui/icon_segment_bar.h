#pragma once
// The segmented choosers of the support page: equal segments, each an icon with its label, under
// which a highlight slides to the chosen one. The chosen segment's icon and label take the accent
// colour, the others stay grey. The owner keeps the choice: onSelect reports a tap (also on the
// chosen segment) and setSelected moves the highlight.
#include "base/refresh_hub.h"
#include "widgets/ui/material_icon.h"

#include <QEasingCurve>
#include <QList>
#include <QWidget>
#include <functional>

class QVariantAnimation;

namespace tavo {

class IconSegmentBar : public QWidget, public Refreshable {
    Q_OBJECT
public:
    struct Segment {
        MaterialIconName icon;
        QString label; // simplified Chinese, shown through localizeText
    };
    struct Options {
        QList<Segment> segments;
        int selected = 0;
        int slideMs = 200;
        QEasingCurve curve;
        // Icon above the label (the type chooser) or beside it (the tab bar).
        bool stacked = false;
        int height = 40;
        std::function<void(int index)> onSelect;
    };
    static constexpr int kPadding = 4; // around the segments

    explicit IconSegmentBar(Options options, QWidget* parent = nullptr);

    void setSelected(int index);
    int selected() const { return m_options.selected; }
    int count() const { return int(m_options.segments.size()); }
    // (width − 2 × padding) / count.
    double segmentWidth() const;
    QRectF segmentRect(int index) const;
    // Where the highlight is drawn now (it slides).
    QRectF highlightRect() const;
    QColor inkOf(int index) const;

    void refresh() override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;

private:
    int indexAt(const QPointF& pos) const;

    Options m_options;
    double m_position = 0; // of the highlight, in segments
    int m_pressed = -1;
    QVariantAnimation* m_slide;
};

} // namespace tavo
