/*
 * Holds the one process-wide presenter and forwards toast and overlay calls to it. A do-nothing
 * presenter fills the slot until install() and again after a null, so current() can dereference it
 * without a check.
 */
#include "base/ui_presenter.h"

namespace tavo {

namespace {
class NullPresenter : public UiPresenter {
public:
    void showToast(ToastKind, const QString&) override {}
    void showLoadingOverlay(const QString&) override {}
    void dismissLoadingOverlay(const QString&) override {}
};

std::shared_ptr<UiPresenter>& installed()
{
    static std::shared_ptr<UiPresenter> p = std::make_shared<NullPresenter>();
    return p;
}
} // namespace

UiPresenter& UiPresenter::current()
{
    return *installed();
}

void UiPresenter::install(std::shared_ptr<UiPresenter> presenter)
{
    // The previous presenter loses this owner, so a reference kept from current() may dangle after
    // a switch.
    installed() = presenter ? std::move(presenter) : std::make_shared<NullPresenter>();
}

void showToast(ToastKind kind, const QString& text)
{
    UiPresenter::current().showToast(kind, text);
}

void showLoadingOverlay(const QString& text)
{
    if (!text.isEmpty())
        UiPresenter::current().showLoadingOverlay(text);
}

void dismissLoadingOverlay(const QString& text)
{
    if (!text.isEmpty())
        UiPresenter::current().dismissLoadingOverlay(text);
}

} // namespace tavo
