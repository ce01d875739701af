// The builder tutorial through the real dialog over the real editors: opening once per machine
// on a fresh preferences store (and never on a store that cannot be read), the help buttons, the
// pages of both variants, the buttons, counter, dots and swipe, the barrier, the traditional
// script, the pointer's press points on the controls they name, the panel alone repainting per
// frame, and the panel images at three moments of each page.
#include "chart_screen_fixture.h"
#include "shell/ui/strategy_view_placeholders.h"
#include "store/preferences.h"
#include "store/preferences_store.h"
#include "store/session.h"
#include "strategy/editor/strategy_editor_seams.h"
#include "strategy/editor/ui/editor_save_controls.h"
#include "strategy/editor/ui/form_strategy_editor.h"
#include "strategy/editor/ui/strategy_builder_guide.h"
#include "strategy/editor/ui/strategy_editor_hooks.h"
#include "strategy/editor/ui/strategy_editor_view.h"
#include "strategy/model/strategy_schema.h"
#include "strategy/model/strategy_service.h"
#include "test_env.h"
#include "text/language_controller.h"
#include "ui_test_helpers.h"

#include <QLabel>
#include <QVariantAnimation>
#include <QtTest>

using namespace tavo;

namespace {

// Counts the paint events of every widget it watches.
class PaintCounter : public QObject {
public:
    // Keyed by the bare pointer. A widget that never painted has no entry, so lookups go through
    // value(), which gives 0 for it.
    QHash<QObject*, int> counts;

protected:
    // Returning false lets every event travel on to its widget, so watching changes nothing about
    // how the dialog paints.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++counts[watched];
        return false;
    }
};

} // namespace

// Each test starts from a newly set up window, user and preferences store, made in init() and
// taken down in cleanup(). Tests about opening go through makeEditor() and waitGuide(). Tests
// about the pages themselves mostly call showStrategyGuide(), which needs neither an editor nor
// the stored flag.
class TstStrategyBuilderGuide : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void titlesAndIcons_data();
    void titlesAndIcons();
    void pressPointsOnTheirControls_data();
    void pressPointsOnTheirControls();
    void dragScale();
    void opensOncePerMachine();
    void unreadableStoreOpensNothing();
    void helpButtonsAlwaysOpen();
    void navigation();
    void pagesShowTheCardBehindThem();
    void swipeTurnsPages();
    void barrierClickCloses();
    void traditionalScript();
    void onlyThePanelRepaints();
    void panelImages();

private:
    QWidget* makeEditor(bool form);
    // Gives null when no guide shows within three seconds, so callers check the result before
    // using it.
    StrategyBuilderGuideDialog* waitGuide() const;

    test::ChartScreenFixture m_fx;
    // Preferences is handed only the raw pointer, so the store must outlive the attachment.
    std::unique_ptr<PreferencesStore> m_prefs;
    // A QPointer turns null when the editor is destroyed, whether by a test or by the window that
    // holds it. That lets tests delete the editor midway and cleanup() delete it again without
    // harm.
    QPointer<QWidget> m_editor;
};

void TstStrategyBuilderGuide::initTestCase()
{
    // Installed once for the whole run, before any editor exists; init() does not repeat it.
    installStrategyEditorHooks();
    installStrategyEditorSeams();
    installStrategyScreenPlaceholders();
}

void TstStrategyBuilderGuide::init()
{
    // The fixture comes first because the server, the configuration folder and the window used
    // below all belong to it. A failure here ends init(), and Qt Test then skips the test
    // function.
    QVERIFY(m_fx.setUp(QSize(1100, 760)));
    // The same user id seeds the strategies and gets the token, so the session belongs to the user
    // whose data was seeded.
    const qint64 user = m_fx.server->users().ensureDemo().id;
    QVERIFY(m_fx.server->strategies().seed(user, QStringLiteral("none")));
    Session::setToken(m_fx.server->users().issueToken(user));
    test::setTestTheme(false);
    // A fresh preferences store for every test.
    m_prefs = std::make_unique<PreferencesStore>(m_fx.env->configDir() + QStringLiteral("/guide_prefs.json"));
    m_prefs->load();
    Preferences::attach(m_prefs.get());
}

