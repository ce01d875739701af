// The transport-failure mapping (every row of the code table), the Qt error table, the toast form.
#include "net/api_error.h"
#include "base/json_reader.h"
#include "net/network_error_table.h"
#include "text/language_controller.h"
#include "text/localization.h"
#include "platform/logger.h"
#include "recording_presenter.h"
#include "tools/devserver/http_codec.h"

#include <QtTest>

using namespace tavo;

// QTest keeps column values by meta type, so both enums are declared here before addColumn and
// QFETCH use them.
Q_DECLARE_METATYPE(TransportKind)
Q_DECLARE_METATYPE(UnderlyingError)

class TstApiErrors : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void mapping_data();
    void mapping();
    void undecodableErrorBodyStaysRaw();
    void qtErrorTable_data();
    void qtErrorTable();
    void toastShowsCodeInBrackets();
    void messagesGoThroughLocalisation();
};

// Each row describes one failure, then the code and text expected from it. Rows with status 0 are
// decided by kind, underlying error and texts; the others by the body first and the HTTP status
// second.
void TstApiErrors::mapping_data()
{
    QTest::addColumn<TransportKind>("kind");
    QTest::addColumn<UnderlyingError>("underlying");
    QTest::addColumn<QString>("underlyingText");
    QTest::addColumn<QString>("failureMessage");
    QTest::addColumn<int>("status"); // 0: no answer
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<qint64>("code");
    QTest::addColumn<QString>("message");

    using K = TransportKind;
    using U = UnderlyingError;
    // Shared by the four TLS rows, which reach the same code and text by different routes.
    const QString tls = QStringLiteral("安全校验未通过：服务器身份验证失败，请确认应用版本并在安全网络下使用");
    // In this row and the next four the kind alone decides: both texts are empty, and each kind
    // has its own code from -100 down to -104.
    QTest::newRow("cancelled") << K::Cancelled << U::None << "" << "" << 0 << QByteArray() << qint64(-100) << "请求取消";
    QTest::newRow("connect-timeout") << K::ConnectTimeout << U::None << "" << "" << 0 << QByteArray() << qint64(-101) << "连接超时";
    QTest::newRow("send-timeout") << K::SendTimeout << U::None << "" << "" << 0 << QByteArray() << qint64(-102) << "发送超时";
    QTest::newRow("receive-timeout") << K::ReceiveTimeout << U::None << "" << "" << 0 << QByteArray() << qint64(-103) << "接收超时";
    QTest::newRow("connection-error") << K::ConnectionError << U::None << "" << "" << 0 << QByteArray() << qint64(-104) << "连接服务器失败";
    // Same code as connection-error but another text: a socket error under kind Other gets fixed
    // advice, and the system's "Connection refused" is not shown.
    QTest::newRow("socket-no-message") << K::Other << U::Socket << "Connection refused" << "" << 0 << QByteArray() << qint64(-104)
                                       << "网络连接中断，请检查网络配置后重试";
    // The failure's own message is dropped too when it only says that the error is unknown.
    QTest::newRow("socket-unknown-message") << K::Other << U::Socket << "x" << "未知网络错误" << 0 << QByteArray() << qint64(-104)
                                            << "网络连接中断，请检查网络配置后重试";
    QTest::newRow("tls-underlying") << K::Other << U::TlsHandshake << "SSL handshake failed" << "" << 0 << QByteArray()
                                    << qint64(-105) << tls;
    QTest::newRow("tls-bad-certificate") << K::BadCertificate << U::TlsHandshake << "" << "" << 0 << QByteArray() << qint64(-105) << tls;
    // Nothing but the message points to TLS here, because the underlying error is Other. This row
    // and tls-message-handshake cover the two wordings that still have to give -105.
    QTest::newRow("tls-message-verify") << K::Other << U::Other << "" << "CERTIFICATE_VERIFY_FAILED: self signed" << 0 << QByteArray()
                                        << qint64(-105) << tls;
    QTest::newRow("tls-message-handshake") << K::Other << U::Other << "" << "Handshake failure" << 0 << QByteArray() << qint64(-105) << tls;
    // The one negative code whose text is built from the input: the underlying text follows the
    // fixed prefix.
    QTest::newRow("file-system") << K::Other << U::FileSystem << "No such file" << "" << 0 << QByteArray() << qint64(-106)
                                 << "读取文件失败：No such file";
    // Without a status, even BadResponse falls back to 999. The text is then the failure's
    // message, or the underlying text as in other-underlying-text, or the general sentence if both
    // are empty.
    QTest::newRow("no-status-with-message") << K::BadResponse << U::None << "" << "x" << 0 << QByteArray() << qint64(999) << "x";
    QTest::newRow("no-status-nothing-known") << K::Other << U::None << "" << "" << 0 << QByteArray() << qint64(999)
                                             << "网络请求失败，请稍后重试";
    QTest::newRow("other-underlying-text") << K::Other << U::Other << "Protocol failure" << "" << 0 << QByteArray() << qint64(999)
                                           << "Protocol failure";
    // The status inside the body wins over the HTTP one: 500 is reported, not 502.
    QTest::newRow("status-in-body") << K::BadResponse << U::None << "" << "" << 502 << QByteArray(R"({"status":500,"msg":"x"})")
                                    << qint64(500) << "x";
    // With all three present, code 7 beats the body's 500 and the HTTP 502. The text may come
    // under "message" as well as "msg".
    QTest::newRow("code-before-status") << K::BadResponse << U::None << "" << "" << 502
                                        << QByteArray(R"({"code":7,"status":500,"message":"m"})") << qint64(7) << "m";
    // The body gives only a text, so the code is the HTTP status, 418.
    QTest::newRow("body-without-code") << K::BadResponse << U::None << "" << "" << 418 << QByteArray(R"({"msg":"teapot"})")
                                       << qint64(418) << "teapot";
    QTest::newRow("429-empty") << K::BadResponse << U::None << "" << "" << 429 << QByteArray() << qint64(429) << "请求过于频繁，请稍候重试";
    // "Bad response" says nothing useful to the user, so for 429 it is replaced just as an empty
    // body is. The next row shows that a specific server text is kept.
    QTest::newRow("429-bad-response-text") << K::BadResponse << U::None << "" << "" << 429 << QByteArray(R"({"msg":"Bad response"})")
                                           << qint64(429) << "请求过于频繁，请稍候重试";
    QTest::newRow("429-specific-message") << K::BadResponse << U::None << "" << "" << 429 << QByteArray(R"({"msg":"今日额度已用完"})")
                                          << qint64(429) << "今日额度已用完";
    // Valid JSON, but a string and not an object, so there are no fields to read. The code stays
    // at the HTTP 500 and the string itself is not shown.
    QTest::newRow("json-text-body") << K::BadResponse << U::None << "" << "" << 500 << QByteArray(R"("just text")") << qint64(500)
                                    << "网络请求失败，请稍后重试";
}

