/*
 * Checks when the stock library updater downloads its list, what it stores and what it tells its
 * callers. A fake request function answers at once through a handler, or holds requests until a
 * test releases them, while the rows go into a real local database behind StockDataService. init()
 * gives each test a new environment, a manual clock, a recording presenter and a log sink;
 * cleanup() takes them down again. The updater's time limits run on the manual clock, so the 5 s
 * and 30 s limits are met to the millisecond without waiting.
 */
#include "store/local_database.h"
#include "platform/app_paths.h"
#include "platform/facilities.h"
#include "platform/logger.h"
#include "stocks/stock_data_service.h"
#include "stocks/stock_library_updater.h"
#include "stocks/stock_pinyin_batch.h"
#include "support/fake_api_get.h"
#include "support/recording_presenter.h"
#include "support/test_env.h"

#include <QSemaphore>
#include <QThread>
#include <QtTest>
#include <atomic>

using namespace tavo;
using test::FakeApiGet;

namespace {

// The request path the updater must use; initialFillByCount compares it with the recorded call.
const QString kList = QStringLiteral("app/stock/list");
// Row i gets name i % 6 with i appended. 重, 长 and 朝 have more than one reading, so 重庆 and 长安 show
// that the pinyin follows the word: chong and chang, not zhong and zhang.
const char* const kNames[] = {"平安银行", "重庆啤酒", "长安汽车", "朝阳科技", "中国银行", "兴业银行"};

// Text without a zone offset is read as local time, which matches the local time text expected for
// last_check_time. Fractions such as 09:31:59.999 are kept.
QDateTime at(const char* text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
}

// Builds n rows with six-digit codes counting up from 600000 + offset: listRows(3, 900) gives
// 600900, 600901 and 600902. The offset lets a test send codes that differ from an earlier list.
Json listRows(int n, int offset = 0)
{
    Json rows = Json::array();
    for (int i = 0; i < n; ++i) {
        Json row = Json::object();
        row["code"] = QStringLiteral("%1").arg(600000 + offset + i, 6, 10, QLatin1Char('0')).toStdString();
        row["name"] = (QString::fromUtf8(kNames[i % 6]) + QString::number(i)).toStdString();
        // Rows 0, 7, 14 and so on carry no industry, so one list covers both a present and an
        // absent field.
        if (i % 7 != 0)
            row["industry"] = "银行";
        rows.push_back(row);
    }
    return rows;
}

// Wraps the rows as the list request delivers them, with "version" beside "data". A null version
// leaves the key out.
Json listAnswer(int n, const char* version, int offset = 0)
{
    Json data = Json::object();
    data["data"] = listRows(n, offset);
    if (version)
        data["version"] = version;
    return data;
}

// The version check asks for the raw body, so here the version stands beside code and msg instead
// of inside a data object.
Json versionAnswer(const char* version)
{
    Json body = Json::object();
    body["code"] = 0;
    body["msg"] = "success";
    body["version"] = version;
    return body;
}

// Tells the cheap version query from a list download. The first version_only parameter decides,
// and any value but "true" counts as a download.
bool isVersionOnly(const ApiGetRequest& r)
{
    for (const auto& kv : r.query) {
        if (kv.first == QLatin1String("version_only"))
            return kv.second == QLatin1String("true");
    }
    return false;
}

// Stores n records with codes from 000000 up. At the sizes used here they cannot collide with the
// 600000 range of listRows(), so a stored count shows whether a download was merged or replaced
// the library.
void seedLibrary(int n)
{
    QList<StockCode> rows;
    for (int i = 0; i < n; ++i) {
        StockCode s;
        s.code = QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'));
        s.name = QStringLiteral("股票") + QString::number(i);
        rows.push_back(s);
    }
    // A failed QVERIFY returns from this helper alone: the test is marked as failed, but its
    // remaining lines still run.
    QVERIFY(StockDataService::instance().putStocks(computeStockPinyinBatch(rows)).ok());
}

} // namespace

