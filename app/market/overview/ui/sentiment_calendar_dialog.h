#pragma once
// The sentiment calendar 市场情绪温感日历: the recent trading days with their market temperature,
// coloured by level; picking a day closes the dialog and reports it.
#include "base/refresh_hub.h"
#include "market/overview/sentiment_calendar_state.h"
#include "widgets/ui/barrier_dialog.h"

#include <QPointer>
#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QScrollArea;
class QGridLayout;

namespace tavo {


class SentimentCalendarDialog : public BarrierDialog, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kTransitionMs = 220;
    static constexpr int kMaxCardWidth = 720;

    // selectedDay: "yyyy-MM-dd", or nothing (the first day is then selected). onPicked gets an
    // empty text for the latest day and the day's date otherwise.
    SentimentCalendarDialog(QWidget* context, std::optional<QString> selectedDay,
                            std::function<void(const QString&)> onPicked, SentimentCalendarState* state = nullptr);

    SentimentCalendarState& state() const { return *m_state; }
    QWidget* card() const { return m_card; }
    // The day cells in list order (after the answer).
    QList<QAbstractButton*> cells() const { return m_cells; }
    // The selected cell (-1 when the selected day is not listed).
    int selectedIndex() const;
    QString emptyText() const;
    bool compact() const;
    int columns() const { return compact() ? 3 : 5; }
    // Picks cell `index`: closes, then reports.
    void pick(int index);

    void refresh() override;

protected:
    QRect targetGeometry(const QRect& hostGlobal) const override;

private:
    void rebuildBody();

    std::optional<QString> m_selected;
    std::function<void(const QString&)> m_onPicked;
    QPointer<SentimentCalendarState> m_state;
    QWidget* m_card = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    QWidget* m_legend = nullptr;
    QWidget* m_body = nullptr;
    QScrollArea* m_scroll = nullptr;
    QGridLayout* m_grid = nullptr;
    QLabel* m_empty = nullptr;
    QWidget* m_spinner = nullptr;
    QList<QAbstractButton*> m_cells;
};

// Shows the calendar and returns at once; onPicked is not called after `receiver` is gone.
SentimentCalendarDialog* showSentimentCalendarDialog(QWidget* context, std::function<void(const QString&)> onPicked,
                                                     std::optional<QString> selectedDay, QObject* receiver = nullptr);

} // namespace tavo