void TstStrategyBuilderGuide::cleanup()
{
    // Editors and dialogs go first, while the preferences, the server and the services they may
    // use are still there. Deleting a null pointer does nothing, so tests that made no editor need
    // no special case.
    delete m_editor;
    // A test that stopped at a failed check can leave its dialog open. Closing every barrier
    // dialog keeps the next test's shownDialog() from finding it.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<BarrierDialog*>(w))
            d->closeNow();
    // Detach before the reset; the other way round Preferences would hold a pointer to a destroyed
    // store.
    Preferences::attach(nullptr);
    m_prefs.reset();
    m_fx.tearDown();
    StrategyService::resetForTests();
    StrategySchema::resetForTests();
    Session::setToken(QString());
}

// Builds the form editor or the canvas editor from the same configuration, a record with id 0 and
// a name, so differences between the two passes come from the editor class.
QWidget* TstStrategyBuilderGuide::makeEditor(bool form)
{
    StrategyEditorViewConfig c;
    c.strategy = StrategyRecord(0, QString(), QStringLiteral("引导"));
    QWidget* w = form ? static_cast<QWidget*>(new FormStrategyEditor(c)) : static_cast<QWidget*>(new StrategyEditorView(c));
    // The window owns the editor as its central widget, and m_editor only tracks it. The editor is
    // shown because the automatic opening is tested on a visible editor.
    m_fx.window->setCentralWidget(w);
    w->show();
    m_editor = w;
    return w;
}

StrategyBuilderGuideDialog* TstStrategyBuilderGuide::waitGuide() const
{
    if (!QTest::qWaitFor([] { return test::shownDialog<StrategyBuilderGuideDialog>() != nullptr; }, 3000))
        return nullptr;
    // The dialog is looked up again because the wait only tells that it exists. The second wait
    // lets the opening transition finish, but its result is ignored: a slow transition still
    // returns the dialog.
    StrategyBuilderGuideDialog* d = test::shownDialog<StrategyBuilderGuideDialog>();
    (void)QTest::qWaitFor([d] { return d->transitionProgress() >= 1.0; }, 2000);
    return d;
}

// Step 0 has a row for each variant because its title and icon depend on the canvas flag. Icons
// travel as integer code points, which the test table can hold and print.
void TstStrategyBuilderGuide::titlesAndIcons_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("canvas");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("icon");
    QTest::newRow("0 form") << 0 << false << "语义槽位条件配置" << int(MaterialIconName("touch_app").codepoint());
    QTest::newRow("0 canvas") << 0 << true << "策略组件拼装与调参" << int(MaterialIconName("extension").codepoint());
    QTest::newRow("1") << 1 << false << "逻辑关系与分支嵌套" << int(MaterialIconName("account_tree").codepoint());
    QTest::newRow("2") << 2 << true << "策略试算与雷达盯盘" << int(MaterialIconName("radar").codepoint());
    // Step 5 lies beyond the three pages and must fall back to the general title and icon.
    QTest::newRow("other") << 5 << false << "策略编写引导" << int(MaterialIconName("tune").codepoint());
}

void TstStrategyBuilderGuide::titlesAndIcons()
{
    QFETCH(int, step);
    QFETCH(bool, canvas);
    QFETCH(QString, title);
    QFETCH(int, icon);
    QCOMPARE(strategyGuideStepTitle(step, canvas), title);
    QCOMPARE(int(strategyGuideStepIcon(step, canvas).codepoint()), icon);
}

