/*
 * Appends every toast and overlay request to one event list, stamped with the installed clock's
 * monotonic time, and answers queries by scanning that list. Since toasts and overlay events share
 * it, their relative order is kept.
 */
#include "recording_presenter.h"

#include "platform/clock.h"

namespace tavo::test {

void RecordingPresenter::showToast(ToastKind kind, const QString& text)
{
    events.append({What::Toast, kind, text, Clock::instance().monotonicMs()});
}

void RecordingPresenter::showLoadingOverlay(const QString& text)
{
    // The kind has no meaning for overlay events; Info only fills the field.
    events.append({What::ShowOverlay, ToastKind::Info, text, Clock::instance().monotonicMs()});
}

void RecordingPresenter::dismissLoadingOverlay(const QString& text)
{
    events.append({What::DismissOverlay, ToastKind::Info, text, Clock::instance().monotonicMs()});
}

QStringList RecordingPresenter::toasts() const
{
    QStringList out;
    for (const Event& e : events)
        if (e.what == What::Toast)
            out << e.text;
    return out;
}

QList<RecordingPresenter::Event> RecordingPresenter::overlayEvents() const
{
    QList<Event> out;
    for (const Event& e : events)
        if (e.what != What::Toast)
            out << e;
    return out;
}

bool RecordingPresenter::overlayShown() const
{
    // Show, show, dismiss counts 1, 2, 0 and gives false; show, dismiss, show ends at 1 and gives
    // true.
    int depth = 0;
    for (const Event& e : events) {
        if (e.what == What::ShowOverlay)
            ++depth;
        else if (e.what == What::DismissOverlay)
            depth = 0; // one overlay for the whole app: a dismissal removes it
    }
    return depth > 0;
}

std::shared_ptr<RecordingPresenter> RecordingPresenter::install()
{
    auto p = std::make_shared<RecordingPresenter>();
    // The caller gets the same object that is installed, so it can read the events while the app's
    // logic writes them.
    UiPresenter::install(p);
    return p;
}

void RecordingPresenter::uninstall()
{
    UiPresenter::install(nullptr);
}

} // namespace tavo::test
