#pragma once
// The notice after a save when no delivery channel is on: the rules are kept, but no alert can
// reach the user yet. It asks whether to open the channel settings; a click outside does nothing.
#include "alerts/ui/alerts_card_dialog.h"

#include <functional>
#include <optional>

class QPushButton;

namespace tavo {

class NoChannelNotice : public AlertsCardDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 340;

    explicit NoChannelNotice(QWidget* context);

    QLabel* titleLabel() const { return m_title; }
    QLabel* textLabel() const { return m_text; }
    QPushButton* laterButton() const { return m_later; }
    QPushButton* goButton() const { return m_go; }

protected:
    void refreshContent() override;

private:
    MaterialIconLabel* m_icon = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_text = nullptr;
    QPushButton* m_later = nullptr;
    QPushButton* m_go = nullptr;
};

// done gets true for "立即前往", false for "暂不配置", nothing when the dialog went another way.
NoChannelNotice* showNoChannelNotice(QWidget* context, std::function<void(std::optional<bool>)> done, QObject* receiver = nullptr);

} // namespace tavo
