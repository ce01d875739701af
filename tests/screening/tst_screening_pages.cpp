// The four built-in screening pages through their real widgets against the development server:
// the delayed run after parameter changes, a run overtaken by a newer one, an unreadable answer,
// the filters with the counts pill and the list's body, the bodies of a fresh installation and of
// the wins page, parameters kept across a restart, the row menu, the list divider and the chart's
// trading maxim for a stock with too few bars; the header's controls and the list's names at
// every window width.
#include "base/json_reader.h"
#include "chart_screen_fixture.h"
#include "platform/clock.h"
#include "platform/facilities.h"
#include "platform/file_selector.h"
#include "platform/haptics.h"
#include "screening/builtin_screening_params.h"
#include "screening/screening_filters.h"
#include "screening/ui/base_date_bar.h"
#include "screening/ui/builtin_screening_pages.h"
#include "screening/ui/hit_card.h"
#include "screening/ui/target_pool_selector.h"
#include "shell/ui/app_sidebar.h"
#include "screening/ui/industry_filter_field.h"
#include "widgets/ui/gradient_button.h"
#include "net/api_client.h"
#include "screening/ui/operator_value_editor.h"
#include "screening/ui/screening_header_panel.h"
#include "screening/ui/screening_result_list.h"
#include "screening/ui/stock_list_header_bar.h"
#include "shell/ui/main_shell_pages.h"
#include "stocks/ui/kline_chart_area.h"
#include "store/preferences.h"
#include "store/preferences_store.h"
#include "store/session.h"
#include "store/user_data.h"
#include "test_server.h"
#include "tools/devserver/dev_screening.h"
#include "theme/theme_tokens.h"
#include "ui_test_helpers.h"
#include "widgets/ui/selectable_list.h"
#include "widgets/ui/signal_tag_hover_chip.h"
#include "widgets/ui/split_pane_divider.h"
#include "widgets/ui/text_input_focus_node.h"
#include "widgets/ui/trading_maxim_empty_state.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QAction>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QtTest>
#include <cmath>
#include <nlohmann/json.hpp>

using namespace tavo;

namespace {

// Says what the chart showed when the save panel was asked for, and cancels.
class ChartAtSaveSelector : public FileSelector {
public:
    // The test sets this before the selector is installed, because an unset std::function throws
    // when called. It is read at the moment a save location is asked for, so the record shows the
    // chart's stock at that time and not at the time of the menu click.
    std::function<QString()> chartCode;
    QStringList asked; // "suggested name @ chart code"
    std::optional<QString> saveFileLocation(const SaveFileRequest& r, QWidget*) override
    {
        // The suggested name and the chart's code go into one string, so a test can check with
        // startsWith and endsWith that both name the same stock. An empty list means that no save
        // was asked for.
        asked << r.suggestedName + QStringLiteral(" @ ") + chartCode();
        return std::nullopt;
    }
    QStringList openFiles(const OpenFilesRequest&, QWidget*) override { return {}; }
};

class CountingHaptics : public Haptics {
public:
    void lightImpact() override { ++light; }
    void mediumImpact() override { ++medium; }
    int light = 0;
    int medium = 0;
};

// One request as the development server reported it. The time counts from the start of the current
// test on m_clock, so it can be subtracted from another reading of that clock to measure a delay.
struct Served {
    QString path;
    Json body;
    qint64 atMs;
};

// Builds a hit with just the fields the filters look at; the others keep their defaults. A
// weekTags of 0 is a case of its own: under the weekly period such a hit is matched by its day
// tags.
ScreeningHit hit(const QString& code, const QString& industry, qint64 tags, double inc = 1, qint64 weekTags = 0)
{
    ScreeningHit h;
    h.code = code;
    h.name = QStringLiteral("股") + code;
    h.industry = industry;
    h.tags = tags;
    h.weekTags = weekTags;
    h.inc = inc;
    return h;
}

QStringList codes(const QList<ScreeningHit>& hits)
{
    QStringList out;
    for (const ScreeningHit& h : hits)
        out << h.code;
    return out;
}

// Makes daily bars that end yesterday, one per calendar day with weekends included. Prices climb
// by 1 a bar: with a count of 2 the opens are 10 and 11, the highs 11 and 12, the lows 9 and 10
// and the closes 10.5 and 11.5. The code is fixed to 600000, so a hit that should get these bars
// must carry that code.
QByteArray barsJson(int count)
{
    Json list = Json::array();
    QDate d = QDate::currentDate().addDays(-count);
    for (int i = 0; i < count; ++i, d = d.addDays(1))
        list.push_back(Json{{"c", "600000"}, {"n", "浦发银行"}, {"d", json::ss(d.toString(QStringLiteral("yyyy-MM-dd")))},
                            {"o", 10 + i}, {"h", 11 + i}, {"l", 9 + i}, {"cl", 10.5 + i}, {"v", 1000}});
    return json::dumpBytes(list);
}

} // namespace

// QtTest runs the functions below on one object, so members outlive a single test and init() has
// to reset them. The first group mostly checks single functions and widgets; the second opens
// whole pages and compares what they show with the requests logged in m_served.
class TestScreeningPages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void filterOutcomes_data();
    void filterOutcomes();
    void countsPillAndBody_data();
    void countsPillAndBody();
    void operatorEditor();
    void numberParsing_data();
    void numberParsing();
    void rowImagesLookLikePaintedRows();

    void shellSlotsHoldThePages();
    void parameterChangesRunOnceAfterTheDelay();
    void newerRunOvertakesASlowOne();
    void unreadableAnswerKeepsTheHits();
    void filtersThroughThePage();
    void freshInstallBodies();
    void winsBodies_data();
    void winsBodies();
    void checksBeforeARun_data();
    void checksBeforeARun();
    void parametersSurviveARestart();
    void rowMenu();
    void rightClickExportsTheStockItNames();
    void dividerStaysInRange();
    void headerFitsEveryWidth_data();
    void headerFitsEveryWidth();
    void listColumnShowsTheNames();
    void fewBarsShowTheMaxim();
    void hapticsOfRunsAndSelections();

private:
    template <class Page> Page* openPage();
    bool waitIdle(ScreeningPage* page);
    QList<Served> servedUnder(const QString& prefix) const;

    test::ChartScreenFixture m_fx;
    // Requests in the order the server reported them. Tests clear this list just before the action
    // they measure, so that the page's automatic first run isn't counted with it.
    QList<Served> m_served;
    QElapsedTimer m_clock;
    // A QPointer because several tests delete the page themselves to open another one. It turns
    // null then, and the delete in cleanup() does nothing.
    QPointer<ScreeningPage> m_page;
    std::unique_ptr<PreferencesStore> m_prefs;
};

// Order matters here: the fixture comes first because the server and the configuration folder
// belong to it, and the preferences must be attached before a test opens a page, since pages
// restore their parameters from them while being built.
void TestScreeningPages::init()
{
    QVERIFY(m_fx.setUp({1400, 860}));
    // A preferences file of the test's own: the pages' saved parameters live there.
    m_prefs = std::make_unique<PreferencesStore>(m_fx.env->configDir() + "/preferences.json");
    m_prefs->load();
    Preferences::attach(m_prefs.get());
    // The pages send their requests as the demo user, so a token for that user has to be in the
    // session before the first page is shown and runs.
    Session::setToken(m_fx.server->users().issueToken(m_fx.server->users().ensureDemo().id));
    m_served.clear();
    m_clock.start();
    connect(m_fx.server.get(), &dev::DevServer::requestServed, this,
            [this](const QString&, const QString& path, const Json& body) { m_served.append({path, body, m_clock.elapsed()}); });
}

// Tears down in reverse: the page goes first, while the services and the server it uses still
// exist. Preferences are detached before the store is freed, or the global pointer would be left
// dangling. Removing the file selector here also covers a test that ended early on a failed check.
void TestScreeningPages::cleanup()
{
    delete m_page.data();
    Facilities::remove<FileSelector>();
    Preferences::attach(nullptr);
    m_prefs.reset();
    m_fx.tearDown();
}

