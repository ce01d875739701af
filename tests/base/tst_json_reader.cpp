/*
 * Checks the JSON reading helpers: parsing with a nesting limit, typed lookups by key, dumping in
 * key order and releasing a tree. The lookups run from a table whose rows name a getter; the test
 * turns that name into a call and compares the outcome as a QVariant, where an invalid one means
 * that no value came back. The depth rows only say whether a text parses, and a refused text must
 * also leave an error message. No test relies on another's result.
 */
#include "base/json_reader.h"

#include <QtTest>

using namespace tavo;

class TstJsonReader : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void typedGetters_data();
    void typedGetters();
    void parseRejectsMalformed();
    void nestingDepthLimit_data();
    void nestingDepthLimit();
    void keepsKeyOrder();
    void releaseEmptiesAnyTree();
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
    // A real number without a fraction counts as an integer. 42.5 in the next row gives nothing,
    // since this getter does not cut digits off.
    QTest::newRow("integral-real") << R"({"k":42.0})" << "integer" << QVariant(qlonglong(42));
    QTest::newRow("fractional-real") << R"({"k":42.5})" << "integer" << QVariant();
    QTest::newRow("integer-from-text") << R"({"k":"42"})" << "integer" << QVariant();
    // This conversion does drop the fraction, towards zero: -42.9 becomes -42, not -43.
    QTest::newRow("whole-of-real") << R"({"k":-42.9})" << "whole" << QVariant(qlonglong(-42));
    QTest::newRow("whole-of-integer") << R"({"k":42})" << "whole" << QVariant(qlonglong(42));
    // 1e30 is far above the 64-bit limit of about 9.2e18. Converting such a double to an integer
    // is undefined in C++, so the range has to be checked first.
    QTest::newRow("whole-past-range") << R"({"k":1e30})" << "whole" << QVariant();
    QTest::newRow("whole-from-text") << R"({"k":"42"})" << "whole" << QVariant();
    QTest::newRow("number-int") << R"({"k":7})" << "number" << QVariant(7.0);
    QTest::newRow("number-real") << R"({"k":-0.25})" << "number" << QVariant(-0.25);
    QTest::newRow("number-bool") << R"({"k":true})" << "number" << QVariant();
    QTest::newRow("bool") << R"({"k":false})" << "boolean" << QVariant(false);
    QTest::newRow("bool-from-int") << R"({"k":1})" << "boolean" << QVariant();
    // Blanks around the number are allowed, but the rest must be numeric to the end, so "3.5x"
    // gives nothing and not 3.5.
    QTest::newRow("numeric-text") << R"({"k":" 3.5 "})" << "numberOrText" << QVariant(3.5);
    QTest::newRow("numeric-text-bad") << R"({"k":"3.5x"})" << "numberOrText" << QVariant();
    // A number read as text takes its short form, 0.1, without the further digits of the binary
    // value.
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
    // A getter that returns nothing leaves the variant invalid, which is what the rows for wrong
    // types expect. A new getter name in the table needs its own branch here.
    if (getter == "string") { if (auto v = r.string("k")) got = *v; }
    else if (getter == "integer") { if (auto v = r.integer("k")) got = qlonglong(*v); }
    else if (getter == "whole") { if (const Json* k = r.find("k")) if (auto v = json::asWholeNumber(*k)) got = qlonglong(*v); }
    else if (getter == "number") { if (auto v = r.number("k")) got = *v; }
    else if (getter == "boolean") { if (auto v = r.boolean("k")) got = *v; }
    else if (getter == "numberOrText") { if (auto v = r.numberOrNumericText("k")) got = *v; }
    else if (getter == "text") { if (auto v = r.text("k")) got = *v; }
    QCOMPARE(got, expected);
}

