// The fast parser of large answers gives exactly the values of the reader's parser (number kinds,
// key order, repeated keys), falls back to it for what it cannot settle, and refuses nesting
// deeper than its limit.
#include "base/json_fast_parse.h"
#include "base/json_reader.h"

#include <nlohmann/json.hpp>
#include <QtTest>

using namespace tavo;

namespace {

// Copies the text into a buffer with at least 64 spare bytes and passes the room behind the text
// as a separate number, so that the parser can tell how far past the end it may read.
std::optional<Json> fast(const QByteArray& text, QString* error = nullptr)
{
    QByteArray padded = text;
    padded.reserve(text.size() + 64);
    return json::parseFast(padded.constData(), std::size_t(padded.size()), std::size_t(padded.capacity() - padded.size()),
                           error);
}

// Value, type and key order, as text with the type of every number.
QString shape(const Json& v)
{
    switch (v.type()) {
    case Json::value_t::object: {
        QStringList parts;
        // The members are walked in stored order, so two objects with the same members in another
        // order give different texts.
        for (const auto& [k, item] : v.items())
            parts << QString::fromStdString(k) + QLatin1Char(':') + shape(item);
        return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
    }
    case Json::value_t::array: {
        QStringList parts;
        for (const Json& item : v)
            parts << shape(item);
        return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    // The suffix shows the stored kind, which equality of Json values ignores: 1 and 1.0 compare
    // equal there. Here 7 gives "7u", -7 gives "-7i" and 1.5 gives "1.5f".
    case Json::value_t::number_unsigned: return QString::fromStdString(v.dump()) + QStringLiteral("u");
    case Json::value_t::number_integer: return QString::fromStdString(v.dump()) + QStringLiteral("i");
    case Json::value_t::number_float: return QString::fromStdString(v.dump()) + QStringLiteral("f");
    default: return QString::fromStdString(v.dump());
    }
}

// nested(3) is "[[[]]]": the depth counts every list, the empty innermost one included.
QByteArray nested(int depth)
{
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

} // namespace

// Except for the nesting limit, expected results are not written out: each text also goes through
// Json::parse, and its value or its error message is the measure.
class TstJsonFastParse : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sameAsTheReader_data();
    void sameAsTheReader();
    void refusedAsByTheReader_data();
    void refusedAsByTheReader();
    void nestingLimit_data();
    void nestingLimit();
    void withoutPadding();
};

void TstJsonFastParse::sameAsTheReader_data()
{
    QTest::addColumn<QByteArray>("text");
    // The long integers sit at the edges of the 64-bit kinds: the largest signed one, the next,
    // which fits only unsigned, the largest unsigned one and the smallest signed one.
    QTest::newRow("kinds of numbers") << QByteArray(R"([0,7,-7,1.0,1.5,-0.0,1e2,1E-2,9223372036854775807,9223372036854775808,18446744073709551615,-9223372036854775808])");
    // Each number is one past the 64-bit range, where Json::parse falls back to a floating-point
    // value.
    QTest::newRow("beyond 64 bits (reader's parser)") << QByteArray("[18446744073709551616,-9223372036854775809]");
    QTest::newRow("key order") << QByteArray(R"({"z":1,"a":{"y":true,"b":null},"m":"x"})");
    QTest::newRow("repeated key: first place, last value") << QByteArray(R"({"a":1,"b":2,"a":{"c":3}})");
    // k5 must keep its sixth place and end as 55, with no eleventh member.
    QTest::newRow("many keys, one repeated") << QByteArray(R"({"k0":0,"k1":1,"k2":2,"k3":3,"k4":4,"k5":5,"k6":6,"k7":7,"k8":8,"k9":9,"k5":55})");
    // In the raw literal the escapes reach the parser unresolved. They cover a surrogate pair that
    // makes one character, and a zero character inside a string, which must not end it.
    QTest::newRow("strings") << QByteArray(R"(["平安银行","\u00e9\ud83d\ude00","a\u0000b","\"\\\/\b\f\n\r\t"])");
    QTest::newRow("byte order mark (reader's parser)") << QByteArray("\xEF\xBB\xBF{\"a\":1}");
    QTest::newRow("scalar root") << QByteArray("  42 ");
    QTest::newRow("empty containers") << QByteArray(R"({"a":[],"b":{}})");
}

