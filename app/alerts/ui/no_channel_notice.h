#pragma once
// The notice after a save when no delivery channel is on: the rules are kept, but no alert can
// reach the user yet. It asks whether to open the channel settings; a click outside does nothing.
#include "alerts/ui/alerts_message_dialog.h"

#include <functional>
#include <optional>

class QPushButton;

namespace tavo {

class NoChannelNotice : public AlertsMessageDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 340;

    explicit NoChannelNotice(QWidget* context);

    QPushButton* laterButton() const { return button(0); }
    QPushButton* goButton() const { return button(1); }
};

// done gets true for "立即前往", false for "暂不配置", nothing when the dialog went another way.
NoChannelNotice* showNoChannelNotice(QWidget* context, std::function<void(std::optional<bool>)> done, QObject* receiver = nullptr);

} // namespace tavo
