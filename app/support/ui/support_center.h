#pragma once
// The support centre as other screens open it (the top bar's "工单与反馈", the settings page, the
// account centre).
#include <functional>
#include <optional>

class QWidget;

namespace tavo {

// done gets true when the user finished a submission with "完成", nothing when the dialog was
// closed any other way.
using SupportCenterOpener = std::function<void(QWidget* context, std::function<void(std::optional<bool>)> done)>;
// In place of the support centre dialog (tests); none: the dialog itself.
void setSupportCenterOpener(SupportCenterOpener opener);
void showSupportCenterDialog(QWidget* context, std::function<void(std::optional<bool>)> done = {});

} // namespace tavo
