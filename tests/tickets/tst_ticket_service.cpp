// The ticket service on real sockets: the screenshot upload against the development server (its
// size limit, the envelope failure, signed out, an unsigned upload refused) and against a
// scripted server (file names and media types as sent, the answer shapes of the address, the
// client's chain on a multipart post); the create body in its order; the list, the conversation,
// replies, closing and deleting, and the staff's answer through the development server.
#include "base/toast.h"
#include "net/api_client.h"
#include "platform/app_version.h"
#include "platform/facilities.h"
#include "recording_presenter.h"
#include "store/session.h"
#include "support/ticket_records.h"
#include "support/ticket_service.h"
#include "test_env.h"
#include "tickets/ticket_server_fixture.h"
#include "test_server.h"
#include "tools/devserver/dev_server.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace tavo;
using namespace tavo::test;

namespace {

// Returns the two strings it was built with, so createBodyInOrder can predict the appVersion
// field. It counts only while registered through Facilities, and cleanup removes it again.
class FixedAppVersion : public AppVersion {
public:
    FixedAppVersion(QString v, QString b) : m_v(std::move(v)), m_b(std::move(b)) {}
    QString version() const override { return m_v; }
    QString buildNumber() const override { return m_b; }

private:
    QString m_v;
    QString m_b;
};

// A file of exactly `size` bytes beginning with the signature of the named format.
QString writeImageFile(const QString& path, qint64 size, const QByteArray& signature = QByteArray("\x89PNG\r\n\x1a\n", 8))
{
    // WriteOnly truncates, so rows that reuse a name such as a.png start from an empty file. A
    // file that can't be opened gives an empty path. The handle closes when the function returns,
    // which flushes the bytes before the caller uploads them.
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    // Cutting the signature first keeps the length exact for tiny sizes: size 0 writes nothing at
    // all, while size 64 with the PNG signature writes its 8 bytes and then 56 zero bytes.
    QByteArray bytes = signature.left(size);
    bytes.append(QByteArray(qsizetype(std::max<qint64>(0, size - bytes.size())), '\0'));
    f.write(bytes);
    return path;
}

// The form field "file" of a multipart body: its Content-Disposition and Content-Type lines.
struct SentFile {
    // The name as it stood between the quotes of the header, with percent escapes left undecoded.
    QString fileName;
    QString contentType;
    QByteArray data;
};
// Finds the part by searching the raw bytes rather than splitting on the boundary. A body without
// the field gives a blank SentFile, so the caller's name check fails instead of reading at a wrong
// offset.
SentFile sentFileOf(const HttpRequest& req)
{
    SentFile out;
    const QByteArray& body = req.body;
    const qsizetype head = body.indexOf("name=\"file\"");
    if (head < 0)
        return out;
    const qsizetype lineEnd = body.indexOf("\r\n", head);
    const QByteArray disposition = body.mid(head, lineEnd - head);
    // The text being searched starts at name="file", so filename=" is found at 13 for a file
    // called a.png. Its 10 characters put the name at 23, the closing quote is at 28, and 28 - 13
    // - 10 leaves the 5 characters of the name. A raw quote inside the name would end it early.
    const qsizetype fn = disposition.indexOf("filename=\"");
    if (fn >= 0)
        out.fileName = QString::fromUtf8(disposition.mid(fn + 10, disposition.indexOf('"', fn + 10) - fn - 10));
    const qsizetype type = body.indexOf("Content-Type: ", lineEnd);
    // The blank line ends the part's headers, and the 4 skips its two line breaks. The position
    // also bounds the Content-Type search: a match at or after it belongs to the data or to a
    // later part and is ignored.
    const qsizetype dataStart = body.indexOf("\r\n\r\n", lineEnd) + 4;
    if (type >= 0 && type < dataStart)
        out.contentType = QString::fromLatin1(body.mid(type + 14, body.indexOf("\r\n", type) - type - 14));
    // The data runs up to the next line break followed by two dashes. That works for the files
    // made here: the PNG signature holds a line break, but another byte follows it, and the
    // padding is all zeros.
    out.data = body.mid(dataStart, body.indexOf("\r\n--", dataStart) - dataStart);
    return out;
}

// Keeps the map's own iteration order and doesn't sort, because createBodyInOrder compares the
// result with an ordered list.
QStringList keysOf(const Json& map)
{
    QStringList out;
    for (auto it = map.begin(); it != map.end(); ++it)
        out << QString::fromStdString(it.key());
    return out;
}

} // namespace