// Qt Test runs init() and cleanup() around each test function, and for data-driven ones around
// each row, so no row sees records or log lines of the one before.
class TestStockLibraryUpdater : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void isCheckDue_data();
    void isCheckDue();
    void initialFillByCount_data();
    void initialFillByCount();
    void concurrentCallersShareOneFill();
    void failedFillReachesEveryCallerAndRetries();
    void incrementalEmptyListStoresVersion();
    void rejectedAnswersKeepLibrary_data();
    void rejectedAnswersKeepLibrary();
    void largeListUsesWorker_data();
    void largeListUsesWorker();
    void slowWorkerFallsBackToCallingThread();
    void callerStopsWaitingAfterThirtySeconds();
    void periodicCheckWindow();
    void versionCheckFailures();

private:
    std::unique_ptr<test::TestEnv> m_env;
    // Not owned: m_env hands out the clock by reference, and init() points here again for the next
    // test.
    ManualClock* m_clock = nullptr;
    // The text of each log line, without its level or the sink's second argument. Tests look up
    // whole lines in it, not fragments.
    QStringList m_log;
    std::shared_ptr<test::RecordingPresenter> m_presenter;
    // Toasts as "success:<text>" / "error:<text>".
    QStringList toasts() const
    {
        // Keeps the recorded order and skips events that are not toasts. A kind other than success
        // or error reads "other:", so it fails a comparison instead of passing unnoticed.
        QStringList out;
        for (const auto& e : m_presenter->events) {
            if (e.what == test::RecordingPresenter::What::Toast)
                out << (e.kind == ToastKind::Success ? QStringLiteral("success:")
                        : e.kind == ToastKind::Error ? QStringLiteral("error:")
                                                     : QStringLiteral("other:"))
                           + e.text;
        }
        return out;
    }
};

void TestStockLibraryUpdater::init()
{
    m_env = std::make_unique<test::TestEnv>();
    // Noon lies after the 09:32 mark and leaves room for an earlier check on the same day, which
    // periodicCheckWindow needs.
    m_clock = &m_env->useManualClock(at("2025-12-15T12:00:00").toMSecsSinceEpoch());
    m_log.clear();
    m_presenter = test::RecordingPresenter::install();
    // The sink captures this object, so cleanup() has to take it out before the object goes.
    Log::setSink([this](Log::Level, const QString&, const QString& line) { m_log << line; });
}

// The database is closed before the environment is dropped, so that no open connection outlives
// the folder setup it was opened with. The next test then opens its own.
void TestStockLibraryUpdater::cleanup()
{
    test::RecordingPresenter::uninstall();
    Log::setSink({});
    LocalDatabase::closeForTests();
    m_env.reset();
}

// A check is due if there was none before, if the date changed, if 09:32 was crossed since the
// last one, or if two hours have passed. Each row isolates one rule or one edge.
void TestStockLibraryUpdater::isCheckDue_data()
{
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("now");
    QTest::addColumn<bool>("due");
    QTest::newRow("never checked") << QString() << "2025-12-15T10:00:00" << true;
    // Twenty minutes apart, so elapsed time alone would say no; crossing 09:32 makes it due.
    QTest::newRow("across 09:32") << "2025-12-15T09:20:00" << "2025-12-15T09:40:00" << true;
    // One millisecond apart: 09:32:00 itself already counts as crossed.
    QTest::newRow("just across 09:32") << "2025-12-15T09:31:59.999" << "2025-12-15T09:32:00" << true;
    QTest::newRow("after 09:32, 55 min") << "2025-12-15T09:35:00" << "2025-12-15T10:30:00" << false;
    // Exactly two hours is enough, while the next row stops one millisecond short of it and is not
    // due.
    QTest::newRow("after 09:32, 2 h") << "2025-12-15T09:35:00" << "2025-12-15T11:35:00" << true;
    QTest::newRow("1:59:59") << "2025-12-15T12:00:00" << "2025-12-15T13:59:59.999" << false;
    // 91 minutes without reaching 09:32 or the two hours, so neither rule applies.
    QTest::newRow("both before 09:32") << "2025-12-15T08:00:00" << "2025-12-15T09:31:00" << false;
    // Two minutes apart and far from 09:32: the new date alone decides.
    QTest::newRow("next day, a minute later") << "2025-12-15T23:59:00" << "2025-12-16T00:01:00" << true;
    // Thirty days and one minute apart. Comparing the day of the month and the time of day without
    // the month would wrongly call this recent.
    QTest::newRow("same day-of-month, other month") << "2025-11-15T12:00:00" << "2025-12-15T12:01:00" << true;
    // A last check that lies an hour in the future gives a negative interval on the same date,
    // which does not count as due.
    QTest::newRow("clock went back") << "2025-12-15T15:00:00" << "2025-12-15T14:00:00" << false;
}

