#pragma once
// Registration with a mobile number and a password, or with an e-mail address confirmed by a
// mailed 6-digit code and a password, after the user accepted the agreement and the privacy
// policy. A successful registration signs in and replaces every page with the main shell.
#include "account/ui/login_background.h"

class QAbstractButton;
class QCheckBox;
class QLabel;
class QStackedWidget;

namespace tavo {

class AuthTextField;
class CodeCountdown;
class CodeSendButton;
class IconButton;
class SegmentedTabs;
class ShakeOnError;
class SubmitButton;
class TextLink;

class RegisterPage : public LoginBackground {
    Q_OBJECT
public:
    static constexpr int kCardWidth = 440;

    explicit RegisterPage(QWidget* parent = nullptr);
    ~RegisterPage() override;

    void sendCode();
    void submit();
    void setTab(int tab);

    int tab() const { return m_tab; }
    int countdownSeconds() const;
    bool isSendingCode() const;
    bool isSubmitting() const { return m_submitting; }
    QString codeButtonText() const;
    bool codeButtonEnabled() const;

    SegmentedTabs* tabs() const { return m_tabs; }
    AuthTextField* phoneField() const { return m_phone; }
    AuthTextField* emailField() const { return m_email; }
    AuthTextField* codeField() const { return m_code; }
    AuthTextField* passwordField() const { return m_password; }
    AuthTextField* confirmField() const { return m_confirm; }
    QAbstractButton* codeButton() const;
    QCheckBox* agreementBox() const { return m_agreement; }
    ShakeOnError* agreementShake() const { return m_shake; }
    SubmitButton* submitButton() const { return m_submit; }
    IconButton* backButton() const { return m_back; }
    TextLink* agreementLink() const { return m_agreementLink; }
    TextLink* privacyLink() const { return m_privacyLink; }
    QLabel* countdownNote() const { return m_note; }

    void refresh() override;

private:
    void close();

    int m_tab = 0;
    bool m_submitting = false;
    bool m_showPassword = false;
    CodeCountdown* m_countdown;
    IconButton* m_back;
    QLabel* m_join;
    QLabel* m_subtitle;
    SegmentedTabs* m_tabs;
    QStackedWidget* m_sections;
    AuthTextField* m_phone;
    AuthTextField* m_email;
    AuthTextField* m_code;
    CodeSendButton* m_codeButton;
    QLabel* m_note;
    AuthTextField* m_password;
    IconButton* m_eye;
    AuthTextField* m_confirm;
    QCheckBox* m_agreement;
    ShakeOnError* m_shake;
    QLabel* m_agreeText;
    QLabel* m_andText;
    TextLink* m_agreementLink;
    TextLink* m_privacyLink;
    SubmitButton* m_submit;
};

} // namespace tavo
