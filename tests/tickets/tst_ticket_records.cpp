// How the support screens read tickets and messages: the ticket number, the attachment list and
// the addresses of its pictures, the staff test, the status and type tables and the time texts.
#include "support/ticket_records.h"

#include <QtTest>

using namespace tavo;

// Checks the functions that turn a ticket or message in JSON into what the screens show, with no
// server and no widgets. Each test has a table whose rows hold a record as raw JSON text; the test
// parses it, calls one or more of the functions and compares the results with the row. Most of the
// weight lies on odd input, such as a missing field, a wrong type or an unknown word, which must
// give a defined fallback and not an error. The rows share nothing, so their order is free.
class TstTicketRecords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ticketId_data();
    void ticketId();
    void attachments_data();
    void attachments();
    void attachmentUrl_data();
    void attachmentUrl();
    void staffMessage_data();
    void staffMessage();
    void statusAndType_data();
    void statusAndType();
    void timeTexts_data();
    void timeTexts();
};

// Whole numbers are accepted as a number or as text, and text may carry blanks and a sign: " -3 "
// gives -3. A value that is only partly a number gives no id: 3.5 is not cut to 3, nor "12a" to
// 12.
void TstTicketRecords::ticketId_data()
{
    QTest::addColumn<QByteArray>("ticket");
    QTest::addColumn<qint64>("expected"); // -1: none
    QTest::newRow("integer") << QByteArray(R"({"id": 42})") << qint64(42);
    QTest::newRow("numeric text") << QByteArray(R"({"id": "17"})") << qint64(17);
    QTest::newRow("text with blanks and sign") << QByteArray(R"({"id": " -3 "})") << qint64(-3);
    QTest::newRow("real is no integer") << QByteArray(R"({"id": 3.5})") << qint64(-1);
    QTest::newRow("text with letters") << QByteArray(R"({"id": "12a"})") << qint64(-1);
    QTest::newRow("missing") << QByteArray(R"({"title": "x"})") << qint64(-1);
    QTest::newRow("null") << QByteArray(R"({"id": null})") << qint64(-1);
}

void TstTicketRecords::ticketId()
{
    QFETCH(QByteArray, ticket);
    QFETCH(qint64, expected);
    const auto id = ticketIdOf(json::parse(ticket).value());
    QCOMPARE(id.value_or(-1), expected);
    // The line above cannot tell a missing id from a real -1, since both end as -1. This one asks
    // for the difference, which also means that -1 itself cannot be used as a valid id in the
    // table.
    QCOMPARE(id.has_value(), expected != -1);
}

void TstTicketRecords::attachments_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QStringList>("expected");
    const QStringList two = {QStringLiteral("uploads/a.png"), QStringLiteral("https://cdn.example/b.jpg")};
    // Here the array is JSON inside a JSON string. In the raw literal the backslashes reach the
    // parser, which removes them, and the remaining text has to be parsed a second time to give
    // the two addresses.
    QTest::newRow("JSON text of an array") << QByteArray(R"({"images": "[\"uploads/a.png\", \"https://cdn.example/b.jpg\"]"})") << two;
    QTest::newRow("array") << QByteArray(R"({"images": ["uploads/a.png", "https://cdn.example/b.jpg"]})") << two;
    // A number in the array is kept as its text and keeps its place, so 7 becomes "7" ahead of
    // "x.png".
    QTest::newRow("numbers in the array") << QByteArray(R"({"images": [7, "x.png"]})") << QStringList{QStringLiteral("7"), QStringLiteral("x.png")};
    // A bare address is not taken for a list of one. Text counts only if it holds a JSON array, so
    // this row and the ones after it give an empty list.
    QTest::newRow("text that is no JSON") << QByteArray(R"({"images": "uploads/a.png"})") << QStringList();
    QTest::newRow("JSON text of a map") << QByteArray(R"({"images": "{\"a\": 1}"})") << QStringList();
    QTest::newRow("empty text") << QByteArray(R"({"images": ""})") << QStringList();
    QTest::newRow("map") << QByteArray(R"({"images": {"a": "b"}})") << QStringList();
    QTest::newRow("number") << QByteArray(R"({"images": 3})") << QStringList();
    QTest::newRow("missing") << QByteArray(R"({})") << QStringList();
}

