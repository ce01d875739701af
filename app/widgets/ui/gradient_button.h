#pragma once
// The shared action button: filled with the scheme's gradient (white icon and label), or
// outlined in the accent colour. Without an on-pressed action it is disabled. A filled button
// keeps room around its box for the scheme's shadow or glow.
#include "base/refresh_hub.h"

#include <QAbstractButton>
#include <functional>
#include <optional>

namespace tavo {

class GradientButton : public QAbstractButton, public Refreshable {
    Q_OBJECT
public:
    struct Options {
        std::function<void()> onPressed;
        // Drawn as a mask in the label's colour.
        QIcon icon;
        QString label;
        bool outlined = false;
        // Exactly this tall; without it at least 36.
        std::optional<double> height;
        double labelSize = 14;
    };

    explicit GradientButton(Options options, QWidget* parent = nullptr);

    void setOnPressed(std::function<void()> onPressed);
    // A new icon and label (the label passes through localizeText at every refresh).
    void setContent(const QIcon& icon, const QString& label);
    const QString& label() const { return m_options.label; }
    bool isOutlined() const { return m_options.outlined; }
    // The colour of the icon and the label now.
    QColor foregroundColor() const;
    // The room on every side for the box's shadow or glow (0 for outlined buttons), and the box.
    int glowRoom() const { return m_glowRoom; }
    QRectF boxRect() const;

    void refresh() override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    Options m_options;
    int m_glowRoom = 0;
    bool m_hovered = false;
};

} // namespace tavo
