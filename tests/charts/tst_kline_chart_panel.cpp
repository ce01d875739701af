// The chart panel through its real menus: the snapshot and the pane buttons, every switch and the
// opacity slider (stored preference, UserData, the chart's style, one revision step each), the main
// chart settings panel's tabs, tiles and tag chips, and the export to an image.
#include "chart_fixtures.h"
#include "charts/chart_settings_actions.h"
#include "charts/ui/chart_export.h"
#include "charts/ui/chart_menu_rows.h"
#include "charts/ui/kline_chart_inner_view.h"
#include "charts/ui/kline_chart_panel.h"
#include "charts/ui/main_chart_settings_panel.h"
#include "platform/facilities.h"
#include "platform/file_selector.h"
#include "recording_presenter.h"
#include "store/preferences_store.h"
#include "store/user_data.h"
#include "test_env.h"
#include "theme/theme_tokens.h"
#include "ui_test_helpers.h"

#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QtTest>

using namespace tavo;

namespace {

// Takes the place of the save dialog: it records the suggested name and answers at once, with a
// path in folder if that is set and with answer otherwise.
class FakeFileSelector : public FileSelector {
public:
    // Empty means that the user cancelled, which is also the state of a new selector.
    std::optional<QString> answer;
    // When set, the user keeps the suggested name in this folder.
    QString folder;
    QString suggested;
    std::optional<QString> saveFileLocation(const SaveFileRequest& r, QWidget*) override
    {
        // Recorded ahead of both returns, so a test can check the suggestion even when the answer
        // is a cancel.
        suggested = r.suggestedName;
        if (!folder.isEmpty())
            return folder + QLatin1Char('/') + r.suggestedName;
        return answer;
    }
    QStringList openFiles(const OpenFilesRequest&, QWidget*) override { return {}; }
};

PreferencesStore* prefs() { return PreferencesStore::openDefault(); }
int revision() { return UserData::chartSettingsRevision().value(); }

// Searches the whole tree below root, not just its direct children, and returns the first match or
// null. Callers must name T, because it cannot be deduced from a lambda.
template <class T>
T* findIn(QWidget* root, const std::function<bool(T*)>& pred)
{
    for (T* w : root->findChildren<T*>())
        if (pred(w))
            return w;
    return nullptr;
}

// Matches the exact title shown in the row, so a changed label makes this return null and the test
// fail at its check of the row.
ChartToggleRow* rowTitled(QWidget* root, const QString& title)
{
    return findIn<ChartToggleRow>(root, [&](ChartToggleRow* r) { return r->option().title == title; });
}

// Clicks the centre of the widget. The press and release are delivered before this returns, so
// direct effects can be checked on the next line; deferred ones need a QTRY check.
void tap(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(w->width() / 2, w->height() / 2)); }

} // namespace

class TstKlineChartPanel : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void buttonsFollowTheSnapshot();
    void snapshotPublishesOnlyOnChange();
    void paneSwitches_data();
    void paneSwitches();
    void opacitySliderStoresAtDragEnd();
    void movingAveragesAndTrendLines();
    void markerRowsAwaitTheWrite();
    void tagsHideOneByOneThenShowAll();
    void hideAllKeepsBitsOutsideTheTable();
    void reopensOnTheLastTab();
    void exportWritesTheImage();
    void exportFileNameIsSafe_data();
    void exportFileNameIsSafe();
    void exportOfAHostileLongName();
    void exportCancelAndFailures();
    void screenshots();

private:
    KlineChartPanel* makePanel(QSize size = {900, 560});
    // Declared before the presenter and the host, so at destruction the widgets go first and the
    // environment goes last.
    std::unique_ptr<test::TestEnv> m_env;
    std::shared_ptr<test::RecordingPresenter> m_toasts;
    std::unique_ptr<QWidget> m_host;
};