void TstTicketRecords::attachments()
{
    QFETCH(QByteArray, record);
    QFETCH(QStringList, expected);
    QCOMPARE(attachmentsOf(json::parse(record).value()), expected);
}

// Base and path are joined by exactly one slash, however many either side brings, and a path that
// is already a web address ignores the base.
void TstTicketRecords::attachmentUrl_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("slash on both sides") << QStringLiteral("https://api.example.cn/") << QStringLiteral("/uploads/a.png")
                                         << QStringLiteral("https://api.example.cn/uploads/a.png");
    QTest::newRow("no slash") << QStringLiteral("http://127.0.0.1:8082") << QStringLiteral("uploads/a.png")
                              << QStringLiteral("http://127.0.0.1:8082/uploads/a.png");
    // The slashes after v1 shrink to one and the runs inside the path do too, so
    // uploads//2024///a.png ends as uploads/2024/a.png. The double slash behind the scheme has to
    // survive this.
    QTest::newRow("trailing slashes and a run inside") << QStringLiteral("https://api.example.cn/v1///")
                                                       << QStringLiteral("uploads//2024///a.png")
                                                       << QStringLiteral("https://api.example.cn/v1/uploads/2024/a.png");
    // The doubled slash inside this address stays: a full address is handed back untouched, not
    // tidied like a relative path.
    QTest::newRow("http address unchanged") << QStringLiteral("https://api.example.cn/")
                                            << QStringLiteral("https://cdn.example//x.png")
                                            << QStringLiteral("https://cdn.example//x.png");
}

void TstTicketRecords::attachmentUrl()
{
    QFETCH(QString, base);
    QFETCH(QString, path);
    QFETCH(QString, expected);
    // The function takes the path first, while the table lists the base first. Both are QString,
    // so swapped arguments would still compile.
    QCOMPARE(resolveAttachmentUrl(path, base), expected);
}

// The two spellings follow different rules. isAdmin counts only as the boolean true, whereas
// is_admin may be true or the number 1; the text "1" is accepted for neither reading of staff and
// leaves the message with the user.
void TstTicketRecords::staffMessage_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<bool>("staff");
    QTest::newRow("isAdmin true") << QByteArray(R"({"isAdmin": true})") << true;
    QTest::newRow("is_admin 1") << QByteArray(R"({"is_admin": 1})") << true;
    QTest::newRow("is_admin true") << QByteArray(R"({"is_admin": true})") << true;
    QTest::newRow("is_admin text 1 is the user's") << QByteArray(R"({"is_admin": "1"})") << false;
    QTest::newRow("isAdmin 1 is the user's") << QByteArray(R"({"isAdmin": 1})") << false;
    QTest::newRow("is_admin 0") << QByteArray(R"({"isAdmin": false, "is_admin": 0})") << false;
    QTest::newRow("neither") << QByteArray(R"({"content": "hi"})") << false;
}

void TstTicketRecords::staffMessage()
{
    QFETCH(QByteArray, message);
    QFETCH(bool, staff);
    QCOMPARE(isStaffMessage(json::parse(message).value()), staff);
}

