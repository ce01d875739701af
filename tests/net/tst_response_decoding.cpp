// Decoding of answer bodies: content encodings, strict UTF-8, any JSON value, empty body.
#include "net/response_decoding.h"
#include "tools/devserver/http_codec.h"

#include <QtTest>

using namespace tavo;

// Qt Test runs decodes() and failures() once for each row that the slot with the same name plus
// _data adds, so a new body or encoding needs only a new row.
class TstResponseDecoding : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void decodes_data();
    void decodes();
    void failures_data();
    void failures();
    void largeBodyRoundTrip();
    void deepNestingIsAnError();
};

void TstResponseDecoding::decodes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray doc = R"({"code":0,"data":{"name":"平安银行","v":[1,2.5,null]}})";
    // No bytes at all count as an empty object, so the caller gets a value it can look into
    // instead of an error.
    QTest::newRow("empty-body") << QByteArray() << QString() << QByteArray("{}");
    QTest::newRow("plain") << doc << QString() << doc;
    QTest::newRow("br") << dev::brotliCompress(doc) << "br" << doc;
    QTest::newRow("br-upper-case") << dev::brotliCompress(doc) << "BR" << doc;
    QTest::newRow("gzip") << dev::gzipCompress(doc) << "gzip" << doc;
    QTest::newRow("deflate-zlib") << dev::deflateCompress(doc) << "deflate" << doc;
    // A zlib stream is a 2-byte header, the raw deflate data and a 4-byte checksum. Cutting 2
    // bytes in front and 4 behind leaves the bare data, which has to decode under the same name
    // "deflate".
    QTest::newRow("deflate-raw") << dev::deflateCompress(doc).mid(2).chopped(4) << "deflate" << doc;
    // Encodings are listed in the order they were applied, gzip first and br second, so decoding
    // has to undo them from the right.
    QTest::newRow("gzip-then-br") << dev::brotliCompress(dev::gzipCompress(doc)) << "gzip, br" << doc;
    QTest::newRow("identity") << doc << "identity" << doc;
    // The body is not empty on the wire, only after decompression, so the rule for empty bodies
    // has to be applied after the encodings are undone.
    QTest::newRow("br-of-empty") << dev::brotliCompress(QByteArray()) << "br" << QByteArray("{}");
    QTest::newRow("top-level-list") << QByteArray("[1,\"a\"]") << QString() << QByteArray("[1,\"a\"]");
    QTest::newRow("top-level-text") << QByteArray("\"ok\"") << QString() << QByteArray("\"ok\"");
    QTest::newRow("top-level-number") << QByteArray("42") << QString() << QByteArray("42");
    // F0 9F 93 88 is U+1F4C8, a code point above U+FFFF that takes two UTF-16 units, so the strict
    // check must let four-byte forms through.
    QTest::newRow("four-byte-utf8") << QByteArray("{\"s\":\"\xF0\x9F\x93\x88\"}") << QString() << QByteArray("{\"s\":\"\xF0\x9F\x93\x88\"}");
}

void TstResponseDecoding::decodes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, encoding);
    QFETCH(QByteArray, expected);
    const DecodedBody d = decodeResponseBytes(bytes, encoding);
    QVERIFY2(d.ok(), qPrintable(d.error));
    // Both sides are parsed and dumped the same way, so spacing in the source text does not
    // matter. The check of ok() has to come first, because value is dereferenced here.
    QCOMPARE(json::dumpBytes(*d.value), json::dumpBytes(*json::parse(expected)));
}

void TstResponseDecoding::failures_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("encoding");
    const QByteArray doc = R"({"code":0})";
    // With no encoding named, the compressed bytes must be taken as text and rejected, not
    // recognised and unpacked.
    QTest::newRow("br-bytes-without-header") << dev::brotliCompress(doc) << QString();
    QTest::newRow("plain-bytes-said-br") << doc << "br";
    QTest::newRow("truncated-br") << dev::brotliCompress(QByteArray(5000, 'a')).chopped(3) << "br";
    // The gzip trailer is 8 bytes. Cutting 6 leaves the JSON data whole, so the error has to come
    // from the unfinished stream.
    QTest::newRow("truncated-gzip") << dev::gzipCompress(doc).chopped(6) << "gzip";
    QTest::newRow("bad-continuation") << QByteArray("{\"s\":\"\xC3\x28\"}") << QString();
    // C0 AF spells "/" (2F) in two bytes where one is enough.
    QTest::newRow("overlong") << QByteArray("{\"s\":\"\xC0\xAF\"}") << QString();
    // ED A0 80 would be U+D800, half of a surrogate pair, which UTF-8 does not allow.
    QTest::newRow("surrogate") << QByteArray("{\"s\":\"\xED\xA0\x80\"}") << QString();
    QTest::newRow("lone-continuation") << QByteArray("{\"s\":\"\x80\"}") << QString();
    QTest::newRow("invalid-json") << QByteArray("{\"code\":") << QString();
    // Two spaces are not an empty body, so they do not become {}.
    QTest::newRow("blank-text") << QByteArray("  ") << QString();
}

void TstResponseDecoding::failures()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, encoding);
    const DecodedBody d = decodeResponseBytes(bytes, encoding);
    QVERIFY(!d.ok());
    QVERIFY(!d.error.isEmpty());
}

void TstResponseDecoding::largeBodyRoundTrip()
{
    // Each object is 42 bytes, so the text is 20000 * 42 + 19999 commas + 2 brackets = 860001
    // bytes. It repeats itself, so the decompressor has to produce far more than it was given.
    QByteArray doc = "[";
    for (int i = 0; i < 20000; ++i)
        doc += (i ? "," : "") + QByteArray(R"({"d":"2025-01-02","c":12.34,"v":123456789})");
    doc += "]";
    const DecodedBody d = decodeResponseBytes(dev::brotliCompress(doc), QStringLiteral("br"));
    QVERIFY(d.ok());
    QCOMPARE(d.value->size(), std::size_t(20000));
}

void TstResponseDecoding::deepNestingIsAnError()
{
    // About 90 000 levels in a 180 KB body, plain and compressed: an error, not a stack overflow.
    const QByteArray deep = QByteArray(90000, '[') + QByteArray(90000, ']');
    for (const auto& [bytes, encoding] : {std::pair{deep, QString()}, std::pair{dev::brotliCompress(deep), QStringLiteral("br")}}) {
        const DecodedBody d = decodeResponseBytes(bytes, encoding);
        QVERIFY(!d.ok());
        // The message must name the limit, which tells this error from any other way the body
        // could fail.
        QVERIFY2(d.error.contains(QString::number(json::kMaxNestingDepth)), qPrintable(d.error));
    }
    // The limit itself is still allowed: exactly kMaxNestingDepth open brackets must parse.
    const QByteArray limit = QByteArray(json::kMaxNestingDepth, '[') + QByteArray(json::kMaxNestingDepth, ']');
    QVERIFY(decodeResponseBytes(limit, QString()).ok());
}

QTEST_GUILESS_MAIN(TstResponseDecoding)
#include "tst_response_decoding.moc"