// t is the moment in the illustration's run, and control is the name under which guideControls()
// lists a box. An empty name means only the ring is checked.
void TstStrategyBuilderGuide::pressPointsOnTheirControls_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<double>("t");
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("ring");
    QTest::newRow("slot: target") << int(GuidePage::Slot) << 0.15 << "targetSlot" << true;
    QTest::newRow("slot: indicator") << int(GuidePage::Slot) << 0.42 << "indicatorSlot" << true;
    QTest::newRow("slot: switch") << int(GuidePage::Slot) << 0.70 << "switchPill" << true;
    // At 0.30 the pointer is between the target slot (0.15) and the indicator slot (0.42), so it
    // names no control and must show no ring.
    QTest::newRow("slot: moving") << int(GuidePage::Slot) << 0.30 << "" << false;
    QTest::newRow("component: library MA20") << int(GuidePage::Component) << 0.08 << "libraryMA20" << false;
    // The same block is checked twice: at 0.35 the pointer rests on it without a ring, at 0.46 it
    // presses and the ring appears.
    QTest::newRow("component: resting on the track") << int(GuidePage::Component) << 0.35 << "dropBlock" << false;
    QTest::newRow("component: press on the block") << int(GuidePage::Component) << 0.46 << "dropBlock" << true;
    QTest::newRow("component: T1") << int(GuidePage::Component) << 0.60 << "optionT1" << true;
    // Both logic presses, at 0.24 and 0.72, land on the one capsule.
    QTest::newRow("logic: OR") << int(GuidePage::Logic) << 0.24 << "capsule" << true;
    QTest::newRow("logic: AND") << int(GuidePage::Logic) << 0.72 << "capsule" << true;
    QTest::newRow("trial chip") << int(GuidePage::TrialRadar) << 0.20 << "trialChip" << true;
    QTest::newRow("radar chip") << int(GuidePage::TrialRadar) << 0.52 << "radarChip" << true;
}

void TstStrategyBuilderGuide::pressPointsOnTheirControls()
{
    QFETCH(int, page);
    QFETCH(double, t);
    QFETCH(QString, control);
    QFETCH(bool, ring);
    const GuidePointer pointer = guidePointerAt(GuidePage(page), t);
    QCOMPARE(pointer.ring.has_value(), ring);
    if (control.isEmpty())
        return;
    // At the card's narrowest and widest panel.
    for (double width : {240.0, 284.0}) {
        const QSizeF size(width, 152);
        // A name that guideControls() does not list gives an empty rectangle, which contains no
        // point. A renamed control therefore fails here and cannot slip through.
        const QRectF box = guideControls(GuidePage(page), size, t).value(control);
        // Pointer positions are fractions of the panel. The point (0.85, 0.88) on a panel 240 wide
        // and 152 high lands at (204, 133.76).
        const QPointF at(pointer.point.x() * width, pointer.point.y() * 152);
        QVERIFY2(box.contains(at), qPrintable(QStringLiteral("%1 at %2,%3").arg(control).arg(at.x()).arg(at.y())));
    }
}

void TstStrategyBuilderGuide::dragScale()
{
    // The expected values fit 1 + 0.56·u·(1 − u), with u running from 0 at t = 0.08 to 1 at t =
    // 0.28. At 0.18, u is 0.5 and the scale peaks at 1.14; at 0.13, u is 0.25 and it is 1.105.
    // Before and after that span the scale stays 1.
    QCOMPARE(guideDragScale(0.05), 1.0);
    QCOMPARE(guideDragScale(0.18), 1.14);
    QVERIFY(qFuzzyCompare(guideDragScale(0.13), 1 + 0.56 * 0.25 * 0.75));
    QCOMPARE(guideDragScale(0.30), 1.0);
    // The last leg clamps: t = 1 is the resting point.
    QCOMPARE(guidePointerAt(GuidePage::Slot, 1.0).point, QPointF(0.85, 0.88));
    // Halfway along the first leg the pointer is at the midpoint of its two ends, here (0.795,
    // 0.77).
    QCOMPARE(guidePointerAt(GuidePage::Slot, 0.06).point, QPointF((0.85 + 0.74) / 2, (0.88 + 0.66) / 2));
}