// Opens a page the way the tests need it: placed in the fixture's window, shown, and remembered
// for cleanup(). Showing it leads to the automatic first run, so anything that run depends on,
// such as server faults, scan size or stored parameters, must be set up before this call.
template <class Page> Page* TestScreeningPages::openPage()
{
    auto* page = new Page;
    m_fx.window->setCentralWidget(page);
    page->show();
    m_page = page;
    return page;
}

// Idle means no request under way, no delayed run waiting, and an answer present. The last
// condition keeps a page that hasn't begun its first run from passing as idle. The chart's own
// loading isn't part of it, so tests that need bars wait for the loader separately. Returns false
// after 8 seconds.
bool TestScreeningPages::waitIdle(ScreeningPage* page)
{
    return QTest::qWaitFor([page] { return !page->isRunning() && !page->runPending() && page->result().has_value(); }, 8000);
}

// Picks logged requests by the start of their path and keeps their order, so first() and last()
// are the oldest and newest. The prefix "strategy/" matches the runs of all four pages, while
// "app/day/his" picks out the chart's bars.
QList<Served> TestScreeningPages::servedUnder(const QString& prefix) const
{
    QList<Served> out;
    for (const Served& s : m_served)
        if (s.path.startsWith(prefix))
            out << s;
    return out;
}

// --- The filters as one pass --------------------------------------------------------------------------

void TestScreeningPages::filterOutcomes_data()
{
    QTest::addColumn<QList<int>>("tags");
    QTest::addColumn<QString>("industry");
    QTest::addColumn<QString>("period");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("industryAfter");
    QTest::addColumn<QStringList>("counted"); // name:count:rising:falling

    QTest::newRow("no filter: every hit, empty industry never counted")
        << QList<int>{} << QString() << QStringLiteral("101") << QStringList{"a", "b", "c", "d", "e"} << QString()
        << QStringList{"银行:2:1:0", "电子:2:1:1"};
    // Tags 2 and 16 are joined by OR: a carries 2, b carries 16 and d carries 16 with 256, while c
    // and e have only 4. In the counts b adds to the number of 银行 but not to its rising or falling
    // part, hence 2:1:0.
    QTest::newRow("any chosen tag suffices")
        << QList<int>{2, 16} << QString() << QStringLiteral("101") << QStringList{"a", "b", "d"} << QString()
        << QStringList{"银行:2:1:0", "电子:1:1:0"};
    // Period 102 looks at weekTags. Those of c and e are 0, so their day tag 4 is used and both
    // match; d has week tag 8 and is left out. The count lists 电子 with c alone, because e has no
    // industry.
    QTest::newRow("week 0 falls back to the day")
        << QList<int>{4} << QString() << QStringLiteral("102") << QStringList{"c", "e"} << QString() << QStringList{"电子:1:0:1"};
    // The counts are taken after the tag filter but before the industry filter. Tag 16 leaves b
    // and d; choosing 银行 then shows b alone, yet 电子 is still counted, so the user can switch to
    // it.
    QTest::newRow("industry kept when still in view")
        << QList<int>{16} << QStringLiteral("银行") << QStringLiteral("101") << QStringList{"b"} << QStringLiteral("银行")
        << QStringList{"银行:1:0:0", "电子:1:1:0"};
    // Tag 2 leaves only a, which belongs to 银行. Keeping 电子 would show an empty list, so the
    // outcome drops the industry and shows a.
    QTest::newRow("industry gone from the tagged hits is dropped")
        << QList<int>{2} << QStringLiteral("电子") << QStringLiteral("101") << QStringList{"a"} << QString()
        << QStringList{"银行:1:1:0"};
}

void TestScreeningPages::filterOutcomes()
{
    QFETCH(QList<int>, tags);
    QFETCH(QString, industry);
    QFETCH(QString, period);
    QFETCH(QStringList, shown);
    QFETCH(QString, industryAfter);
    QFETCH(QStringList, counted);
    // b has inc 0: counted, neither rising nor falling; e has no industry.
    const QList<ScreeningHit> all = {hit("a", "银行", 2), hit("b", "银行", 16, 0), hit("c", "电子", 4, -1, 0),
                                     hit("d", "电子", 16 | 256, 2, 8), hit("e", "", 4, 1, 0)};
    ScreeningFilter f;
    for (int t : tags)
        f.tags.insert(t);
    // An empty cell in the table means that no industry is chosen. The optional stays unset then,
    // since an empty string in it would be a chosen industry with an empty name.
    if (!industry.isEmpty())
        f.industry = industry;
    const ScreeningFilterOutcome out = applyScreeningFilter(all, f, period);
    QCOMPARE(codes(out.shown), shown);
    QCOMPARE(out.industry.value_or(QString()), industryAfter);
    // Each count is flattened to one string, so a mismatch prints readably and the order of the
    // industries is compared along with their numbers.
    QStringList got;
    for (const IndustryCount& c : out.inView)
        got << QStringLiteral("%1:%2:%3:%4").arg(c.name).arg(c.count).arg(c.rising).arg(c.falling);
    QCOMPARE(got, counted);
}

// The pill and the body follow from the same numbers but by different rules: the pill compares
// shown with total and picks its wording by pool, while the body depends on loading, on whether a
// hit is shown and on whether a filter is active.
void TestScreeningPages::countsPillAndBody_data()
{
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("pool");
    QTest::addColumn<QString>("pill");
    QTest::addColumn<bool>("loading");
    QTest::addColumn<bool>("filters");
    QTest::addColumn<int>("body"); // ScreeningResultList::Body
    QTest::newRow("filtered") << 12 << 40 << "stock" << "已筛选 12 / 40 只" << false << true << int(ScreeningResultList::Body::List);
    QTest::newRow("all stocks") << 40 << 40 << "stock" << "共 40 只标的" << false << false << int(ScreeningResultList::Body::List);
    QTest::newRow("all funds") << 40 << 40 << "etf" << "共 40 只 ETF" << false << false << int(ScreeningResultList::Body::List);
    QTest::newRow("nothing: an empty list area") << 0 << 0 << "stock" << "共 0 只标的" << false << false
                                                 << int(ScreeningResultList::Body::List);
    QTest::newRow("filtered out") << 0 << 40 << "stock" << "已筛选 0 / 40 只" << false << true << int(ScreeningResultList::Body::Empty);
    QTest::newRow("loading with hits keeps the list") << 40 << 40 << "stock" << "共 40 只标的" << true << false
                                                     << int(ScreeningResultList::Body::List);
    // Loading wins over the filtered-out state: with a filter active and nothing to show, the body
    // is the spinner for as long as the run lasts.
    QTest::newRow("loading without hits") << 0 << 0 << "stock" << "共 0 只标的" << true << true << int(ScreeningResultList::Body::Spinner);
}

void TestScreeningPages::countsPillAndBody()
{
    QFETCH(int, shown);
    QFETCH(int, total);
    QFETCH(QString, pool);
    QFETCH(QString, pill);
    QFETCH(bool, loading);
    QFETCH(bool, filters);
    QFETCH(int, body);
    QCOMPARE(ScreeningCountsPill::textFor(shown, total, pool), pill);
    // The body is told whether hits are shown, not whether the answer had some. In the row with 0
    // of 40 the second argument is therefore false and the active filter makes it Empty.
    QCOMPARE(int(ScreeningResultList::bodyFor(loading, shown > 0, filters)), body);
}

