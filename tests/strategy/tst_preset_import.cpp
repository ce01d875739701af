// Preset strategy import, with the development server behind the client: the sample stocks and
// the toast of a preset, which presets are shown, the import into both layouts through their
// views (what changes and what stays), the set-up the next save stores, one request per opening,
// and the three load states with "重试".
#include "chart_screen_fixture.h"
#include "recording_presenter.h"
#include "shell/ui/strategy_view_placeholders.h"
#include "stocks/stock_data_service.h"
#include "store/preferences_store.h"
#include "store/session.h"
#include "strategy/editor/preset_import.h"
#include "strategy/editor/strategy_editor_seams.h"
#include "strategy/editor/strategy_editor_state.h"
#include "strategy/editor/ui/editor_save_controls.h"
#include "strategy/editor/ui/form_strategy_editor.h"
#include "strategy/editor/ui/preset_import_dialog.h"
#include "strategy/editor/ui/strategy_editor_hooks.h"
#include "strategy/editor/ui/strategy_editor_view.h"
#include "strategy/model/condition_templates.h"
#include "strategy/model/pending_backtest_setup.h"
#include "strategy/model/strategy_schema.h"
#include "strategy/model/strategy_service.h"
#include "strategy/my_strategies_panel_state.h"
#include "test_env.h"
#include "ui_test_helpers.h"
#include "widgets/ui/progress_spinner.h"

#include <QLabel>
#include <QtTest>
#include <nlohmann/json.hpp>

using namespace tavo;

namespace {

// Malformed JSON throws here, so a typo in a literal ends the test with an exception instead of a
// failed compare.
Json parse(const char* text)
{
    return Json::parse(text);
}

using Pairs = QList<PresetSampleStock>;

} // namespace

// Qt Test calls init() and cleanup() around each test function, and around each row of the
// data-driven ones. The tests therefore share no editor, request log or toasts, and what one needs
// it must set up itself.
class TstPresetImport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void sampleStocks_data();
    void sampleStocks();
    void toast_data();
    void toast();
    void usable_data();
    void usable();
    void applyKeepsAndReplaces();
    void formImportThroughTheView();
    void canvasImportAndSavedSetup();
    void setupSurvivesAKillDuringTheSave();
    void everyOpeningAsksAgain();
    void loadStates();
    void screenshots();

private:
    QWidget* makeEditor(bool form, const StrategyRecord& s);
    PresetImportPanel* openImport(QWidget* editor, bool form);
    int presetRequests() const;

    // Made before PreferencesStore::openDefault() and held for the whole run, while m_fx is set up
    // and torn down around each test.
    std::unique_ptr<test::TestEnv> m_prefsEnv;
    test::ChartScreenFixture m_fx;
    qint64 m_userId = 0;
    // A QPointer turns null when the widget is deleted, so cleanup() can delete it again after a
    // test has already done so.
    QPointer<QWidget> m_editor;
    // Paths of the requests the server reported since init(), in order and with repeats. Tests
    // both count them and look for single ones.
    QStringList m_paths;
};

void TstPresetImport::initTestCase()
{
    installStrategyEditorHooks();
    installStrategyEditorSeams();
    installStrategyScreenPlaceholders();
    m_prefsEnv = std::make_unique<test::TestEnv>();
    PreferencesStore::openDefault();
}

void TstPresetImport::init()
{
    QVERIFY(m_fx.setUp(QSize(1200, 800)));
    m_userId = m_fx.server->users().ensureDemo().id;
    // The user starts without strategies. setupSurvivesAKillDuringTheSave() relies on this when it
    // expects exactly one strategy in the list.
    QVERIFY(m_fx.server->strategies().seed(m_userId, QStringLiteral("none")));
    // The token belongs to m_userId, so the user must exist before the session can be given one.
    Session::setToken(m_fx.server->users().issueToken(m_userId));
    test::setTestTheme(false);
    m_paths.clear();
    connect(m_fx.server.get(), &dev::DevServer::requestServed, this,
            [this](const QString&, const QString& p, const Json&) { m_paths << p; });
}