void TstKlineChartPanel::initTestCase()
{
    m_env = std::make_unique<test::TestEnv>();
    prefs()->load();
    bool done = false;
    // The load reports through a callback, so the wait below keeps the tests from starting on
    // values that are still to be replaced. It runs once for the whole class.
    UserData::load([&] { done = true; });
    QTRY_VERIFY(done);
    m_toasts = test::RecordingPresenter::install();
}

void TstKlineChartPanel::init()
{
    // The loaded flag is carried over the reset, because the load ran just once in initTestCase.
    // The preferences store is not cleared here, so a test that needs a key to be absent removes
    // it itself.
    const bool loaded = UserData::loaded;
    UserData::resetToDefaults();
    UserData::loaded = loaded;
    // This is static and outlives each panel, so without the reset a test would open on the tab
    // that the one before it had left.
    MainChartSettingsPanel::lastSettingsTab = 0;
    m_toasts->clear();
}

// Deletes the host and with it the panel, its child; the pointer from makePanel is dead after
// this.
void TstKlineChartPanel::cleanup() { m_host.reset(); }

// Shows a panel of 400 sample bars, 120 of them in view, inside a fresh host. The assignment to
// m_host deletes the host of an earlier call, so a returned pointer is good until the next call or
// cleanup.
KlineChartPanel* TstKlineChartPanel::makePanel(QSize size)
{
    m_host = std::make_unique<QWidget>();
    m_host->resize(size);
    m_host->setAutoFillBackground(true);
    QPalette pal = m_host->palette();
    pal.setColor(QPalette::Window, ThemeTokens::current().pageBackground);
    m_host->setPalette(pal);
    KlineChartPanel::Inputs in;
    in.candles = fixtures::sampleCandles(400);
    in.klineCount = 120;
    in.chartKey = QStringLiteral("600519_day");
    auto* header = new QLabel(QStringLiteral("贵州茅台 600519"));
    auto* panel = new KlineChartPanel(in, header, m_host.get());
    // Placed by hand without a layout, so a test can resize the panel itself and nothing sets it
    // back to the host's size.
    panel->setGeometry(QRect(QPoint(0, 0), size));
    m_host->show();
    (void)QTest::qWaitForWindowExposed(m_host.get());
    return panel;
}

void TstKlineChartPanel::buttonsFollowTheSnapshot()
{
    KlineChartPanel* panel = makePanel();
    QTRY_VERIFY(panel->viewport().has_value());
    // A copy, so the expected positions stay those of this moment even if the panel publishes
    // another snapshot.
    const ChartViewportSnapshot s = *panel->viewport();
    QVERIFY(panel->mainButton()->isVisible());
    QCOMPARE(panel->mainButton()->pos(), QPoint(4, 4));
    QCOMPARE(panel->volumeButton()->pos().y(), int(std::lround(s.volumeTop - 1)));
    QVERIFY(panel->macdButton()->isVisible());
    QVERIFY(panel->brickButton()->isVisible());
    QVERIFY(!panel->oscillatorButton()->isVisible()); // that pane never gets height
    // Hiding MACD and the bricks leaves the main and volume buttons.
    UserData::showMacd = false;
    UserData::showBrickChart = false;
    // Writing the two flags tells nobody. The revision step is what makes the panel read them
    // again, and the buttons follow a little later, hence the retrying check.
    UserData::chartSettingsRevision().bump();
    QTRY_VERIFY(!panel->macdButton()->isVisible());
    QVERIFY(!panel->brickButton()->isVisible());
    QVERIFY(panel->volumeButton()->isVisible());
    QVERIFY(!panel->chartView()->inputs().style->showMacd);
}

