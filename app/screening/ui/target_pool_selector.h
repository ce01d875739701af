#pragma once
// The pool a screening runs over: A-share stocks ("stock") or exchange-traded funds ("etf"). A
// controlled selector: a tap on another segment reports its key, and the thumb moves only when
// the host passes the new key back. Each segment explains its pool after 300 ms of hover.
#include "base/refresh_hub.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

class QVariantAnimation;

namespace tavo {

class DelayedToolTip;

class TargetPoolSelector : public QWidget, public Refreshable {
    Q_OBJECT
public:
    static constexpr double kSegmentWidth = 52;
    static constexpr double kInset = 2;
    static constexpr int kThumbMs = 220;
    static constexpr int kLabelMs = 180;
    static constexpr int kToolTipWaitMs = 300;

    struct Segment {
        QString key;
        QString label;   // simplified Chinese, localised when shown
        QString toolTip; // the same
    };
    static const QList<Segment>& segments();
    // The segment of the key; 0 for a key that matches none.
    static int indexOfKey(const QString& key);

    TargetPoolSelector(QString currentKey, std::function<void(const QString&)> onChanged, double height,
                       QWidget* parent = nullptr);

    void setCurrentKey(const QString& key);
    const QString& currentKey() const { return m_key; }
    int currentIndex() const { return indexOfKey(m_key); }

    QRectF segmentRect(int index) const;
    // The thumb as drawn now (it slides when the key changes).
    QRectF thumbRect() const;
    bool isAnimating() const;
    QWidget* segmentZone(int index) const { return m_zones.value(index); }
    DelayedToolTip* segmentToolTip(int index) const { return m_toolTips.value(index); }

    QSize sizeHint() const override;
    void refresh() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int indexAt(const QPointF& pos) const;
    void tap(int index);

    QString m_key;
    std::function<void(const QString&)> m_onChanged;
    double m_height;
    double m_thumbPos = 0; // in segments
    int m_labelFrom = 0;
    double m_labelBlend = 1;
    int m_pressed = -1;
    QVariantAnimation* m_thumbAnim;
    QVariantAnimation* m_labelAnim;
    QList<QWidget*> m_zones;
    QList<DelayedToolTip*> m_toolTips;
};

} // namespace tavo
