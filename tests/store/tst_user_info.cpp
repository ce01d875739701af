// The user record: reading server and stored maps, its JSON form and copyWith.
#include "store/user_info.h"

#include <QtTest>

using namespace tavo;

// Checks how a user record is read from a JSON map, written back as JSON, stored as text and
// copied with changes. The fromMap rows run JSON bytes through the parser and then
// UserInfo::fromMap, together with a flag that decides hasPassword when the map does not. The
// stored-text rows go through fromJsonText and back through toJsonText. The tests share no state,
// so they can run in any order.
class TstUserInfo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fromMap_data();
    void fromMap();
    void jsonFormHasAllKeysInOrder();
    void storedTextRoundTrip_data();
    void storedTextRoundTrip();
    void copyWithKeepsFixedFields();
};

void TstUserInfo::fromMap_data()
{
    QTest::addColumn<QByteArray>("map");
    QTest::addColumn<bool>("passwordKnown");
    QTest::addColumn<qint64>("id");
    QTest::addColumn<bool>("hasPassword");
    QTest::addColumn<bool>("feishuEnabled");
    QTest::addColumn<QString>("phone");

    // Text is accepted for the id but not for the flag: "42" becomes 42, while "true" in quotes is
    // not the literal true and gives false, even with passwordKnown set.
    QTest::newRow("id-as-text-hasPassword-as-text") << QByteArray(R"({"id":"42","hasPassword":"true"})") << true << qint64(42) << false << false << "";
    QTest::newRow("password-hash") << QByteArray(R"({"id":7,"passwordHash":"x1"})") << false << qint64(7) << true << false << "";
    QTest::newRow("empty-password-hash-known") << QByteArray(R"({"passwordHash":""})") << true << qint64(0) << true << false << "";
    // With neither hasPassword nor passwordHash in the map, the caller's passwordKnown is the
    // answer: this row gives true, the next one false for the same map.
    QTest::newRow("neither-gives-known") << QByteArray(R"({"id":1})") << true << qint64(1) << true << false << "";
    QTest::newRow("neither-unknown") << QByteArray(R"({"id":1})") << false << qint64(1) << false << false << "";
    QTest::newRow("has-password-wins-over-hash") << QByteArray(R"({"hasPassword":false,"passwordHash":"x"})") << true << qint64(0) << false << false << "";
    // The key being there is enough to overrule passwordKnown: null reads as false, not as a
    // missing key.
    QTest::newRow("has-password-null") << QByteArray(R"({"hasPassword":null})") << true << qint64(0) << false << false << "";
    QTest::newRow("bool-only-literal-true") << QByteArray(R"({"feishuEnabled":1})") << false << qint64(0) << false << false << "";
    QTest::newRow("bool-true") << QByteArray(R"({"feishuEnabled":true})") << false << qint64(0) << false << true << "";
    QTest::newRow("unparsable-id") << QByteArray(R"({"id":"abc"})") << false << qint64(0) << false << false << "";
    // 13800000000 does not fit in 32 bits, so the number has to reach the text with all its digits
    // and no exponent.
    QTest::newRow("numeric-phone") << QByteArray(R"({"phone":13800000000})") << false << qint64(0) << false << false << "13800000000";
    QTest::newRow("null-phone") << QByteArray(R"({"phone":null,"password":"ignored"})") << false << qint64(0) << false << false << "";
}

void TstUserInfo::fromMap()
{
    QFETCH(QByteArray, map);
    QFETCH(bool, passwordKnown);
    QFETCH(qint64, id);
    QFETCH(bool, hasPassword);
    QFETCH(bool, feishuEnabled);
    QFETCH(QString, phone);
    // The parse result is dereferenced unchecked, so each row must hold valid JSON.
    const UserInfo u = UserInfo::fromMap(*json::parse(map), passwordKnown);
    QCOMPARE(u.id, id);
    QCOMPARE(u.hasPassword, hasPassword);
    QCOMPARE(u.feishuEnabled, feishuEnabled);
    QCOMPARE(u.phone, phone);
}

void TstUserInfo::jsonFormHasAllKeysInOrder()
{
    const Json m = UserInfo{}.toMap();
    QStringList keys;
    for (auto it = m.begin(); it != m.end(); ++it)
        keys << QString::fromStdString(it.key());
    // The expected order is not alphabetical, so a map type that sorts its keys fails here too.
    QCOMPARE(keys, (QStringList{"id", "phone", "email", "nickname", "avatarUrl", "createdAt", "feishuWebhook", "feishuEnabled",
                                "weworkWebhook", "weworkEnabled", "dingtalkWebhook", "dingtalkEnabled", "customWebhook",
                                "customEnabled", "weworkAppUserid", "weworkAppEnabled", "hasPassword", "auctionPushEnabled"}));
    // The search is case-sensitive and ends on the closing quote, so "hasPassword" with its
    // capital P does not match, while a plain "password" key would.
    QVERIFY(!json::dump(m).contains(QStringLiteral("password\"")));
}

void TstUserInfo::storedTextRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("readable");
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blank") << "  " << false;
    QTest::newRow("garbage") << "{not json" << false;
    QTest::newRow("list") << "[1]" << false;
    QTest::newRow("object") << R"({"id":3,"email":"a@b.cn","hasPassword":true})" << true;
}

void TstUserInfo::storedTextRoundTrip()
{
    QFETCH(QString, text);
    QFETCH(bool, readable);
    const auto u = UserInfo::fromJsonText(text);
    QCOMPARE(u.has_value(), readable);
    // Unreadable rows end here; readable ones must survive writing and reading again with equal
    // fields.
    if (u)
        QCOMPARE(UserInfo::fromJsonText(u->toJsonText()), u);
}

void TstUserInfo::copyWithKeepsFixedFields()
{
    UserInfo u;
    u.id = 5;
    u.nickname = QStringLiteral("昵称");
    u.avatarUrl = QStringLiteral("https://a/b.png");
    u.createdAt = QStringLiteral("2024-01-01");
    u.auctionPushEnabled = true;
    u.phone = QStringLiteral("138");
    UserInfoChanges c;
    c.email = QStringLiteral("new@x.cn");
    c.hasPassword = true;
    c.weworkAppEnabled = true;
    const UserInfo v = u.copyWith(c);
    QCOMPARE(v.email, QStringLiteral("new@x.cn"));
    QVERIFY(v.hasPassword);
    QVERIFY(v.weworkAppEnabled);
    // The change set leaves phone unset, and an unset field keeps the old value instead of
    // clearing it.
    QCOMPARE(v.phone, QStringLiteral("138"));
    QCOMPARE(v.id, qint64(5));
    QCOMPARE(v.nickname, u.nickname);
    QCOMPARE(v.avatarUrl, u.avatarUrl);
    QCOMPARE(v.createdAt, u.createdAt);
    QVERIFY(v.auctionPushEnabled);
    QCOMPARE(u.email, QString()); // the original is untouched
}

// No widgets are used, so the test runs without a GUI application or a display.
QTEST_GUILESS_MAIN(TstUserInfo)
#include "tst_user_info.moc"