void TestStockLibraryUpdater::isCheckDue()
{
    QFETCH(QString, last);
    QFETCH(QString, now);
    QFETCH(bool, due);
    // An empty cell becomes nullopt, the form in which the updater is told that no check was ever
    // made.
    const std::optional<QDateTime> l = last.isEmpty() ? std::nullopt : std::optional(at(last.toLatin1().constData()));
    QCOMPARE(StockLibraryUpdater::isCheckDue(l, at(now.toLatin1().constData())), due);
}

// 5499 stored records mean an unfinished library: the whole list is downloaded. 5500 mean a
// filled one: only the version is asked for.
void TestStockLibraryUpdater::initialFillByCount_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<bool>("fullDownload");
    QTest::newRow("5499") << 5499 << true;
    QTest::newRow("5500") << 5500 << false;
}

// No check time is stored, so with 5500 records a check is due and the version is asked for. That
// answer equals the stored v1, so no download follows and one request is all either row makes.
void TestStockLibraryUpdater::initialFillByCount()
{
    QFETCH(int, stored);
    QFETCH(bool, fullDownload);
    seedLibrary(stored);
    QVERIFY(StockDataService::instance().storeListVersion(QStringLiteral("v1")).ok());

    // 150 rows stay under the limit for the worker thread, so the fill can end within the call and
    // done can be checked without an event loop.
    FakeApiGet api([](const ApiGetRequest& r) {
        return isVersionOnly(r) ? FakeApiGet::Answer::success(versionAnswer("v1"))
                                : FakeApiGet::Answer::success(listAnswer(150, "v2"));
    });
    StockLibraryUpdater updater(api.get());
    bool done = false;
    updater.ensureUpToDate(this, [&](const DbStatus& s) {
        // On failure QVERIFY leaves just the lambda, so done stays false and the check after the
        // call fails as well.
        QVERIFY(s.ok());
        done = true;
    });
    QVERIFY(done);
    QVERIFY(updater.isInitialized());
    QCOMPARE(api.count(), 1);
    const auto& call = api.calls().first();
    QCOMPARE(call.request.path, kList);
    if (fullDownload) {
        QVERIFY(call.request.query.isEmpty()); // forced full download, no version
        QVERIFY(!call.request.rawBody);
        // A full download replaces the library: merging would have left 5499 + 150 = 5649 records,
        // as the two code ranges do not overlap.
        QCOMPARE(StockDataService::instance().stockCount().value(), 150);
        QCOMPARE(*StockDataService::instance().storedListVersion().value(), QStringLiteral("v2"));
    } else {
        QVERIFY(isVersionOnly(call.request));
        // The raw body is needed to reach the version next to the envelope fields, and showError
        // is off because an automatic check must not disturb the user.
        QVERIFY(call.request.rawBody);
        QVERIFY(!call.request.showError);
        QCOMPARE(StockDataService::instance().stockCount().value(), stored);
    }
    // Bookkeeping: the check time of the fill, as local ISO text with milliseconds.
    QCOMPARE(*StockDataService::instance().getConfigValue(QStringLiteral("last_check_time")).value(),
             QStringLiteral("2025-12-15T12:00:00.000"));
    QVERIFY(toasts().isEmpty()); // the automatic update is silent
}

// The search comes first and starts the fill, then ensureUpToDate() joins it. Both wait on the one
// held request, and the search runs after the rows are stored.
void TestStockLibraryUpdater::concurrentCallersShareOneFill()
{
    FakeApiGet api; // holds every request
    StockLibraryUpdater updater(api.get());
    int completed = 0;
    QList<StockCode> firstResult;
    updater.searchStocks(QStringLiteral("平安"), this, [&](const DbResult<QList<StockCode>>& r) {
        QVERIFY2(r.ok(), qPrintable(r.error()));
        firstResult = r.value();
        ++completed;
    });
    updater.ensureUpToDate(this, [&](const DbStatus& s) {
        QVERIFY(s.ok());
        ++completed;
    });
    QVERIFY(updater.isFilling());
    QCOMPARE(api.count(), 1);
    QCOMPARE(completed, 0);
    // Answers the held request by its index. Both callbacks must have run by the time this
    // returns, as the next line checks without an event loop.
    api.succeed(0, listAnswer(12, "v1"));
    QCOMPARE(completed, 2);
    QVERIFY(!updater.isFilling());
    // Names repeat every six rows, so of rows 0 to 11 those numbered 0 and 6 contain 平安.
    QCOMPARE(firstResult.size(), 2); // 平安银行0, 平安银行6
    QCOMPARE(firstResult.first().name, QStringLiteral("平安银行0"));
    QCOMPARE(api.count(), 1);
}