void TstPresetImport::cleanup()
{
    // The editor and any open dialogs go before the fixture is torn down. Deleting a null pointer
    // does nothing, which covers tests that made no editor or removed it themselves.
    delete m_editor;
    // The dialogs are separate top-level windows. A test that stops at a failed check can leave
    // one open, and a later shownDialog() could then find it.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<BarrierDialog*>(w))
            d->closeNow();
    m_fx.tearDown();
    StrategyService::resetForTests();
    StrategySchema::resetForTests();
    Session::setToken(QString());
}

// Builds one of the two layouts, makes it the window's central widget and records it in m_editor.
// Callers cast the result back with static_cast, so they must assume the same layout that they
// asked for with form.
QWidget* TstPresetImport::makeEditor(bool form, const StrategyRecord& s)
{
    StrategyEditorViewConfig c;
    c.strategy = s;
    // The two classes are unrelated pointer types to the conditional operator, so both branches
    // are cast to QWidget*.
    QWidget* w = form ? static_cast<QWidget*>(new FormStrategyEditor(c)) : static_cast<QWidget*>(new StrategyEditorView(c));
    m_fx.window->setCentralWidget(w);
    w->show();
    m_editor = w;
    return w;
}

// Clicks the import button of the layout's settings panel and waits up to 4 seconds for that
// layout's own dialog class. The result is null when no dialog appears, so callers check it before
// use. The presets may still be loading when it returns, so callers then wait on bodyState().
PresetImportPanel* TstPresetImport::openImport(QWidget* editor, bool form)
{
    SettingsPanel* panel = form ? static_cast<FormStrategyEditor*>(editor)->settingsBlock()
                                : editor->findChild<CanvasTopBar*>()->current();
    panel->controls().importPreset->click();
    BarrierDialog* dialog = nullptr;
    // The QTRY macros return without a value on failure and would not compile in a function that
    // returns a pointer, hence qWaitFor().
    const bool shown = QTest::qWaitFor([&] {
        dialog = form ? static_cast<BarrierDialog*>(test::shownDialog<PresetImportDialog>())
                      : static_cast<BarrierDialog*>(test::shownDialog<PresetImportSheet>());
        return dialog != nullptr;
    }, 4000);
    if (!shown)
        return nullptr;
    return dialog->findChild<PresetImportPanel*>();
}

// Counts whole-path matches since init(), so other paths under strategy are left out.
int TstPresetImport::presetRequests() const
{
    return int(m_paths.count(QStringLiteral("strategy/presets")));
}

// Names and codes are split separately and paired by position, and the shorter list is filled up
// with empty texts. Three names and two codes give three pairs, the last with an empty code.
void TstPresetImport::sampleStocks_data()
{
    QTest::addColumn<QString>("preset");
    QTest::addColumn<Pairs>("pairs");
    QTest::newRow("names longer than codes") << R"({"stockNames":"贵州茅台，平安银行、宁德时代","codes":"600519,000001"})"
                                             << Pairs{{"贵州茅台", "600519"}, {"平安银行", "000001"}, {"宁德时代", ""}};
    // White space separates codes too, and the double space yields no empty code between them. The
    // second code has no name, so its pair starts with an empty text.
    QTest::newRow("codes longer, white space") << R"({"stockNames":"  茅台 ","codes":" 600519  000001 "})"
                                               << Pairs{{"茅台", "600519"}, {"", "000001"}};
    QTest::newRow("singular keys") << R"({"stockName":"平安银行","code":"000001"})" << Pairs{{"平安银行", "000001"}};
    QTest::newRow("plural wins over singular") << R"({"stockNames":"A","stockName":"B","codes":"1","code":"2"})" << Pairs{{"A", "1"}};
    // A null plural key counts as absent, so the singular key is read.
    QTest::newRow("null plural falls back") << R"({"stockNames":null,"stockName":"B","codes":null,"code":"2"})" << Pairs{{"B", "2"}};
    QTest::newRow("full-width comma in codes") << R"({"codes":"600519，000001"})" << Pairs{{"", "600519"}, {"", "000001"}};
    QTest::newRow("none") << R"({"name":"x"})" << Pairs{};
    // Pieces that are blank after trimming are dropped, so a text made only of separators gives no
    // pair at all.
    QTest::newRow("only separators") << R"({"stockNames":" ,、 ","codes":""})" << Pairs{};
    // A JSON number is accepted and turned into its digits.
    QTest::newRow("a number as codes") << R"({"codes":600519})" << Pairs{{"", "600519"}};
}

