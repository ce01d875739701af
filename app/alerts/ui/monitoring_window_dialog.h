#pragma once
// The choice of one daily monitoring window for all reminders of an instrument: five fixed
// windows of the trading day and a reset to the whole day. It stores nothing.
#include "alerts/ui/alerts_card_dialog.h"

#include <QList>
#include <functional>
#include <optional>

class QPushButton;

namespace tavo {

// Both none: the whole trading day, the rules' default.
struct MonitoringWindow {
    std::optional<QString> start;
    std::optional<QString> end;
    bool operator==(const MonitoringWindow&) const = default;
};

struct MonitoringWindowChoice {
    QString label; // simplified; shown through localizeText
    MonitoringWindow window;
};

// The five windows in the order shown.
const QList<MonitoringWindowChoice>& monitoringWindowChoices();

class MonitoringWindowDialog : public AlertsCardDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 300;

    explicit MonitoringWindowDialog(QWidget* context);

    const QList<QPushButton*>& choiceButtons() const { return m_choices; }
    QPushButton* resetButton() const { return m_reset; }
    // The window chosen, once a button closed the dialog.
    const std::optional<MonitoringWindow>& result() const { return m_result; }

protected:
    void refreshContent() override;

private:
    void choose(const MonitoringWindow& window);

    QLabel* m_title = nullptr;
    QList<QPushButton*> m_choices;
    QPushButton* m_reset = nullptr;
    std::optional<MonitoringWindow> m_result;
};

// Shows the dialog; done gets the chosen window, or nothing when it was closed without a choice
// (a click outside, Escape). done does not run once receiver is gone.
MonitoringWindowDialog* showMonitoringWindowDialog(QWidget* context, std::function<void(std::optional<MonitoringWindow>)> done,
                                                   QObject* receiver = nullptr);

} // namespace tavo
