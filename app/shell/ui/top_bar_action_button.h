#pragma once
// A 36 × 36 round icon button of the top bar with its label as tooltip; hovered it fills with its
// colour at 15 % and rings it at 30 %. An optional red dot marks the button (a newer build).
#include "base/refresh_hub.h"
#include "shell/ui/hover_fade_button.h"
#include "widgets/ui/material_icon.h"

#include <functional>

namespace tavo {

class TopBarActionButton : public HoverFadeButton, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kSize = 36;
    static constexpr QRgb kDotColor = 0xFFF44336;
    using Colour = std::function<QColor()>;

    // label: simplified Chinese, shown through localizeText; colour is read at every paint.
    TopBarActionButton(MaterialIconName glyph, QString label, Colour colour, QWidget* parent = nullptr);

    QString label() const;
    QString toolTipText() const { return label(); }
    void setDotShown(bool shown);
    bool isDotShown() const { return m_dot; }

    void refresh() override;
    QSize sizeHint() const override { return QSize(kSize, kSize); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MaterialIconName m_glyph;
    QString m_label;
    Colour m_colour;
    bool m_dot = false;
};

} // namespace tavo