void TstPresetImport::sampleStocks()
{
    QFETCH(QString, preset);
    QFETCH(Pairs, pairs);
    // toStdString() gives UTF-8, the encoding the JSON parser expects for the Chinese names.
    QCOMPARE(presetSampleStocks(Json::parse(preset.toStdString())), pairs);
}

// The toast splits names on the half-width and full-width commas but not on "、", unlike the sample
// pairs above. The parts are joined with " · ".
void TstPresetImport::toast_data()
{
    QTest::addColumn<QString>("preset");
    QTest::addColumn<QString>("toast");
    QTest::newRow("two names") << R"({"name":"示例策略","stockNames":"贵州茅台,平安银行"})"
                               << "成功导入: 示例策略 (已关联示例标的 贵州茅台 · 平安银行)";
    QTest::newRow("、 stays one name") << R"({"name":"p","stockNames":"贵州茅台、平安银行"})" << "成功导入: p (已关联示例标的 贵州茅台、平安银行)";
    // Splitting gives "贵州茅台", "平安银行、宁德时代" and blanks. The blanks are dropped, so two parts are
    // joined by one dot.
    QTest::newRow("mixed commas, blanks") << R"({"name":"p","stockNames":" 贵州茅台，平安银行、宁德时代 ,, "})"
                                          << "成功导入: p (已关联示例标的 贵州茅台 · 平安银行、宁德时代)";
    // Codes alone add nothing to the toast; the bracketed part needs at least one name.
    QTest::newRow("no names") << R"({"name":"p","codes":"600519"})" << "成功导入: p";
    QTest::newRow("only commas") << R"({"name":"p","stockNames":" ，, "})" << "成功导入: p";
}

void TstPresetImport::toast()
{
    QFETCH(QString, preset);
    QFETCH(QString, toast);
    QCOMPARE(presetImportToast(Json::parse(preset.toStdString())), toast);
}

// A preset is usable when name and desc are texts and its trees, where present and not null, are
// objects. One bad field rejects the whole preset.
void TstPresetImport::usable_data()
{
    QTest::addColumn<QString>("preset");
    QTest::addColumn<bool>("usable");
    QTest::newRow("plain") << R"({"name":"a","desc":"b","buyTree":{"type":"logical"}})" << true;
    QTest::newRow("trees absent or null") << R"({"name":"a","desc":"b","sellTree":null})" << true;
    QTest::newRow("name a number") << R"({"name":5,"desc":"b"})" << false;
    QTest::newRow("desc missing") << R"({"name":"a"})" << false;
    QTest::newRow("tree a text") << R"({"name":"a","desc":"b","stopLossTree":"x"})" << false;
    QTest::newRow("tree a list") << R"({"name":"a","desc":"b","buyTree":[]})" << false;
}

void TstPresetImport::usable()
{
    QFETCH(QString, preset);
    QFETCH(bool, usable);
    QCOMPARE(presetUsable(Json::parse(preset.toStdString())), usable);
    // Tags that are not texts are skipped, the rest kept in order.
    QCOMPARE(presetTags(parse(R"({"tags":["a",1,null,"b"]})")), (QStringList{"a", "b"}));
}

