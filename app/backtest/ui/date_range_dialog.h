#pragma once
// The editor layout's period sheet "选择回测区间": the five quick ranges (each closes the sheet at
// once), the start and end fields (the one being edited tinted) and a wheel on the edited date,
// made anew whenever the edited field changes. "完成" refuses only a start later than the end.
#include "backtest/backtest_date_range.h"
#include "base/refresh_hub.h"

#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QVBoxLayout;

namespace tavo {

class AdaptiveSheetDialog;
class SetupPill;
class WheelDatePicker;

class DateRangeDialog : public QWidget, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kWheelHeight = 200;

    DateRangeDialog(DateRange initialRange, QDateTime firstDate, QDateTime lastDate, QWidget* parent = nullptr);

    // DateRangeDialogState: the working copies and which one the wheel edits.
    const QDateTime& start() const { return m_start; }
    const QDateTime& end() const { return m_end; }
    bool editingStart() const { return m_editingStart; }
    void setEditingStart(bool editingStart);
    // The check of "完成": closes with the range, or warns and stays open.
    void confirm();

    QList<SetupPill*> presetChips() const { return m_presets; }
    QWidget* startField() const { return m_startField; }
    QWidget* endField() const { return m_endField; }
    QAbstractButton* doneButton() const { return m_done; }
    WheelDatePicker* wheel() const { return m_wheel; }
    // The text of a field's date.
    QString startText() const;
    QString endText() const;

    void refresh() override;

Q_SIGNALS:
    void finished(DateRange range);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void makeWheel();
    void styleField(QWidget* field, QLabel* caption, QLabel* value, bool active);

    QDateTime m_first;
    QDateTime m_last;
    QDateTime m_start;
    QDateTime m_end;
    bool m_editingStart = true;

    QLabel* m_title = nullptr;
    QAbstractButton* m_done = nullptr;
    QWidget* m_divider = nullptr;
    QList<SetupPill*> m_presets;
    QList<DateRange> m_presetRanges;
    QWidget* m_startField = nullptr;
    QLabel* m_startCaption = nullptr;
    QLabel* m_startValue = nullptr;
    QWidget* m_endField = nullptr;
    QLabel* m_endCaption = nullptr;
    QLabel* m_endValue = nullptr;
    QVBoxLayout* m_wheelSlot = nullptr;
    WheelDatePicker* m_wheel = nullptr;
};

// Shows the sheet over the context's window; done gets the range, or nothing when the sheet is
// dismissed. done is not called once receiver is gone.
AdaptiveSheetDialog* showDateRangeDialog(QWidget* context, const DateRange& initialRange, const QDateTime& firstDate,
                                         const QDateTime& lastDate, std::function<void(std::optional<DateRange>)> done,
                                         QObject* receiver);

} // namespace tavo