void TstJsonFastParse::sameAsTheReader()
{
    QFETCH(QByteArray, text);
    const Json expected = Json::parse(text.constBegin(), text.constEnd());
    QString error;
    const auto got = fast(text, &error);
    QVERIFY2(got.has_value(), qPrintable(error));
    QCOMPARE(shape(*got), shape(expected));
    QCOMPARE(got->dump(), expected.dump());
}

void TstJsonFastParse::refusedAsByTheReader_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("lone high surrogate") << QByteArray(R"(["\ud800"])");
    QTest::newRow("lone low surrogate") << QByteArray(R"(["\udc00"])");
    QTest::newRow("raw control character") << QByteArray("[\"a\x01\"]");
    // These three bytes would encode the surrogate U+D800, which UTF-8 does not allow.
    QTest::newRow("invalid UTF-8") << QByteArray("[\"\xED\xA0\x80\"]");
    QTest::newRow("trailing comma") << QByteArray("[1,]");
    QTest::newRow("leading zero") << QByteArray("[01]");
    // The largest double is about 1.8e308, so this well-formed number has no finite value.
    QTest::newRow("overflowing real") << QByteArray("[1e400]");
    QTest::newRow("trailing text") << QByteArray("{} x");
    QTest::newRow("blank") << QByteArray("   ");
}

// Refused with the reader's own message, so the logged reason stays the same.
void TstJsonFastParse::refusedAsByTheReader()
{
    QFETCH(QByteArray, text);
    QString expected;
    try {
        const Json accepted = Json::parse(text.constBegin(), text.constEnd());
        // A text that the reader accepts has no message to compare with, so such a row fails here
        // instead of passing unnoticed.
        QFAIL(qPrintable(QStringLiteral("the reader accepts it: ") + QString::fromStdString(accepted.dump())));
    } catch (const std::exception& e) {
        expected = QString::fromUtf8(e.what());
    }
    QString error;
    QVERIFY(!fast(text, &error).has_value());
    QCOMPARE(error, expected);
}

void TstJsonFastParse::nestingLimit_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("at the limit") << nested(json::kMaxNestingDepth) << true;
    QTest::newRow("one deeper") << nested(json::kMaxNestingDepth + 1) << false;
    QTest::newRow("objects one deeper")
        << QByteArray(R"({"a":)").repeated(json::kMaxNestingDepth + 1) + QByteArray("1") + QByteArray("}").repeated(json::kMaxNestingDepth + 1)
        << false;
    // At this depth a parser that recursed without a limit could run out of stack instead of
    // returning an error.
    QTest::newRow("far deeper") << nested(100000) << false;
    // A number only the reader's parser reads sends the whole text there: the limit holds too.
    QTest::newRow("reader's parser at the limit") << "[18446744073709551616," + nested(json::kMaxNestingDepth - 1) + "]" << true;
    // The outer list is a level of its own: with kMaxNestingDepth lists inside it the text is one
    // too deep, and with one list fewer, as in the row above, it just fits.
    QTest::newRow("reader's parser one deeper") << "[18446744073709551616," + nested(json::kMaxNestingDepth) + "]" << false;
}

void TstJsonFastParse::nestingLimit()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, accepted);
    QString error;
    QCOMPARE(fast(text, &error).has_value(), accepted);
    // The word in the message shows that the depth caused the refusal, and not some other error in
    // the text.
    if (!accepted)
        QVERIFY(error.contains(QStringLiteral("deeper")));
}

// A buffer without spare room after the text is copied first, with the same result.
void TstJsonFastParse::withoutPadding()
{
    const std::string text = R"({"code":0,"data":[1,2,3]})";
    QString error;
    // The 0 says that no byte behind the text may be read.
    const auto got = json::parseFast(text.data(), text.size(), 0, &error);
    QVERIFY(got.has_value());
    QCOMPARE(got->dump(), Json::parse(text).dump());
}

QTEST_GUILESS_MAIN(TstJsonFastParse)
#include "tst_json_fast_parse.moc"
