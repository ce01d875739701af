#pragma once
// The small rounded buttons of the backtest set-up: an optional icon, a text and an optional
// trailing icon on a tinted or outlined pill (the edit chip, the period box, the add button,
// the settings chip, presets, stock chips). The owner sets colours and texts in its refresh.
#include "widgets/ui/material_icon.h"

#include <QAbstractButton>
#include <optional>

namespace tavo {

class SetupPill : public QAbstractButton {
    Q_OBJECT
public:
    struct Look {
        QColor text;
        QColor fill = Qt::transparent;
        QColor border = Qt::transparent;
        QColor hoverFill = Qt::transparent;
        double fontSize = 13;
        int weight = 500;
        double radius = 8;
        int height = 32;
        int padding = 10;
        bool expand = false; // the text takes the free width (elided), left-aligned
    };

    explicit SetupPill(QWidget* parent = nullptr);

    void setLook(const Look& look);
    const Look& look() const { return m_look; }
    void setLeadingIcon(std::optional<MaterialIconName> icon, std::optional<QColor> color = std::nullopt);
    void setTrailingIcon(std::optional<MaterialIconName> icon, std::optional<QColor> color = std::nullopt);
    // Room kept at the right end for a child placed there (a stock chip's close button).
    void setTrailingRoom(int room);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QFont textFont() const;
    Look m_look;
    std::optional<MaterialIconName> m_leading;
    std::optional<QColor> m_leadingColor;
    std::optional<MaterialIconName> m_trailing;
    std::optional<QColor> m_trailingColor;
    int m_trailingRoom = 0;
    bool m_hovered = false;
};

} // namespace tavo