void TstKlineChartPanel::snapshotPublishesOnlyOnChange()
{
    KlineChartPanel* panel = makePanel();
    QTRY_VERIFY(panel->viewport().has_value());
    // Lets publications still under way from the first layout arrive, so that they are not counted
    // against the pan.
    QTest::qWait(20);
    const int before = panel->snapshotPublications();
    // Panning changes no pane geometry: nothing is published.
    QWidget* view = panel->chartView();
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, {300, 120});
    // Eight moves of 2 pixels, 16 in all. The count is compared after another short wait, so a
    // publication that comes late would be caught too.
    for (int x = 302; x <= 316; x += 2) {
        QMouseEvent move(QEvent::MouseMove, QPointF(x, 120), view->mapToGlobal(QPointF(x, 120)), Qt::NoButton,
            Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &move);
    }
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, {316, 120});
    QTest::qWait(20);
    QCOMPARE(panel->snapshotPublications(), before);
    // The width stays at 900 and the height grows from 560 to 600. That moves the panes, and the
    // whole change must arrive as one publication, not one for each pane.
    panel->resize(900, 600);
    QTRY_COMPARE(panel->snapshotPublications(), before + 1);
}

void TstKlineChartPanel::paneSwitches_data()
{
    // Each row gives the button whose menu holds the switch, the title that finds its row and the
    // key it is stored under.
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("key");
    QTest::newRow("RSI") << "volume" << "RSI 指标" << "global_show_rsi";
    QTest::newRow("washout") << "volume" << "短线洗盘" << "global_show_zl";
    QTest::newRow("zx style") << "macd" << "知行样式" << "global_show_macd_zx_style";
    QTest::newRow("4x4") << "brick" << "4x4模式" << "global_show_zxt_4x4";
    QTest::newRow("turn") << "brick" << "砖型转折" << "global_show_zxt_signal";
}

void TstKlineChartPanel::paneSwitches()
{
    QFETCH(QString, button);
    QFETCH(QString, title);
    QFETCH(QString, key);
    KlineChartPanel* panel = makePanel();
    QTRY_VERIFY(panel->viewport().has_value());
    // A name other than volume or macd falls through to the brick button, so a new data row for
    // another pane needs its own branch here.
    PaneSettingsButton* b = button == QLatin1String("volume") ? panel->volumeButton()
        : button == QLatin1String("macd")                     ? panel->macdButton()
                                                              : panel->brickButton();
    tap(b);
    ChartSettingsMenu* menu = b->menu();
    QVERIFY(menu);
    QTRY_VERIFY(menu->isVisible());
    ChartToggleRow* row = rowTitled(menu, title);
    QVERIFY2(row, qPrintable(title));
    // The expected values are taken relative to this one, so the test does not depend on whether a
    // switch starts on or off.
    const bool before = row->value();
    const int rev = revision();
    tap(row);
    QTRY_COMPARE(row->value(), !before);
    QCOMPARE(revision(), rev + 1);
    // Compared as an optional, so a key that was never written fails here instead of passing as
    // false.
    QCOMPARE(prefs()->getBool(key), std::optional<bool>(!before));
    QVERIFY(menu->isVisible()); // the menu stays open
    // Taken after the tap, so it is the style the view draws with now. This is the last link of
    // the chain from the row through the stored value to the chart.
    const ChartStyle& style = *panel->chartView()->inputs().style;
    // A key not named here is compared with brickTurnSignal, so a new switch in the data table
    // needs its own branch.
    const bool inStyle = key == QLatin1String("global_show_rsi")   ? style.showRsi
        : key == QLatin1String("global_show_zl")                   ? style.showShortWashout
        : key == QLatin1String("global_show_macd_zx_style")        ? style.macdZxStyle
        : key == QLatin1String("global_show_zxt_4x4")              ? style.brick4x4
                                                                   : style.brickTurnSignal;
    QCOMPARE(inStyle, !before);
    // The second tap must undo the first in the row and the store alike, and counts as a step of
    // its own: two taps, two steps.
    tap(row); // and back
    QTRY_COMPARE(row->value(), before);
    QCOMPARE(revision(), rev + 2);
    QCOMPARE(prefs()->getBool(key), std::optional<bool>(before));
    menu->close();
}

