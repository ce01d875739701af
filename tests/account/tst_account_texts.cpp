// What the account screens derive from the user record: the masked e-mail and phone, the
// registration date, and the account centre's lines over sample records.
#include "account/account_texts.h"
#include "account/masked_email.h"
#include "text/language_controller.h"

#include <QtTest>

using namespace tavo;

// Compares maskedEmail, maskedPhone, accountDateText and accountCentreTexts with literal expected
// strings. The _data slots fill tables, and Qt Test runs the slot of the same name once for each
// row. The script preference of the LanguageController singleton is the state the slots share: it
// is set to simplified once at the start, and the slot that switches it to traditional has to
// switch it back.
class TstAccountTexts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void maskedEmailForms_data();
    void maskedEmailForms();
    void maskedPhoneForms_data();
    void maskedPhoneForms();
    void dateText_data();
    void dateText();
    void centreTexts_data();
    void centreTexts();
    void centreTextsInTraditionalScript();
};

void TstAccountTexts::initTestCase()
{
    LanguageController::instance().setScriptPreference(ScriptPreference::Simplified);
}

void TstAccountTexts::maskedEmailForms_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("masked");
    QTest::newRow("empty") << "" << "";
    // A local part of one or two characters is kept whole and followed by three asterisks. From
    // three characters on only the first and last remain, so demo becomes d***o.
    QTest::newRow("one-character local part") << "a@tavo.dev" << "a***@tavo.dev";
    QTest::newRow("two-character local part") << "ab@tavo.dev" << "ab***@tavo.dev";
    QTest::newRow("empty local part") << "@tavo.dev" << "***@tavo.dev";
    QTest::newRow("three characters") << "abc@tavo.dev" << "a***c@tavo.dev";
    QTest::newRow("long") << "demo@tavo.dev" << "d***o@tavo.dev";
    // Masking needs exactly one at sign; with none or with two the text comes back unchanged.
    QTest::newRow("no at sign") << "demo.tavo.dev" << "demo.tavo.dev";
    QTest::newRow("two at signs") << "a@b@tavo.dev" << "a@b@tavo.dev";
}

void TstAccountTexts::maskedEmailForms()
{
    QFETCH(QString, email);
    QFETCH(QString, masked);
    QCOMPARE(maskedEmail(email), masked);
}

void TstAccountTexts::maskedPhoneForms_data()
{
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("masked");
    QTest::newRow("empty") << "" << "";
    // Masking starts at eleven characters, so ten are still shown in full.
    QTest::newRow("ten characters stay") << "1380013800" << "1380013800";
    QTest::newRow("eleven") << "13800138000" << "138 **** 8000";
    // Indexes 0 to 2 and everything from index 7 are kept, and the four characters between give
    // way to the asterisks: 138, then 0013 dropped, then 80001.
    QTest::newRow("twelve keep all from index 7") << "138001380001" << "138 **** 80001";
    // The plus sign and country code count as ordinary characters, so +86 fills the first three
    // places and 1380 is what disappears.
    QTest::newRow("with country code") << "+8613800138000" << "+86 **** 0138000";
}

void TstAccountTexts::maskedPhoneForms()
{
    QFETCH(QString, phone);
    QFETCH(QString, masked);
    QCOMPARE(maskedPhone(phone), masked);
}

void TstAccountTexts::dateText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("empty") << "" << "未知";
    QTest::newRow("blanks") << "   " << "未知";
    // The T becomes a blank and the text is cut to sixteen characters. No time zone is applied:
    // the Z is dropped and 09:30 stays 09:30.
    QTest::newRow("ISO date-time cut after the minutes") << "2024-03-18T09:30:00.000Z" << "2024-03-18 09:30";
    QTest::newRow("server form") << "2024-03-18 09:30:59" << "2024-03-18 09:30";
    QTest::newRow("exactly sixteen") << "2024-03-18 09:30" << "2024-03-18 09:30";
    QTest::newRow("date alone stays whole") << "2024-03-18" << "2024-03-18";
    QTest::newRow("blanks around") << "  2024-03-18T09:30:00  " << "2024-03-18 09:30";
    // The text is not empty on entry, so 未知 is not chosen; the blank left by the replacement is
    // then trimmed away.
    QTest::newRow("a lone T is blank after the replacement") << "T" << "";
}

void TstAccountTexts::dateText()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(accountDateText(text), shown);
}

