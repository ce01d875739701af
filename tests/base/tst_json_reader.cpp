#include "base/json_reader.h"

#include <QtTest>

using namespace tavo;

class TstJsonReader : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void typedGetters_data();
    void typedGetters();
    void parseRejectsMalformed();
    void keepsKeyOrder();
};

void TstJsonReader::typedGetters_data()
{
    QTest::addColumn<QString>("doc");
    QTest::addColumn<QString>("getter");
    QTest::addColumn<QVariant>("expected"); // invalid QVariant: nothing

    QTest::newRow("string") << R"({"k":"abc"})" << "string" << QVariant(QStringLiteral("abc"));
    QTest::newRow("string-from-number") << R"({"k":5})" << "string" << QVariant();
    QTest::newRow("absent") << R"({})" << "string" << QVariant();
    QTest::newRow("null") << R"({"k":null})" << "integer" << QVariant();
    QTest::newRow("integer") << R"({"k":42})" << "integer" << QVariant(qlonglong(42));
    QTest::newRow("integral-real") << R"({"k":42.0})" << "integer" << QVariant(qlonglong(42));
    QTest::newRow("fractional-real") << R"({"k":42.5})" << "integer" << QVariant();
    QTest::newRow("integer-from-text") << R"({"k":"42"})" << "integer" << QVariant();
    QTest::newRow("number-int") << R"({"k":7})" << "number" << QVariant(7.0);
    QTest::newRow("number-real") << R"({"k":-0.25})" << "number" << QVariant(-0.25);
    QTest::newRow("number-bool") << R"({"k":true})" << "number" << QVariant();
    QTest::newRow("bool") << R"({"k":false})" << "boolean" << QVariant(false);
    QTest::newRow("bool-from-int") << R"({"k":1})" << "boolean" << QVariant();
    QTest::newRow("numeric-text") << R"({"k":" 3.5 "})" << "numberOrText" << QVariant(3.5);
    QTest::newRow("numeric-text-bad") << R"({"k":"3.5x"})" << "numberOrText" << QVariant();
    QTest::newRow("text-real") << R"({"k":0.1})" << "text" << QVariant(QStringLiteral("0.1"));
    QTest::newRow("text-int") << R"({"k":600519})" << "text" << QVariant(QStringLiteral("600519"));
}

void TstJsonReader::typedGetters()
{
    QFETCH(QString, doc);
    QFETCH(QString, getter);
    QFETCH(QVariant, expected);
    auto parsed = json::parse(doc);
    QVERIFY(parsed);
    JsonReader r(*parsed);
    QVariant got;
    if (getter == "string") { if (auto v = r.string("k")) got = *v; }
    else if (getter == "integer") { if (auto v = r.integer("k")) got = qlonglong(*v); }
    else if (getter == "number") { if (auto v = r.number("k")) got = *v; }
    else if (getter == "boolean") { if (auto v = r.boolean("k")) got = *v; }
    else if (getter == "numberOrText") { if (auto v = r.numberOrNumericText("k")) got = *v; }
    else if (getter == "text") { if (auto v = r.text("k")) got = *v; }
    QCOMPARE(got, expected);
}

void TstJsonReader::parseRejectsMalformed()
{
    QVERIFY(!json::parse(QByteArray("{\"a\":")));
    QVERIFY(!json::parse(QByteArray("\"\xff\xfe\"")));
    QVERIFY(json::parse(QByteArray("[1,2]")));
    QVERIFY(json::parse(QByteArray("\"text\"")));
    JsonReader notObject(*json::parse(QByteArray("[1]")));
    QVERIFY(!notObject.isObject());
    QVERIFY(!notObject.string("k"));
}

void TstJsonReader::keepsKeyOrder()
{
    auto v = json::parse(QByteArray(R"({"z":1,"a":2,"m":3})"));
    QVERIFY(v);
    QCOMPARE(json::dump(*v), QStringLiteral(R"({"z":1,"a":2,"m":3})"));
}

QTEST_GUILESS_MAIN(TstJsonReader)
#include "tst_json_reader.moc"