void TstStrategyBuilderGuide::opensOncePerMachine()
{
    // The canvas editor never opens it by itself.
    makeEditor(false);
    // Something that must not happen cannot be polled for, so the test gives the event loop a
    // fixed time in which a delayed opening would show.
    QTest::qWait(300);
    QVERIFY(!test::shownDialog<StrategyBuilderGuideDialog>());
    // The canvas editor must not write the flag either, or the form editor below would no longer
    // count as the first opening.
    QVERIFY(!m_prefs->contains(QString::fromLatin1(kGuideShownKey)));
    delete m_editor;

    makeEditor(true);
    StrategyBuilderGuideDialog* d = waitGuide();
    QVERIFY(d);
    QCOMPARE(d->guide()->step(), 0);
    QVERIFY(!d->guide()->isCanvasLayout());
    QCOMPARE(d->guide()->titleLabel()->text(), QStringLiteral("语义槽位条件配置"));
    // Stored as soon as it opened, not when it closes.
    QCOMPARE(m_prefs->getBool(QString::fromLatin1(kGuideShownKey)), std::optional<bool>(true));
    d->guide()->closeButton()->click();
    QTRY_VERIFY(!test::shownDialog<StrategyBuilderGuideDialog>());
    delete m_editor;

    // All three editors share one store, which plays the part of one machine. With the flag now
    // true, the second form editor stays quiet.
    makeEditor(true);
    QTest::qWait(300);
    QVERIFY(!test::shownDialog<StrategyBuilderGuideDialog>());
}

void TstStrategyBuilderGuide::unreadableStoreOpensNothing()
{
    // A flag stored as a text cannot be read as a bool: nothing opens and nothing is written.
    m_prefs->setString(QString::fromLatin1(kGuideShownKey), QStringLiteral("yes"));
    makeEditor(true);
    QTest::qWait(300);
    QVERIFY(!test::shownDialog<StrategyBuilderGuideDialog>());
    // The stored text must survive unchanged, which shows that the failed read was not answered by
    // writing the flag.
    QCOMPARE(m_prefs->getString(QString::fromLatin1(kGuideShownKey)), std::optional<QString>(QStringLiteral("yes")));
    delete m_editor;
    // No store at all.
    Preferences::attach(nullptr);
    makeEditor(true);
    QTest::qWait(300);
    QVERIFY(!test::shownDialog<StrategyBuilderGuideDialog>());
}

void TstStrategyBuilderGuide::helpButtonsAlwaysOpen()
{
    // Each pass uses the flag value that would expose a mistake. The canvas editor gets false and
    // must neither open by itself nor set it; the form editor gets true, so only its help button
    // can open the guide. The flag therefore equals form in both passes.
    m_prefs->setBool(QString::fromLatin1(kGuideShownKey), false);
    for (bool form : {false, true}) {
        if (form)
            m_prefs->setBool(QString::fromLatin1(kGuideShownKey), true);
        QWidget* editor = makeEditor(form);
        QTest::qWait(200);
        QVERIFY(!test::shownDialog<StrategyBuilderGuideDialog>());
        // The two editors keep their settings panel in different places: the form hands it out
        // directly, the canvas shows it through its top bar. The cast is valid because form
        // decided which class was built.
        SettingsPanel* panel = form ? static_cast<FormStrategyEditor*>(editor)->settingsBlock() : editor->findChild<CanvasTopBar*>()->current();
        // The second round shows that the button works again after the guide has been closed.
        for (int round = 0; round < 2; ++round) {
            panel->controls().guide->click();
            StrategyBuilderGuideDialog* d = waitGuide();
            QVERIFY(d);
            QCOMPARE(d->guide()->isCanvasLayout(), !form);
            QCOMPARE(d->guide()->titleLabel()->text(), form ? QStringLiteral("语义槽位条件配置") : QStringLiteral("策略组件拼装与调参"));
            d->guide()->closeButton()->click();
            QTRY_VERIFY(!test::shownDialog<StrategyBuilderGuideDialog>());
        }
        // The flag is as it was.
        QCOMPARE(m_prefs->getBool(QString::fromLatin1(kGuideShownKey)), std::optional<bool>(form));
        delete m_editor;
    }
}

