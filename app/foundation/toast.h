#pragma once
// Toasts: short messages of four kinds that show over the window for a few seconds and need no
// answer. Logic calls these; the GUI's toast overlay registers itself as the sink at start-up.
#include <QColor>
#include <QString>
#include <functional>
#include <optional>

namespace tavo {

enum class ToastType { Success, Error, Warning, Info };

void showSuccessToast(const QString& message);
void showErrorToast(const QString& message);
void showWarningToast(const QString& message);
void showInfoToast(const QString& message);
// The general entry point: the kind comes from the colour (toastTypeForColor).
void showToast(const QString& message, std::optional<QColor> color = std::nullopt);

// Exact match of the 32-bit colour: 0xFFF44336 / 0xFFF43F5E error, 0xFF4CAF50 / 0xFF10B981
// success, 0xFFFF9800 / 0xFFFFC107 / 0xFFF59E0B warning; none or any other value (another
// opacity too) info.
ToastType toastTypeForColor(std::optional<QColor> color);

// Where toasts go. Without a sink a toast is written to the debug log only.
using ToastSink = std::function<void(ToastType, const QString& message)>;
void setToastSink(ToastSink sink);

} // namespace tavo