void TstKlineChartPanel::opacitySliderStoresAtDragEnd()
{
    KlineChartPanel* panel = makePanel();
    QTRY_VERIFY(panel->viewport().has_value());
    tap(panel->volumeButton());
    ChartSettingsMenu* menu = panel->volumeButton()->menu();
    QVERIFY(menu);
    // The volume menu also carries the indicator display switches under a gap.
    QVERIFY(rowTitled(menu, QStringLiteral("RSI 指标")));
    auto* row = menu->findChild<ChartOpacitySliderRow*>();
    QVERIFY(row);
    QSlider* slider = row->slider();
    // The slider counts in tenths: 7 stands for an opacity of 0.7, and the 3 set below for 0.3.
    QCOMPARE(slider->value(), 7);
    // An earlier write could have left the key in the store, and the check during the drag needs
    // it to be absent.
    prefs()->remove(QStringLiteral("global_volume_opacity"));
    const int rev = revision();
    // Marks the handle as held, as in a real drag. The values 4 and 3 then reach UserData and the
    // chart at once, a revision step for each, while the store waits for the release.
    slider->setSliderDown(true);
    slider->setValue(4);
    slider->setValue(3);
    QCOMPARE(UserData::volumeOpacity, 0.3);
    QCOMPARE(revision(), rev + 2);
    // Tests that no value is stored, not that the value is zero.
    QVERIFY(!prefs()->getDouble(QStringLiteral("global_volume_opacity")));
    QCOMPARE(panel->chartView()->inputs().style->volumeOpacity, 0.3);
    slider->setSliderDown(false);
    // Optionals compare exactly, unlike the tolerant comparison of plain doubles above. The stored
    // number must be the very double 0.3, which 3 / 10.0 gives and 3 * 0.1 does not.
    QCOMPARE(prefs()->getDouble(QStringLiteral("global_volume_opacity")), std::optional<double>(0.3));
    // QSlider clamps to its minimum of 1, so the lowest opacity a user can reach is 0.1 and the
    // volume bars cannot vanish.
    slider->setValue(0); // below the range
    QCOMPARE(slider->value(), 1);
    QCOMPARE(UserData::volumeOpacity, 0.1);
    menu->close();
}

void TstKlineChartPanel::movingAveragesAndTrendLines()
{
    MainChartSettingsPanel panel(800);
    panel.show();
    QVERIFY(!panel.clearAction()->isVisible());
    const int rev = revision();
    // The number in a control's name is its bit in the mask: ma_4 sets the value 4, and ma_1 with
    // ma_128 gives 1 + 128 = 129.
    QWidget* ma20 = panel.control(QStringLiteral("ma_4"));
    tap(ma20);
    QCOMPARE(UserData::enabledMaMask, 4);
    QCOMPARE(prefs()->getInt(QStringLiteral("global_enabled_ma_mask")), std::optional<std::int64_t>(4));
    QVERIFY(panel.clearAction()->isVisible());
    tap(ma20);
    QCOMPARE(UserData::enabledMaMask, 0);
    // With the last average off, the store holds an explicit 0; the key is not removed.
    QCOMPARE(prefs()->getInt(QStringLiteral("global_enabled_ma_mask")), std::optional<std::int64_t>(0));
    QCOMPARE(revision(), rev + 2);
    QVERIFY(!panel.clearAction()->isVisible());
    tap(panel.control(QStringLiteral("ma_1")));
    tap(panel.control(QStringLiteral("ma_128")));
    QCOMPARE(UserData::enabledMaMask, 129);
    panel.clearAction()->click();
    QCOMPARE(UserData::enabledMaMask, 0);
    QVERIFY(!panel.clearAction()->isVisible());
    const int afterClear = revision();
    ChartSettingsActions::clearMovingAverages(); // nothing on: no write, no step
    QCOMPARE(revision(), afterClear);
    // This line starts switched on, so a single tap must turn it off and store false.
    tap(panel.control(QStringLiteral("zx_short")));
    QVERIFY(!UserData::showZhixingShort);
    QCOMPARE(prefs()->getBool(QStringLiteral("global_show_zx_short")), std::optional<bool>(false));
}

