#pragma once
// The delivery channel settings: how alerts reach the user.
#include <functional>

class QWidget;

namespace tavo {

// Opens the settings over context; closed runs once they have gone.
void showNotificationChannelSettings(QWidget* context, std::function<void()> closed = {});

} // namespace tavo