void TstStrategyBuilderGuide::navigation()
{
    // The store is fresh, so the form editor opens the guide by itself and no button is needed.
    makeEditor(true);
    StrategyBuilderGuideDialog* d = waitGuide();
    QVERIFY(d);
    StrategyBuilderGuide* g = d->guide();
    // The dialog's settings.
    QCOMPARE(d->options().color, QColor(0, 0, 0, 173));
    QCOMPARE(d->options().label, QStringLiteral("StrategyGuide"));
    QCOMPARE(d->options().transitionMs, 300);
    QCOMPARE(d->options().startScale, 0.92);
    QVERIFY(d->options().dismissible);
    QVERIFY(g->width() <= 320);
    QCOMPARE(g->iconView()->size(), QSize(28, 28));
    QVERIFY(g->pageStrip()->height() <= 336);
    QCOMPARE(g->illustration(0)->height(), 152);

    const QStringList titles = {"语义槽位条件配置", "逻辑关系与分支嵌套", "策略试算与雷达盯盘"};
    for (int step = 0; step < 3; ++step) {
        // The step and the dots move with an animation, so they are waited for. Once the active
        // dot has reached 16 the others are compared at once, which relies on them reaching 6 by
        // the same time.
        QTRY_COMPARE(g->step(), step);
        QTRY_COMPARE(g->dotWidth(step), 16.0);
        QCOMPARE(g->titleLabel()->text(), titles[step]);
        QCOMPARE(g->counterLabel()->text(), QStringLiteral("%1 / 3").arg(step + 1));
        QCOMPARE(g->dotCount(), 3);
        for (int other = 0; other < 3; ++other)
            if (other != step)
                QCOMPARE(g->dotWidth(other), 6.0);
        QCOMPARE(g->backButton()->isVisible(), step > 0);
        QCOMPARE(g->primaryButton()->text(), step < 2 ? QStringLiteral("下一步") : QStringLiteral("开始编写策略"));
        QCOMPARE(g->primaryButton()->height(), 38);
        // Without a back button the primary button fills the row; afterwards the two share it as 4
        // to 6. A back button of 108 and a primary button of 162 give 648 on both sides. The limit
        // of 24 leaves a few pixels for spacing and rounding.
        if (step == 0)
            QCOMPARE(g->primaryButton()->width(), g->pageStrip()->width()); // the whole row
        else
            QVERIFY(std::abs(g->primaryButton()->width() * 4.0 - g->backButton()->width() * 6.0) < 24);
        // The last page's button is not clicked here because it closes the guide, and the checks
        // below still need it open.
        if (step < 2)
            g->primaryButton()->click();
    }
    QCOMPARE(g->pageTexts(2).value(0), QStringLiteral("选股仅需配置买入条件；支持一键试算全市场命中股票，或开启雷达盘中自动盯盘推送。"));
    // Back to the nearest page − 1.
    g->backButton()->click();
    QTRY_COMPARE(g->step(), 1);
    // The strip offset is in pixels, and page n rests at n times the strip's width. It is waited
    // for separately because the step alone does not tell that the scrolling has ended.
    QTRY_VERIFY(std::abs(g->stripOffset() - g->pageStrip()->width()) < 1);
    g->primaryButton()->click();
    QTRY_COMPARE(g->step(), 2);
    QTRY_VERIFY(std::abs(g->stripOffset() - 2 * g->pageStrip()->width()) < 1);
    // 开始编写策略 closes and changes nothing in the editor.
    auto* state = static_cast<FormStrategyEditor*>(m_editor.data())->state();
    // The name is copied before the guide closes, so the later comparison sees any change made on
    // the way out.
    const QString name = state->name;
    g->primaryButton()->click();
    QTRY_VERIFY(!test::shownDialog<StrategyBuilderGuideDialog>());
    QCOMPARE(state->name, name);
}