// Checks the editor's two-way link with the operator holder, then its callbacks and its focus
// node. The holder may be changed from outside or through the menu, and the button has to follow
// in both cases.
void TestScreeningPages::operatorEditor()
{
    ValueNotifier<QString> op(QStringLiteral(">="));
    TextInputFocusNode node(QStringLiteral("t"));
    QStringList picked;
    int edits = 0;
    OperatorValueEditor::Options o;
    o.op = &op;
    o.height = 28;
    o.focusNode = &node;
    o.onOperatorChanged = [&](const QString& c) { picked << c; };
    o.onValueChanged = [&] { ++edits; };
    auto* editor = new OperatorValueEditor(o);
    m_fx.window->setCentralWidget(editor);
    QVERIFY(editor->isCompact());
    QVERIFY(!editor->labelDivider()); // no label, no divider
    QVERIFY(editor->operatorButton()->text().startsWith(QStringLiteral("≥")));
    // An operator the menu doesn't offer still has to be displayed when the holder contains it.
    // This change comes from outside, so onOperatorChanged must stay silent; the later check that
    // picked has a single entry relies on that.
    op.setValue(QStringLiteral("!="));
    QVERIFY(editor->operatorButton()->text().startsWith(QStringLiteral("!=")));

    QMenu* menu = editor->buildMenu();
    QStringList shown;
    for (QAction* a : menu->actions())
        shown << a->text();
    QCOMPARE(shown, (QStringList{">", "=", "<", "≤", "≥"}));
    // Entry 3 is displayed as ≤ but stored and reported as "<=". The symbol is for the eye, while
    // the holder and the callback carry the ASCII form.
    menu->actions().at(3)->trigger();
    QCOMPARE(op.value(), QStringLiteral("<="));
    QCOMPARE(picked, QStringList{QStringLiteral("<=")});
    delete menu;

    QTest::keyClicks(editor->valueField(), QStringLiteral("30"));
    // The callback fires per edit, not per finished value: typing 3 and then 0 gives two calls.
    QCOMPARE(edits, 2);
    editor->valueField()->setFocus();
    QTRY_VERIFY(editor->isFocused());
    // The host hands another node: the editor follows that one.
    TextInputFocusNode other(QStringLiteral("o"));
    // The field keeps the keyboard focus during the swap. Clearing it afterwards must reach the
    // new node, since an editor still listening to the old one would keep reporting itself as
    // focused.
    editor->setFocusNode(&other);
    editor->valueField()->clearFocus();
    QTRY_VERIFY(!editor->isFocused());
}

// Both parsers give 0 for text they can't read, so callers can't tell a typed 0 from an unreadable
// value. Text is taken whole or not at all: 2.5 read as an integer gives 0 and isn't cut down to
// 2.
void TestScreeningPages::numberParsing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("asInt");
    QTest::addColumn<double>("asDouble");
    QTest::newRow("empty") << "" << 0 << 0.0;
    QTest::newRow("whole") << "30" << 30 << 30.0;
    QTest::newRow("a decimal is no whole number") << "2.5" << 0 << 2.5;
    QTest::newRow("30.5 passes the check, sent as 0") << "30.5" << 0 << 30.5;
    QTest::newRow("not a number") << "abc" << 0 << 0.0;
    QTest::newRow("negative") << "-3" << -3 << -3.0;
    // QString's own conversion accepts "inf" as a number, so the parser has to turn a non-finite
    // result into 0 itself.
    QTest::newRow("not finite") << "inf" << 0 << 0.0;
}

void TestScreeningPages::numberParsing()
{
    QFETCH(QString, text);
    QFETCH(int, asInt);
    QFETCH(double, asDouble);
    QCOMPARE(parseIntOrZero(text), asInt);
    QCOMPARE(parseDoubleOrZero(text), asDouble);
}