class TstTicketService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest runs initTestCase once, but init and cleanup around every data row, so each row gets
    // a fresh server and presenter while the environment and the temporary directory last for the
    // whole run.
    void initTestCase();
    void init();
    void cleanup();

    void uploadSizeLimit_data();
    void uploadSizeLimit();
    void uploadNamesAndTypes_data();
    void uploadNamesAndTypes();
    void uploadAnswerShapes_data();
    void uploadAnswerShapes();
    void uploadEnvelopeFailure();
    void uploadSignedOut();
    void uploadMissingAndEmptyFiles();
    void uploadRunsTheClientChain();
    void uploadConnectionFailure();
    void unsignedUploadRefused();
    void createBodyInOrder_data();
    void createBodyInOrder();
    void listAndConversation();
    void listWithANonMapEntryIsEmpty();
    void replyCloseDeleteAndStaffAnswer();

private:
    // Uploads one file and waits for the outcome: the address, or nothing for a refusal, a failure
    // or an answer without an address.
    std::optional<QString> upload(const QString& path);
    // A path that was never served reads as 0. A request the server turns away for its missing
    // signature isn't counted either, as unsignedUploadRefused shows, so 0 alone doesn't prove
    // that nothing was sent.
    int uploadRequests() const { return m_server.served.value(QStringLiteral("app/ticket/upload")); }

    std::unique_ptr<TestEnv> m_env;
    std::shared_ptr<RecordingPresenter> m_presenter;
    test::TicketServerFixture m_server;
    // Shared by all tests and deleted with the test object. Files stay in place between rows, so a
    // test that needs a missing file must use a name no other test writes, as gone.png is.
    QTemporaryDir m_files;
};

void TstTicketService::initTestCase()
{
    m_env = std::make_unique<TestEnv>();
    QVERIFY(m_files.isValid());
}

void TstTicketService::init()
{
    // Tests against the development server set neither an address nor a token, so they depend on
    // init leaving the client pointed at that server and signed in. Tests with a scripted server
    // override the address afterwards, and the next init undoes that.
    ApiClient::instance().resetForTests();
    m_presenter = RecordingPresenter::install();
    QVERIFY(m_server.start(this));
}

void TstTicketService::cleanup()
{
    m_server.dev.reset();
    Session::setToken(QString());
    RecordingPresenter::uninstall();
    // Done after every test, although only createBodyInOrder registers a version, so the fixed one
    // can't leak into later tests even when a check fails halfway.
    Facilities::remove<AppVersion>();
}

std::optional<QString> TstTicketService::upload(const QString& path)
{
    // The outer optional tells whether the callback has run, the inner one whether it brought an
    // address. A single level couldn't tell a failed upload from one still under way.
    std::optional<std::optional<QString>> result;
    QObject context;
    uploadImage(path, &context, [&result](std::optional<QString> url) { result = url; });
    // The macro leaves its function with a bare return, which doesn't compile in a function that
    // returns a value, hence the lambda. On a timeout the failure is already recorded, so a caller
    // that expects no address can't pass by accident.
    [&] { QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 15000); }();
    return result.value_or(std::nullopt);
}

void TstTicketService::uploadSizeLimit_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("sent");
    // The bound is inclusive: 5 x 1024 x 1024 is 5242880, which is still sent, and one byte more
    // is not. The casts matter because QtTest insists that a value has exactly the type of its
    // column.
    QTest::newRow("exactly 5 MB") << qint64(5242880) << true;
    QTest::newRow("one byte more") << qint64(5242881) << false;
}

void TstTicketService::uploadSizeLimit()
{
    QFETCH(qint64, size);
    QFETCH(bool, sent);
    const QString path = writeImageFile(m_files.filePath(QStringLiteral("shot-%1.png").arg(size)), size);
    const auto url = upload(path);
    QCOMPARE(url.has_value(), sent);
    // The oversized file is stopped in the client, before any request; the server's count must
    // stay at 0 and the toast is the only sign of it.
    QCOMPARE(uploadRequests(), sent ? 1 : 0);
    if (sent) {
        QVERIFY2(url->startsWith(QLatin1String("uploads/")), qPrintable(*url));
        QCOMPARE(m_presenter->toasts(), QStringList());
    } else {
        QCOMPARE(m_presenter->toasts(), QStringList{QStringLiteral("单张截图大小不能超过 5MB")});
    }
}

