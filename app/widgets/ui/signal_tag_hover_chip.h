#pragma once
// A pill for one signal tag in a row of tag filters: tinted in the theme's primary colour while
// the pointer is over it or while it is selected, with the tag's description as a tooltip after
// the pointer has rested 500 ms. A tap only tells the owner; the owner sets the selected state.
#include "base/refresh_hub.h"
#include "theme/theme_palette.h"

#include <QColor>
#include <QWidget>
#include <functional>

class QVariantAnimation;

namespace tavo {

class DelayedToolTip;

class SignalTagHoverChip : public QWidget, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kHeight = 28;
    static constexpr int kAnimationMs = 150;
    static constexpr int kToolTipWaitMs = 500;

    // How the pill is drawn in one state.
    struct Look {
        QColor background;
        QColor border;
        qreal borderWidth = 0;
        QColor text;
        int weight = 500;
        BoxShadow shadow; // a transparent colour: none
        bool operator==(const Look&) const = default;
    };
    static Look lookFor(bool selected, bool hovered, bool dark, const QColor& primary);

    // label: the tag's name in simplified Chinese (localised here).
    SignalTagHoverChip(int tag, const QString& label, bool selected, bool isDark, std::function<void()> onTap,
                       QWidget* parent = nullptr);

    int tag() const { return m_tag; }
    bool isSelected() const { return m_selected; }
    bool isHovered() const { return m_hovered; }
    void setSelected(bool selected);
    void setDark(bool dark);
    void setLabel(const QString& label);
    QString displayedLabel() const;

    // The look being drawn (between two states while the change animates) and the one it heads for.
    Look currentLook() const;
    Look targetLook() const;
    DelayedToolTip* delayedToolTip() const { return m_toolTip; }
    // The pill inside the widget (the rest is room for its shadow).
    QRectF pillRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    void refresh() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setHovered(bool hovered);
    // Starts the change from the look drawn until now to the target look.
    void animateFrom(const Look& from);
    QFont labelFont(int weight) const;

    int m_tag;
    QString m_label;
    bool m_selected;
    bool m_dark;
    bool m_hovered = false;
    bool m_pressed = false;
    bool m_keyboardFocus = false;
    std::function<void()> m_onTap;
    DelayedToolTip* m_toolTip;
    QVariantAnimation* m_animation;
    Look m_from;
    qreal m_progress = 1;
};

} // namespace tavo
