#pragma once
// The chips of the picker sheets: day offsets, categories and quick presets. A pill that shows
// whether it is the chosen one: filled with the accent colour (offsets) or tinted with it
// (categories); idle chips are quiet outlines.
#include "base/refresh_hub.h"
#include "strategy/conditions/ui/picker_sheet.h"

#include <QAbstractButton>

namespace tavo {

class PickerChip : public QAbstractButton, public Refreshable {
    Q_OBJECT
public:
    enum class Look { Filled, Tinted };
    static constexpr int kHeight = 30;

    // text in simplified Chinese (localised here); literal: shown as given (values, codes).
    PickerChip(const QString& text, QColor accent, bool dark, Look look, QWidget* parent = nullptr);
    void setLiteral(bool literal);

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QString displayedText() const;
    // What fills the pill now (tests read the chosen state through it).
    QColor fillColor() const;

    QSize sizeHint() const override;
    void refresh() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString m_text;
    QColor m_accent;
    PickerPalette m_colors;
    Look m_look;
    bool m_literal = false;
    bool m_selected = false;
    bool m_hovered = false;
};

// The check box of a tag row: a rounded square, ticked in the accent colour.
class TickBox : public QAbstractButton {
    Q_OBJECT
public:
    TickBox(QColor accent, bool dark, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {22, 22}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_accent;
    PickerPalette m_colors;
};

} // namespace tavo
