#pragma once
// One tile of the industry picker: the industry (or "全部行业"), its hits in view and in all, and
// how many of them rose and fell. Tiles whose hits mostly rose are tinted red and mostly fell
// green, in fixed colours that do not follow the rise-colour setting.
#include "base/refresh_hub.h"

#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>

class QVariantAnimation;

namespace tavo {

class IndustryTile : public QWidget, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kHeight = 96;
    static constexpr int kMaxWidth = 135;
    static constexpr int kAnimationMs = 150;

    struct Input {
        QString label; // simplified Chinese
        int count = 0;
        int total = 0;
        bool selected = false;
        int rising = 0;
        int falling = 0;
        bool allIndustries = false;
    };
    enum class Tint { Neutral, Rise, Fall };

    // rising / (rising + falling); 0.5 without either.
    static double riseShare(int rising, int falling);
    // At least 0.6 red, at most 0.4 green, neutral between and without rising or falling hits.
    static Tint tintOf(int rising, int falling);
    static QColor riseColor(bool dark); // #FF5252 dark, #F43F5E light
    static QColor fallColor(bool dark); // the theme's success green
    // "3 / 5 支", or "3 支" when the total equals the count.
    static QString countText(int count, int total);

    IndustryTile(Input input, std::function<void()> onTap, QWidget* parent = nullptr);

    const Input& input() const { return m_input; }
    bool isHovered() const { return m_hovered; }
    Tint tint() const { return tintOf(m_input.rising, m_input.falling); }
    QString displayedLabel() const;
    // The background and border the tile heads for (for tests and painting).
    QColor targetBackground() const;
    QColor targetBorder() const;
    double targetBorderWidth() const;

    QSize sizeHint() const override { return QSize(kMaxWidth, kHeight); }
    void refresh() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setHovered(bool hovered);
    void tap();

    Input m_input;
    std::function<void()> m_onTap;
    bool m_hovered = false;
    bool m_pressed = false;
    QVariantAnimation* m_animation;
    QColor m_fromBackground;
    QColor m_fromBorder;
    double m_fromBorderWidth = 0.6;
    double m_progress = 1;
};

} // namespace tavo
