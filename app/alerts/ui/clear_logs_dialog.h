#pragma once
// The question before all trigger records are cleared: a sweeping brush in a red circle, the
// title, what clearing does and does not touch, and "取消" beside "清空".
#include "alerts/ui/alerts_card_dialog.h"

#include <functional>

class QPushButton;

namespace tavo {

class ClearLogsDialog : public AlertsCardDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 320;

    explicit ClearLogsDialog(QWidget* context);

    QLabel* titleLabel() const { return m_title; }
    QLabel* textLabel() const { return m_text; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* clearButton() const { return m_clear; }

protected:
    void refreshContent() override;

private:
    QWidget* m_badge = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_text = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_clear = nullptr;
};

// done gets true only for "清空" (not once receiver is gone).
ClearLogsDialog* showClearLogsDialog(QWidget* context, std::function<void(bool)> done, QObject* receiver = nullptr);

} // namespace tavo