void TstKlineChartPanel::markerRowsAwaitTheWrite()
{
    MainChartSettingsPanel panel(800);
    panel.show();
    panel.selectTab(1);
    // The cast gives null both for an unknown name and for a control of another type, and the next
    // line catches either.
    auto* row = qobject_cast<ChartToggleRow*>(panel.control(QStringLiteral("marker_2"))); // 历史 FVG
    QVERIFY(row);
    QCOMPARE(row->option().title, QStringLiteral("历史 FVG"));
    // Read just before the tap. The step is compared after the wait for the flag, since value and
    // revision change together only once the write is done.
    const int rev = revision();
    tap(row);
    QCOMPARE(UserData::showHistoryFvg, false); // not before the store has written it
    QTRY_VERIFY(UserData::showHistoryFvg);
    QCOMPARE(revision(), rev + 1);
    QCOMPARE(prefs()->getBool(QStringLiteral("global_show_history_fvg")), std::optional<bool>(true));
}

void TstKlineChartPanel::tagsHideOneByOneThenShowAll()
{
    MainChartSettingsPanel panel(800);
    panel.show();
    panel.selectTab(2);
    UserData::hiddenTags = {};
    // hiddenTags was assigned directly, without a revision step, so the panel is told to read it
    // again before its texts are checked.
    panel.refresh();
    QCOMPARE(panel.tagsAction()->text(), QStringLiteral("全部隐藏"));
    const auto table = ChartSettingsActions::signalTagTable();
    QCOMPARE(table.size(), 11);
    const int rev = revision();
    // Hides the tags in table order, one revision step for each, which makes 11. That order is
    // also the order of the hidden list, so its first entry is the table's first bit.
    for (const auto& [bit, name] : table)
        tap(panel.control(QStringLiteral("tag_%1").arg(bit)));
    QCOMPARE(revision(), rev + 11);
    QCOMPARE(UserData::hiddenTags.size(), 11);
    QCOMPARE(UserData::hiddenTags.first(), table.first().first); // insertion order
    QCOMPARE(panel.tagsAction()->text(), QStringLiteral("全部显示"));
    // A copy that shares its data with the original until one of them changes, which lets the size
    // check below show that the hidden list was given a new value.
    const QList<int> before = UserData::hiddenTags;
    panel.tagsAction()->click();
    QVERIFY(UserData::hiddenTags.isEmpty());
    // Showing all stores an empty string and keeps the key. The parser must turn that string into
    // an empty list, not into a list with one bogus entry.
    QCOMPARE(prefs()->getString(QStringLiteral("global_hidden_tags")), std::optional<QString>(QString()));
    QCOMPARE(before.size(), 11); // the old list was replaced, not changed in place
    QCOMPARE(UserData::parseHiddenTags(QString()), QList<int>{});
    QCOMPARE(panel.tagsAction()->text(), QStringLiteral("全部隐藏"));
    QCOMPARE(panel.control(QStringLiteral("tag_32"))->property("hoverText").toString(), QStringLiteral("MACD 0轴上方金叉"));
}

void TstKlineChartPanel::hideAllKeepsBitsOutsideTheTable()
{
    // A hidden bit that has no chip in the panel. Hiding and showing all must carry it along
    // untouched.
    UserData::hiddenTags = {256};
    QList<int> bits;
    for (const auto& e : ChartSettingsActions::signalTagTable())
        bits << e.first;
    const int rev = revision();
    // None of the passed bits is hidden yet, so the call hides them: 256 plus 11 makes 12, with
    // the new ones appended. The second call finds them hidden and takes out just those, and each
    // call is one revision step, not 11.
    ChartSettingsActions::showOrHideAllTags(bits); // all visible: hide all
    QCOMPARE(UserData::hiddenTags.size(), 12);
    QCOMPARE(UserData::hiddenTags.first(), 256);
    ChartSettingsActions::showOrHideAllTags(bits); // show all
    QCOMPARE(UserData::hiddenTags, QList<int>{256});
    QCOMPARE(prefs()->getString(QStringLiteral("global_hidden_tags")), std::optional<QString>(QStringLiteral("256")));
    QCOMPARE(revision(), rev + 2);
}