void TstPresetImport::applyKeepsAndReplaces()
{
    // Both layouts: a strategy with an id, radar, pin, a row error and a trial result.
    for (bool form : {true, false}) {
        // The id 77 stands for a strategy that was saved before, so the test can see that an
        // import leaves it alone.
        StrategyRecord s(77, QString(), QStringLiteral("旧策略"));
        // The old buy root is an OR with one row. After the import that row must be gone, which
        // shows that trees are replaced and not merged.
        s = s.withUiMeta(Json{{"buyTree", Json{{"type", "logical"}, {"id", "buy_root"}, {"logicType", "OR"},
                                               {"children", Json::array({buildMaCrossCondition()->toJson()})}}},
                              {"pinnedToHome", true}});
        QWidget* editor = makeEditor(form, s);
        EditorStateBase* st = form ? static_cast<EditorStateBase*>(static_cast<FormStrategyEditor*>(editor)->state())
                                   : static_cast<StrategyEditorView*>(editor)->state();
        st->radarOn = true;
        st->radarInterval = 30;
        st->rowErrors.insert(QStringLiteral("r1"), QStringLiteral("错"));
        st->lastTrialResult = Json{{"list", Json::array()}};
        // An explicit false is set so that the missing value after the import proves the import
        // cleared it.
        st->exitRulesExpanded = false;
        const int combinations = int(st->commonCombinations.size());
        // The trees cover four shapes: a bare condition for buy, null for sell, no key for take
        // profit and a complete logical root for stop loss. The numbers are mixed the same way:
        // absent, valid, a text and null.
        const Json preset = parse(R"({"name":"导入名","desc":"d",
            "buyTree":{"type":"condition","id":"b1","tokens":[{"type":"indicator","label":"MA5","value":"MA5"},
                       {"type":"operator","label":"金叉","value":"OverUp"},{"type":"indicator","label":"MA20","value":"MA20"}]},
            "sellTree":null,
            "stopLossTree":{"type":"logical","id":"keep_sl","logicType":"AND","children":[
                {"type":"condition","id":"sl1","tokens":[{"type":"indicator","label":"当前盈利%","value":"RuntimeProfitRatio"},
                 {"type":"operator","label":"小于等于","value":"<="},{"type":"constant","label":"-5","value":"-5"}]}]},
            "code":"000001","sellFee":0.001,"buyPercent":"50","slPercent":null})");
        // Earlier toasts are removed so the comparison below can demand exactly one.
        m_fx.presenter->clear();
        st->applyPreset(preset);
        QCOMPARE(st->name, QStringLiteral("导入名"));
        // A single condition becomes the only row of the empty root; a null tree the empty root.
        QCOMPARE(st->trees.buy->id, QStringLiteral("buy_root"));
        // One child, not two: the old crossing condition did not survive beside b1.
        QCOMPARE(st->trees.buy->children.size(), 1);
        QCOMPARE(st->trees.buy->children[0]->id, QStringLiteral("b1"));
        QCOMPARE(st->trees.sell->id, QStringLiteral("sell_root"));
        QVERIFY(st->trees.sell->children.isEmpty());
        // A missing tree key ends like a null one, as an empty root with its standard id.
        QCOMPARE(st->trees.takeProfit->id, QStringLiteral("takeProfit_root"));
        // A tree that is already a logical root is taken as it is, with its own id, and is not
        // wrapped again.
        QCOMPARE(st->trees.stopLoss->id, QStringLiteral("keep_sl"));
        // The exit section opens by itself since the imported exit trees hold a row.
        QVERIFY(!st->exitRulesExpanded.has_value());
        QVERIFY(st->exitSectionOpen());
        // The code came from the singular "code" key.
        QCOMPARE(st->importedStockCodes, std::optional<QString>(QStringLiteral("000001")));
        QCOMPARE(st->buyFee, std::optional<double>(0.0003));
        QCOMPARE(st->sellFee, std::optional<double>(0.001));
        QCOMPARE(st->buyPercent, std::optional<double>(100)); // a text is no number
        QCOMPARE(st->slPercent, std::optional<double>(100));
        // What stays.
        QCOMPARE(st->strategyId, std::int64_t(77));
        QVERIFY(st->radarOn);
        QCOMPARE(st->radarInterval, 30);
        QVERIFY(st->pinnedToHome);
        // The error entry stays although no imported row has the id r1.
        QCOMPARE(st->rowErrors.value(QStringLiteral("r1")), QStringLiteral("错"));
        QVERIFY(st->lastTrialResult.has_value());
        QCOMPARE(int(st->commonCombinations.size()), combinations);
        // The preset has a code but no stock names, so the toast ends after the preset's name.
        QCOMPARE(m_fx.presenter->toasts(), QStringList{QStringLiteral("成功导入: 导入名")});
        // No codes at all: none.
        st->applyPreset(parse(R"({"name":"n","desc":"d"})"));
        // The 000001 of the first import is cleared, not carried over to a preset without codes.
        QVERIFY(!st->importedStockCodes.has_value());
        // This preset has no trees, so the exit roots are empty again and the section closes.
        QVERIFY(!st->exitSectionOpen());
        // The second round builds a new editor of the other layout. If a check fails earlier,
        // cleanup() does this deletion.
        delete m_editor;
    }
}

