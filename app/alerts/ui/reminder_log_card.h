#pragma once
// One trigger record in the list: the kind tag, the cleaned title, the code with its period or
// index tag, the time and a close button that deletes the record at once; the cleaned text; and a
// footer with the trigger price and, where the record opens one, "查看K线 >". The whole card opens
// the K-line only when the record allows it.
#include "alerts/reminder_log_text.h"
#include "base/refresh_hub.h"

#include <QWidget>
#include <functional>

class QLabel;

namespace tavo {

class ElidedLabel;
class SquareIconButton;
class TintBadge;
class TriggerChip;

class ReminderLogCard : public QWidget, public Refreshable {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(const ReminderLog&)> remove;
        std::function<void(const ReminderLog&)> open;
    };

    ReminderLogCard(const ReminderLogEntry& entry, Actions actions, QWidget* parent = nullptr);
    const ReminderLogEntry& entry() const { return m_entry; }
    TintBadge* kindBadge() const { return m_kind; }
    ElidedLabel* titleLabel() const { return m_title; }
    QLabel* codeLabel() const { return m_code; }
    TintBadge* sideBadge() const { return m_side; }
    QWidget* etfBadge() const { return m_etf; }
    QLabel* timeLabel() const { return m_time; }
    SquareIconButton* closeButton() const { return m_close; }
    ElidedLabel* contentLabel() const { return m_content; }
    QWidget* footer() const { return m_footer; }
    TriggerChip* triggerChip() const { return m_trigger; }
    QLabel* openLink() const { return m_open; }
    void refresh() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    ReminderLogEntry m_entry;
    Actions m_actions;
    TintBadge* m_kind = nullptr;
    ElidedLabel* m_title = nullptr;
    QLabel* m_code = nullptr;
    TintBadge* m_side = nullptr;
    QWidget* m_etf = nullptr;
    QLabel* m_time = nullptr;
    SquareIconButton* m_close = nullptr;
    ElidedLabel* m_content = nullptr;
    QWidget* m_footer = nullptr;
    TriggerChip* m_trigger = nullptr;
    QLabel* m_open = nullptr;
    bool m_pressed = false;
    bool m_hovered = false;
};

} // namespace tavo