void TestScreeningPages::rowImagesLookLikePaintedRows()
{
    // The same hits in two lists, one painting its rows in every frame: the frames must agree,
    // the first from freshly made images and the second from the kept ones.
    QList<ScreeningHit> hits;
    // The hits vary so that the rows differ in what they draw: every third has no industry, the
    // tag moves through twelve bits, the change runs from -2.5 to 1.5 in steps of 1, and on even
    // rows the latest change differs from the hit's own.
    for (int i = 0; i < 30; ++i) {
        ScreeningHit h = hit(QStringLiteral("6000%1").arg(i, 2, 10, QLatin1Char('0')), i % 3 ? QStringLiteral("银行") : QString(),
                             qint64(1) << (i % 12), (i % 5) - 2.5);
        h.mcap = 10 + i * 37.5;
        h.latestInc = i % 2 ? h.inc : h.inc + 1;
        h.dvc = i % 4;
        hits << h;
    }
    // Declared before the two lists because these hold pointers to them. Locals are destroyed in
    // reverse order, so the lists go first.
    SelectableListController cached, painted;
    // Builds both lists with the same settings except for rowImages, so any difference between
    // their frames comes from the use of kept images. The widget has no parent, and the returned
    // unique_ptr is its owner.
    const auto make = [&hits](SelectableListController* c, bool images) {
        ScreeningResultList::Options o;
        o.controller = c;
        o.rowImages = images;
        o.rowInput = [](const ScreeningHit& h, bool selected) {
            HitTitleRow::Input in;
            in.hit = h;
            in.selected = selected;
            in.showLatestChange = true;
            for (const auto& [bit, name] : activeSignalTagNames())
                in.tagTable.insert(bit, name);
            return in;
        };
        auto* list = new ScreeningResultList(std::move(o));
        list->setHits(hits);
        list->resize(262, 640);
        list->show();
        return std::unique_ptr<ScreeningResultList>(list);
    };
    auto a = make(&cached, true);
    auto b = make(&painted, false);
    // The same row is selected in both lists, or the highlight alone would make the frames differ.
    // The wait below lets both highlights come to rest, as frames taken during the slide could
    // catch them at different places.
    cached.select(2);
    painted.select(2);
    QTest::qWait(400); // the highlight's slide
    const auto frame = [](ScreeningResultList* l) {
        QWidget* vp = l->list()->rowsView()->viewport();
        QImage img(vp->size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined contents. Filling it with the same opaque white in both
        // frames makes pixels the viewport leaves unpainted compare as equal.
        img.fill(Qt::white);
        vp->render(&img);
        return img;
    };
    const QImage expected = frame(b.get());
    // Text drawn onto a transparent image blends without the gamma it gets on an opaque one: its
    // edges differ by some levels; a box off by a pixel differs by far more.
    const auto closeTo = [&expected](const QImage& got) {
        if (got.size() != expected.size())
            return QStringLiteral("size");
        for (int y = 0; y < got.height(); ++y)
            for (int x = 0; x < got.width(); ++x) {
                const QRgb g = got.pixel(x, y), e = expected.pixel(x, y);
                // The largest difference of the three colour channels decides. A pixel at 250
                // against 215 differs by 35 and passes as text blending; a difference of 41 is
                // reported.
                const int d = std::max({std::abs(qRed(g) - qRed(e)), std::abs(qGreen(g) - qGreen(e)), std::abs(qBlue(g) - qBlue(e))});
                if (d > 40)
                    return QStringLiteral("%1 at %2,%3").arg(d).arg(x).arg(y);
            }
        return QString();
    };
    QCOMPARE(closeTo(frame(a.get())), QString());
    // Shows that the comparison was a real one: the first list drew from images it had made and
    // the second kept none. The next frame of the first list then has those images to draw from.
    QVERIFY(a->cachedRowImages() > 5);
    QCOMPARE(b->cachedRowImages(), 0);
    QCOMPARE(closeTo(frame(a.get())), QString());

    // Other positions in the same answer keep the images; a new look key or a new answer drops them.
    a->setRows(hits, {0, 1, 2, 3});
    QVERIFY(a->cachedRowImages() > 0);
    a->setRowLookKey(QStringLiteral("102"));
    QCOMPARE(a->cachedRowImages(), 0);
    (void)frame(a.get());
    QVERIFY(a->cachedRowImages() > 0);
    a->setHits(QList<ScreeningHit>(hits));
    QVERIFY(a->cachedRowImages() > 0); // a copy shares the answer
    QList<ScreeningHit> other = hits;
    // Gives the second list storage of its own before the write, so the hits the widget already
    // holds don't change and setHits really receives a different answer.
    other.detach();
    other.first().inc = 9;
    a->setHits(other);
    QCOMPARE(a->cachedRowImages(), 0);
}

// --- Through the pages ----------------------------------------------------------------------------------

void TestScreeningPages::shellSlotsHoldThePages()
{
    const auto& factories = MainShellPages::instance().slotPages;
    const char* names[] = {"B1ScreeningPage", "VolumeMultipleScreeningPage", "SignalTagScreeningPage", "WinsScreeningPage"};
    const char* paths[] = {"strategy/b1", "strategy/beiliang", "strategy/yidong", "strategy/dsz"};
    for (int i = 0; i < 4; ++i) {
        // The log is cleared for each page, or the single run of the page before would be counted
        // again.
        m_served.clear();
        QWidget* w = factories[size_t(i)]();
        auto* page = qobject_cast<ScreeningPage*>(w);
        QVERIFY2(page, names[i]);
        QCOMPARE(page->objectName(), QString::fromLatin1(names[i]));
        m_fx.window->setCentralWidget(page);
        m_page = page;
        QCOMPARE(servedUnder(QStringLiteral("strategy/")).size(), 0); // not before its first frame
        page->show();
        QVERIFY(waitIdle(page));
        QCOMPARE(servedUnder(QStringLiteral("strategy/")).size(), 1);
        QCOMPARE(servedUnder(QStringLiteral("strategy/")).first().path, QString::fromLatin1(paths[i]));
        QVERIFY(!page->shownHits().isEmpty());
        QTRY_VERIFY(page->loader().hasCandles());
        QCOMPARE(*page->loader().shownCode(), page->shownHits().first().code);
        test::saveScreenshot(m_fx.window.get(), QStringLiteral("screening_page_%1").arg(i));
    }
    // The last one dark as well.
    test::setTestTheme(true);
    QTest::qWait(200);
    test::saveScreenshot(m_fx.window.get(), QStringLiteral("screening_page_3_dark"));
    test::setTestTheme(false);
}

void TestScreeningPages::parameterChangesRunOnceAfterTheDelay()
{
    auto* page = openPage<B1ScreeningPage>();
    QVERIFY(waitIdle(page));
    const QDate base = page->baseDate().date();
    m_served.clear();

    // Three changes within 200 ms: one request, 220 ms after the last.
    page->changeBaseDate(base.addDays(-1));
    // These pauses are shorter than the 220 ms delay, so a further change must restart it. The
    // changes fall at about 0, 60 and 120 ms, and the run is due near 340 ms; a delay counted from
    // the first change would send it near 220 ms.
    QTest::qWait(60);
    page->changeScope(QStringLiteral("etf"));
    QTest::qWait(60);
    // Read before the change is made, so the measured gap can't come out shorter than the real
    // one. The check below accepts 215 ms, which leaves 5 ms for timer inaccuracy.
    const qint64 last = m_clock.elapsed();
    page->changeBaseDate(base.addDays(-2));
    QTRY_COMPARE_WITH_TIMEOUT(servedUnder(QStringLiteral("strategy/")).size(), 1, 3000);
    QVERIFY(waitIdle(page));
    // Longer than the delay, so a second run set off by one of the earlier changes would show up
    // in the log before it is counted.
    QTest::qWait(300);
    const QList<Served> runs = servedUnder(QStringLiteral("strategy/"));
    QCOMPARE(runs.size(), 1);
    QVERIFY2(runs.first().atMs - last >= 215, qPrintable(QString::number(runs.first().atMs - last)));
    // The single request carries the final state of all three changes: the scope from the second
    // one and the date from the third, not the date of the first.
    QCOMPARE(json::qs(runs.first().body["scope"].get<std::string>()), QStringLiteral("etf"));
    QCOMPARE(json::qs(runs.first().body["date"].get<std::string>()), base.addDays(-2).toString(QStringLiteral("yyyy-MM-dd")));
    QCOMPARE(page->listHeader()->titleText(), QStringLiteral("ETF 列表"));

    // The same period: nothing. The same date again: one run.
    m_served.clear();
    // Setting the period or the scope to its current value is no change and starts nothing. A base
    // date is treated differently: choosing the same one again counts as a request to run.
    page->changePeriod(QStringLiteral("101"));
    page->changeScope(QStringLiteral("etf"));
    QTest::qWait(400);
    QCOMPARE(servedUnder(QStringLiteral("strategy/")).size(), 0);
    page->changeBaseDate(base.addDays(-2));
    QTRY_COMPARE_WITH_TIMEOUT(servedUnder(QStringLiteral("strategy/")).size(), 1, 3000);

    // A new period also sets the chart's, without reloading the chart.
    QVERIFY(waitIdle(page));
    // The run's answer loads its first hit's chart after the loader's debounce: let that finish
    // (on a loaded machine the answer's load can start after the page reports idle).
    (void)QTest::qWaitFor([this] { return !servedUnder(QStringLiteral("app/day/his")).isEmpty(); }, 3000);
    // The chart must be at rest before the log is cleared. A request for bars still owed to the
    // previous answer would otherwise be mistaken for a reload caused by the new period.
    QTRY_VERIFY(!page->loader().loadDebouncing() && !page->loader().waitingForData());
    m_served.clear();
    page->changePeriod(QStringLiteral("102"));
    QCOMPARE(page->loader().period(), QStringLiteral("102"));
    // Shorter than the 220 ms run delay, so the log is looked at before the new run's answer
    // brings a chart load of its own.
    QTest::qWait(100);
    QCOMPARE(servedUnder(QStringLiteral("app/day/his")).size(), 0);
    QVERIFY(waitIdle(page));
    QCOMPARE(json::qs(servedUnder(QStringLiteral("strategy/")).first().body["klt"].get<std::string>()), QStringLiteral("102"));
}

void TestScreeningPages::newerRunOvertakesASlowOne()
{
    auto* page = openPage<B1ScreeningPage>();
    QVERIFY(waitIdle(page));

    // The older run is slow: the newer answer counts, the older one is dropped on arrival.
    m_fx.server->addFault(dev::DevServer::Fault::Slow, 1, 900, QStringLiteral("strategy/"));
    page->thresholdField()->setText(QStringLiteral("35"));
    page->run();
    page->thresholdField()->setText(QStringLiteral("10"));
    page->run();
    QVERIFY(waitIdle(page));
    const QStringList newer = codes(page->allHits());
    // The page is idle once the newer answer has arrived, while the older one is still held back.
    // Waiting 1200 ms goes past its 900 ms, so the hits are compared after the late answer had its
    // chance to replace them.
    QTest::qWait(1200);
    QCOMPARE(codes(page->allHits()), newer);
    QVERIFY(!page->isRunning());

    // The newer run is the slow one: the older answer is dropped and running stays set.
    bool armed = true;
    const int before = page->runGeneration();
    QStringList shownBefore = codes(page->allHits());
    // The newer run is started from inside the server's signal for the older request. By then the
    // older one has been taken, so the fault added here can only hit the newer one. The flag is
    // cleared first, or the newer request would start yet another run in the same way.
    auto c = connect(m_fx.server.get(), &dev::DevServer::requestServed, this, [&](const QString&, const QString& path, const Json&) {
        if (!armed || !path.startsWith(QLatin1String("strategy/")))
            return;
        armed = false;
        m_fx.server->addFault(dev::DevServer::Fault::Slow, 1, 900, QStringLiteral("strategy/"));
        page->thresholdField()->setText(QStringLiteral("44"));
        page->run();
    });
    page->thresholdField()->setText(QStringLiteral("12"));
    page->run();
    // Long enough for the older answer to arrive, and short enough that the newer one is still
    // held back for its 900 ms. All checks up to the next waitIdle() depend on this gap.
    QTest::qWait(400);
    // The handler captures local variables by reference, so it must be gone before this function
    // returns.
    disconnect(c);
    // Two calls of run() raise the generation by two. An answer belonging to an earlier generation
    // may neither replace the hits nor clear the running state, and the next two checks hold the
    // page to that.
    QCOMPARE(page->runGeneration(), before + 2);
    QVERIFY(page->isRunning());
    QCOMPARE(codes(page->allHits()), shownBefore);
    QVERIFY(waitIdle(page));
    QVERIFY(codes(page->allHits()) != shownBefore);
}

void TestScreeningPages::unreadableAnswerKeepsTheHits()
{
    auto* page = openPage<SignalTagScreeningPage>();
    QVERIFY(waitIdle(page));
    // Bars have to be on the chart before the bad answer comes, or the later check that they are
    // still there would mean nothing.
    QTRY_VERIFY(page->loader().hasCandles());
    const QStringList before = codes(page->allHits());
    m_fx.presenter->clear();
    m_fx.server->addFault(dev::DevServer::Fault::WrongType, 1, 0, QStringLiteral("strategy/"));
    page->run();
    // waitIdle() would add nothing here: the page still has its earlier result, so the end of the
    // run is the one thing to wait for.
    QTRY_VERIFY(!page->isRunning());
    QCOMPARE(codes(page->allHits()), before);
    QVERIFY(page->loader().hasCandles());
    QTRY_COMPARE(m_fx.presenter->toasts().size(), 1);
    // Just the beginning is compared, because the rest of the message is the parser's description
    // of what it couldn't read.
    QVERIFY2(m_fx.presenter->toasts().first().startsWith(QStringLiteral("选股结果解析失败: ")), qPrintable(m_fx.presenter->toasts().first()));

    // An error envelope: the client's toast, running cleared, the hits kept.
    m_fx.server->addFault(dev::DevServer::Fault::ErrorEnvelope, 1, 0, QStringLiteral("strategy/"));
    page->run();
    QTRY_VERIFY(!page->isRunning());
    QCOMPARE(codes(page->allHits()), before);

    // No hits at all: the chart empties into the trading maxim.
    QVERIFY(m_fx.server->hasRoute("POST", QStringLiteral("dev/scan-size")));
    dev::setDevScanSize(*m_fx.server, 0);
    page->run();
    QTRY_VERIFY(page->result() && page->allHits().isEmpty());
    QTRY_VERIFY(page->chartArea()->showsEmptyState());
    QVERIFY(page->resultList()->list()->isVisible()); // no filter: the empty list, not the filtered-out state
}

void TestScreeningPages::filtersThroughThePage()
{
    // Set before the page opens, so its automatic first run already brings 120 hits and the pill
    // can be checked without a second run.
    dev::setDevScanSize(*m_fx.server, 120);
    auto* page = openPage<B1ScreeningPage>();
    QVERIFY(waitIdle(page));
    ScreeningHeaderPanel* header = page->headerPanel();
    QCOMPARE(header->countsPill()->text(), QStringLiteral("共 120 只标的"));
    QVERIFY(!header->resetButton()->isVisible());
    QVERIFY(header->industryField()->isVisible());
    // B1 leaves out 32 and 128.
    QList<int> chipTags;
    for (SignalTagHoverChip* chip : header->tagChips())
        chipTags << chip->tag();
    QVERIFY(!chipTags.contains(32) && !chipTags.contains(128) && chipTags.contains(2));

    // A tap on a chip filters, shows 重置 and the filtered pill, and selects and loads row 0.
    page->listController().select(3);
    QTest::mouseClick(header->tagChips().at(1), Qt::LeftButton);
    const int tag = header->tagChips().at(1)->tag();
    QVERIFY(page->filter().tags.contains(tag));
    const int shown = int(page->shownHits().size());
    // Strictly between 0 and 120: the chosen tag must remove some hits and leave some, or the loop
    // over the shown hits would prove nothing.
    QVERIFY(shown > 0 && shown < 120);
    QCOMPARE(header->countsPill()->text(), QStringLiteral("已筛选 %1 / 120 只").arg(shown));
    QVERIFY(header->resetButton()->isVisible());
    QVERIFY(header->tagChips().at(1)->isSelected());
    QCOMPARE(page->listController().selectedIndex(), 0);
    QTRY_COMPARE(page->loader().shownCode().value_or(QString()), page->shownHits().first().code);
    for (const ScreeningHit& h : page->shownHits())
        QVERIFY(periodTagMask(h, QStringLiteral("101")) & tag);

    // An industry of the tagged hits, then a run: both filters survive it.
    const QString industry = page->industryCounts().first().name;
    page->selectIndustry(industry);
    for (const ScreeningHit& h : page->shownHits())
        QCOMPARE(h.industry, industry);
    page->run();
    QVERIFY(waitIdle(page));
    QVERIFY(page->filter().tags.contains(tag));
    QCOMPARE(page->filter().industry.value_or(QString()), industry);
    test::saveScreenshot(m_fx.window.get(), QStringLiteral("screening_page_filtered"));

    // 重置 clears both.
    QTest::mouseClick(header->resetButton(), Qt::LeftButton);
    QVERIFY(!page->filter().active());
    QCOMPARE(page->shownHits().size(), 120);
    QVERIFY(!header->resetButton()->isVisible());

    // Every tag chosen but one no hit carries: the filtered-out state and its button.
    dev::setDevScanSize(*m_fx.server, 1);
    page->run();
    QVERIFY(waitIdle(page));
    const qint64 mask = periodTagMask(page->allHits().first(), QStringLiteral("101"));
    int missing = 0;
    for (SignalTagHoverChip* chip : header->tagChips())
        if (!(mask & chip->tag()))
            missing = chip->tag();
    // Guards the step after it: 0 would mean that the hit carries the tags of all chips, and there
    // would be no tag that filters it out.
    QVERIFY(missing != 0);
    page->toggleTag(missing);
    QCOMPARE(page->resultList()->body(), ScreeningResultList::Body::Empty);
    QVERIFY(page->resultList()->emptyState()->isVisible());
    // The chart follows the shown hits, not the answer: one hit was received, but with none shown
    // the chart is emptied as well.
    QTRY_VERIFY(page->chartArea()->showsEmptyState());
    test::saveScreenshot(m_fx.window.get(), QStringLiteral("screening_page_filtered_out"));
    QTest::mouseClick(page->resultList()->clearButton(), Qt::LeftButton);
    QVERIFY(!page->filter().active());
    QCOMPARE(page->shownHits().size(), 1);

    // A new period clears the filters too.
    page->toggleTag(missing);
    page->changePeriod(QStringLiteral("103"));
    QVERIFY(!page->filter().active());
    // Checked straight after the change, without waiting for the new run: the kept images show the
    // old period's tags and must be dropped at once.
    QCOMPARE(page->resultList()->cachedRowImages(), 0); // the rows show the month's tags now
}

void TestScreeningPages::freshInstallBodies()
{
    // Lists the keys in the order in which the body holds them. The comparisons below depend on
    // that order, and since the expected lists aren't alphabetical, Json has to be a type that
    // keeps the order of insertion.
    const auto keysOf = [](const Json& body) {
        QStringList keys;
        for (auto it = body.begin(); it != body.end(); ++it)
            keys << QString::fromStdString(it.key());
        return keys;
    };
    openPage<VolumeMultipleScreeningPage>();
    // The request is enough here, as only its body is examined. The page is then left to finish
    // before it is deleted, and the log is cleared so that the next page's request is the first
    // one again.
    QTRY_COMPARE(servedUnder(QStringLiteral("strategy/")).size(), 1);
    const Json bl = servedUnder(QStringLiteral("strategy/")).first().body;
    QCOMPARE(keysOf(bl), (QStringList{"date", "days", "volCount", "volRatio", "klt", "scope"}));
    QCOMPARE(json::qs(bl["date"].get<std::string>()), m_page->baseDate().toString(QStringLiteral("yyyy-MM-dd")));
    // With nothing stored, the fields' built-in values are sent: 30 days, a count of 3 and a ratio
    // of 2.5. They travel with the daily period and the stock pool, which are the defaults too.
    QCOMPARE(bl["days"].get<double>(), 30.0);
    QCOMPARE(bl["volCount"].get<double>(), 3.0);
    QCOMPARE(bl["volRatio"].get<double>(), 2.5);
    QCOMPARE(json::qs(bl["klt"].get<std::string>()), QStringLiteral("101"));
    QCOMPARE(json::qs(bl["scope"].get<std::string>()), QStringLiteral("stock"));
    QVERIFY(waitIdle(m_page));
    delete m_page.data();
    m_served.clear();

    openPage<B1ScreeningPage>();
    QTRY_COMPARE(servedUnder(QStringLiteral("strategy/")).size(), 1);
    const Json b1 = servedUnder(QStringLiteral("strategy/")).first().body;
    QCOMPARE(keysOf(b1), (QStringList{"date", "j", "klt", "scope"}));
    QCOMPARE(b1["j"].get<double>(), 20.0);
}

void TestScreeningPages::winsBodies_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("pick"); // menu entry, -1: none
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("sent");
    // The operator is worth sending only together with a value. Choosing ≤ saves it as a
    // preference, but the body has an empty operator and 0 as long as the value field is empty.
    QTest::newRow("empty value: no operator whatever is chosen") << "" << 3 << "" << 0;
    QTest::newRow("3 and ≤") << "3" << 3 << "<=" << 3;
    // The value 1.5 isn't a whole number, so it is sent as 0. The field isn't empty, though, so
    // the operator goes along with it, here the default because nothing is picked.
    QTest::newRow("1.5 sends 0, keeps the operator") << "1.5" << -1 << ">=" << 0;
}