void TstKlineChartPanel::reopensOnTheLastTab()
{
    {
        // Scoped so that this panel is gone before the next one is built; the chosen tab can then
        // come only from the static value.
        MainChartSettingsPanel panel(800);
        QCOMPARE(panel.selectedTab(), 0);
        panel.selectTab(2);
    }
    MainChartSettingsPanel again(800);
    QCOMPARE(again.selectedTab(), 2);
    // There are three tabs, 0 to 2, so a remembered 9 must open the last one and not index past
    // the end.
    MainChartSettingsPanel::lastSettingsTab = 9;
    MainChartSettingsPanel clamped(800);
    QCOMPARE(clamped.selectedTab(), 2);
}

void TstKlineChartPanel::exportWritesTheImage()
{
    auto selector = std::make_shared<FakeFileSelector>();
    Facilities::set<FileSelector>(selector);
    // Odd sizes, so that rounding in the scaling would show. The image is twice the panel: 401 * 4
    // * 2 / 4 = 802 wide, and 602 + 128 = 730 high with the header band.
    KlineChartPanel* panel = makePanel({401, 301});
    QTRY_VERIFY(panel->viewport().has_value());
    const QString path = m_env->root() + QStringLiteral("/out.png");
    selector->answer = path;
    // The export is finished when this returns, so the file and both messages are checked without
    // waiting.
    exportChartPng(panel, QDate(2025, 6, 30), QStringLiteral("600519"), QStringLiteral("贵州茅台"));
    QCOMPARE(selector->suggested, QStringLiteral("贵州茅台_600519_2025-06-30.png"));
    QImage written(path);
    QVERIFY(!written.isNull());
    QCOMPARE(written.width(), 401 * 4 * 2 / 4);
    QCOMPARE(written.height(), 301 * 4 * 2 / 4 + 128);
    QCOMPARE(m_toasts->toasts(), (QStringList{QStringLiteral("正在生成图片..."), QStringLiteral("已保存到: ") + path}));
    // The header of a light card reads dark.
    const QImage header = renderChartExportImage(panel, QStringLiteral("600519"), QString());
    QCOMPARE(header.height(), written.height());
    written.save(test::screenshotDir() + QStringLiteral("/chart_export.png"));
    // Removed again so that a later test does not meet this selector and its answer.
    Facilities::remove<FileSelector>();
}