void TstApiErrors::mapping()
{
    QFETCH(TransportKind, kind);
    QFETCH(UnderlyingError, underlying);
    QFETCH(QString, underlyingText);
    QFETCH(QString, failureMessage);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(qint64, code);
    QFETCH(QString, message);

    TransportFailure f;
    f.kind = kind;
    f.underlying = underlying;
    f.underlyingText = underlyingText;
    f.message = failureMessage;
    // Status 0 in a row means that no answer came, so hasAnswer is derived and needs no column of
    // its own.
    f.hasAnswer = status > 0;
    f.httpStatus = status;
    f.body = body;
    const ApiError e = mapTransportError(f);
    QCOMPARE(e.code, code);
    QCOMPARE(e.message, message);
    // Time-outs, cancellation and connection failures carry no data.
    if (!f.hasAnswer)
        QVERIFY(!e.data && e.rawData.isEmpty());
}

// A body that cannot be decoded must not hide the failure: the caller still gets the HTTP status,
// the reason phrase and the untouched bytes, and one line is logged.
void TstApiErrors::undecodableErrorBodyStaysRaw()
{
    QStringList lines;
    // The sink writes into a local list, so it has to be removed before this function returns.
    Log::setSink([&](Log::Level, const QString&, const QString& line) { lines << line; });
    TransportFailure f;
    f.kind = TransportKind::BadResponse;
    f.hasAnswer = true;
    f.httpStatus = 500;
    f.reasonPhrase = "Internal Server Error";
    // The header announces Brotli while the body is plain text, which makes decoding fail.
    f.headers = {{"Content-Encoding", "br"}};
    f.body = QByteArray("definitely not brotli");
    const ApiError e = mapTransportError(f);
    // Removed before the first check, because a failing QCOMPARE returns at once and would leave a
    // sink that refers to a dead list.
    Log::setSink({});
    QCOMPARE(e.code, qint64(500));
    // No text can be read from the body, so the reason phrase takes its place.
    QCOMPARE(e.message, QStringLiteral("Internal Server Error"));
    QVERIFY(!e.data);
    QCOMPARE(e.rawData, f.body);
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines.first().contains(QStringLiteral("解析错误响应失败: ")));

    // The same body compressed properly is read.
    f.body = dev::brotliCompress(R"({"code":4290,"msg":"慢一点"})");
    // Only the body has changed; status 500 and the Brotli header are still set. Code 4290
    // therefore proves that the body was decompressed and parsed.
    const ApiError ok = mapTransportError(f);
    QCOMPARE(ok.code, qint64(4290));
    QVERIFY(ok.data);
}