void TestScreeningPages::winsBodies()
{
    QFETCH(QString, value);
    QFETCH(int, pick);
    QFETCH(QString, op);
    QFETCH(int, sent);
    auto* page = openPage<WinsScreeningPage>();
    // The automatic first run has to be over before the value is typed and the log is cleared; its
    // request would otherwise be taken for the one under test.
    QVERIFY(waitIdle(page));
    QTest::keyClicks(page->brickValueField(), value);
    m_served.clear();
    if (pick >= 0) {
        // An operator pick saves and runs at once.
        QMenu* menu = page->brickEditor()->buildMenu();
        menu->actions().at(pick)->trigger();
        delete menu;
        QCOMPARE(readStringPreference(BuiltinScreeningKeys::winsOp).value_or(QString()), QStringLiteral("<="));
        // These two checks come directly after the pick, with no waiting between, to show that it
        // skips the delay that changes of the date and scope go through.
        QVERIFY(page->isRunning());
        QVERIFY(!page->runPending());
        QTRY_COMPARE(servedUnder(QStringLiteral("strategy/")).size(), 1);
    } else {
        QTest::keyClick(page->brickValueField(), Qt::Key_Return); // submitting runs
        QTRY_COMPARE(servedUnder(QStringLiteral("strategy/")).size(), 1);
    }
    const Json body = servedUnder(QStringLiteral("strategy/")).first().body;
    QCOMPARE(servedUnder(QStringLiteral("strategy/")).first().path, QStringLiteral("strategy/dsz"));
    QCOMPARE(body["zxtOption"].get<int>(), 0);
    QCOMPARE(json::qs(body["zxtHitOp"].get<std::string>()), op);
    QCOMPARE(body["zxtHitVal"].get<int>(), sent);
    QCOMPARE(body["volRatio"].get<double>(), 0.0);
    // The text is stored as typed, so "1.5" stays "1.5" although 0 was sent. With nothing typed no
    // entry is written at all, which the fallback "none" makes visible.
    QCOMPARE(readStringPreference(BuiltinScreeningKeys::winsValue).value_or(QStringLiteral("none")),
             value.isEmpty() ? QStringLiteral("none") : value);
}