void TstTicketService::uploadNamesAndTypes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("signature");
    // A pattern, because a generated name carries 13 digits that the test can't know beforehand.
    QTest::addColumn<QString>("sentName"); // a pattern
    QTest::addColumn<QString>("sentType");
    // Only the name and the media type change for a gif. The bytes still go out as GIF89a, which
    // the signature check in the test confirms.
    QTest::newRow("gif under a generated name") << QStringLiteral("x.gif") << QByteArray("GIF89a")
                                                << QStringLiteral("^ticket_img_\\d{13}\\.jpg$") << QStringLiteral("image/jpeg");
    QTest::newRow("upper-case PNG keeps its name") << QStringLiteral("X.PNG") << QByteArray("\x89PNG\r\n\x1a\n", 8)
                                                   << QStringLiteral("^X\\.PNG$") << QStringLiteral("image/png");
    // The explicit length of 12 is needed: without it the literal would end at its first zero byte
    // and only RIFF would be written.
    QTest::newRow("webp") << QStringLiteral("screen.webp") << QByteArray("RIFF\0\0\0\0WEBP", 12)
                          << QStringLiteral("^screen\\.webp$") << QStringLiteral("image/webp");
    QTest::newRow("jpeg") << QStringLiteral("photo.JPEG") << QByteArray("\xff\xd8\xff\xe0", 4) << QStringLiteral("^photo\\.JPEG$")
                          << QStringLiteral("image/jpeg");
    // The content is a PNG, yet it goes out as image/jpeg under a .jpg name, so the type follows
    // the file's extension and not its bytes.
    QTest::newRow("no extension") << QStringLiteral("capture") << QByteArray("\x89PNG\r\n\x1a\n", 8)
                                  << QStringLiteral("^ticket_img_\\d{13}\\.jpg$") << QStringLiteral("image/jpeg");
    // The quote travels as %22. Sent raw it would close the filename early, and sentFileOf would
    // read only the letter before it.
    QTest::newRow("a quote in the name") << QStringLiteral("a\"b.png") << QByteArray("\x89PNG\r\n\x1a\n", 8)
                                         << QStringLiteral("^a%22b\\.png$") << QStringLiteral("image/png");
}

void TstTicketService::uploadNamesAndTypes()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, signature);
    QFETCH(QString, sentName);
    QFETCH(QString, sentType);
    TestServer server;
    QVERIFY(server.start());
    server.route("POST", QStringLiteral("app/ticket/upload"), TestServer::envelope(R"({"url": "uploads/u.png"})"));
    // Replaces the address that init set, so the request reaches the scripted server, which keeps
    // it for inspection. The session from init stays, and the Authorization check below relies on
    // it.
    ApiClient::setBaseUrl(server.baseUrl());
    const QString path = writeImageFile(m_files.filePath(name), 300, signature);
    QCOMPARE(upload(path), std::optional<QString>(QStringLiteral("uploads/u.png")));
    const HttpRequest req = server.lastRequest(QStringLiteral("app/ticket/upload"));
    const SentFile file = sentFileOf(req);
    QVERIFY2(QRegularExpression(sentName).match(file.fileName).hasMatch(), qPrintable(file.fileName));
    QCOMPARE(file.contentType, sentType);
    // The full length together with the leading signature shows that the form carries the file's
    // own bytes, neither cut short nor re-encoded.
    QCOMPARE(file.data.size(), 300);
    QVERIFY(file.data.startsWith(signature));
    QVERIFY(req.header("Content-Type").startsWith("multipart/form-data; boundary="));
    QCOMPARE(req.header("Authorization"), QByteArray("Bearer ") + Session::token().toLatin1());
    QCOMPARE(req.header("X-Client-Type"), QByteArray("macOS"));
    QVERIFY(!req.header("X-Client-Signature").isEmpty());
}