// The network answers well throughout; it is the local store that fails. Both kinds of caller must
// get that error, and it must not stick to the updater once the store works.
void TestStockLibraryUpdater::failedFillReachesEveryCallerAndRetries()
{
    // The database cannot open: its folder's parent is a file.
    const QString blocker = m_env->root() + QStringLiteral("/blocker");
    QFile f(blocker);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    Facilities::set<AppPaths>(std::make_shared<FixedAppPaths>(blocker));

    FakeApiGet api([](const ApiGetRequest&) { return FakeApiGet::Answer::success(listAnswer(5, "v1")); });
    StockLibraryUpdater updater(api.get());
    int failures = 0;
    // Adds 1 for a failed status and 0 for a good one. No event loop runs before the count is
    // compared, so each callback has to come within its call.
    updater.ensureUpToDate(this, [&](const DbStatus& s) { failures += !s.ok(); });
    updater.searchStocks(QStringLiteral("600000"), this, [&](const DbResult<QList<StockCode>>& r) {
        failures += !r.ok();
    });
    QCOMPARE(failures, 2);
    QVERIFY(!updater.isInitialized());

    // A usable folder replaces the blocked one while the updater object stays the same, so the
    // success below proves that it tries again.
    Facilities::set<AppPaths>(std::make_shared<FixedAppPaths>(m_env->root() + QStringLiteral("/fixed")));
    bool ok = false;
    updater.ensureUpToDate(this, [&](const DbStatus& s) { ok = s.ok(); });
    QVERIFY(ok);
    QVERIFY(updater.isInitialized());
    QCOMPARE(StockDataService::instance().stockCount().value(), 5);
}

// An empty list is a valid answer to an incremental request: nothing changed since v1. The three
// records stay, but the new version must be stored, or the next request would ask from v1 again.
void TestStockLibraryUpdater::incrementalEmptyListStoresVersion()
{
    seedLibrary(3);
    QVERIFY(StockDataService::instance().storeListVersion(QStringLiteral("v1")).ok());
    FakeApiGet api([](const ApiGetRequest&) {
        Json data = Json::object();
        data["data"] = Json::array();
        data["version"] = "v2";
        return FakeApiGet::Answer::success(data);
    });
    StockLibraryUpdater updater(api.get());
    std::optional<bool> result;
    // The second argument is the force flag. With false, the stored version goes along in the
    // query and the answer is taken as a set of changes.
    updater.refreshStockList(true, false, this, [&](bool ok) { result = ok; });
    QCOMPARE(result, std::optional<bool>(true));
    QCOMPARE(api.calls().first().queryValue(QStringLiteral("version")), QStringLiteral("v1"));
    QVERIFY(api.calls().first().request.quiet);
    QCOMPARE(*StockDataService::instance().storedListVersion().value(), QStringLiteral("v2"));
    QCOMPARE(StockDataService::instance().stockCount().value(), 3);
    QCOMPARE(toasts(), QStringList{QStringLiteral("success:股票库更新完成")});
}