void TestScreeningPages::checksBeforeARun_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("message");
    QTest::newRow("B1 without J") << "b1" << "101" << "请输入勾值";
    // The same empty field gives a different message by period: under 102 the page asks for a
    // number of weeks, not days.
    QTest::newRow("days, weekly") << "bl-days" << "102" << "请输入周数";
    QTest::newRow("volume count") << "bl-count" << "101" << "请输入倍量数";
    // The threshold still has its default here, so the run gets past the field check and stops at
    // the missing date.
    QTest::newRow("no base date, after the field checks") << "b1-no-date" << "101" << "请选择日期";
}

void TestScreeningPages::checksBeforeARun()
{
    QFETCH(QString, page);
    QFETCH(QString, period);
    QFETCH(QString, message);
    ScreeningPage* p = nullptr;
    if (page.startsWith(QLatin1String("b1"))) {
        auto* b1 = openPage<B1ScreeningPage>();
        QVERIFY(waitIdle(b1));
        // The two cases spoil different things: one empties the threshold field, the other hands
        // in an invalid date, which is how a missing base date is represented.
        if (page == QLatin1String("b1"))
            b1->thresholdField()->clear();
        else
            b1->changeBaseDate(QDate());
        p = b1;
    } else {
        auto* bl = openPage<VolumeMultipleScreeningPage>();
        QVERIFY(waitIdle(bl));
        bl->changePeriod(period);
        (page == QLatin1String("bl-days") ? bl->daysField() : bl->volCountField())->clear();
        p = bl;
    }
    // Changing the date or the period also schedules a run, which may show a toast of its own. It
    // must be over before the log and the toasts are cleared, or its message would be compared
    // together with the one from the explicit run below.
    QTRY_VERIFY(!p->isRunning() && !p->runPending());
    m_served.clear();
    m_fx.presenter->clear();
    p->run();
    // The whole list is compared: the first failed check must end the run with one message, not
    // add those of later checks. The short wait then gives a request that was sent all the same
    // time to be logged.
    QCOMPARE(m_fx.presenter->toasts(), QStringList{message});
    QTest::qWait(50);
    QCOMPARE(servedUnder(QStringLiteral("strategy/")).size(), 0);
    QVERIFY(!p->isRunning());
}

void TestScreeningPages::parametersSurviveARestart()
{
    // Stored by an earlier run: an empty J is ignored, an empty operator gives ">=".
    writeStringPreference(BuiltinScreeningKeys::b1J, QString());
    writeStringPreference(BuiltinScreeningKeys::winsOp, QString());
    auto* vm = openPage<VolumeMultipleScreeningPage>();
    QVERIFY(waitIdle(vm));
    vm->volRatioField()->clear();
    // The field still holds its default 30, so typing 5 at the end gives "305". Each field is
    // saved as it is edited, without a run or a submit being needed.
    QTest::keyClicks(vm->daysField(), QStringLiteral("5"));
    // An emptied field is stored as an empty string, which isn't the same as no entry. That
    // difference is what lets the next page restore it as empty and not fall back to its default.
    QCOMPARE(readStringPreference(BuiltinScreeningKeys::beiliangVolRatio).value_or(QStringLiteral("<none>")), QString());
    QCOMPARE(readStringPreference(BuiltinScreeningKeys::beiliangDays).value_or(QStringLiteral("<none>")), QStringLiteral("305"));
    // Deleting the page and opening another over the same preferences stands in for a restart.
    delete m_page.data();

    vm = openPage<VolumeMultipleScreeningPage>();
    // Read right after opening, with no waiting, since the fields are restored before the first
    // run needs them. The volume count was never edited and so keeps its default of 3.
    QCOMPARE(vm->volRatioField()->text(), QString());
    QCOMPARE(vm->daysField()->text(), QStringLiteral("305"));
    QCOMPARE(vm->volCountField()->text(), QStringLiteral("3"));
    QVERIFY(waitIdle(vm));
    // last() is needed because the log still holds the first page's requests. The emptied ratio is
    // sent as 0.
    QCOMPARE(servedUnder(QStringLiteral("strategy/beiliang")).last().body["volRatio"].get<double>(), 0.0);
    delete m_page.data();

    auto* b1 = openPage<B1ScreeningPage>();
    // The threshold treats an empty entry differently from the ratio above: it is ignored and the
    // default 20 appears. The stored entry stays empty, so merely opening a page doesn't change
    // what is saved.
    QCOMPARE(b1->thresholdField()->text(), QStringLiteral("20"));
    // Restoring wrote nothing back.
    QCOMPARE(readStringPreference(BuiltinScreeningKeys::b1J).value_or(QStringLiteral("<none>")), QString());
    QVERIFY(waitIdle(b1));
    delete m_page.data();

    auto* wins = openPage<WinsScreeningPage>();
    QCOMPARE(wins->operatorHolder().value(), QStringLiteral(">="));
    QCOMPARE(readStringPreference(BuiltinScreeningKeys::winsOp).value_or(QStringLiteral("<none>")), QString());
    QCOMPARE(wins->brickFocusNode()->debugLabel(), QStringLiteral("WinsZxtHitValFocus"));
}

