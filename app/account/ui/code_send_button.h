#pragma once
// The "获取验证码" button of the forms that mail a code (registration, security e-mail, password,
// reset), with the resend countdown they share: 60 seconds in one-second ticks after a code went
// out, the seconds left shown on the button ("60s" .. "1s"), a spinner while the request runs.
#include "base/refresh_hub.h"

#include <QAbstractButton>
#include <QObject>

class QHBoxLayout;
class QVariantAnimation;

namespace tavo {

class AuthTextField;
class ClockTimer;

// startCodeCountdown of every code form. It stops with its owner (a closed form stops counting).
class CodeCountdown : public QObject {
    Q_OBJECT
public:
    static constexpr int kSeconds = 60;

    explicit CodeCountdown(QObject* parent = nullptr);
    // From 60 again, whether or not it was counting.
    void start();
    void stop();
    int secondsLeft() const { return m_seconds; }
    bool isCounting() const { return m_seconds > 0; }

Q_SIGNALS:
    void changed();

private:
    ClockTimer* m_timer;
    int m_seconds = 0;
};

class CodeSendButton : public QAbstractButton, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kWidth = 112;
    static constexpr int kHeight = 52;

    explicit CodeSendButton(CodeCountdown* countdown, QWidget* parent = nullptr);

    void setSending(bool sending);
    bool isSending() const { return m_sending; }
    // Asks the server to mail a code for the purpose (AuthService::sendEmailCode): the spinner
    // while the request runs, the countdown from 60 once the code went out.
    void mailCode(const QString& email, const QString& purpose, const QString& phone = QString());
    // Neither counting nor sending: a click asks for a code.
    bool isUsable() const;
    // "获取验证码" or the seconds left followed by "s".
    QString labelText() const;

    void refresh() override;
    QSize sizeHint() const override { return {kWidth, kHeight}; }

Q_SIGNALS:
    // A click while usable.
    void sendRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CodeCountdown* m_countdown;
    QVariantAnimation* m_spin;
    double m_angle = 0;
    bool m_sending = false;
};

// A code field ("6 位数字") beside its button, as the dialogs that mail a code lay them out.
struct CodeEntry {
    AuthTextField* field;
    CodeSendButton* button;
    QHBoxLayout* row;
};
CodeEntry makeCodeEntry(const QString& label, CodeCountdown* countdown);

} // namespace tavo
