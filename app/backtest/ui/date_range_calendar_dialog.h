#pragma once
// The workbench layout's period dialog: a centred box (at most 620 × 560, radius 12) that a
// click outside closes, with a 110-wide column "快捷范围" of the quick ranges beside a calendar
// range picker: the first day clicked starts the range, the second ends it (an earlier one
// starts it again); "确定" closes with the range, "取消" with nothing.
#include "backtest/backtest_date_range.h"
#include "base/refresh_hub.h"
#include "widgets/ui/barrier_dialog.h"

#include <QDate>
#include <QList>
#include <functional>
#include <optional>

class QCalendarWidget;
class QLabel;
class QPushButton;

namespace tavo {

class DateRangeCalendarDialog : public BarrierDialog, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 620;
    static constexpr int kMaxHeight = 560;
    static constexpr int kPresetColumnWidth = 110;

    DateRangeCalendarDialog(QWidget* context, DateRange initialRange, QDateTime firstDate, QDateTime lastDate);

    // The range it closed with (none: dismissed or cancelled).
    const std::optional<DateRange>& chosen() const { return m_chosen; }
    QList<QPushButton*> presetButtons() const { return m_presets; }
    QCalendarWidget* calendar() const { return m_calendar; }
    QPushButton* confirmButton() const { return m_confirm; }
    QPushButton* cancelButton() const { return m_cancel; }
    QWidget* card() const { return m_card; }
    QDate rangeStart() const { return m_start; }
    std::optional<QDate> rangeEnd() const { return m_end; }
    // A day clicked in the calendar.
    void pickDay(QDate day);

    void refresh() override;

protected:
    QRect targetGeometry(const QRect& hostGlobal) const override;

private:
    void finishWith(std::optional<DateRange> range);
    void paintRange();
    void updateHeader();

    QDateTime m_first;
    QDateTime m_last;
    QDate m_start;
    std::optional<QDate> m_end;
    std::optional<DateRange> m_chosen;
    QWidget* m_card = nullptr;
    QWidget* m_presetColumn = nullptr;
    QLabel* m_presetTitle = nullptr;
    QList<QPushButton*> m_presets;
    QLabel* m_pickerTitle = nullptr;
    QLabel* m_rangeText = nullptr;
    QCalendarWidget* m_calendar = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_confirm = nullptr;
};

// Shows the dialog; done gets the range, or nothing. done is not called once receiver is gone.
DateRangeCalendarDialog* showDateRangeCalendarDialog(QWidget* context, const DateRange& initialRange,
                                                     const QDateTime& firstDate, const QDateTime& lastDate,
                                                     std::function<void(std::optional<DateRange>)> done, QObject* receiver);

} // namespace tavo
