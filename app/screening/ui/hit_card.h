#pragma once
// A hit as the result lists draw it: the title row above the detail row, 3 apart. The painter is
// what a list calls per visible row; HitCardWidget is the same card as one widget, with the two
// change tooltips.
#include "base/refresh_hub.h"
#include "screening/ui/hit_detail_row.h"
#include "screening/ui/hit_title_row.h"

#include <QWidget>

namespace tavo {

class DelayedToolTip;

struct HitCard {
    static constexpr double kRowGap = 3;
    static double contentHeight();
    static QRectF titleRect(const QRectF& box);
    static QRectF detailRect(const QRectF& box);
    static HitDetailRow::Input detailInput(const HitTitleRow::Input& input) { return {input.hit, input.selected, input.dark}; }
    static void paint(QPainter& painter, const QRectF& box, const HitTitleRow::Input& input);
    // The width at which both rows show whole.
    static double naturalWidth(const HitTitleRow::Input& input);
    static QString toolTipAt(const HitTitleRow::Input& input, const QRectF& box, const QPointF& pos);
};

class HitCardWidget : public QWidget, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kToolTipWaitMs = 500;
    static constexpr int kPaddingX = 12;
    static constexpr int kPaddingY = 8;

    explicit HitCardWidget(HitTitleRow::Input input, QWidget* parent = nullptr);

    const HitTitleRow::Input& input() const { return m_input; }
    void setInput(HitTitleRow::Input input);
    // The card's rows inside the widget.
    QRectF contentRect() const;
    // The tooltip zones over the two changes (hidden while the change stands alone).
    QWidget* changeZone() const { return m_changeZone; }
    QWidget* latestZone() const { return m_latestZone; }
    DelayedToolTip* changeToolTip() const { return m_changeTip; }
    DelayedToolTip* latestToolTip() const { return m_latestTip; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void refresh() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeZones();

    HitTitleRow::Input m_input;
    QWidget* m_changeZone;
    QWidget* m_latestZone;
    DelayedToolTip* m_changeTip;
    DelayedToolTip* m_latestTip;
};

} // namespace tavo