void TstTicketService::uploadAnswerShapes_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("url"); // empty: none
    QTest::newRow("data.url") << QByteArray(R"({"code": 0, "data": {"url": "uploads/a.png"}})") << QStringLiteral("uploads/a.png");
    // Without a data field the address is taken from the top level. The same holds when data is a
    // text, as in the "ok" row below.
    QTest::newRow("top-level url only") << QByteArray(R"({"code": 0, "url": "u"})") << QStringLiteral("u");
    // A data map wins even when it has no url: the top-level address is then ignored and the
    // result is none.
    QTest::newRow("data a map without url") << QByteArray(R"({"data": {}, "url": "u"})") << QString();
    QTest::newRow("data a text, top-level url") << QByteArray(R"({"code": 200, "data": "ok", "url": "u"})") << QStringLiteral("u");
    QTest::newRow("empty url") << QByteArray(R"({"code": 0, "data": {"url": ""}})") << QString();
    // The success flag outweighs the code: 7 would not count as success by itself, but the address
    // is still used.
    QTest::newRow("success flag with another code") << QByteArray(R"({"code": 7, "success": true, "data": {"url": "s"}})")
                                                    << QStringLiteral("s");
}

void TstTicketService::uploadAnswerShapes()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, url);
    TestServer server;
    QVERIFY(server.start());
    server.route("POST", QStringLiteral("app/ticket/upload"), HttpResponse::json(200, answer));
    ApiClient::setBaseUrl(server.baseUrl());
    const auto got = upload(writeImageFile(m_files.filePath(QStringLiteral("a.png")), 64));
    QCOMPARE(got.value_or(QString()), url);
    // An empty address must come back as no value, not as an empty string; value_or in the line
    // above can't tell the two apart.
    QCOMPARE(got.has_value(), !url.isEmpty());
    QCOMPARE(m_presenter->toasts(), QStringList());
}

void TstTicketService::uploadEnvelopeFailure()
{
    // The server's refusal without a message reads as a business failure.
    m_server.devPost(QStringLiteral("dev/fault"), Json{{"mode", "error-envelope"}, {"path", "app/ticket/upload"}, {"message", ""}});
    // The injected fault hits this upload alone, since the one after it succeeds. It was set up
    // with an empty message, so the toast shows the code 500 with a default text.
    const auto url = upload(writeImageFile(m_files.filePath(QStringLiteral("b.png")), 64));
    QVERIFY(!url);
    QCOMPARE(m_presenter->toasts(), QStringList{QStringLiteral("[500] 业务处理失败")});
    // The next upload goes through again.
    m_presenter->clear();
    QVERIFY(upload(writeImageFile(m_files.filePath(QStringLiteral("c.png")), 64)));
    QCOMPARE(m_presenter->toasts(), QStringList());
}

void TstTicketService::uploadSignedOut()
{
    Session::setToken(QString());
    const auto url = upload(writeImageFile(m_files.filePath(QStringLiteral("d.png")), 64));
    QVERIFY(!url);
    // Gives a request sent by mistake time to arrive. Reading the count at once could show 0
    // although something was on its way.
    QTest::qWait(100);
    QCOMPARE(uploadRequests(), 0);
    QCOMPARE(m_presenter->toasts(), QStringList());
}

void TstTicketService::uploadMissingAndEmptyFiles()
{
    // This file was never written, whereas the next one exists with no bytes. Both end in the
    // client, each with its own toast, and the list below expects them in this order.
    QVERIFY(!upload(m_files.filePath(QStringLiteral("gone.png"))));
    QVERIFY(!upload(writeImageFile(m_files.filePath(QStringLiteral("empty.png")), 0)));
    QCOMPARE(uploadRequests(), 0);
    QCOMPARE(m_presenter->toasts(),
             (QStringList{QStringLiteral("选择的截图文件已失效，请重新选择"), QStringLiteral("读取截图数据为空，请重新选择")}));
}

void TstTicketService::uploadRunsTheClientChain()
{
    // A multipart post goes through the same chain as every call: a fresh token is adopted and
    // the connection state follows the answer.
    TestServer server;
    QVERIFY(server.start());
    HttpResponse answer = TestServer::envelope(R"({"url": "uploads/t.png"})");
    // The answer carries a replacement token in this header, and the session must hold it once the
    // upload has finished.
    answer.setHeader("x-new-token", "fresh-token-123");
    server.route("POST", QStringLiteral("app/ticket/upload"), answer);
    ApiClient::setBaseUrl(server.baseUrl());
    // Set to false beforehand, so that the true checked at the end can only come from the answer.
    ApiClient::instance().serverReachable().setValue(false);
    QVERIFY(upload(writeImageFile(m_files.filePath(QStringLiteral("e.png")), 64)));
    QCOMPARE(Session::token(), QStringLiteral("fresh-token-123"));
    QVERIFY(ApiClient::instance().serverReachable().value());
}