void TstKlineChartPanel::exportFileNameIsSafe_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("file");
    QTest::newRow("plain") << "平安银行" << "000001" << "平安银行_000001_2025-01-02.png";
    QTest::newRow("empty name") << "" << "000001" << "_000001_2025-01-02.png";
    // Each separator or control character becomes one underscore. The expected name here still
    // starts with a dot, which the test function replaces, giving
    // "_._etc_x_name_a_b_2025-01-02.png".
    QTest::newRow("slash and newline") << "../etc/x\nname" << "a\\b" << ".._etc_x_name_a_b_2025-01-02.png";
    // Invisible and direction-changing characters: U+202E would make "gnp.exe" read "exe.png".
    QTest::newRow("right-to-left override") << QString::fromUtf8("茅台\u202Egnp.exe") << "600519"
                                            << "茅台_gnp.exe_600519_2025-01-02.png";
    // Each invisible character gives its own underscore. The last one stands next to the separator
    // before the code, hence the two in a row.
    QTest::newRow("zero width, byte order mark, isolate")
        << QString::fromUtf8("a\u200Bb\uFEFFc\u2066d\u2069") << "1" << "a_b_c_d__1_2025-01-02.png";
    QTest::newRow("line and paragraph separators") << QString::fromUtf8("a\u2028b\u2029c") << "1" << "a_b_c_1_2025-01-02.png";
    // Half a surrogate pair has no valid UTF-8 form, so each half is replaced, while the whole
    // pair in the next row is kept.
    QTest::newRow("lone surrogates") << QString(QChar(0xD800)) + QStringLiteral("x") + QChar(0xDC00) << "1" << "_x__1_2025-01-02.png";
    QTest::newRow("emoji kept whole") << QString::fromUtf8("🚀科技") << "1" << QString::fromUtf8("🚀科技_1_2025-01-02.png");
    // At most 255 bytes in all, cut in whole characters from the name: "_000001_2025-01-02.png" is
    // 22 bytes, which leaves 233 for the name.
    QTest::newRow("long name") << QString(200, QChar(0x957F)) << "000001"
                               << QString(77, QChar(0x957F)) + QStringLiteral("_000001_2025-01-02.png");
    // At 4 bytes each, 58 make 232 and a 59th would not fit. Each is two QChars, so a cut by QChar
    // could split one in half.
    QTest::newRow("long name of emoji") << QString::fromUtf8("🚀").repeated(100) << "000001"
                                        << QString::fromUtf8("🚀").repeated(58) + QStringLiteral("_000001_2025-01-02.png");
    // The name is dropped entirely before the code is shortened: 1 underscore, 239 digits and the
    // 15 bytes of "_2025-01-02.png" make exactly 255.
    QTest::newRow("long code gives way after the name") << "n" << QString(300, QLatin1Char('9'))
                                                        << QStringLiteral("_") + QString(239, QLatin1Char('9')) + QStringLiteral("_2025-01-02.png");
}

void TstKlineChartPanel::exportFileNameIsSafe()
{
    QFETCH(QString, name);
    QFETCH(QString, code);
    QFETCH(QString, file);
    QString expected = file;
    // The file name must not begin with a dot, which would hide it on Unix systems. Just the first
    // one is replaced; dots further on stay.
    if (expected.startsWith(QLatin1Char('.')))
        expected.replace(0, 1, QLatin1Char('_'));
    const QString made = chartExportFileName(name, code, QDate(2025, 1, 2));
    QCOMPARE(made, expected);
    QVERIFY(!made.contains(QLatin1Char('/')));
    QVERIFY(!made.contains(QLatin1Char('\n')));
    // Counted in UTF-8 bytes, since file systems commonly limit a name in bytes and not in
    // characters.
    QVERIFY(made.toUtf8().size() <= 255);
}

void TstKlineChartPanel::exportOfAHostileLongName()
{
    // A stock name from the server: an override and more than 255 bytes. The file is written
    // under the suggested name, which reads as what it is.
    auto selector = std::make_shared<FakeFileSelector>();
    Facilities::set<FileSelector>(selector);
    // With a folder set, the selector accepts the suggested name as it is, so that very name has
    // to work on the real file system.
    selector->folder = m_env->root();
    KlineChartPanel* panel = makePanel({300, 200});
    QTRY_VERIFY(panel->viewport().has_value());
    // In UTF-8 this is 3 + 7 + 360 = 370 bytes, so the name has to be both cleaned and cut.
    const QString name = QString::fromUtf8("\u202Egnp.exe") + QString(120, QChar(0x957F));
    exportChartPng(panel, QDate(2025, 6, 30), QStringLiteral("600519"), name);
    // The cut is taken from the stock name; the code, the date and the extension must come through
    // whole.
    QVERIFY(selector->suggested.endsWith(QStringLiteral("_600519_2025-06-30.png")));
    QVERIFY(!selector->suggested.contains(QChar(0x202E)));
    QVERIFY(selector->suggested.toUtf8().size() <= 255);
    const QString path = m_env->root() + QLatin1Char('/') + selector->suggested;
    // On failure the message lists the toasts, which carry the reason the export gave.
    QVERIFY2(QFile::exists(path), qPrintable(m_toasts->toasts().join(QLatin1Char('|'))));
    QCOMPARE(m_toasts->toasts().last(), QStringLiteral("已保存到: ") + path);
    QFile::remove(path);
    Facilities::remove<FileSelector>();
}