void TstAccountTexts::centreTexts_data()
{
    QTest::addColumn<bool>("hasRecord");
    QTest::addColumn<QString>("nickname");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("email");
    QTest::addColumn<bool>("hasPassword");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("accountLine"); // "-": none
    QTest::addColumn<QString>("emailEntry");
    QTest::addColumn<QString>("passwordEntry");
    QTest::newRow("nobody signed in") << false << "" << "" << "" << false << "未登录" << "-" << "绑定安全邮箱" << "设置密码";
    // An empty record gives the same texts as no record, apart from the registration line, which
    // centreTexts works out from hasRecord.
    QTest::newRow("blank record") << true << "" << "" << "" << false << "未登录" << "-" << "绑定安全邮箱" << "设置密码";
    // Without a nickname the masked phone serves as the name, ahead of the e-mail, and there is no
    // account line.
    QTest::newRow("phone and e-mail, no nickname")
        << true << "" << "13800138000" << "demo@tavo.dev" << true << "138 **** 8000" << "-" << "安全邮箱: d***o@tavo.dev" << "修改密码";
    QTest::newRow("e-mail alone") << true << "" << "" << "ab@tavo.dev" << true << "ab***@tavo.dev" << "-" << "安全邮箱: ab***@tavo.dev"
                                  << "修改密码";
    QTest::newRow("nickname without phone or e-mail") << true << "演示用户" << "" << "" << false << "演示用户" << "-" << "绑定安全邮箱"
                                                      << "设置密码";
    QTest::newRow("nickname and e-mail") << true << "演示用户" << "" << "demo@tavo.dev" << false << "演示用户"
                                         << "账号: d***o@tavo.dev" << "安全邮箱: d***o@tavo.dev" << "设置密码";
    QTest::newRow("nickname, phone and e-mail: the phone first")
        << true << "演示用户" << "13800138000" << "demo@tavo.dev" << true << "演示用户" << "账号: 138 **** 8000"
        << "安全邮箱: d***o@tavo.dev" << "修改密码";
}

void TstAccountTexts::centreTexts()
{
    QFETCH(bool, hasRecord);
    QFETCH(QString, nickname);
    QFETCH(QString, phone);
    QFETCH(QString, email);
    QFETCH(bool, hasPassword);
    QFETCH(QString, name);
    QFETCH(QString, accountLine);
    QFETCH(QString, emailEntry);
    QFETCH(QString, passwordEntry);
    // Stays without a value when hasRecord is false, so that row passes no record at all and not
    // an empty one.
    std::optional<UserInfo> user;
    if (hasRecord) {
        UserInfo u;
        u.nickname = nickname;
        u.phone = phone;
        u.email = email;
        u.hasPassword = hasPassword;
        // The same for each record, so the expected registration line depends on hasRecord alone.
        u.createdAt = QStringLiteral("2024-03-18T09:30:00");
        user = u;
    }
    const AccountCentreTexts t = accountCentreTexts(user);
    QCOMPARE(t.displayName, name);
    QCOMPARE(t.accountLine.value_or(QStringLiteral("-")), accountLine);
    QCOMPARE(t.registrationLine, hasRecord ? QStringLiteral("注册于: 2024-03-18 09:30") : QStringLiteral("注册于: 未知"));
    QCOMPARE(t.securityEmailEntry, emailEntry);
    QCOMPARE(t.passwordEntry, passwordEntry);
    QCOMPARE(t.emailBound, !email.isEmpty());
    QCOMPARE(t.hasPassword, hasPassword);
}

// The wording converts; names and addresses stay as the user wrote them.
void TstAccountTexts::centreTextsInTraditionalScript()
{
    LanguageController::instance().setScriptPreference(ScriptPreference::Traditional);
    UserInfo u;
    u.nickname = QStringLiteral("国泰君安");
    u.email = QStringLiteral("demo@tavo.dev");
    const AccountCentreTexts t = accountCentreTexts(u);
    // Switched back before the first comparison, because a failing QCOMPARE returns at once and
    // would leave the shared controller in traditional script.
    LanguageController::instance().setScriptPreference(ScriptPreference::Simplified);
    // Converted, this name would begin with 國, so a conversion applied to user text would show
    // here.
    QCOMPARE(t.displayName, QStringLiteral("国泰君安"));
    QCOMPARE(t.accountLine.value_or(QString()), QStringLiteral("帳號: d***o@tavo.dev"));
    // createdAt was never set, hence 未知, which is written alike in both scripts.
    QCOMPARE(t.registrationLine, QStringLiteral("註冊於: 未知"));
    QCOMPARE(t.passwordEntry, QStringLiteral("設定密碼"));
}

QTEST_MAIN(TstAccountTexts)
#include "tst_account_texts.moc"
