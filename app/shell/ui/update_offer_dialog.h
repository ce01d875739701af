#pragma once
// How a newer desktop build found by a check the user asked for is offered: a confirmation, then
// the download page in the browser (this build never downloads or runs an installer itself).
#include <QString>

class QWidget;

namespace tavo {

class ConfirmDialog;

// Installs the offer, and the snack bar that says the newest build is installed, into the update
// check.
void installUpdateOfferDialog();

// The offer for one build, over context (the current page when null); returns the dialog shown.
ConfirmDialog* offerUpdateWithDialog(const QString& build, QWidget* context = nullptr);

} // namespace tavo
