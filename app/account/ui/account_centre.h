#pragma once
// "个人中心": who is signed in (avatar, name, account, registration date), the ways to the security
// e-mail and password dialogs, to the support centre and to the two legal documents. It follows
// the user record: every change of it rebuilds the info card and plays its fade again.
#include "account/ui/account_card_dialog.h"

#include <functional>

class QAbstractButton;
class QGraphicsOpacityEffect;
class QLabel;
class QVariantAnimation;

namespace tavo {

class MaterialIconLabel;
class TextLink;
class UserAvatar;

// What the account centre opens of the screens above it (the shell fills them in).
struct AccountCentreLinks {
    std::function<void(QWidget* context)> openSupportCenter;
    // 0: the disclaimer, 1: the risk notice.
    std::function<void(QWidget* context, int document)> openLegalDocument;
};

class AccountCenter : public AccountCardDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 560;
    static constexpr int kInfoFadeMs = 400;

    AccountCenter(QWidget* context, AccountCentreLinks links);

    QWidget* infoCard() const { return m_info; }
    UserAvatar* avatar() const { return m_avatar; }
    QLabel* displayNameLabel() const { return m_name; }
    QLabel* accountLineLabel() const { return m_account; }
    QLabel* registrationLabel() const { return m_registered; }
    QAbstractButton* securityEmailEntry() const { return m_emailEntry; }
    QAbstractButton* passwordEntry() const { return m_passwordEntry; }
    QAbstractButton* feedbackEntry() const { return m_feedback; }
    TextLink* disclaimerLink() const { return m_disclaimer; }
    TextLink* riskNoticeLink() const { return m_risk; }
    // How often the info card has faded in (once at opening, once per record change).
    int infoFadeRuns() const { return m_fadeRuns; }
    bool infoFading() const;

protected:
    void refreshContent() override;

private:
    void replayInfoFade();

    AccountCentreLinks m_links;
    QWidget* m_info;
    UserAvatar* m_avatar;
    QLabel* m_name;
    QLabel* m_account;
    QLabel* m_registered;
    MaterialIconLabel* m_historyIcon;
    QAbstractButton* m_emailEntry;
    QAbstractButton* m_passwordEntry;
    QAbstractButton* m_feedback;
    QLabel* m_agreePrefix;
    QLabel* m_agreeAnd;
    TextLink* m_disclaimer;
    TextLink* m_risk;
    QGraphicsOpacityEffect* m_fade = nullptr;
    QVariantAnimation* m_fadeAnimation;
    int m_fadeRuns = 0;
};

AccountCenter* showAccountCentreDialog(QWidget* context, AccountCentreLinks links);

} // namespace tavo
