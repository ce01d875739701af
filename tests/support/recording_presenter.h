#pragma once
// A presenter that records what logic asked to show, with the clock seam's monotonic time.
#include "base/ui_presenter.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <memory>

namespace tavo::test {

class RecordingPresenter : public UiPresenter {
public:
    enum class What { Toast, ShowOverlay, DismissOverlay };
    struct Event {
        What what;
        ToastKind kind;
        QString text;
        std::int64_t atMs; // Clock::instance().monotonicMs()
    };

    void showToast(ToastKind kind, const QString& text) override;
    void showLoadingOverlay(const QString& text) override;
    void dismissLoadingOverlay(const QString& text) override;

    QList<Event> events;
    QStringList toasts() const;  // texts of toasts in order
    QList<Event> overlayEvents() const;
    bool overlayShown() const;   // shown more often than dismissed
    void clear() { events.clear(); }

    // Creates one and installs it; uninstalled when the returned pointer's owner calls uninstall().
    static std::shared_ptr<RecordingPresenter> install();
    static void uninstall();
};

} // namespace tavo::test
