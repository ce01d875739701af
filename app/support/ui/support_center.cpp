#include "support/ui/support_center.h"

#include "base/ui_presenter.h"

namespace tavo {

namespace {
SupportCenterOpener& opener()
{
    static SupportCenterOpener o;
    return o;
}
} // namespace

void setSupportCenterOpener(SupportCenterOpener o)
{
    opener() = std::move(o);
}

void showSupportCenterDialog(QWidget* context)
{
    if (opener())
        opener()(context);
    else
        showToast(ToastKind::Info, QStringLiteral("该功能即将开放"));
}

} // namespace tavo
