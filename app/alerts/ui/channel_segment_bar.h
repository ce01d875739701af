#pragma once
// The segmented bar of the channel settings: equal segments, each with an optional icon, its label
// on one line (cut with an ellipsis) and a small green dot while its channel is on; a highlight
// slides under the selected segment. A tap on another segment reports it; the owner selects.
#include "base/refresh_hub.h"
#include "widgets/material_icon_name.h"

#include <QList>
#include <QWidget>
#include <optional>

class QVariantAnimation;

namespace tavo {

class ChannelSegmentBar : public QWidget, public Refreshable {
    Q_OBJECT
public:
    struct Item {
        QString key;
        QString label; // simplified Chinese; shown through localizeText
        std::optional<MaterialIconName> icon;
        bool active = false;
    };

    static constexpr int kSlideMs = 240;

    ChannelSegmentBar(int height, double fontSize, QWidget* parent = nullptr);

    void setItems(const QList<Item>& items);
    const QList<Item>& items() const { return m_items; }
    // Moves the highlight there (over kSlideMs, or at once).
    void setSelected(int index, bool animate = true);
    int selectedIndex() const { return m_selected; }
    QRectF segmentRect(int index) const;
    QRectF highlightRect() const;
    bool isAnimating() const;

    void refresh() override { update(); }
    QSize sizeHint() const override;

Q_SIGNALS:
    // A segment other than the selected one was tapped.
    void tapped(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int indexAt(const QPointF& pos) const;

    QList<Item> m_items;
    int m_selected = 0;
    double m_position = 0; // the highlight, in segments
    double m_fontSize;
    int m_hover = -1;
    QVariantAnimation* m_slide = nullptr;
};

} // namespace tavo