void TestScreeningPages::rowMenu()
{
    auto* page = openPage<B1ScreeningPage>();
    QVERIFY(waitIdle(page));
    SelectableList* list = page->resultList()->list();
    // The second row, worked out from the row height. This holds while the list isn't scrolled,
    // which is the case in a page just opened.
    const QRect row = QRect(0, int(list->rowExtent() * 1), list->rowsView()->viewport()->width(), int(list->rowExtent()));
    QContextMenuEvent event(QContextMenuEvent::Mouse, row.center(), list->rowsView()->viewport()->mapToGlobal(row.center()));
    QApplication::sendEvent(list->rowsView()->viewport(), &event);
    QMenu* menu = nullptr;
    QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
    QStringList labels;
    for (const QAction* a : menu->actions())
        labels << a->text();
    QCOMPARE(labels, (QStringList{QStringLiteral("复制代码"), QStringLiteral("策略回测..."), QStringLiteral("加入模拟跟踪..."),
                                  QStringLiteral("提醒"), QStringLiteral("添加自选"), QStringLiteral("导出图片")}));
    test::saveScreenshot(m_fx.window.get(), QStringLiteral("screening_page_row_menu"));
    menu->close();

    // 添加自选 files the stock under the strategy's key and the base date.
    const ScreeningHit second = *page->resultList()->shownHit(1);
    QMenu add;
    // Fills a menu without opening it, so an entry can be triggered directly. The positions 4 and
    // 5 used from here on are those of 添加自选 and 导出图片 in the label list checked above; adding an
    // entry before them shifts both.
    page->resultList()->buildRowMenu(add, second);
    add.actions().at(4)->trigger();
    const auto added = [this] {
        QList<Served> out;
        for (const Served& s : m_served)
            if (s.path == QLatin1String("app/favorite"))
                out << s;
        return out;
    };
    QTRY_COMPARE(added().size(), 1);
    const Json fav = added().first().body;
    QCOMPARE(json::qs(fav["shape"].get<std::string>()), QStringLiteral("b1"));
    QCOMPARE(json::qs(fav["code"].get<std::string>()), second.code);
    QCOMPARE(json::qs(fav["created"].get<std::string>()), page->baseDate().toString(QStringLiteral("yyyy-MM-dd")));

    // 导出图片 without bars: the toast and no export.
    page->loader().cancelPendingLoads();
    page->klineStateChanged();
    m_fx.presenter->clear();
    QMenu exportMenu;
    page->resultList()->buildRowMenu(exportMenu, second);
    exportMenu.actions().at(5)->trigger();
    QTRY_VERIFY(m_fx.presenter->toasts().contains(QStringLiteral("没有可导出的数据")));

    // Arrow keys select and load from the row the right-click chose; the selection is the list's.
    QCOMPARE(page->listController().selectedIndex(), 1);
    list->rowsView()->setFocus();
    QTest::keyClick(list->rowsView(), Qt::Key_Down);
    QCOMPARE(page->listController().selectedIndex(), 2);
    // Looks at the requested code, not the shown one: the key press has to start the load, and the
    // bars needn't have arrived yet.
    QTRY_COMPARE(page->loader().requestedCode().value_or(QString()), page->shownHits().at(2).code);
}

// Row 3 on the chart, row 1 right-clicked: the click chooses row 1, and 导出图片 makes an image
// only once the chart shows row 1, under row 1's name.
void TestScreeningPages::rightClickExportsTheStockItNames()
{
    auto* page = openPage<B1ScreeningPage>();
    QVERIFY(waitIdle(page));
    QVERIFY(page->shownCount() >= 3);
    auto selector = std::make_shared<ChartAtSaveSelector>();
    selector->chartCode = [page] { return page->loader().shownCode().value_or(QString()); };
    // Replaces the save panel for this test, so asking for a file neither opens a dialog nor
    // blocks. It is registered before the first export.
    Facilities::set<FileSelector>(selector);
    SelectableList* list = page->resultList()->list();
    const QString first = page->shownHits().at(0).code;
    const QString third = page->shownHits().at(2).code;
    list->selectRow(2);
    // Both conditions are needed: the chart must name the third stock and also have its bars. This
    // makes it a real danger that an export for another row picks up the wrong chart.
    QTRY_VERIFY_WITH_TIMEOUT(page->loader().shownCode() == third && page->loader().hasCandles(), 8000);

    // Goes the user's way: a context menu event at the middle of the row, then the entry in the
    // popup. Rows count from 0 here, so 0 is the row the comments call row 1. A failed check in
    // here leaves just this helper, not the test.
    const auto exportFromMenuOfRow = [&](int r) {
        const QRect row(0, int(list->rowExtent() * r), list->rowsView()->viewport()->width(), int(list->rowExtent()));
        QContextMenuEvent event(QContextMenuEvent::Mouse, row.center(), list->rowsView()->viewport()->mapToGlobal(row.center()));
        QApplication::sendEvent(list->rowsView()->viewport(), &event);
        QMenu* menu = nullptr;
        QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
        menu->actions().at(5)->trigger();
        menu->close();
    };
    // The bars of row 1 are still on their way: nothing is exported under its name.
    m_fx.server->addFault(dev::DevServer::Fault::Slow, 1, 1500, QStringLiteral("app/day/his"));
    m_fx.presenter->clear();
    exportFromMenuOfRow(0);
    // The selection and the request have already moved to the clicked row, but its bars haven't
    // come. The export has to go by the bars on the chart, so it refuses and the save panel isn't
    // reached.
    QCOMPARE(page->listController().selectedIndex(), 0);
    QCOMPARE(page->loader().requestedCode().value_or(QString()), first);
    QTRY_VERIFY(m_fx.presenter->toasts().contains(QStringLiteral("没有可导出的数据")));
    QVERIFY(selector->asked.isEmpty());

    QTRY_VERIFY_WITH_TIMEOUT(page->loader().shownCode() == first && page->loader().hasCandles(), 8000);
    exportFromMenuOfRow(0);
    QTRY_COMPARE(selector->asked.size(), 1);
    // The suggested name starts with the stock's name, an underscore and its code. The next check
    // compares the other half of the record, so the file name and the chart at that moment must
    // both belong to the clicked row.
    QVERIFY2(selector->asked.first().startsWith(page->shownHits().at(0).name + QLatin1Char('_') + first), qPrintable(selector->asked.first()));
    QVERIFY2(selector->asked.first().endsWith(QStringLiteral(" @ ") + first), qPrintable(selector->asked.first()));
}

