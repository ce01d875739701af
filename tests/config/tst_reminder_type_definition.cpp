/*
 * Builds small JSON texts, passes them through json::parse to
 * ReminderTypeDefinition::fromConfigMap and compares the definition that comes back. Covered are
 * the defaults for absent keys, trimming, the period list with its fallback to 101, and the
 * refusal of numbers sent as text. The data-driven tests insert each row's text into a JSON
 * template, so a row holds raw JSON or a key name. The tests share no state and can run in any
 * order.
 */
#include "config/reminder_type_definition.h"
#include "base/json_reader.h"

#include <QtTest>

using namespace tavo;

class TstReminderTypeDefinition : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void periods_data();
    void periods();
    void fields();
    void malformedNumbers_data();
    void malformedNumbers();
};

void TstReminderTypeDefinition::periods_data()
{
    // Raw JSON that lands unquoted after "supportedKlts":, so a row for a JSON string has to bring
    // its own quotes, and null stands for a missing list.
    QTest::addColumn<QString>("klts");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("text, letters, number") << R"(["102","abc",102])" << QStringList{"102", "101"};
    QTest::newRow("empty list") << "[]" << QStringList{"101"};
    QTest::newRow("missing") << "null" << QStringList{"101"};
    QTest::newRow("not a list") << R"("102")" << QStringList{"101"};
    // " 103 " is trimmed to 103, so the later "103" is a repeat and is dropped. 101 is already in
    // the list and is not added a second time.
    QTest::newRow("order kept, blanks trimmed") << R"([" 103 ","101","103"])" << QStringList{"103", "101"};
    QTest::newRow("104 is daily") << "[104]" << QStringList{"101"};
}

void TstReminderTypeDefinition::periods()
{
    QFETCH(QString, klts);
    QFETCH(QStringList, expected);
    const auto d = ReminderTypeDefinition::fromConfigMap(
        *json::parse(QStringLiteral(R"({"key":"k","label":"l","supportedKlts":%1})").arg(klts)));
    QVERIFY(d);
    QCOMPARE(d->supportedKlts, expected);
}

void TstReminderTypeDefinition::fields()
{
    // An empty object still gives a definition: neither key nor label is required, and an absent
    // optional stays unset instead of becoming 0 or "".
    auto d = ReminderTypeDefinition::fromConfigMap(*json::parse(QByteArray("{}")));
    QVERIFY(d);
    QCOMPARE(d->key, QString());
    QCOMPARE(d->label, QString());
    QCOMPARE(d->category, QStringLiteral("策略与技术指标"));
    QVERIFY(!d->needsValue && !d->isIndexOnly && d->enabled);
    QVERIFY(!d->subtitle && !d->defaultValue && !d->minValue && !d->maxValue);
    QCOMPARE(d->unit, QString());
    QCOMPARE(d->supportedKlts, QStringList{"101"});

    // The flags carry near misses on purpose: "true" as text, 1 and null are not booleans, so each
    // flag keeps its default. The null defaultValue counts as absent, not as a malformed number.
    d = ReminderTypeDefinition::fromConfigMap(*json::parse(QByteArray(
        R"({"key":" sentimentSNI ","label":" 净情绪 ","subtitle":" 说明 ","category":" 指数情绪 ","needsValue":"true",)"
        R"("minValue":-100,"maxValue":100.5,"defaultValue":null,"unit":" % ","isIndexOnly":1,"enabled":null})")));
    QVERIFY(d);
    QCOMPARE(d->key, QStringLiteral("sentimentSNI"));
    QCOMPARE(d->label, QStringLiteral("净情绪"));
    QCOMPARE(d->subtitle, std::optional<QString>(QStringLiteral("说明")));
    QCOMPARE(d->category, QStringLiteral("指数情绪"));
    QVERIFY(!d->needsValue);  // only the boolean true
    QVERIFY(!d->isIndexOnly); // only the boolean true
    QVERIFY(d->enabled);      // only the boolean false disables
    QCOMPARE(d->minValue, std::optional<double>(-100));
    QCOMPARE(d->maxValue, std::optional<double>(100.5));
    QVERIFY(!d->defaultValue);
    QCOMPARE(d->unit, QStringLiteral(" % ")); // not trimmed

    d = ReminderTypeDefinition::fromConfigMap(*json::parse(QByteArray(R"({"enabled":false,"needsValue":true,"isIndexOnly":true})")));
    QVERIFY(!d->enabled && d->needsValue && d->isIndexOnly);

    // Text and parsed JSON are both accepted. The number 103 becomes the text "103", while a
    // boolean falls back to 101.
    QCOMPARE(normalizeKlinePeriod(QStringLiteral(" 102 ")), QStringLiteral("102"));
    QCOMPARE(normalizeKlinePeriod(*json::parse(QByteArray("103"))), QStringLiteral("103"));
    QCOMPARE(normalizeKlinePeriod(*json::parse(QByteArray("true"))), QStringLiteral("101"));
}

void TstReminderTypeDefinition::malformedNumbers_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("defaultValue") << "defaultValue";
    QTest::newRow("minValue") << "minValue";
    QTest::newRow("maxValue") << "maxValue";
}

void TstReminderTypeDefinition::malformedNumbers()
{
    QFETCH(QString, key);
    QString error;
    // The quoted "1.5" fails the whole definition instead of being converted or skipped, and the
    // error text has to contain the offending key.
    QVERIFY(!ReminderTypeDefinition::fromConfigMap(
        *json::parse(QStringLiteral(R"({"key":"k","label":"l","%1":"1.5"})").arg(key)), &error));
    QVERIFY(error.contains(key));
}

QTEST_GUILESS_MAIN(TstReminderTypeDefinition)
#include "tst_reminder_type_definition.moc"