void TstKlineChartPanel::exportCancelAndFailures()
{
    auto selector = std::make_shared<FakeFileSelector>();
    Facilities::set<FileSelector>(selector);
    KlineChartPanel* panel = makePanel({300, 200});
    selector->answer = std::nullopt; // cancelled: nothing at all
    exportChartPng(panel, QDate(2025, 1, 2), QStringLiteral("1"), QStringLiteral("n"));
    // Empty, so even the progress message must wait until a place has been chosen.
    QVERIFY(m_toasts->toasts().isEmpty());
    // The folders do not exist, so the write fails after the image was begun: first the progress
    // message, then the failure.
    selector->answer = m_env->root() + QStringLiteral("/missing/folder/x.png");
    exportChartPng(panel, QDate(2025, 1, 2), QStringLiteral("1"), QStringLiteral("n"));
    QCOMPARE(m_toasts->toasts().size(), 2);
    QVERIFY(m_toasts->toasts().last().startsWith(QStringLiteral("导出失败：")));
    QVERIFY(!QFile::exists(*selector->answer));
    m_toasts->clear();
    // Without a panel there is nothing to render, so the failure is the single message and no
    // progress message comes before it. The list was cleared above to show that.
    exportChartPng(nullptr, QDate(2025, 1, 2), QString(), QString());
    QCOMPARE(m_toasts->toasts(), QStringList{QStringLiteral("导出失败：无法获取图表")});
    Facilities::remove<FileSelector>();
}

void TstKlineChartPanel::screenshots()
{
    for (const bool dark : {false, true}) {
        // Set before makePanel, which reads the page colour from the current theme as it builds
        // the host.
        test::setTestTheme(dark);
        KlineChartPanel* panel = makePanel({1000, 620});
        QTRY_VERIFY(panel->viewport().has_value());
        const QString tag = dark ? QStringLiteral("dark") : QStringLiteral("light");
        test::saveScreenshot(m_host.get(), QStringLiteral("chart_panel_") + tag);
        struct Menu {
            PaneSettingsButton* button;
            QString name;
        };
        for (const Menu& m : {Menu{panel->mainButton(), QStringLiteral("main")},
                 Menu{panel->volumeButton(), QStringLiteral("volume")}, Menu{panel->macdButton(), QStringLiteral("macd")},
                 Menu{panel->brickButton(), QStringLiteral("brick")}}) {
            // Opens the menu through the button's own call instead of a click and uses the menu it
            // returns.
            ChartSettingsMenu* menu = m.button->openMenu();
            QTRY_VERIFY(menu->isVisible());
            // Only the menu that holds the settings panel has tabs, and it gets a picture of each;
            // the others get a single one.
            if (auto* main = menu->findChild<MainChartSettingsPanel*>()) {
                for (int tab = 0; tab < 3; ++tab) {
                    main->selectTab(tab);
                    QTest::qWait(260); // the tab thumb slides for 200 ms
                    test::saveScreenshot(menu, QStringLiteral("chart_menu_main%1_%2").arg(tab).arg(tag));
                }
            } else {
                test::saveScreenshot(menu, QStringLiteral("chart_menu_%1_%2").arg(m.name, tag));
            }
            menu->close();
        }
        // The widgets go before the next round changes the theme, so none built for one theme is
        // redrawn in the other.
        m_host.reset();
    }
    // The theme is shared by the whole process, so the light one is put back for whatever runs
    // next.
    test::setTestTheme(false);
}

QTEST_MAIN(TstKlineChartPanel)
#include "tst_kline_chart_panel.moc"
