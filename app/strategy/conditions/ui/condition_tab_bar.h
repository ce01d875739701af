#pragma once
// The two tabs of the add-condition dialog: a rounded track split into two equal segments, a
// raised highlight under the active one that slides across in 220 ms (ease-out cubic), the
// active label in the accent colour and the other in grey. A tap on the other segment plays the
// selection click and makes it active; a tap on the active one does nothing.
#include "base/refresh_hub.h"
#include "strategy/conditions/ui/picker_sheet.h"

#include <QStringList>
#include <QWidget>

class QVariantAnimation;

namespace tavo {

class ConditionTabBar : public QWidget, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kSlideMs = 220;
    // The track's inner margin around the highlight.
    static constexpr double kMargin = 3;

    // labels in simplified Chinese (localised when drawn).
    ConditionTabBar(const PickerContext& context, QStringList labels, QWidget* parent = nullptr);

    int activeIndex() const { return m_active; }
    // Makes the segment active without a haptic (the owner's own changes); animated when shown.
    void setActiveIndex(int index);
    // A tap on a segment, as a click would make it.
    void tap(int index);

    QRectF segmentRect(int index) const;
    // The highlight as drawn now (it slides).
    QRectF highlightRect() const;
    QColor labelColor(int index) const;
    QString displayedLabel(int index) const;

    QSize sizeHint() const override;
    void refresh() override;

Q_SIGNALS:
    void activeChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int indexAt(const QPointF& pos) const;
    double highlightWidth() const;

    QStringList m_labels;
    QColor m_accent;
    bool m_dark;
    PickerPalette m_colors;
    int m_active = 0;
    int m_pressed = -1;
    double m_pos = 0; // the highlight's place, in segments
    QVariantAnimation* m_slide;
};

} // namespace tavo