void TstTicketService::uploadConnectionFailure()
{
    quint16 port = 0;
    {
        // The server takes a port and gives it up at the end of this block. Connecting to that
        // port afterwards is refused, which is quicker than waiting for a timeout.
        TestServer gone;
        QVERIFY(gone.start());
        port = gone.port();
    }
    ApiClient::setBaseUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port));
    QVERIFY(!upload(writeImageFile(m_files.filePath(QStringLiteral("f.png")), 64)));
    QCOMPARE(m_presenter->toasts().size(), 1);
    // Only the code in front is compared; the text behind it is left open.
    QVERIFY2(m_presenter->toasts().first().startsWith(QLatin1String("[-104] ")), qPrintable(m_presenter->toasts().first()));
    QVERIFY(!ApiClient::instance().serverReachable().value());
}

void TstTicketService::unsignedUploadRefused()
{
    // The token alone does not do: without the signature the server refuses the form.
    QNetworkAccessManager net;
    // Posting through a bare QNetworkAccessManager bypasses ApiClient, so the request has the
    // token but none of the headers the client adds.
    QNetworkRequest req(QUrl(m_server.dev->baseUrl() + QStringLiteral("app/ticket/upload")));
    req.setRawHeader("Authorization", "Bearer " + Session::token().toLatin1());
    MultipartField file{QStringLiteral("file"), QByteArray("\x89PNG\r\n\x1a\n", 8), QStringLiteral("a.png"), QStringLiteral("image/png")};
    // The boundary here must be the one handed to buildMultipartBody, or the server couldn't split
    // the form and would refuse it for another reason.
    req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("multipart/form-data; boundary=XyZ"));
    QNetworkReply* reply = net.post(req, buildMultipartBody({file}, "XyZ"));
    // Attaching the spy after the post loses nothing: the finished signal needs the event loop,
    // which first runs in the wait below.
    QSignalSpy done(reply, &QNetworkReply::finished);
    QTRY_VERIFY_WITH_TIMEOUT(done.count() == 1, 10000);
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 403);
    QCOMPARE(uploadRequests(), 0);
    reply->deleteLater();
}

void TstTicketService::createBodyInOrder_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("build");
    QTest::addColumn<QString>("appVersion");
    QTest::newRow("version and build") << QStringLiteral("1.4.2") << QStringLiteral("57") << QStringLiteral("1.4.2+57");
    // Without a version the whole field is empty; a build number alone must not produce "+57".
    QTest::newRow("unreadable version") << QString() << QStringLiteral("57") << QString();
}

void TstTicketService::createBodyInOrder()
{
    QFETCH(QString, version);
    QFETCH(QString, build);
    QFETCH(QString, appVersion);
    Facilities::set<AppVersion>(std::make_shared<FixedAppVersion>(version, build));
    // An upload of this user, as the form sends it.
    const auto url = upload(writeImageFile(m_files.filePath(QStringLiteral("g.png")), 64));
    QVERIFY(url);
    // Filled by position: type, title, content, contact, images. The contact is left empty on
    // purpose, to show below that the key is still sent.
    NewTicket t{QStringLiteral("feature"), QStringLiteral("导出"), QStringLiteral("请支持导出回测报告"), QString(), {*url}};
    std::optional<bool> ok;
    QObject context;
    TicketService::create(t, &context, [&ok](bool r) { ok = r; });
    QTRY_VERIFY_WITH_TIMEOUT(ok.has_value(), 10000);
    QVERIFY(*ok);
    // The body as the server received it, so the key order checked next is the order on the wire.
    const Json sent = m_server.lastBody.value(QStringLiteral("app/ticket/create"));
    QCOMPARE(keysOf(sent), (QStringList{QStringLiteral("type"), QStringLiteral("title"), QStringLiteral("content"),
                                        QStringLiteral("contact"), QStringLiteral("images"), QStringLiteral("clientType"),
                                        QStringLiteral("appVersion"), QStringLiteral("deviceInfo")}));
    QCOMPARE(sent["contact"].get<std::string>(), std::string());
    QCOMPARE(sent["images"], Json::array({url->toStdString()}));
    QCOMPARE(sent["clientType"].get<std::string>(), std::string("macOS"));
    QCOMPARE(QString::fromStdString(sent["appVersion"].get<std::string>()), appVersion);
    const QString device = QString::fromStdString(sent["deviceInfo"].get<std::string>());
    QVERIFY2(device.startsWith(QLatin1String("macOS (")) && device.endsWith(QLatin1Char(')')), qPrintable(device));
    // Takes the first overlay of the whole test, so it also requires that the upload before it
    // raised no overlay with another text.
    QCOMPARE(m_presenter->overlayEvents().first().text, QStringLiteral("正在提交工单..."));
}

