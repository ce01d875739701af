#pragma once
// The date bar of the market page header: the chosen past day (or "历史复盘" for the latest),
// "返回最新" while a past day is shown, and a refresh button that spins while the page loads.
// It holds no data: the page hands in the history date and acts on the two signals.
#include "base/refresh_hub.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>
#include <optional>

class QVariantAnimation;

namespace tavo {

class ReviewChip;
class RefreshIconButton;

class HistoryReviewBar : public QWidget, public Refreshable {
    Q_OBJECT
public:
    explicit HistoryReviewBar(QWidget* parent = nullptr);

    // yyyyMMdd, or nothing / empty for the latest day.
    void setHistoryDate(const std::optional<QString>& date);
    const std::optional<QString>& historyDate() const { return m_date; }
    bool hasHistoryDate() const { return m_date && !m_date->isEmpty(); }
    void setBusy(bool busy);
    bool busy() const { return m_busy; }

    // Opens the sentiment calendar on the chosen day; a pick changes the date with its toast.
    void pickDate();

    QAbstractButton* dateChip() const;
    QAbstractButton* latestChip() const;
    QAbstractButton* refreshButton() const;

    void refresh() override;

Q_SIGNALS:
    // yyyyMMdd, or nothing for the latest day.
    void dateChanged(const std::optional<QString>& date);
    void refreshRequested();

private:
    void applyPicked(const QString& picked);

    std::optional<QString> m_date;
    bool m_busy = false;
    ReviewChip* m_dateChip = nullptr;
    ReviewChip* m_latestChip = nullptr;
    RefreshIconButton* m_refresh = nullptr;
};

} // namespace tavo