void TstPresetImport::formImportThroughTheView()
{
    QWidget* editor = makeEditor(true, StrategyRecord(0, QString(), QStringLiteral("新策略")));
    FormStrategyEditorState* st = static_cast<FormStrategyEditor*>(editor)->state();
    PresetImportPanel* panel = openImport(editor, true);
    QVERIFY(panel);
    QTRY_COMPARE(panel->bodyState(), QStringLiteral("list"));
    const QList<PresetCard*> cards = panel->cards();
    // The checks below pick presets by position, so this test depends on the number and the order
    // of the server's sample presets.
    QCOMPARE(cards.size(), 6);
    // The third name has no code, so its chip shows the name alone.
    QCOMPARE(cards[0]->sampleChipTexts(), (QStringList{"贵州茅台 600519", "平安银行 000001", "宁德时代"}));
    QCOMPARE(cards[0]->tagTexts(), (QStringList{"趋势", "放量"}));
    QCOMPARE(cards[1]->sampleChipTexts(), QStringList{"平安银行 000001"});
    QVERIFY(!cards[2]->sampleRow()); // no samples: no "示例标的" row
    QCOMPARE(cards[5]->sampleChipTexts(), (QStringList{"贵州茅台 600519", "平安银行 000001"}));
    // The form's card imports wherever it is tapped.
    m_fx.presenter->clear();
    // The click lands near the lower left corner of the card, not on a particular button.
    QTest::mouseClick(cards[3], Qt::LeftButton, {}, QPoint(20, cards[3]->height() - 8));
    QCOMPARE(st->name, QStringLiteral("金叉止盈止损"));
    QVERIFY(st->exitSectionOpen());
    QCOMPARE(st->importedStockCodes, std::optional<QString>(QStringLiteral("600519")));
    QCOMPARE(m_fx.presenter->toasts(), QStringList{QStringLiteral("成功导入: 金叉止盈止损 (已关联示例标的 贵州茅台)")});
    // The state changes during the click, but the dialog may take longer to go, so this check
    // waits.
    QTRY_VERIFY(!test::shownDialog<PresetImportDialog>());
}

