#pragma once
// The small chips of the board dialogs' filter and sort bars: a rounded chip with a label (and an
// optional icon before it); a selected chip takes its colour for the text and the border over a
// light tint of it, the others are grey on a faint fill. A tap on a chip that is not selected
// reports it; the owner selects it.
#include "base/refresh_hub.h"
#include "widgets/material_icon_name.h"

#include <QAbstractButton>
#include <functional>

namespace tavo {

class BoardChoiceChip : public QAbstractButton, public Refreshable {
    Q_OBJECT
public:
    // label: as shown (the owner localises it); colour: of the selected look, read at each paint.
    BoardChoiceChip(const QString& label, std::function<QColor()> color, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    QString label() const { return text(); }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setIcon(MaterialIconName icon);
    void setChipHeight(int height);
    QColor color() const { return m_color(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    void refresh() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QFont labelFont() const;

    std::function<QColor()> m_color;
    MaterialIconName m_icon;
    bool m_selected = false;
    bool m_hovered = false;
    int m_height = 28;
};

} // namespace tavo
