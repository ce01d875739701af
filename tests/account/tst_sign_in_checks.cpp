// The sign-in forms' input rules on their own: the mobile-number and e-mail forms and the fixed
// order of the registration checks (the pages' tests drive the same rules through the widgets).
#include "account/sign_in_checks.h"

#include <QtTest>

using namespace tavo;

// Runs fixed rows through isMainlandMobile, isValidEmailAccount and registrationProblem and
// compares each answer with the one in the row, without widgets or a server. The two _data methods
// fill the tables, and QtTest then calls the method of the same stem once for each row. A column's
// name and type must therefore match the QFETCH line that reads it, or the row stops the run.
class TstSignInChecks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void forms_data();
    void forms();
    void registrationOrder_data();
    void registrationOrder();
};

void TstSignInChecks::forms_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("mobile");
    QTest::addColumn<bool>("email");
    QTest::newRow("mobile") << "13800138000" << true << false;
    QTest::newRow("19x mobile") << "19912345678" << true << false;
    QTest::newRow("second digit 2") << "12800138000" << false << false;
    QTest::newRow("twelve digits") << "138001380001" << false << false;
    // The same number as the first row, in digits that QChar::isDigit accepts too, so a check
    // built on that call would let it through.
    QTest::newRow("arabic-indic digits") << QString::fromUtf8("١٣٨٠٠١٣٨٠٠٠") << false << false;
    QTest::newRow("mail") << "a.b+c@x-y.example.com" << false << true;
    QTest::newRow("capital top level") << "DEMO@TAVO.DEV" << false << true;
    QTest::newRow("digit top level") << "a@b.c0" << false << false;
    QTest::newRow("two at signs") << "a@b@c.dev" << false << false;
    QTest::newRow("blank inside") << "a b@c.dev" << false << false;
}

void TstSignInChecks::forms()
{
    QFETCH(QString, text);
    QFETCH(bool, mobile);
    QFETCH(bool, email);
    QCOMPARE(isMainlandMobile(text), mobile);
    QCOMPARE(isValidEmailAccount(text), email);
}

void TstSignInChecks::registrationOrder_data()
{
    QTest::addColumn<bool>("emailTab");
    QTest::addColumn<bool>("agree");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("problem");
    QTest::newRow("agreement hides all else") << true << false << "" << "x" << "" << "" << "请阅读并同意用户协议和隐私政策";
    QTest::newRow("length before match") << false << true << "abc" << "abcdef" << "" << "" << "密码长度至少为 6 位";
    // Six characters just meet the minimum length, so the differing last letter is the first thing
    // left to report, ahead of the missing account.
    QTest::newRow("match before account") << true << true << "abcdef" << "abcdeX" << "" << "" << "两次输入的密码不一致";
    QTest::newRow("e-mail before code") << true << true << "abcdef" << "abcdef" << "bad" << "" << "请输入正确的邮箱格式";
    QTest::newRow("phone tab ignores e-mail rules") << false << true << "abcdef" << "abcdef" << "" << "" << "请输入手机号";
    QTest::newRow("complete e-mail") << true << true << "abcdef" << "abcdef" << "a@b.cn" << "x" << "";
    // The code is empty and still nothing is reported: only the e-mail tab needs one.
    QTest::newRow("complete phone") << false << true << "abcdef" << "abcdef" << "13800138000" << "" << "";
}

void TstSignInChecks::registrationOrder()
{
    QFETCH(bool, emailTab);
    QFETCH(bool, agree);
    QFETCH(QString, password);
    QFETCH(QString, confirmation);
    QFETCH(QString, account);
    QFETCH(QString, code);
    QFETCH(QString, problem);
    RegistrationInput in;
    in.emailTab = emailTab;
    in.agreementAccepted = agree;
    in.password = password;
    in.confirmation = confirmation;
    (emailTab ? in.email : in.phone) = account;
    in.code = code;
    // No problem comes back as an empty optional, which the rows of complete forms write as an
    // empty text.
    QCOMPARE(registrationProblem(in).value_or(QString()), problem);
}

QTEST_MAIN(TstSignInChecks)
#include "tst_sign_in_checks.moc"