void TstTicketService::listAndConversation()
{
    // Stays unset until the callback runs, which keeps an empty list apart from an answer that
    // hasn't come.
    std::optional<QList<Json>> list;
    QObject context;
    TicketService::fetchMyTickets(&context, [&list](QList<Json> l) { list = std::move(l); });
    QTRY_VERIFY_WITH_TIMEOUT(list.has_value(), 10000);
    // The demo account's three, newest first.
    QCOMPARE(list->size(), 3);
    QCOMPARE(ticketStatus(list->at(0)), QStringLiteral("pending"));
    QCOMPARE(ticketStatus(list->at(1)), QStringLiteral("in_progress"));
    QCOMPARE(ticketStatus(list->at(2)), QStringLiteral("closed"));
    // The pending one keeps its screenshots as a JSON text, and both are served without a token.
    QVERIFY(list->at(0)["images"].is_string());
    const QStringList shots = attachmentsOf(list->at(0));
    QCOMPARE(shots.size(), 2);
    QNetworkAccessManager net;
    // Sent without an Authorization header, so the 200 below shows that screenshots are served to
    // anyone who has the address.
    QNetworkReply* image = net.get(QNetworkRequest(QUrl(resolveAttachmentUrl(shots[0]))));
    QSignalSpy fetched(image, &QNetworkReply::finished);
    QTRY_VERIFY_WITH_TIMEOUT(fetched.count() == 1, 10000);
    QCOMPARE(image->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    QCOMPARE(image->header(QNetworkRequest::ContentTypeHeader).toString(), QStringLiteral("image/png"));
    QVERIFY(image->readAll().startsWith("\x89PNG"));
    image->deleteLater();

    std::optional<std::optional<Json>> conversation;
    TicketService::fetchMessages(*ticketIdOf(list->at(1)), &context, [&conversation](std::optional<Json> c) { conversation = c; });
    QTRY_VERIFY_WITH_TIMEOUT(conversation.has_value(), 10000);
    QVERIFY(conversation->has_value());
    // A reference into conversation. It dangles once conversation is reset for the unknown ticket,
    // so it must not be used after that.
    const Json& c = **conversation;
    QCOMPARE(ticketIdOf(c["ticket"]), ticketIdOf(list->at(1)));
    QCOMPARE(c["messages"].size(), std::size_t(2));
    QVERIFY(!isStaffMessage(c["messages"][0]));
    QVERIFY(isStaffMessage(c["messages"][1]));
    QCOMPARE(m_server.served.value(QStringLiteral("app/ticket/messages")), 1);

    // An unknown ticket: the server's refusal, then nothing.
    conversation.reset();
    // The callback still runs for a refusal, with no value, so the wait ends on the answer and not
    // on the timeout.
    TicketService::fetchMessages(999999, &context, [&conversation](std::optional<Json> c) { conversation = c; });
    QTRY_VERIFY_WITH_TIMEOUT(conversation.has_value(), 10000);
    QVERIFY(!conversation->has_value());
    QCOMPARE(m_presenter->toasts(), QStringList{QStringLiteral("[404] 工单不存在")});
}

void TstTicketService::listWithANonMapEntryIsEmpty()
{
    TestServer server;
    QVERIFY(server.start());
    server.route("GET", QStringLiteral("app/ticket/my"), TestServer::envelope(R"([{"id": 1, "title": "a"}, 3])"));
    ApiClient::setBaseUrl(server.baseUrl());
    std::optional<QList<Json>> list;
    QObject context;
    TicketService::fetchMyTickets(&context, [&list](QList<Json> l) { list = std::move(l); });
    QTRY_VERIFY_WITH_TIMEOUT(list.has_value(), 10000);
    // One bad entry, the 3, discards the whole list: the valid ticket beside it isn't delivered
    // either, and a single toast reports the failure.
    QVERIFY(list->isEmpty());
    QCOMPARE(m_presenter->toasts().size(), 1);
    QVERIFY2(m_presenter->toasts().first().startsWith(QLatin1String("[-2] ")), qPrintable(m_presenter->toasts().first()));
}

void TstTicketService::replyCloseDeleteAndStaffAnswer()
{
    QObject context;
    // Turns a callback call into a plain bool. A refusal and a timeout both return false, but a
    // timeout has also recorded a failure, so a negated check can't hide it.
    auto run = [&context](const std::function<void(QObject*, std::function<void(bool)>)>& call) {
        std::optional<bool> ok;
        call(&context, [&ok](bool r) { ok = r; });
        [&] { QTRY_VERIFY_WITH_TIMEOUT(ok.has_value(), 10000); }();
        return ok.value_or(false);
    };
    std::optional<QList<Json>> list;
    TicketService::fetchMyTickets(&context, [&list](QList<Json> l) { list = std::move(l); });
    QTRY_VERIFY_WITH_TIMEOUT(list.has_value(), 10000);
    // Picked by position in the newest-first list: 0 is pending and 2 is closed, the order
    // listAndConversation checks.
    const qint64 pending = *ticketIdOf(list->at(0));
    const qint64 closed = *ticketIdOf(list->at(2));

    QVERIFY(run([&](QObject* c, auto done) { TicketService::reply(QStringLiteral("补充一张截图"), {}, pending, c, done); }));
    // A closed ticket takes no reply, and only a closed one can be deleted.
    QVERIFY(!run([&](QObject* c, auto done) { TicketService::reply(QStringLiteral("还在吗"), {}, closed, c, done); }));
    QVERIFY(!run([&](QObject* c, auto done) { TicketService::remove(pending, c, done); }));
    // The accepted reply raises no toast, so exactly two remain, in the order of the two refused
    // calls.
    QCOMPARE(m_presenter->toasts(), (QStringList{QStringLiteral("[400] 该工单已关闭，无法继续回复"),
                                                 QStringLiteral("[400] 只能删除已关闭的工单")}));

    // The staff answer and resolve it.
    const Json staff = m_server.devPost(QStringLiteral("dev/ticket/staff-reply"),
                                        Json{{"ticketId", pending}, {"content", "已定位，下个版本修复"}, {"status", "resolved"}});
    QCOMPARE(staff["code"].get<int>(), 0);
    std::optional<std::optional<Json>> conversation;
    TicketService::fetchMessages(pending, &context, [&conversation](std::optional<Json> c) { conversation = c; });
    QTRY_VERIFY_WITH_TIMEOUT(conversation.has_value(), 10000);
    const Json& c = **conversation;
    QCOMPARE(ticketStatus(c["ticket"]), QStringLiteral("resolved"));
    // The staff's text appears twice: in the ticket's own reply field and as the last message of
    // the conversation.
    QCOMPARE(ticketText(c["ticket"], "reply"), QStringLiteral("已定位，下个版本修复"));
    // The user's reply and the staff's answer. The refused calls left nothing behind, and the
    // ticket's original text isn't counted as a message.
    QCOMPARE(c["messages"].size(), std::size_t(2));
    QCOMPARE(ticketText(c["messages"][0], "content"), QStringLiteral("补充一张截图"));
    QVERIFY(!isStaffMessage(c["messages"][0]));
    QVERIFY(isStaffMessage(c["messages"][1]));

    // A resolved ticket can still be closed, then deleted, and it is gone.
    QVERIFY(run([&](QObject* ctx, auto done) { TicketService::close(pending, ctx, done); }));
    // The same call was refused while the ticket was pending; closing it first is what makes it
    // succeed now.
    QVERIFY(run([&](QObject* ctx, auto done) { TicketService::remove(pending, ctx, done); }));
    list.reset();
    TicketService::fetchMyTickets(&context, [&list](QList<Json> l) { list = std::move(l); });
    QTRY_VERIFY_WITH_TIMEOUT(list.has_value(), 10000);
    // Three demo tickets less the deleted one. The loop below makes sure it is the right one that
    // went.
    QCOMPARE(list->size(), 2);
    for (const Json& t : *list)
        QVERIFY(ticketIdOf(t) != pending);
}

// Supplies main with an application object and event loop, which the sockets need. The moc include
// has to follow because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TstTicketService)
#include "tst_ticket_service.moc"