void TstPresetImport::canvasImportAndSavedSetup()
{
    QWidget* editor = makeEditor(false, StrategyRecord(0, QString(), QStringLiteral("画布")));
    StrategyEditorState* st = static_cast<StrategyEditorView*>(editor)->state();
    PresetImportPanel* panel = openImport(editor, false);
    QVERIFY(panel);
    QTRY_COMPARE(panel->bodyState(), QStringLiteral("list"));
    // On the canvas only "导入" imports: a tap on the card does nothing.
    PresetCard* first = panel->cards().value(0);
    QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(20, first->height() - 8));
    QCOMPARE(st->name, QStringLiteral("画布"));
    m_fx.presenter->clear();
    first->importButton()->click();
    QCOMPARE(st->name, QStringLiteral("均线金叉放量"));
    QCOMPARE(m_fx.presenter->toasts(), QStringList{QStringLiteral("成功导入: 均线金叉放量 (已关联示例标的 贵州茅台 · 平安银行、宁德时代)")});
    QCOMPARE(st->buyFee, std::optional<double>(0.00025));
    QCOMPARE(st->buyPercent, std::optional<double>(50));
    QTRY_VERIFY(!test::shownDialog<PresetImportSheet>());

    // The next save stores the set-up, codes split on "," only.
    QVERIFY(!st->saveRunning());
    std::optional<StrategyRecord> saved;
    bool done = false;
    // The callback gets no record when the save fails, so done and saved are checked separately:
    // first that an answer came, then that it was a success.
    st->save({}, [&](std::optional<StrategyRecord> r) {
        saved = r;
        done = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
    // On failure the message lists the toasts, the row errors and the requests made, which tells a
    // refused form from a failed request.
    QVERIFY2(saved, qPrintable(m_fx.presenter->toasts().join(QLatin1Char('|')) + QString::number(st->rowErrors.size()) + st->rowErrors.values().join(QLatin1Char(';')) + QString::number(m_paths.size()) + m_paths.join(QLatin1Char(','))));
    // The key is built from the id of the saved strategy, which does not exist before the first
    // save has been answered.
    const QString key = MyStrategiesPanelState::backtestConfigKey(saved->sid);
    std::optional<QString> text = StockDataService::instance().getConfigValue(key).value();
    QVERIFY(text);
    Json stored = Json::parse(text->toStdString());
    QCOMPARE(stored["stockCodes"], Json::array({"600519", "000001"}));
    QCOMPARE(stored["buyFee"].get<double>(), 0.00025);
    QCOMPARE(stored["buyPercent"].get<double>(), 50.0);

    // Codes with blanks and a trailing comma, and importing again keeps the id: the save overwrites.
    st->applyPreset(parse(R"({"name":"再导入","desc":"d","codes":" 600519 , 000001 ,","buyTree":{"type":"condition","id":"b1","tokens":[{"type":"indicator","label":"MA5","value":"MA5"},{"type":"operator","label":"金叉","value":"OverUp"},{"type":"indicator","label":"MA20","value":"MA20"}]}})"));
    QCOMPARE(st->strategyId, saved->sid);
    // Copied because the next callback overwrites saved.
    const std::int64_t sid = saved->sid;
    done = false;
    st->save({}, [&](std::optional<StrategyRecord> r) {
        saved = r;
        done = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
    QVERIFY(saved);
    QCOMPARE(saved->sid, sid);
    text = StockDataService::instance().getConfigValue(key).value();
    stored = Json::parse(text->toStdString());
    // The parts are trimmed but blanks are kept, so the trailing comma leaves an empty third
    // entry. The sample pairs would drop it.
    QCOMPARE(stored["stockCodes"], Json::array({"600519", "000001", ""}));
    // The second preset names no sellFee, yet the stored set-up still carries one.
    QCOMPARE(stored["sellFee"].get<double>(), 0.0013);

    // The full-width comma stays inside one entry.
    st->applyPreset(parse(R"({"name":"全角","desc":"d","codes":"600519，000001","buyTree":{"type":"condition","id":"b1","tokens":[{"type":"indicator","label":"MA5","value":"MA5"},{"type":"operator","label":"金叉","value":"OverUp"},{"type":"indicator","label":"MA20","value":"MA20"}]}})"));
    done = false;
    st->save({}, [&](std::optional<StrategyRecord>) { done = true; });
    QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
    stored = Json::parse(StockDataService::instance().getConfigValue(key).value()->toStdString());
    // The sample pairs split this same text into two codes; the stored set-up must not.
    QCOMPARE(stored["stockCodes"], Json::array({"600519，000001"}));
}

void TstPresetImport::setupSurvivesAKillDuringTheSave()
{
    auto* view = static_cast<StrategyEditorView*>(makeEditor(false, StrategyRecord(0, QString(), QStringLiteral("画布"))));
    StrategyEditorState* st = view->state();
    PresetImportPanel* panel = openImport(view, false);
    QVERIFY(panel);
    QTRY_COMPARE(panel->bodyState(), QStringLiteral("list"));
    panel->cards().value(0)->importButton()->click();
    QCOMPARE(st->name, QStringLiteral("均线金叉放量"));
    QTRY_VERIFY(!test::shownDialog<PresetImportSheet>());

    // 仅保存 with the server's answer held back: the server has the strategy, the answer is on its way.
    m_fx.server->addFault(dev::DevServer::Fault::Slow, 1, 2500, QStringLiteral("strategy$"));
    view->topBar()->controls().saveButtons->saveOnly()->click();
    // The request is logged before its answer arrives. The checks that follow must finish inside
    // that delay, which the check of saving confirms.
    QTRY_VERIFY(m_paths.contains(QStringLiteral("strategy")));
    QVERIFY(st->saving);
    // What a kill now leaves on disk: the set-up kept as pending, none stored yet.
    const QList<PendingBacktestSetup> pending = pendingBacktestSetups();
    QCOMPARE(pending.size(), 1);
    QCOMPARE(pending.first().name, QStringLiteral("均线金叉放量"));
    QVERIFY(pending.first().setup.contains(QStringLiteral("600519")));
    StockDataService& db = StockDataService::instance();
    // The raw text is kept so the same pending list can be written back after the normal save has
    // removed it.
    const std::optional<QString> atKill = db.getConfigValue(pendingBacktestSetupsKey()).value();
    QVERIFY(atKill);

    // Had the app lived on, the answer stores it and the pending one goes.
    QTRY_VERIFY_WITH_TIMEOUT(!st->saving, 10000);
    const std::int64_t sid = st->strategyId;
    QVERIFY(sid > 0);
    QVERIFY(db.getConfigValue(backtestSetupKey(sid)).value());
    QVERIFY(pendingBacktestSetups().isEmpty());

    // The kill instead: the disk as it was, then the next start's first strategy list stores it.
    QVERIFY(db.deleteConfigValue(backtestSetupKey(sid)).ok());
    QVERIFY(db.putConfigValue(pendingBacktestSetupsKey(), *atKill).ok());
    // A pending set-up of a strategy the server never got is dropped, never stored.
    StrategyRecord never(0, QString(), QStringLiteral("没有送达"));
    never.buyExpr = QStringLiteral("MA5 > MA10");
    // It joins the restored entry, so the next list has one pending set-up to match and one
    // without a strategy.
    holdPendingBacktestSetup(never, QStringLiteral("{}"));
    // Stands in for a restart inside the same process; the list request below is then the first of
    // the new run.
    startNewRunForTests();
    std::optional<QList<StrategyRecord>> listed;
    StrategyService().fetchStrategyList(this, [&](std::optional<QList<StrategyRecord>> l) { listed = std::move(l); });
    QTRY_VERIFY(listed);
    const std::optional<QString> stored = db.getConfigValue(backtestSetupKey(sid)).value();
    QVERIFY(stored);
    // The set-up was held while the strategy still had no id, and it is now stored under the id
    // the server gave.
    QCOMPARE(Json::parse(stored->toStdString())["stockCodes"], Json::array({"600519", "000001"}));
    QVERIFY(pendingBacktestSetups().isEmpty());
    // The dropped set-up must not have created a strategy on the server either.
    QCOMPARE(listed->size(), 1);
}

void TstPresetImport::everyOpeningAsksAgain()
{
    QWidget* editor = makeEditor(true, StrategyRecord(0, QString(), QStringLiteral("x")));
    for (int opening = 1; opening <= 2; ++opening) {
        PresetImportPanel* panel = openImport(editor, true);
        QVERIFY(panel);
        QTRY_COMPARE(panel->bodyState(), QStringLiteral("list"));
        // The count equals the number of the opening, so a second opening neither reuses the first
        // answer nor asks twice.
        QCOMPARE(presetRequests(), opening);
        // The close button closes without importing.
        panel->closeButton()->click();
        QTRY_VERIFY(!test::shownDialog<PresetImportDialog>());
    }
    QCOMPARE(static_cast<FormStrategyEditor*>(editor)->state()->name, QStringLiteral("x"));
}

void TstPresetImport::loadStates()
{
    QWidget* editor = makeEditor(false, StrategyRecord(0, QString(), QStringLiteral("x")));
    // A slow answer shows the ring.
    m_fx.server->addFault(dev::DevServer::Fault::Slow, 1, 800, QStringLiteral("strategy/presets"));
    PresetImportPanel* panel = openImport(editor, false);
    QVERIFY(panel);
    // Compared at once and not with QTRY, since the loading state lasts only as long as the 800 ms
    // delay.
    QCOMPARE(panel->bodyState(), QStringLiteral("loading"));
    QVERIFY(panel->spinner()->isVisible());
    QTRY_COMPARE(panel->bodyState(), QStringLiteral("list"));
    panel->closeButton()->click();
    QTRY_VERIFY(!test::shownDialog<PresetImportSheet>());

    // An element that is no object: the error with "重试", which loads again.
    m_fx.server->addFault(dev::DevServer::Fault::WrongType, 1, 0, QStringLiteral("strategy/presets"));
    panel = openImport(editor, false);
    QVERIFY(panel);
    QTRY_COMPARE(panel->bodyState(), QStringLiteral("error"));
    QCOMPARE(panel->errorLabel()->text(), QStringLiteral("加载失败，请检查网络连接"));
    QVERIFY(panel->retryButton()->isVisible());
    // Taken after the failed load, so the difference counts the retry alone.
    const int before = presetRequests();
    panel->retryButton()->click();
    QTRY_COMPARE(panel->bodyState(), QStringLiteral("list"));
    QCOMPARE(presetRequests(), before + 1);
    panel->closeButton()->click();
    QTRY_VERIFY(!test::shownDialog<PresetImportSheet>());

    // A failed request: the empty state, no error.
    m_fx.server->addFault(dev::DevServer::Fault::ErrorEnvelope, 1, 0, QStringLiteral("strategy/presets"));
    panel = openImport(editor, false);
    QVERIFY(panel);
    QTRY_COMPARE(panel->bodyState(), QStringLiteral("empty"));
    QVERIFY(panel->emptyLabel()->isVisible());
    QCOMPARE(panel->emptyLabel()->text(), QStringLiteral("暂无预设策略可用"));
}

// Saves one picture per theme and layout, four in all. The pictures are not compared with
// anything; the test fails only if a dialog or its list does not appear.
void TstPresetImport::screenshots()
{
    for (bool dark : {false, true}) {
        // The theme is set before the editor and the dialog are built.
        test::setTestTheme(dark);
        const QString suffix = dark ? QStringLiteral("_dark") : QStringLiteral("_light");
        for (bool form : {true, false}) {
            QWidget* editor = makeEditor(form, StrategyRecord(0, QString(), QStringLiteral("x")));
            PresetImportPanel* panel = openImport(editor, form);
            QVERIFY(panel);
            QTRY_COMPARE(panel->bodyState(), QStringLiteral("list"));
            QTest::qWait(400);
            // The panel is a child inside the dialog, so window() is used to capture the whole
            // dialog.
            QWidget* dialog = panel->window();
            test::saveScreenshot(dialog, (form ? QStringLiteral("preset_import_form") : QStringLiteral("preset_import_canvas")) + suffix);
            // Each layout comes up once per theme, and a dialog left open could be mistaken for
            // the new one in the second theme.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<BarrierDialog*>(w))
                    d->closeNow();
            delete m_editor;
        }
    }
    test::setTestTheme(false);
}

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// after it; without that the meta-object code would be missing at link time.
QTEST_MAIN(TstPresetImport)
#include "tst_preset_import.moc"
