#pragma once
// The frame of the password recovery opened from the login page: a frosted card with a header
// ("找回密码" and a close button) around the reset-password content, whose success closes it.
#include "base/refresh_hub.h"
#include "widgets/ui/barrier_dialog.h"

#include <functional>

class QAbstractButton;
class QLabel;

namespace tavo {

class ForgotPasswordDialog : public BarrierDialog, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 440;
    // Makes the reset content; onSuccess closes the frame. Until the reset form is registered,
    // the frame shows where to get help instead.
    using ContentFactory = std::function<QWidget*(std::function<void()> onSuccess)>;
    static void setContentFactory(ContentFactory factory);

    explicit ForgotPasswordDialog(QWidget* context);
    QAbstractButton* closeButton() const { return m_close; }
    QWidget* content() const { return m_content; }
    void refresh() override;

private:
    QAbstractButton* m_close;
    QWidget* m_content;
    QWidget* m_card;
};

ForgotPasswordDialog* showForgotPasswordDialog(QWidget* context);

} // namespace tavo