void TstStrategyBuilderGuide::pagesShowTheCardBehindThem()
{
    // The app's window colour differs from the card's: a page that filled its own background
    // would draw a band of it behind the introduction and the hints.
    for (bool dark : {false, true}) {
        // A failed check leaves the loop early with this theme still set; init() sets the light
        // one again for the next test.
        test::setTestTheme(dark);
        StrategyBuilderGuideDialog* d = showStrategyGuide(m_fx.window.get(), dark, false);
        QTRY_VERIFY(d->transitionProgress() >= 1.0);
        StrategyBuilderGuide* g = d->guide();
        QWidget* card = g->parentWidget();
        GuideIllustration* panel = g->illustration(0);
        // Between the panel and the first hint, in the page; and left of the strip, on the card.
        const int y = panel->mapTo(g, QPoint(0, panel->height() + 4)).y();
        // Both samples lie at the same height, four pixels below the panel: one in the middle of
        // the page, the other halfway into the margin left of the strip. They can differ only if
        // something in the page paints over the card there.
        const QPoint inPage = g->mapTo(card, QPoint(g->width() / 2, y));
        const QPoint onCard = g->mapTo(card, QPoint(g->pageStrip()->x() / 2, y));
        const QImage image = card->grab().toImage();
        // The grabbed image is in device pixels while the points are logical ones. At a ratio of 2
        // the point (160, 200) is read at (320, 400).
        const qreal ratio = image.devicePixelRatio();
        QCOMPARE(QColor(image.pixel((QPointF(inPage) * ratio).toPoint())).name(),
                 QColor(image.pixel((QPointF(onCard) * ratio).toPoint())).name());
        d->closeNow();
    }
    test::setTestTheme(false);
}