void TstTicketRecords::statusAndType_data()
{
    QTest::addColumn<QByteArray>("ticket");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("family");
    QTest::addColumn<QString>("type"); // empty: none
    // An empty ticket is a pending bug report: both fields have a default when they are absent.
    QTest::newRow("nothing") << QByteArray(R"({})") << QStringLiteral("pending") << QStringLiteral("待处理")
                             << int(TicketStatusFamily::Orange) << QStringLiteral("缺陷反馈");
    QTest::newRow("in progress") << QByteArray(R"({"status": "in_progress", "type": "feature"})") << QStringLiteral("in_progress")
                                 << QStringLiteral("处理中") << int(TicketStatusFamily::Blue) << QStringLiteral("功能需求");
    QTest::newRow("resolved") << QByteArray(R"({"status": "resolved", "type": "other"})") << QStringLiteral("resolved")
                              << QStringLiteral("已解决") << int(TicketStatusFamily::Green) << QStringLiteral("其他咨询");
    QTest::newRow("closed") << QByteArray(R"({"status": "closed", "type": "suggestion"})") << QStringLiteral("closed")
                            << QStringLiteral("已关闭") << int(TicketStatusFamily::Grey) << QStringLiteral("体验建议");
    // An unknown word is treated differently from a missing one. The status keeps its own text,
    // "archived", and only borrows the label and colour family of pending; the type yields
    // nothing, and does not fall back to the bug report.
    QTest::newRow("unknown status and type") << QByteArray(R"({"status": "archived", "type": "unknown"})")
                                             << QStringLiteral("archived") << QStringLiteral("待处理")
                                             << int(TicketStatusFamily::Orange) << QString();
}

void TstTicketRecords::statusAndType()
{
    QFETCH(QByteArray, ticket);
    QFETCH(QString, status);
    QFETCH(QString, label);
    QFETCH(int, family);
    QFETCH(QString, type);
    const Json t = json::parse(ticket).value();
    QCOMPARE(ticketStatus(t), status);
    // Closed is tied to the status text in every row, so "archived" must not count as closed.
    QCOMPARE(isClosedTicket(t), status == QLatin1String("closed"));
    QCOMPARE(ticketStatusInfo(ticketStatus(t)).label, label);
    QCOMPARE(int(ticketStatusInfo(ticketStatus(t)).family), family);
    const auto found = ticketTypeOf(t);
    // The type is optional and is looked at before its label is read. An empty text stands for no
    // type, matching the empty column in the last row.
    QCOMPARE(found ? found->label : QString(), type);
}

void TstTicketRecords::timeTexts_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QString>("created");
    QTest::addColumn<QString>("messageTime");
    // The created text is the first 16 characters, which drops the seconds; the message time also
    // leaves out the first five, "2025-", and keeps "03-08 14:25".
    QTest::newRow("full time") << QByteArray(R"({"createdAt": "2025-03-08 14:25:36"})") << QStringLiteral("2025-03-08 14:25")
                               << QStringLiteral("03-08 14:25");
    // Only the message time falls back to created_at; the ticket's created text stays empty. The
    // text is cut by position and not read as a date, which is why the T remains in "03-08T09:05".
    QTest::newRow("created_at only") << QByteArray(R"({"created_at": "2025-03-08T09:05:00"})") << QString()
                                     << QStringLiteral("03-08T09:05");
    // Eight characters are too few to cut, so the text is passed on whole by both functions.
    QTest::newRow("short text whole") << QByteArray(R"({"createdAt": "昨天 10:00"})") << QStringLiteral("昨天 10:00")
                                      << QStringLiteral("昨天 10:00");
    // A number is turned into text first; its eight digits then follow the rule for short texts.
    QTest::newRow("number as text") << QByteArray(R"({"createdAt": 20250308})") << QStringLiteral("20250308")
                                    << QStringLiteral("20250308");
}

void TstTicketRecords::timeTexts()
{
    QFETCH(QByteArray, record);
    QFETCH(QString, created);
    QFETCH(QString, messageTime);
    const Json r = json::parse(record).value();
    QCOMPARE(ticketCreatedText(r), created);
    QCOMPARE(messageTimeText(r), messageTime);
}

// A core application without a GUI is enough here, as the functions only handle JSON and text.
QTEST_GUILESS_MAIN(TstTicketRecords)
#include "tst_ticket_records.moc"
