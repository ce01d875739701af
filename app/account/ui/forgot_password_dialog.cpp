#include "account/ui/forgot_password_dialog.h"

#include "widgets/ui/icon_button.h"
#include "widgets/ui/frosted_card.h"
#include "widgets/ui/dialog_header.h"
#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/material_icon.h"
#include "widgets/ui/overlay_host.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tavo {

namespace {
ForgotPasswordDialog::ContentFactory& factory()
{
    static ForgotPasswordDialog::ContentFactory f;
    return f;
}

// Stands in for the reset form until it is built: where a user who forgot the password gets help.
class ResetStandIn : public QLabel, public Refreshable {
public:
    ResetStandIn() : QLabel()
    {
        setObjectName(QStringLiteral("resetPasswordStandIn"));
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setAlignment(Qt::AlignCenter);
        setMinimumHeight(120);
        RefreshHub::instance().add(this, this);
        refresh();
    }
    void refresh() override
    {
        const ThemeTokens& t = ThemeTokens::current();
        setFont(t.bodyFont(14));
        setInk(this, t.textMuted);
        setText(localizeText(QStringLiteral("通过安全邮箱重置密码的功能即将开放。\n如需立即找回账号，请联系官方客服。")));
    }
};
} // namespace

void ForgotPasswordDialog::setContentFactory(ContentFactory f)
{
    factory() = std::move(f);
}

ForgotPasswordDialog::ForgotPasswordDialog(QWidget* context)
    : BarrierDialog(context, BarrierOptions{QColor(0, 0, 0, 153), QStringLiteral("Dismiss"), 250, true, std::nullopt})
{
    setObjectName(QStringLiteral("ForgotPasswordDialog"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 24, 16, 24);
    auto* card = new FrostedCard(20, this);
    card->setFillOpacity(0.85, 0.6);
    m_card = card;
    const QWidget* host = overlayHostWindow(context);
    card->setFixedWidth(qMin(kMaxWidth, (host ? host->width() : 1440) - 32));
    outer->addWidget(card);
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(24, 20, 18, 24);
    col->setSpacing(16);
    auto* header = new DialogHeader("lock_reset", [] { return ThemeTokens::current().primary; },
                                          QStringLiteral("找回密码"), QStringLiteral("关闭"), card);
    m_close = header->closeButton();
    connect(header, &DialogHeader::closeRequested, this, [this] { dismiss(); });
    col->addWidget(header);
    auto onSuccess = [self = QPointer<ForgotPasswordDialog>(this)] {
        if (self)
            self->closeWithResult(QDialog::Accepted);
    };
    m_content = factory() ? factory()(onSuccess) : new ResetStandIn;
    m_content->setParent(card);
    col->addWidget(m_content);
    setAnimatedWidget(card);
    RefreshHub::instance().add(this, this);
    refresh();
}

void ForgotPasswordDialog::refresh()
{
    m_card->update();
}

ForgotPasswordDialog* showForgotPasswordDialog(QWidget* context)
{
    auto* dialog = new ForgotPasswordDialog(context);
    dialog->present();
    return dialog;
}

} // namespace tavo
