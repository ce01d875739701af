#pragma once
// "时间偏移:" (or another lead-in) and the five day-offset chips (当天 .. 前4日); the chip of the
// chosen offset is filled with the accent colour. An offset outside 0..4 fills none.
#include "base/refresh_hub.h"
#include "strategy/conditions/ui/picker_sheet.h"

#include <QList>
#include <QWidget>

class QLabel;

namespace tavo {

class PickerChip;

class DayOffsetBar : public QWidget, public Refreshable {
    Q_OBJECT
public:
    // tinted: drawn on a tinted box.
    DayOffsetBar(const PickerContext& context, bool tinted, QWidget* parent = nullptr);

    // The lead-in before the chips, in simplified Chinese ("时间偏移:" unless set).
    void setLabelText(const QString& text);
    void setSelectedShift(int shift);
    // The chip of that offset; nullptr outside 0..4.
    PickerChip* chip(int shift) const;
    // The offset whose chip is filled, or nothing.
    std::optional<int> filledShift() const;

    void refresh() override;

Q_SIGNALS:
    void shiftTapped(int shift);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_tinted;
    PickerPalette m_colors;
    QColor m_accent;
    QString m_labelText = QStringLiteral("时间偏移:");
    QLabel* m_label;
    QList<PickerChip*> m_chips;
};

} // namespace tavo
