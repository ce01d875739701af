/*
 * Reduces each toast call here to a ToastKind and a text, which the kind-taking showToast() hands
 * to the presenter. The named calls fix the kind; the colour call derives it first.
 */
#include "base/toast.h"

namespace tavo {

void showSuccessToast(const QString& message) { showToast(ToastKind::Success, message); }
void showErrorToast(const QString& message) { showToast(ToastKind::Error, message); }
void showWarningToast(const QString& message) { showToast(ToastKind::Warning, message); }
void showInfoToast(const QString& message) { showToast(ToastKind::Info, message); }

void showToast(const QString& message, std::optional<QColor> color)
{
    // Passing a ToastKind selects the other overload, so this does not call itself.
    showToast(toastKindForColor(color), message);
}

ToastKind toastKindForColor(std::optional<QColor> color)
{
    if (!color || !color->isValid())
        return ToastKind::Info;
    switch (color->rgba()) {
    case 0xFFF44336:
    case 0xFFF43F5E: return ToastKind::Error;
    case 0xFF4CAF50:
    case 0xFF10B981: return ToastKind::Success;
    case 0xFFFF9800:
    case 0xFFFFC107:
    case 0xFFF59E0B: return ToastKind::Warning;
    default: break;
    }
    return ToastKind::Info;
}

} // namespace tavo
