#pragma once
// "人工客服核验重置": for a user whose account has no security e-mail, or who cannot read it, the
// way to the support team's manual verification: what to send, the support address, and a letter
// already addressed and headed in the mail program (or the address copied when there is none).
#include "account/ui/account_card_dialog.h"

#include <QString>
#include <QUrl>

class QAbstractButton;
class QLabel;

namespace tavo {

class GradientButton;

// The support team's address, shown, copied and written to here.
QString supportEmailAddress();
// mailto: the support address with the subject and the three lines to fill in.
QUrl supportVerificationMailto();

class SupportVerificationSheet : public AccountCardDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 420;

    explicit SupportVerificationSheet(QWidget* context);

    // "写信": the letter in the mail program, else the address on the clipboard.
    void writeLetter();
    void copyAddress();

    QAbstractButton* copyButton() const;
    QAbstractButton* writeButton() const;
    QAbstractButton* acknowledgeButton() const;
    QLabel* addressLabel() const { return m_address; }

protected:
    void refreshContent() override;

private:
    QLabel* m_intro;
    QLabel* m_address;
    QLabel* m_caption;
    class AccountNoticeBox* m_needed;
    QList<QLabel*> m_neededLines;
    GradientButton* m_copy;
    GradientButton* m_write;
    GradientButton* m_ack;
};

SupportVerificationSheet* showSupportVerificationSheet(QWidget* context);

} // namespace tavo