void TstJsonReader::parseRejectsMalformed()
{
    QVERIFY(!json::parse(QByteArray("{\"a\":")));
    // The bytes FF and FE never occur in valid UTF-8, so the string is refused although its quotes
    // match.
    QVERIFY(!json::parse(QByteArray("\"\xff\xfe\"")));
    QVERIFY(json::parse(QByteArray("[1,2]")));
    QVERIFY(json::parse(QByteArray("\"text\"")));
    JsonReader notObject(*json::parse(QByteArray("[1]")));
    QVERIFY(!notObject.isObject());
    QVERIFY(!notObject.string("k"));
}

void TstJsonReader::nestingDepthLimit_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("parses");
    const auto nested = [](int levels, char open, char close) {
        return QByteArray(levels, open) + QByteArray(levels, close);
    };
    QTest::newRow("256-lists") << nested(json::kMaxNestingDepth, '[', ']') << true;
    QTest::newRow("257-lists") << nested(json::kMaxNestingDepth + 1, '[', ']') << false;
    QByteArray objects;
    for (int i = 0; i < 300; ++i)
        objects += "{\"a\":";
    // The innermost value is a 1, and the 300 closing braces make the text well-formed, so that
    // depth is the only reason to refuse it.
    objects += "1" + QByteArray(300, '}');
    QTest::newRow("300-objects") << objects << false;
    // The 90 000-level answer that used to overflow the stack on copy or dump.
    QTest::newRow("90000-lists") << nested(90000, '[', ']') << false;
    // Brackets inside strings, also after an escaped quote, are text.
    QTest::newRow("brackets-in-strings") << QByteArray("[\"" + QByteArray(1000, '[') + "\\\"" + QByteArray(1000, '{') + "\"]") << true;
    // The string holds one escaped backslash, and the quote after it really closes the string.
    // Taking that quote as escaped would make the 300 lists look like text and miss their depth.
    QTest::newRow("escaped-backslash-ends-string") << QByteArray("[\"\\\\\"," + nested(300, '[', ']') + "]") << false;
}

void TstJsonReader::nestingDepthLimit()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, parses);
    QString error;
    const auto v = json::parse(text, &error);
    QCOMPARE(v.has_value(), parses);
    if (!parses)
        QVERIFY(!error.isEmpty());
    if (v)
        QVERIFY(!json::dump(*v).isEmpty()); // copies and dumps stay shallow
}

void TstJsonReader::keepsKeyOrder()
{
    // The keys are not in alphabetical order, so a container that sorts them would give a, m, z
    // and fail.
    auto v = json::parse(QByteArray(R"({"z":1,"a":2,"m":3})"));
    QVERIFY(v);
    QCOMPARE(json::dump(*v), QStringLiteral(R"({"z":1,"a":2,"m":3})"));
}

void TstJsonReader::releaseEmptiesAnyTree()
{
    // A decoded answer, and a value built deeper than any parse allows: both end as null, and a
    // copy taken before keeps everything.
    std::optional<Json> answer = json::parse(QByteArrayLiteral(R"({"a":[1,{"b":["x",[2,3]]}],"c":{"d":null}})"));
    QVERIFY(answer);
    // The copy is made before the release and must own its whole tree: emptying the original may
    // not reach into it.
    const Json copy = *answer;
    json::release(*answer);
    QVERIFY(answer->is_null());
    QCOMPARE(json::dump(copy), QStringLiteral(R"({"a":[1,{"b":["x",[2,3]]}],"c":{"d":null}})"));
    Json deep = Json::array();
    Json* at = &deep;
    // Each turn puts an object into the innermost list and a new list under its "k", two levels at
    // a time. With a limit of 256 that makes 306 turns and 613 levels with the root. The pointer
    // stays valid because only the innermost list grows.
    for (int i = 0; i < json::kMaxNestingDepth + 50; ++i) {
        at->push_back(Json::object());
        at = &(*at)[0]["k"];
        *at = Json::array();
    }
    json::release(deep);
    QVERIFY(deep.is_null());
}

QTEST_GUILESS_MAIN(TstJsonReader)
#include "tst_json_reader.moc"