void TestScreeningPages::dividerStaysInRange()
{
    auto* page = openPage<SignalTagScreeningPage>();
    QVERIFY(waitIdle(page));
    SplitPaneDivider* divider = page->divider();
    const QPoint start = divider->rect().center();
    QTest::mousePress(divider, Qt::LeftButton, {}, start);
    // Drags in steps of 10 up to 170, far beyond the limit: starting from a width of 226 that
    // would ask for 396 where 320 is the most allowed. The events are built by hand so that they
    // carry the held left button, without which a move isn't a drag.
    for (int x = 10; x <= 400 - 226; x += 10) {
        QMouseEvent move(QEvent::MouseMove, QPointF(start.x() + x, start.y()), divider->mapToGlobal(QPointF(start.x() + x, start.y())),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(divider, &move);
    }
    QTest::mouseRelease(divider, Qt::LeftButton, {}, QPoint(start.x() + 174, start.y()));
    // The upper bound is the limit itself; the lower one shows that the drag really got there and
    // didn't stop early.
    QVERIFY(UserData::stockListWidth <= 320);
    QVERIFY(UserData::stockListWidth >= 310);
    // The stored width may be fractional while a widget's is whole, so it is rounded for the
    // comparison. The layout may need a moment to apply it, hence the retry.
    QTRY_COMPARE(page->resultList()->width(), int(std::lround(UserData::stockListWidth)));
}

// --- Window widths ---------------------------------------------------------------------------------

namespace {
// The page's width in a window of that width, beside the expanded sidebar.
int pageWidthIn(int windowWidth)
{
    // The test window holds the page alone, so the sidebar's share is taken off to give the page
    // the width it would have in the shell.
    return windowWidth - AppSidebar::kExpandedWidth;
}
} // namespace

void TestScreeningPages::headerFitsEveryWidth_data()
{
    QTest::addColumn<int>("page"); // the shell's slot
    QTest::addColumn<int>("window");
    QTest::addColumn<double>("textScale");
    const char* names[] = {"B1", "倍量", "异动", "打胜仗"};
    // Four pages at four widths and once more with text at 1.2 times its size, 20 rows in all. The
    // large text is paired with 960, the narrowest width and so the hardest for it.
    for (int page = 0; page < 4; ++page) {
        for (const int window : {960, 1024, 1280, 1600})
            QTest::addRow("%s at %d", names[page], window) << page << window << 1.0;
        QTest::addRow("%s at 960, large text", names[page]) << page << 960 << 1.2;
    }
}

void TestScreeningPages::headerFitsEveryWidth()
{
    QFETCH(int, page);
    QFETCH(int, window);
    QFETCH(double, textScale);
    test::setTestTheme(false, ThemeScheme::Standard, textScale);
    // The scale is global, and a failed check returns from the function at once. The guard puts
    // the normal theme back on that way out too.
    const auto plainText = qScopeGuard([] { test::setTestTheme(false); });
    // A global value that the divider test moves, so it is set before the page is built to make
    // the outcome independent of the order of tests.
    UserData::stockListWidth = 226;
    auto* p = qobject_cast<ScreeningPage*>(MainShellPages::instance().slotPages[size_t(page)]());
    QVERIFY(p);
    m_fx.window->setCentralWidget(p);
    m_page = p;
    p->show();
    QVERIFY(waitIdle(p));
    // Resized after the run, so the header is measured with its counts and filters filled in.
    // Events are then processed to let layout changes that follow the resize settle.
    m_fx.window->resize(pageWidthIn(window), 700);
    QTRY_COMPARE(p->width(), pageWidthIn(window));
    QCoreApplication::processEvents();
    ScreeningHeaderPanel* header = p->headerPanel();
    // Every button and field whole and at the size it asks for: 查询 and 策略指南 too.
    const QStringList cut = test::cutControls(header, {header->baseDateBar(), header->poolSelector(), header->queryButton()});
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    QVERIFY(header->queryButton()->isVisible());
    QVERIFY(header->guideButton()->isVisible());
    // The chart keeps most of the height.
    QVERIFY2(p->chartArea()->height() >= 380, qPrintable(QString::number(p->chartArea()->height())));
    if (window == 960 && page == 1)
        test::saveScreenshot(m_fx.window.get(), QStringLiteral("screening_header_960_%1").arg(textScale));
}

void TestScreeningPages::listColumnShowsTheNames()
{
    UserData::stockListWidth = 226;
    auto* page = openPage<VolumeMultipleScreeningPage>();
    QVERIFY(waitIdle(page));
    ScreeningResultList* list = page->resultList();
    // Some hit of the answer needs more than the default width.
    QVERIFY2(list->widthToFitRows() > 226, qPrintable(QString::number(list->widthToFitRows())));
    int before = 0;
    // The widths must stay in rising order, because each list width is compared with the one
    // before to show that it doesn't shrink.
    for (const int window : {960, 1024, 1440, 1600}) {
        m_fx.window->resize(pageWidthIn(window), 760);
        QTRY_COMPARE(page->width(), pageWidthIn(window));
        QCoreApplication::processEvents();
        // Never narrower than the chosen width, never shrinking as the window grows.
        QVERIFY(list->width() >= 226);
        QVERIFY2(list->width() >= before, qPrintable(QStringLiteral("%1 after %2").arg(list->width()).arg(before)));
        before = list->width();
        // The box of row 0 serves for all hits. Each one is laid out in it on paper, so hits
        // scrolled out of view are checked as well.
        const QRectF box = list->list()->rowContentBox(0);
        for (const ScreeningHit& h : page->allHits()) {
            HitTitleRow::Input in;
            in.hit = h;
            // Each hit is measured as if selected, with the page's own tag names and period, so
            // the layout gets the same input as a selected row in the list. The name is measured
            // in weight 700 to match.
            in.selected = true;
            in.tagTable = page->tagNameMap();
            in.period = page->period();
            // At every width the name is whole (the tag bars give way to it).
            const double name = QFontMetricsF(ThemeTokens::current().bodyFont(HitTitleRow::kNameSize, 700)).horizontalAdvance(h.name);
            QVERIFY2(HitTitleRow::layout(in, HitCard::titleRect(box)).name.width() >= name,
                     qPrintable(QStringLiteral("%1 cut at %2").arg(h.name).arg(window)));
            if (window < 1440)
                continue;
            // From the default window up, every hit of the answer shows its rows whole.
            QVERIFY2(HitCard::naturalWidth(in) <= box.width() + 0.5,
                     qPrintable(QStringLiteral("%1 needs %2 of %3 at %4").arg(h.name).arg(HitCard::naturalWidth(in)).arg(box.width()).arg(window)));
        }
    }
    test::saveScreenshot(m_fx.window.get(), QStringLiteral("screening_list_names_1600"));
}

void TestScreeningPages::fewBarsShowTheMaxim()
{
    // Three bars (the thin fault): the chart.
    m_fx.server->addFault(dev::DevServer::Fault::Thin, 1, 0, QStringLiteral("app/day/his"));
    auto* page = openPage<SignalTagScreeningPage>();
    QVERIFY(waitIdle(page));
    // loadStarted() is part of the condition because a loader that hasn't begun isn't waiting for
    // data either, and the check would pass before any bars were asked for.
    QTRY_VERIFY(page->loader().loadStarted() && !page->loader().waitingForData());
    QVERIFY(page->loader().bars().size() >= 3);
    QVERIFY(!page->chartArea()->showsEmptyState());
    delete m_page.data();

    // Two bars from a server of the test's own: the maxim once the load has ended.
    test::TestServer server;
    QVERIFY(server.start());
    server.route("POST", QStringLiteral("strategy/yidong"), [](const test::HttpRequest&) {
        ScreeningResult r;
        r.date = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        // A single hit, so the chart can load no other stock, with the code that barsJson() writes
        // into its bars.
        r.list = {hit(QStringLiteral("600000"), QStringLiteral("银行"), 2)};
        return test::TestServer::envelope(json::dumpBytes(r.toJson()));
    });
    server.route("POST", QStringLiteral("app/day/his"), [](const test::HttpRequest&) { return test::TestServer::envelope(barsJson(2)); });
    // The address is known only once the server has started. From here on requests go to it and no
    // longer to the development server, so they don't appear in m_served.
    ApiClient::setBaseUrl(server.baseUrl());
    // Bars kept from the first half of the test could otherwise be used for the same stock, and
    // the two-bar answer wouldn't be asked for.
    KlineLoader::clearCacheForTests();
    page = openPage<SignalTagScreeningPage>();
    QVERIFY(waitIdle(page));
    // The exact count tells the new load from an earlier state: an empty loader also shows no
    // chart, but for another reason than too few bars.
    QTRY_VERIFY(page->loader().loadStarted() && !page->loader().waitingForData() && page->loader().bars().size() == 2);
    QVERIFY(page->chartArea()->showsEmptyState());
    QVERIFY(page->chartArea()->emptyState()->isVisible());
    test::saveScreenshot(m_fx.window.get(), QStringLiteral("screening_page_two_bars"));
}

void TestScreeningPages::hapticsOfRunsAndSelections()
{
    auto haptics = std::make_shared<CountingHaptics>();
    // Installed before the page opens, because the automatic first run already taps and is counted
    // below.
    Facilities::set<Haptics>(haptics);
    auto* page = openPage<WinsScreeningPage>();
    QVERIFY(waitIdle(page));
    // The wins run taps on every run, the automatic first one too; 查询 taps before it.
    QCOMPARE(haptics->medium, 1);
    QTest::mouseClick(page->headerPanel()->queryButton(), Qt::LeftButton);
    QVERIFY(waitIdle(page));
    // One from the first run, one from the button itself and one from the run it starts, which
    // makes 3.
    QCOMPARE(haptics->medium, 3);

    // Every selection taps lightly: the selected row clicked again, then the down arrow.
    SelectableList* list = page->resultList()->list();
    QTRY_VERIFY(list->rowCount() > 1);
    // The page's own selection of its first hit may have tapped already, so the checks count from
    // here and not from 0.
    const int light = haptics->light;
    const QPoint first(list->rowsView()->viewport()->width() / 2, int(list->rowExtent() / 2));
    QTest::mouseClick(list->rowsView()->viewport(), Qt::LeftButton, {}, first);
    QCOMPARE(haptics->light, light + 1);
    QTest::keyClick(list->rowsView(), Qt::Key_Down);
    QCOMPARE(haptics->light, light + 2);
    QCOMPARE(page->listController().selectedIndex(), 1);
    // The page goes first, while the counter is still installed. cleanup() doesn't remove this
    // facility, so it has to be done here or the next test would inherit it.
    delete m_page.data();
    Facilities::remove<Haptics>();
}

// Creates the QApplication that real widgets, focus and popups need, then runs the private slots
// as tests. The moc output is included below because the class with Q_OBJECT is declared in this
// source file and not in a header.
QTEST_MAIN(TestScreeningPages)
#include "tst_screening_pages.moc"
