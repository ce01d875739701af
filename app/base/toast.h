#pragma once
// Toasts: short messages of four kinds that show over the window for a few seconds and need no
// answer. The four entry points and the colour-keyed one all go through the installed
// UiPresenter (the GUI's toast overlay at run time, a recording presenter in tests).
#include "base/ui_presenter.h"

#include <QColor>
#include <QString>
#include <optional>

namespace tavo {

void showSuccessToast(const QString& message);
void showErrorToast(const QString& message);
void showWarningToast(const QString& message);
void showInfoToast(const QString& message);
// The general entry point: the kind comes from the colour (toastKindForColor).
void showToast(const QString& message, std::optional<QColor> color = std::nullopt);

// Exact match of the 32-bit colour: 0xFFF44336 / 0xFFF43F5E error, 0xFF4CAF50 / 0xFF10B981
// success, 0xFFFF9800 / 0xFFFFC107 / 0xFFF59E0B warning; none or any other value (another
// opacity too) info.
ToastKind toastKindForColor(std::optional<QColor> color);

} // namespace tavo