void TstStrategyBuilderGuide::swipeTurnsPages()
{
    StrategyBuilderGuideDialog* d = showStrategyGuide(m_fx.window.get(), false, true);
    QTRY_VERIFY(d->transitionProgress() >= 1.0);
    StrategyBuilderGuide* g = d->guide();
    QWidget* strip = g->pageStrip();
    QTest::qWait(1500); // let the first illustration run a while
    // The first illustration must be well under way, otherwise finding the second page's near its
    // start after the swipe would prove nothing.
    QVERIFY(g->illustration(0)->t() > 0.1);
    const QPoint start(strip->width() - 20, strip->height() / 2);
    QTest::mousePress(strip, Qt::LeftButton, {}, start);
    // Eighteen moves of 10 pixels make a drag of 180 to the left, as a hand would give it, not one
    // jump.
    for (int dx = 10; dx <= 180; dx += 10) {
        // A move event names no button of its own, but its button state must still hold the left
        // one, or it would not look like a drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(start - QPoint(dx, 0)), strip->mapToGlobal(QPointF(start - QPoint(dx, 0))),
                         Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(strip, &move);
    }
    QTest::mouseRelease(strip, Qt::LeftButton, {}, start - QPoint(180, 0));
    QTRY_COMPARE(g->step(), 1);
    // Everything follows as with the buttons, and the new page's illustration starts at its beginning.
    QCOMPARE(g->titleLabel()->text(), QStringLiteral("逻辑关系与分支嵌套"));
    QCOMPARE(g->counterLabel()->text(), QStringLiteral("2 / 3"));
    QVERIFY(g->backButton()->isVisible());
    QVERIFY(g->illustration(1)->t() < 0.1);
    QTRY_COMPARE(g->dotWidth(1), 16.0);
    // A short swipe springs back.
    QTest::mousePress(strip, Qt::LeftButton, {}, start);
    // Thirty pixels is too short to turn the page. The fixed wait below gives a wrong page change
    // time to show.
    QMouseEvent small(QEvent::MouseMove, QPointF(start - QPoint(30, 0)), strip->mapToGlobal(QPointF(start - QPoint(30, 0))),
                      Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(strip, &small);
    QTest::mouseRelease(strip, Qt::LeftButton, {}, start - QPoint(30, 0));
    QTest::qWait(400);
    QCOMPARE(g->step(), 1);
}

void TstStrategyBuilderGuide::barrierClickCloses()
{
    StrategyBuilderGuideDialog* d = showStrategyGuide(m_fx.window.get(), false, false);
    QTRY_VERIFY(d->transitionProgress() >= 1.0);
    QVERIFY(d->barrier());
    QCOMPARE(d->barrier()->accessibleName(), QStringLiteral("StrategyGuide"));
    // The click goes near the barrier's corner, away from the card; the window is 1100 wide and
    // the guide at most 320.
    QTest::mouseClick(d->barrier(), Qt::LeftButton, {}, QPoint(10, 10));
    QTRY_VERIFY(!test::shownDialog<StrategyBuilderGuideDialog>());
}

void TstStrategyBuilderGuide::traditionalScript()
{
    // The script is set before the dialog is built, so its texts are made in traditional
    // characters. It is set back before the first check, so a failure does not leave later tests
    // in the wrong script.
    LanguageController::instance().setScriptPreference(ScriptPreference::Traditional);
    StrategyBuilderGuideDialog* d = showStrategyGuide(m_fx.window.get(), false, false);
    StrategyBuilderGuide* g = d->guide();
    const QString title = g->titleLabel()->text();
    LanguageController::instance().setScriptPreference(ScriptPreference::Simplified);
    QVERIFY2(title != QStringLiteral("语义槽位条件配置") && title.contains(QStringLiteral("語")), qPrintable(title));
    QCOMPARE(g->counterLabel()->text(), QStringLiteral("1 / 3"));
    QVERIFY(g->pageTexts(0).value(1) != QStringLiteral("点击「+ 添加条件」选模板，或点选上方常用预设一键带入。"));
    d->closeNow();
}

void TstStrategyBuilderGuide::onlyThePanelRepaints()
{
    StrategyBuilderGuideDialog* d = showStrategyGuide(m_fx.window.get(), false, false);
    QTRY_VERIFY(d->transitionProgress() >= 1.0);
    // Lets paints left over from the opening pass before counting starts.
    QTest::qWait(300);
    PaintCounter counter;
    // findChildren() returns descendants only, so the dialog itself is added by hand.
    QList<QWidget*> watched = d->findChildren<QWidget*>();
    watched << d;
    for (QWidget* w : watched)
        w->installEventFilter(&counter);
    QTest::qWait(1000);
    GuideIllustration* panel = d->guide()->illustration(0);
    // Ten paints in a second is a low bar that a slow machine can meet. It proves the animation
    // was running, without which the zero counts of the other widgets would mean nothing.
    QVERIFY2(counter.counts.value(panel) >= 10, qPrintable(QString::number(counter.counts.value(panel))));
    for (auto it = counter.counts.cbegin(); it != counter.counts.cend(); ++it)
        if (it.key() != panel)
            QVERIFY2(it.value() == 0, qPrintable(it.key()->objectName() + QLatin1Char(' ') + it.key()->metaObject()->className()
                                                 + QLatin1Char(' ') + QString::number(it.value())));
    d->closeNow();
}

// The images are written for people to look at. The test itself checks only that each panel image
// could be saved; nothing is compared with a stored picture.
void TstStrategyBuilderGuide::panelImages()
{
    for (bool dark : {false, true}) {
        test::setTestTheme(dark);
        for (bool canvas : {false, true}) {
            StrategyBuilderGuideDialog* d = showStrategyGuide(m_fx.window.get(), dark, canvas);
            QTRY_VERIFY(d->transitionProgress() >= 1.0);
            StrategyBuilderGuide* g = d->guide();
            const QString variant = QString(canvas ? "canvas" : "form") + (dark ? "_dark" : "_light");
            test::saveScreenshot(d, QStringLiteral("guide_card_") + variant);
            // The later pages are the same in both variants.
            for (int page = 0; page < (canvas ? 1 : 3); ++page) {
                for (double t : {0.15, 0.42, 0.70}) {
                    // render() draws the asked moment directly, so the image does not depend on
                    // how far the running animation has come.
                    const QImage image = g->illustration(page)->render(t);
                    // The first image is guide_panel_form_light_p1_t15. Theme, variant, page and
                    // moment are all in the name, so no image overwrites another.
                    const QString name = QStringLiteral("guide_panel_%1_p%2_t%3").arg(variant).arg(page + 1).arg(int(t * 100));
                    QVERIFY(image.save(test::screenshotPath(name)));
                }
            }
            d->closeNow();
        }
    }
    test::setTestTheme(false);
}

// The tests show real widgets, so they need the full QApplication that this macro creates.
QTEST_MAIN(TstStrategyBuilderGuide)
#include "tst_strategy_builder_guide.moc"
