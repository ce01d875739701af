#pragma once
// The support centre (ticket form and ticket list) as other screens open it. A registration
// point: until the support screens register, a short notice stands in.
#include <functional>

class QWidget;

namespace tavo {

using SupportCenterOpener = std::function<void(QWidget* context)>;
void setSupportCenterOpener(SupportCenterOpener opener);
void showSupportCenterDialog(QWidget* context);

} // namespace tavo
