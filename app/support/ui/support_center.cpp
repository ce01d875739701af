/*
 * Opens the support dialog and turns its integer result into true or nothing, unless a replacement
 * opener is set, which then receives the context and the callback instead.
 */
#include "support/ui/support_center.h"

#include "support/ui/support_center_dialog.h"

namespace tavo {

namespace {
// Created on first use, so it does not depend on the order of static initialisation.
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

void showSupportCenterDialog(QWidget* context, std::function<void(std::optional<bool>)> done)
{
    if (opener()) {
        opener()(context, std::move(done));
        return;
    }
    auto* dialog = new SupportCenterDialog(context, 0);
    QObject::connect(dialog, &BarrierDialog::closed, dialog, [done](std::optional<int> result) {
        if (!done)
            return;
        // done is not given false: a missing result and any code but Accepted both become nullopt.
        if (result && *result == QDialog::Accepted)
            done(true);
        else
            done(std::nullopt);
    });
    dialog->present();
}

} // namespace tavo