// Each row gives an answer that must leave the library untouched, with the toast for the user and
// the more exact log line for the maintainer.
void TestStockLibraryUpdater::rejectedAnswersKeepLibrary_data()
{
    QTest::addColumn<QByteArray>("answer"); // envelope data; "FAIL" for a client-reported failure
    QTest::addColumn<bool>("force");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<QString>("logLine");
    // Forced mode turns the empty list into an error: taken literally, it would replace the
    // library with nothing.
    QTest::newRow("full, empty list") << QByteArray(R"({"data":[],"version":"v9"})") << true
                                      << "error:服务端返回数据为空" << "服务端返回空股票列表，跳过更新";
    // The first row is valid, yet the whole list is refused. Row numbers in the message count from
    // 0, so "row 1" is the second one.
    QTest::newRow("row without name") << QByteArray(R"({"data":[{"code":"600000","name":"浦发银行"},{"code":"600001"}],"version":"v9"})")
                                      << true << "error:股票库更新失败" << "保存股票列表到数据库失败: row 1 has no text code or name";
    // The code is a JSON number here. It is refused, not converted to text.
    QTest::newRow("code not text") << QByteArray(R"({"data":[{"code":600000,"name":"浦发银行"}],"version":"v9"})")
                                   << false << "error:股票库更新失败" << "保存股票列表到数据库失败: row 0 has no text code or name";
    QTest::newRow("data not a list") << QByteArray(R"({"data":{"code":"600000"},"version":"v9"})") << false
                                     << "error:股票库更新失败" << "保存股票列表到数据库失败: \"data\" is not a list";
    QTest::newRow("client failure") << QByteArray("FAIL") << false << "error:股票库更新失败"
                                    << "刷新股票列表失败: 网络连接失败";
}

void TestStockLibraryUpdater::rejectedAnswersKeepLibrary()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, force);
    QFETCH(QString, toast);
    QFETCH(QString, logLine);
    seedLibrary(3);
    QVERIFY(StockDataService::instance().storeListVersion(QStringLiteral("v1")).ok());
    FakeApiGet api([&](const ApiGetRequest&) {
        if (answer == "FAIL")
            return FakeApiGet::Answer::failure(-104, QStringLiteral("网络连接失败"));
        // The parse result is dereferenced unchecked, so a new data row must hold valid JSON or
        // the FAIL marker.
        return FakeApiGet::Answer::success(*json::parse(answer));
    });
    StockLibraryUpdater updater(api.get());
    std::optional<bool> result;
    updater.refreshStockList(true, force, this, [&](bool ok) { result = ok; });
    QCOMPARE(result, std::optional<bool>(false));
    QCOMPARE(toasts(), QStringList{toast});
    QVERIFY2(m_log.contains(logLine), qPrintable(m_log.join(QLatin1Char('\n'))));
    // Records and version must stay together: keeping the old rows under v9 would make a later
    // incremental request skip the changes in between.
    QCOMPARE(StockDataService::instance().stockCount().value(), 3);
    QCOMPARE(*StockDataService::instance().storedListVersion().value(), QStringLiteral("v1"));
}

// The two sizes sit on either side of the limit: 200 rows are still converted on the calling
// thread, 201 go to a worker.
void TestStockLibraryUpdater::largeListUsesWorker_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("inWorker");
    QTest::newRow("200 rows: directly") << 200 << false;
    QTest::newRow("201 rows: worker") << 201 << true;
}

void TestStockLibraryUpdater::largeListUsesWorker()
{
    QFETCH(int, rows);
    QFETCH(bool, inWorker);
    FakeApiGet api([&](const ApiGetRequest&) { return FakeApiGet::Answer::success(listAnswer(rows, "v1")); });
    StockLibraryUpdater updater(api.get());
    // Atomic because the batch function below may write it from the worker while the test thread
    // reads it.
    std::atomic<bool> ranInWorker{false};
    QThread* ui = QThread::currentThread();
    updater.setPinyinBatch([&](const QList<StockCode>& r) {
        ranInWorker = QThread::currentThread() != ui;
        return computeStockPinyinBatch(r);
    });
    std::optional<bool> result;
    updater.refreshStockList(false, true, this, [&](bool ok) { result = ok; });
    // The worker's result comes back through the event loop, which this macro keeps running. The
    // manual clock stands still meanwhile, so the 5 s fallback cannot step in and blur which
    // thread did the work.
    QTRY_VERIFY(result.has_value());
    QVERIFY(*result);
    QCOMPARE(bool(ranInWorker), inWorker);
    // Row 2 has name 2 % 6, 长安汽车, plus the digit 2. The digit is carried into both pinyin forms.
    const auto stored = StockDataService::instance().findByCode(QStringLiteral("600002")).value();
    QVERIFY(stored);
    QCOMPARE(stored->name, QStringLiteral("长安汽车2"));
    QCOMPARE(stored->pinyin, QStringLiteral("changanqiche2"));
    QCOMPARE(stored->pinyinShort, QStringLiteral("caqc2"));
    QCOMPARE(stored->industry, std::optional<QString>(QStringLiteral("银行")));
    // Row 0 came without an industry, and that must be stored as no value, not as empty text.
    QVERIFY(!StockDataService::instance().findByCode(QStringLiteral("600000")).value()->industry);
}