// Rows with status 0 are classified by the Qt error; the three rows with an HTTP status all become
// BadResponse.
void TstApiErrors::qtErrorTable_data()
{
    QTest::addColumn<QNetworkReply::NetworkError>("error");
    QTest::addColumn<int>("status");
    QTest::addColumn<TransportKind>("kind");
    QTest::addColumn<UnderlyingError>("underlying");
    using E = QNetworkReply::NetworkError;
    using K = TransportKind;
    using U = UnderlyingError;
    // This and the next two rows give Other with Socket, the pair that mapping() turns into the
    // advice to check the network.
    QTest::newRow("refused") << E::ConnectionRefusedError << 0 << K::Other << U::Socket;
    QTest::newRow("remote-closed") << E::RemoteHostClosedError << 0 << K::Other << U::Socket;
    QTest::newRow("network-gone") << E::TemporaryNetworkFailureError << 0 << K::Other << U::Socket;
    // Not finding the host and being refused by the proxy count as failing to connect, with no
    // underlying error.
    QTest::newRow("host-not-found") << E::HostNotFoundError << 0 << K::ConnectionError << U::None;
    QTest::newRow("proxy-refused") << E::ProxyConnectionRefusedError << 0 << K::ConnectionError << U::None;
    QTest::newRow("tls") << E::SslHandshakeFailedError << 0 << K::Other << U::TlsHandshake;
    QTest::newRow("cancelled") << E::OperationCanceledError << 0 << K::Cancelled << U::None;
    // Qt reports a single kind of time-out, which is taken as a receive time-out. Connect and send
    // time-outs have to be passed in by the caller, as qtErrorTable() does.
    QTest::newRow("qt-timeout") << E::TimeoutError << 0 << K::ReceiveTimeout << U::None;
    QTest::newRow("status-404") << E::ContentNotFoundError << 404 << K::BadResponse << U::None;
    QTest::newRow("status-401") << E::AuthenticationRequiredError << 401 << K::BadResponse << U::None;
    QTest::newRow("status-500") << E::InternalServerError << 500 << K::BadResponse << U::None;
    QTest::newRow("protocol") << E::ProtocolFailure << 0 << K::Other << U::Other;
}

void TstApiErrors::qtErrorTable()
{
    QFETCH(QNetworkReply::NetworkError, error);
    QFETCH(int, status);
    QFETCH(TransportKind, kind);
    QFETCH(UnderlyingError, underlying);
    const FailureClass c = classifyNetworkError(error, status);
    QCOMPARE(c.kind, kind);
    QCOMPARE(c.underlying, underlying);

    // Our own time-outs and a refused certificate win over what Qt reports (an abort).
    QCOMPARE(classifyNetworkError(QNetworkReply::OperationCanceledError, 0, TransportKind::SendTimeout).kind, TransportKind::SendTimeout);
    // Here no time-out of our own is given and the last argument marks the certificate as refused,
    // so the abort is not taken for a cancellation by the user.
    QCOMPARE(classifyNetworkError(QNetworkReply::OperationCanceledError, 0, std::nullopt, true).underlying, UnderlyingError::TlsHandshake);
}

void TstApiErrors::toastShowsCodeInBrackets()
{
    // The recorder collects toasts in its events list in place of showing them, until uninstall.
    auto presenter = test::RecordingPresenter::install();
    ApiError e;
    e.code = 401;
    e.message = QStringLiteral("登录已过期");
    showApiErrorToast(e);
    QCOMPARE(presenter->events.size(), 1);
    QCOMPARE(presenter->events.first().kind, ToastKind::Warning);
    QCOMPARE(presenter->events.first().text, QStringLiteral("[401] 登录已过期"));
    test::RecordingPresenter::uninstall();
}

// The text is localised at the moment of mapping, so the same failure gives another text after the
// script preference changes.
void TstApiErrors::messagesGoThroughLocalisation()
{
    TransportFailure f;
    f.kind = TransportKind::ConnectionError;
    LanguageController::instance().setScriptPreference(ScriptPreference::Traditional);
    const QString expected = localizeText(QStringLiteral("连接服务器失败"));
    const QString shown = mapTransportError(f).message;
    // The preference belongs to a shared instance. It is set back before the checks, since a
    // failing one would return and leave Traditional on for later tests.
    LanguageController::instance().setScriptPreference(ScriptPreference::Simplified);
    // Guards the next check: if localizeText returned its input unchanged, the comparison would
    // pass without proving anything.
    QVERIFY(expected != QStringLiteral("连接服务器失败"));
    QCOMPARE(shown, expected);
    QCOMPARE(mapTransportError(f).message, QStringLiteral("连接服务器失败"));
}

QTEST_GUILESS_MAIN(TstApiErrors)
#include "tst_api_errors.moc"
