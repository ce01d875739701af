#pragma once
// What logic shows without knowing widgets: toasts and the one loading overlay. The GUI installs
// its presenter at start-up; tests install a recording one. Until then nothing is shown.
#include <QString>
#include <memory>

namespace tavo {

enum class ToastKind { Success, Error, Warning, Info };

class UiPresenter {
public:
    virtual ~UiPresenter() = default;
    virtual void showToast(ToastKind kind, const QString& text) = 0;
    virtual void showLoadingOverlay(const QString& text) = 0;
    virtual void dismissLoadingOverlay(const QString& text) = 0;

    // The installed presenter, or a no-op one.
    static UiPresenter& current();
    // nullptr restores the no-op presenter.
    static void install(std::shared_ptr<UiPresenter> presenter);
};

void showToast(ToastKind kind, const QString& text);
// Both do nothing for an empty text.
void showLoadingOverlay(const QString& text);
void dismissLoadingOverlay(const QString& text);

} // namespace tavo