// A worker that does not answer within 5 s does not lose the update.
void TestStockLibraryUpdater::slowWorkerFallsBackToCallingThread()
{
    FakeApiGet api([](const ApiGetRequest&) { return FakeApiGet::Answer::success(listAnswer(500, "v1")); });
    StockLibraryUpdater updater(api.get());
    // The first semaphore tells the test that the worker is inside the batch function; the second
    // keeps it there until the test lets go.
    QSemaphore workerStarted, releaseWorker;
    QThread* ui = QThread::currentThread();
    std::atomic<int> uiRuns{0};
    updater.setPinyinBatch([&](const QList<StockCode>& r) {
        if (QThread::currentThread() == ui) {
            ++uiRuns;
        } else {
            workerStarted.release();
            releaseWorker.acquire();
        }
        return computeStockPinyinBatch(r);
    });
    std::optional<bool> result;
    updater.refreshStockList(true, true, this, [&](bool ok) { result = ok; });
    // Waits in real time for the worker to start before the clock moves. Otherwise the fallback
    // could run before there was a worker to be late.
    QVERIFY(workerStarted.tryAcquire(1, 5000));
    m_clock->advance(4999);
    QCoreApplication::processEvents();
    QVERIFY(!result.has_value());
    // The last millisecond reaches 5000. The fallback converts and saves inside advance(), so the
    // result is compared without running the event loop.
    m_clock->advance(1);
    QCOMPARE(result, std::optional<bool>(true));
    QCOMPARE(int(uiRuns), 1);
    QCOMPARE(StockDataService::instance().stockCount().value(), 500);
    QCOMPARE(StockDataService::instance().findByCode(QStringLiteral("600001")).value()->pinyinShort,
             QStringLiteral("cqpj1"));

    // The worker's late answer is dropped: nothing is saved or reported twice.
    releaseWorker.release();
    // Lets the worker finish first, then delivers what it posted. Deferred deletions need the
    // explicit call below, because processEvents() outside a running event loop leaves them
    // pending.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(toasts(), QStringList{QStringLiteral("success:股票库更新完成")});
    QCOMPARE(int(uiRuns), 1);
}

// The limit applies to the caller's wait, not to the request. The caller gets false once at 30000
// ms, and the library may still be updated afterwards.
void TestStockLibraryUpdater::callerStopsWaitingAfterThirtySeconds()
{
    FakeApiGet api; // holds the request
    StockLibraryUpdater updater(api.get());
    int answers = 0;
    std::optional<bool> result;
    updater.refreshStockList(true, true, this, [&](bool ok) {
        result = ok;
        ++answers;
    });
    m_clock->advance(29999);
    QVERIFY(!result.has_value());
    m_clock->advance(1);
    QCOMPARE(result, std::optional<bool>(false));
    QVERIFY(m_log.contains(QStringLiteral("刷新股票列表超时")));
    QCOMPARE(toasts(), QStringList{QStringLiteral("error:股票库更新超时")});

    // The request was not cancelled: its late answer is still saved.
    api.succeed(0, listAnswer(20, "v7"));
    // The caller was already told of the timeout, so the late success must not call it a second
    // time.
    QCOMPARE(answers, 1);
    QCOMPARE(StockDataService::instance().stockCount().value(), 20);
    QCOMPARE(*StockDataService::instance().storedListVersion().value(), QStringLiteral("v7"));
}

