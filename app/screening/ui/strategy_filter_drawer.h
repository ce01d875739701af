#pragma once
// The side drawer of the desktop strategy screening page: over a dimmed page, a panel slides in
// from the right edge with the heading "筛选条件" and the page title, a scrolling body the page
// fills with its filter panel, and "重置" / "确定" at the foot. A click on the dimmed page or
// Escape closes it. Its width follows the window (strategyFilterDrawerWidth).
#include "base/refresh_hub.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;
class QScrollArea;
class QVariantAnimation;

namespace tavo {

class GradientButton;
class IconButton;

class StrategyFilterDrawer : public QWidget, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kSlideMs = 200;
    static constexpr int kBodyPadding = 16;

    struct Callbacks {
        std::function<void()> reset;
        std::function<void()> confirm;
    };

    // Covers the page it is a child of; hidden until open().
    StrategyFilterDrawer(Callbacks callbacks, QWidget* page);

    void open();
    void close();
    bool isOpen() const { return m_open; }
    void setPageTitle(const QString& title);
    // Takes the panel (the previous one is deleted).
    void setPanel(QWidget* panel);
    QWidget* panelWidget() const { return m_panel; }
    // The panel box as laid out now, in the drawer's coordinates.
    QRect panelRect() const;
    double drawerWidth() const;
    // The room the body gives its panel.
    int bodyWidth() const;
    bool landscape() const;

    QLabel* heading() const { return m_heading; }
    QLabel* titleLabel() const { return m_title; }
    GradientButton* resetButton() const { return m_reset; }
    GradientButton* confirmButton() const { return m_confirm; }
    IconButton* closeButton() const { return m_closeButton; }

    void refresh() override;

Q_SIGNALS:
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    Callbacks m_callbacks;
    bool m_open = false;
    double m_slide = 0; // 0 out, 1 in
    QVariantAnimation* m_animation;
    QWidget* m_box;
    QLabel* m_heading;
    QLabel* m_title;
    IconButton* m_closeButton;
    QScrollArea* m_scroll;
    QPointer<QWidget> m_panel;
    GradientButton* m_reset;
    GradientButton* m_confirm;
};

} // namespace tavo
