/*
 * Sends each toast to one process-wide sink, or to the debug log while none is set. The show
 * functions all end in deliver; showToast first derives the kind from the colour. Setting a sink
 * replaces the previous one, and setting an empty one brings the log back.
 */
#include "foundation/toast.h"

#include "platform/logger.h"

namespace tavo {

namespace {

ToastSink& sink()
{
    static ToastSink s;
    return s;
}

void deliver(ToastType type, const QString& message)
{
    // Calling an empty std::function throws, so it is tested first.
    if (sink()) {
        sink()(type, message);
        return;
    }
    Log::debug(QStringLiteral("toast: ") + message);
}

} // namespace

void showSuccessToast(const QString& message) { deliver(ToastType::Success, message); }
void showErrorToast(const QString& message) { deliver(ToastType::Error, message); }
void showWarningToast(const QString& message) { deliver(ToastType::Warning, message); }
void showInfoToast(const QString& message) { deliver(ToastType::Info, message); }

void showToast(const QString& message, std::optional<QColor> color)
{
    deliver(toastTypeForColor(color), message);
}

ToastType toastTypeForColor(std::optional<QColor> color)
{
    if (!color || !color->isValid())
        return ToastType::Info;
    // rgba() includes the alpha byte, so a half-transparent 0xFFF44336 matches no case and becomes
    // Info.
    switch (color->rgba()) {
    case 0xFFF44336:
    case 0xFFF43F5E: return ToastType::Error;
    case 0xFF4CAF50:
    case 0xFF10B981: return ToastType::Success;
    case 0xFFFF9800:
    case 0xFFFFC107:
    case 0xFFF59E0B: return ToastType::Warning;
    default: break;
    }
    return ToastType::Info;
}

void setToastSink(ToastSink s)
{
    sink() = std::move(s);
}

} // namespace tavo