void TestStockLibraryUpdater::periodicCheckWindow()
{
    // 5500 records count as a filled library, which keeps the first-fill download out of this
    // test.
    seedLibrary(5500);
    QVERIFY(StockDataService::instance().storeListVersion(QStringLiteral("v1")).ok());
    QVERIFY(StockDataService::instance().storeLastCheckTime(at("2025-12-15T11:00:00")).ok());
    // The handler captures this by reference, so assigning to it later changes what the server
    // reports.
    QString serverVersion = QStringLiteral("v1");
    FakeApiGet api([&](const ApiGetRequest& r) {
        if (isVersionOnly(r))
            return FakeApiGet::Answer::success(versionAnswer(serverVersion.toUtf8().constData()));
        // Codes 600900 to 600902 are not in the seeded library, so a merge must add exactly three
        // records.
        return FakeApiGet::Answer::success(listAnswer(3, "v2", 900));
    });
    StockLibraryUpdater updater(api.get());

    // The stored check (11:00) is an hour old: nothing due, nothing sent, the time is kept.
    bool done = false;
    updater.ensureUpToDate(this, [&](const DbStatus& s) { done = s.ok(); });
    QVERIFY(done);
    QCOMPARE(api.count(), 0);
    QCOMPARE(updater.lastCheckTime(), std::optional(at("2025-12-15T11:00:00")));

    // Two hours after it: the version is asked for; unchanged, so no download.
    m_clock->setNow(at("2025-12-15T13:00:00"));
    // An empty callback is allowed: the caller may start a check without waiting for its outcome.
    updater.ensureUpToDate(this, {});
    QCOMPARE(api.count(), 1);
    QVERIFY(isVersionOnly(api.calls().at(0).request));
    QCOMPARE(updater.lastCheckTime(), std::optional(at("2025-12-15T13:00:00")));

    // Next day with a new server version: an incremental download after the version check.
    serverVersion = QStringLiteral("v2");
    // 08:00 is before 09:32, so it is the new date that makes this check due.
    m_clock->setNow(at("2025-12-16T08:00:00"));
    updater.ensureUpToDate(this, {});
    // One request from the day before plus a version query and a download make three, so the
    // download has index 2.
    QCOMPARE(api.count(), 3);
    QCOMPARE(api.calls().at(2).queryValue(QStringLiteral("version")), QStringLiteral("v1"));
    // 5500 + 3: an incremental answer is merged into the library, whereas a forced one replaces
    // it.
    QCOMPARE(StockDataService::instance().stockCount().value(), 5503);
    QCOMPARE(*StockDataService::instance().storedListVersion().value(), QStringLiteral("v2"));
    QCOMPARE(*StockDataService::instance().getConfigValue(QStringLiteral("last_check_time")).value(),
             QStringLiteral("2025-12-16T08:00:00.000"));

    // A check that is still running is not started twice.
    FakeApiGet slow;
    StockLibraryUpdater second(slow.get());
    m_clock->setNow(at("2025-12-17T08:00:00"));
    second.ensureUpToDate(this, {});
    QVERIFY(second.isChecking());
    // The first check is still held by the fake, so this call must not send a request of its own.
    second.ensureUpToDate(this, {});
    QCOMPARE(slow.count(), 1);
}

// A failed check counts as "not changed", so an unreachable server does not set off a download.
// The reason goes to the log.
void TestStockLibraryUpdater::versionCheckFailures()
{
    FakeApiGet api([](const ApiGetRequest&) { return FakeApiGet::Answer::failure(500, QStringLiteral("服务器错误")); });
    StockLibraryUpdater updater(api.get());
    std::optional<bool> changed;
    updater.isVersionChanged(this, [&](bool c) { changed = c; });
    QCOMPARE(changed, std::optional<bool>(false));
    QVERIFY(m_log.contains(QStringLiteral("检查版本失败: 服务器错误")));

    // An answer without a version says nothing changed; with one, an absent stored version differs.
    api.setHandler([](const ApiGetRequest&) { return FakeApiGet::Answer::success(Json::object()); });
    updater.isVersionChanged(this, [&](bool c) { changed = c; });
    QCOMPARE(changed, std::optional<bool>(false));
    api.setHandler([](const ApiGetRequest&) { return FakeApiGet::Answer::success(versionAnswer("v1")); });
    updater.isVersionChanged(this, [&](bool c) { changed = c; });
    // Nothing has been stored in this test's database, so v1 is compared with no version and
    // counts as a change.
    QCOMPARE(changed, std::optional<bool>(true));
}

// The guiless main creates a QCoreApplication, which is enough for the event loop. The moc include
// follows because the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestStockLibraryUpdater)
#include "tst_stock_library_updater.moc"
