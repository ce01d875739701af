/*
 * Drives the confirm dialog through showConfirmDialog over a shown host window and checks the
 * answer given to its callback, the phrase that unlocks the confirm button, wording that changes
 * while it is open, and its frame and transition. The callback's optional carries three outcomes:
 * true for confirm, false for cancel, and empty for a dialog closed without an answer. init() and
 * cleanup() run around each test function and each data row, so every case gets a new environment,
 * store and host. The language, theme and preferences are reached through process-wide objects,
 * which is why cleanup() puts them back. The last test saves pictures and compares none of them.
 */
#include "store/preferences.h"
#include "store/preferences_store.h"
#include "widgets/ui/confirm_dialog.h"
#include "widgets/ui/overlay_host.h"
#include "platform/facilities.h"
#include "platform/platform_brightness.h"
#include "text/language_controller.h"
#include "theme/theme_controller.h"
#include "theme/ui/app_theme.h"
#include "support/test_env.h"
#include "support/ui_test_helpers.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

using namespace tavo;

namespace {

// A stand-in main window with some content to dim.
class Host : public QWidget {
public:
    Host()
    {
        setAutoFillBackground(true);
        auto* col = new QVBoxLayout(this);
        col->setContentsMargins(24, 24, 24, 24);
        auto* title = new QLabel(QStringLiteral("我的策略"));
        title->setFont(ThemeTokens::current().titleFont(20));
        col->addWidget(title);
        // The narrow literals hold UTF-8 bytes, so they need fromUtf8; read as Latin-1, each
        // Chinese character would turn into several wrong ones.
        for (const char* s : {"均线多头排列 · 日线", "MACD 金叉放量 · 周线", "突破前高回踩 · 日线", "低位涨停首板 · 日线"}) {
            auto* row = new QLabel(QString::fromUtf8(s));
            row->setStyleSheet(QStringLiteral("padding: 8px 0;"));
            col->addWidget(row);
        }
        auto* button = new QPushButton(QStringLiteral("删除策略"));
        button->setProperty(kButtonVariantProperty, "danger");
        col->addWidget(button);
        col->addStretch();
        resize(640, 440);
    }
};

// Types text key by key, Chinese included (keyClicks takes Latin-1 only).
void typeText(QWidget* widget, const QString& text)
{
    // The text of the event does the typing, so the key code can stay Key_unknown. One event goes
    // out per UTF-16 unit, which is one per character for the Chinese used here; a character
    // beyond the basic plane would arrive as two halves.
    for (const QChar ch : text) {
        QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

} // namespace

class TstConfirmDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void results_data();
    void results();
    void barrierDoesNotClose();
    void quittingClosesItAtOnce();
    void phrase_data();
    void phrase();
    void phraseIsLocalised();
    void localizedContentIsShownAsItComes();
    void frameAndTransition();
    void promptIsOneTextAndLinesKeepTheirHeight();
    void screenshots();

private:
    // Members are destroyed in reverse order, so the host goes first and the environment, whose
    // directory holds the store's file, goes last. cleanup() resets them in the same order.
    std::unique_ptr<test::TestEnv> m_env;
    std::unique_ptr<PreferencesStore> m_store;
    std::unique_ptr<Host> m_host;
};

void TstConfirmDialog::init()
{
    // The environment comes first because the path of the preferences file is taken from it.
    m_env = std::make_unique<test::TestEnv>();
    m_store = std::make_unique<PreferencesStore>(m_env->configDir() + QStringLiteral("/preferences.json"));
    m_store->load();
    // attach() gets a raw pointer and m_store stays the owner, so cleanup() must detach before it
    // resets the store.
    Preferences::attach(m_store.get());
    Facilities::set<PlatformBrightness>(std::make_shared<FixedPlatformBrightness>(false));
    ThemeController::instance().setThemeMode(ThemeMode::Light);
    AppTheme::instance().install();
    m_host = std::make_unique<Host>();
    m_host->show();
    // QVERIFY returns from init() on failure, so the overlay host is only set to a window that
    // really came up.
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    setOverlayHostWindow(m_host.get());
}

void TstConfirmDialog::cleanup()
{
    setOverlayHostWindow(nullptr);
    // Does nothing after the "host window goes away" row, which has already destroyed the host.
    m_host.reset();
    // phraseIsLocalised() leaves the controller on Traditional, which would change the wording in
    // every later test. Text overrides are not reset here; the tests that apply them clear them
    // again themselves.
    LanguageController::instance().setScriptPreference(ScriptPreference::Simplified);
    ThemeController::instance().setThemeMode(ThemeMode::System);
    Preferences::attach(nullptr);
    m_store.reset();
    Facilities::remove<PlatformBrightness>();
    m_env.reset();
}

// Each action names a branch in results(). Any name without a branch of its own falls into the
// last one, which destroys the host, so a new row needs a new branch before it.
void TstConfirmDialog::results_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<std::optional<bool>>("expected");
    QTest::newRow("confirm button") << "confirm" << std::optional<bool>(true);
    QTest::newRow("cancel button") << "cancel" << std::optional<bool>(false);
    QTest::newRow("space on focused cancel") << "space-cancel" << std::optional<bool>(false);
    QTest::newRow("escape") << "escape" << std::optional<bool>();
    QTest::newRow("window closes the dialog") << "close" << std::optional<bool>();
    QTest::newRow("host window goes away") << "host-gone" << std::optional<bool>();
}

void TstConfirmDialog::results()
{
    QFETCH(QString, action);
    QFETCH(std::optional<bool>, expected);
    // Counts the calls rather than noting that one came, so that a second answer for the same
    // dialog is caught as well.
    int calls = 0;
    std::optional<bool> result;
    ConfirmDialog* dialog = showConfirmDialog(m_host.get(), {.confirmLabel = QStringLiteral("确定"), .content = QStringLiteral("确定要退出登录吗？"),
        .title = QStringLiteral("提示"), .danger = true}, [&](std::optional<bool> r) { ++calls; result = r; });
    // The QPointer turns null when the dialog is deleted, so it can be tested after the raw
    // pointer has become unusable.
    QPointer<ConfirmDialog> alive = dialog;
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->barrier()->accessibleName(), QStringLiteral("ConfirmDialog"));

    if (action == QLatin1String("confirm")) {
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    } else if (action == QLatin1String("cancel")) {
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    } else if (action == QLatin1String("space-cancel")) {
        dialog->cancelButton()->setFocus();
        QTest::keyClick(dialog->cancelButton(), Qt::Key_Space);
    } else if (action == QLatin1String("escape")) {
        QTest::keyClick(dialog, Qt::Key_Escape);
    } else if (action == QLatin1String("close")) {
        dialog->close();
    } else {
        // Destroys the host while the dialog is still open. The callback must still come once,
        // with an empty answer.
        m_host.reset();
    }
    // Polls for up to two seconds, because the answer need not come within the click itself.
    QTRY_COMPARE_WITH_TIMEOUT(calls, 1, 2000);
    QCOMPARE(result, expected);
    QTRY_VERIFY(alive.isNull()); // the dialog and its barrier are gone
    if (m_host)
        QVERIFY(!m_host->findChild<DialogBarrier*>());
    // Gives a late second callback time to arrive before the count is compared again.
    QTest::qWait(50);
    QCOMPARE(calls, 1);
}

void TstConfirmDialog::barrierDoesNotClose()
{
    std::optional<bool> result;
    bool called = false;
    ConfirmDialog* dialog = showConfirmDialog(m_host.get(), {.confirmLabel = QStringLiteral("确认删除"), .content = QStringLiteral("删除后无法恢复")},
        [&](std::optional<bool> r) { called = true; result = r; });
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    // The point is in the barrier's own coordinates. The barrier covers the 640 × 440 host and the
    // card is centred, so (10, 10) lies well away from the card.
    QTest::mouseClick(dialog->barrier(), Qt::LeftButton, {}, QPoint(10, 10));
    // Outside the card but inside the dialog's own window.
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(2, 2));
    // Longer than the 250 ms transition that frameAndTransition() checks, so a close started by
    // either click would have shown by now.
    QTest::qWait(400);
    QVERIFY(!called);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->windowModality(), Qt::WindowModal);
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    QTRY_VERIFY(called);
    QCOMPARE(result, std::optional<bool>(true));
}

// Quitting closes every window and is called off when one stays open, so a dialog closed by the
// program goes at once, without its closing transition.
void TstConfirmDialog::quittingClosesItAtOnce()
{
    int calls = 0;
    // Starts as true so that the comparison with nullopt below proves the callback wrote an empty
    // answer; an empty start value would pass even if it had written nothing.
    std::optional<bool> result = true;
    ConfirmDialog* dialog = showConfirmDialog(m_host.get(), {.confirmLabel = QStringLiteral("确认删除"), .content = QStringLiteral("删除后无法恢复")},
        [&](std::optional<bool> r) { ++calls; result = r; });
    QPointer<ConfirmDialog> alive = dialog;
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QApplication::closeAllWindows();
    // Checked without polling on purpose: the dialog must be hidden and its callback called by the
    // time closeAllWindows() returns. Only the deletion below may come later, so only that is
    // polled.
    QVERIFY(!dialog->isVisible());
    QCOMPARE(calls, 1);
    QCOMPARE(result, std::nullopt);
    QTRY_VERIFY(alive.isNull());
    QTRY_VERIFY(!m_host->findChild<DialogBarrier*>());
}

// The rows fix the rule for a match: blanks at both ends are ignored on either side, and
// everything else, letter case included, must agree. "  确认删除 " trims to the phrase and passes,
// while 确认删 has three of the four characters and fails.
void TstConfirmDialog::phrase_data()
{
    QTest::addColumn<QString>("phrase");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("exact") << "确认删除" << "确认删除" << true;
    QTest::newRow("blanks around the typed text") << "确认删除" << "  确认删除 " << true;
    QTest::newRow("blanks around the phrase") << " 确认删除  " << "确认删除" << true;
    QTest::newRow("one character missing") << "确认删除" << "确认删" << false;
    QTest::newRow("one character more") << "确认删除" << "确认删除了" << false;
    QTest::newRow("other letter case") << "DELETE" << "delete" << false;
    QTest::newRow("same letter case") << "DELETE" << "DELETE" << true;
    QTest::newRow("nothing typed") << "确认删除" << "" << false;
}

void TstConfirmDialog::phrase()
{
    QFETCH(QString, phrase);
    QFETCH(QString, typed);
    QFETCH(bool, enabled);
    bool called = false;
    std::optional<bool> result;
    // The positional form fills confirmLabel, content, title, danger and confirmPhrase in the
    // order they are declared, so a field inserted among them would shift these values.
    ConfirmDialog* dialog = showConfirmDialog(m_host.get(),
        {QStringLiteral("确认删除"), QStringLiteral("账号删除后所有数据将被清除"), QStringLiteral("确认删除账号"), true, phrase},
        [&](std::optional<bool> r) { called = true; result = r; });
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QVERIFY(dialog->requiresPhrase());
    QCOMPARE(dialog->cardWidth(), 310);
    QLineEdit* field = dialog->phraseField();
    QVERIFY(field);
    QCOMPARE(field->placeholderText(), phrase.trimmed());
    // True for every row, since none of the phrases is blank: the button starts disabled and only
    // typing can enable it.
    QVERIFY(!dialog->confirmButton()->isEnabled());
    typeText(field, typed);
    // The field keeps the blanks as typed; trimming happens for the comparison and must not
    // rewrite the user's text.
    QCOMPARE(field->text(), typed);
    QCOMPARE(dialog->confirmButton()->isEnabled(), enabled);
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    if (enabled) {
        QTRY_VERIFY(called);
        QCOMPARE(result, std::optional<bool>(true));
    } else {
        // A disabled confirming button does nothing; the dialog stays until cancelled.
        QTest::qWait(300);
        QVERIFY(!called);
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(called);
        QCOMPARE(result, std::optional<bool>(false));
    }
}

void TstConfirmDialog::phraseIsLocalised()
{
    // Under traditional characters the user types the phrase as shown.
    LanguageController::instance().setScriptPreference(ScriptPreference::Traditional);
    ConfirmDialog* dialog = showConfirmDialog(m_host.get(),
        {QStringLiteral("确认删除"), QString(), QStringLiteral("确认删除账号"), true, QStringLiteral("确认删除")}, {});
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    // The caller passes the phrase in simplified characters and the dialog converts it. What is
    // typed is compared with the converted form, so the caller's own spelling is refused below and
    // the shown one accepted.
    QCOMPARE(dialog->phraseField()->placeholderText(), QStringLiteral("確認刪除"));
    typeText(dialog->phraseField(), QStringLiteral("确认删除"));
    QVERIFY(!dialog->confirmButton()->isEnabled());
    dialog->phraseField()->clear();
    typeText(dialog->phraseField(), QStringLiteral("確認刪除"));
    QVERIFY(dialog->confirmButton()->isEnabled());
    dialog->dismiss();
}

// A message that names user data is made by the caller at every refresh and not localised
// again: an override of the interface's wording leaves the name in it alone.
void TstConfirmDialog::localizedContentIsShownAsItComes()
{
    LanguageController::instance().applyTextOverrides({{QStringLiteral("信息"), QStringLiteral("资讯")}});
    ConfirmDialogOptions o;
    o.confirmLabel = QStringLiteral("删除");
    o.title = QStringLiteral("删除信息");
    int made = 0;
    // The message contains the overridden word 信息 and a tag. The word must survive the override,
    // and the tag must reach the label escaped, as &lt;b&gt;, rather than work as markup.
    o.localizedContent = [&made]() {
        ++made;
        return QStringLiteral("删除 \"信息<b>\" 吗？");
    };
    ConfirmDialog* dialog = showConfirmDialog(m_host.get(), o, {});
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QVERIFY(dialog->contentLabel()->isVisible());
    QVERIFY(dialog->contentLabel()->text().contains(QStringLiteral("删除 \"信息<b>\" 吗？").toHtmlEscaped()));
    // Taken as a baseline because the number of calls made while opening is not fixed. Clearing
    // the overrides must cause at least one more, and it also leaves the controller clean for the
    // next test.
    const int before = made;
    LanguageController::instance().applyTextOverrides({});
    QTRY_VERIFY(made > before);
    dialog->dismiss();
}

void TstConfirmDialog::promptIsOneTextAndLinesKeepTheirHeight()
{
    // A server override of the whole prompt line applies.
    LanguageController::instance().applyTextOverrides(
        {{QStringLiteral("请在下方输入“确认删除”以继续："), QStringLiteral("输入“确认删除”后方可删除：")}});
    ConfirmDialog* dialog = showConfirmDialog(m_host.get(),
        {.confirmLabel = QStringLiteral("确认删除"),
         .content = QStringLiteral("账号删除后，所有策略、自选和提醒都将被永久清除，且无法恢复，请谨慎操作。删除前请先导出你需要保留的数据。"),
         .title = QStringLiteral("确认删除账号"), .danger = true, .confirmPhrase = QStringLiteral("确认删除")}, {});
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QCOMPARE(dialog->promptLabel()->text(), QStringLiteral("输入“确认删除”后方可删除："));
    LanguageController::instance().applyTextOverrides({});
    QTRY_COMPARE(dialog->promptLabel()->text(), QStringLiteral("请在下方输入“确认删除”以继续："));
    // The message's lines are 1.45 × 14 px apart, not that times the font's own spacing.
    QLabel* content = dialog->contentLabel();
    // Recovers the line count from the height: at 20.3 px a line, a label 61 px high gives 3. The
    // message is long enough to wrap, and at least two lines are needed to measure their spacing.
    const int lines = int(std::lround(content->height() / dialog->contentLineHeight()));
    QVERIFY(lines >= 2);
    QVERIFY2(std::abs(content->height() - lines * dialog->contentLineHeight()) <= 4,
             qPrintable(QStringLiteral("%1 px for %2 lines").arg(content->height()).arg(lines)));
    // A limit that does not rely on contentLineHeight(): 20.3 × 1.25 is about 25.4 px a line, so
    // two lines must stay below 50.75 px.
    QVERIFY(content->height() < lines * 14 * 1.45 * 1.25);
    dialog->dismiss();
}

void TstConfirmDialog::frameAndTransition()
{
    // A phrase of blanks asks for nothing: the narrow card, confirm enabled at once.
    ConfirmDialog* dialog = showConfirmDialog(m_host.get(),
        {QStringLiteral("确定"), QStringLiteral("确定要退出登录吗？"), QStringLiteral("提示"), false, QStringLiteral("   ")}, {});
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QVERIFY(!dialog->requiresPhrase());
    QVERIFY(!dialog->phraseField());
    QCOMPARE(dialog->cardWidth(), 290);
    QVERIFY(dialog->confirmButton()->isEnabled());
    QCOMPARE(dialog->options().transitionMs, 250);
    QCOMPARE(dialog->options().color, QColor(0, 0, 0, 140)); // black at 55 %
    QVERIFY(!dialog->options().dismissible);
    // The scale overshoots a little before it settles at full size.
    const QEasingCurve& curve = *dialog->options().scaleCurve;
    QCOMPARE(curve.valueForProgress(0), 0.0);
    QCOMPARE(curve.valueForProgress(1), 1.0);
    // Samples the curve at 101 points; its highest value must lie between 5 and 15 % above full
    // size.
    qreal peak = 0;
    for (int i = 0; i <= 100; ++i)
        peak = std::max(peak, curve.valueForProgress(i / 100.0));
    QVERIFY(peak > 1.05 && peak < 1.15);
    // Centred over the host window.
    const QPoint hostCentre = m_host->mapToGlobal(m_host->rect().center());
    // QRect::center() rounds down for even sizes, so each centre can be off by a pixel; a total of
    // 2 px over both axes allows for that.
    QVERIFY((dialog->geometry().center() - hostCentre).manhattanLength() <= 2);
    QTRY_COMPARE(dialog->transitionProgress(), 1.0);
    // Not polled: the barrier must be fully faded in at the moment the dialog's own transition has
    // ended.
    QCOMPARE(dialog->barrier()->progress(), 1.0);
    QCOMPARE(dialog->barrier()->geometry(), m_host->rect());
    dialog->dismiss();
}

void TstConfirmDialog::screenshots()
{
    // The name becomes part of the file name. Text in typed needs options with a phrase, since a
    // dialog without one has no phrase field to type into.
    struct Shot {
        const char* name;
        bool dark;
        ConfirmDialogOptions options;
        QString typed;
    };
    const QList<Shot> shots = {
        {"plain_light", false, {.confirmLabel = QStringLiteral("确定"), .content = QStringLiteral("确定要退出登录吗？退出后需要重新登录才能同步自选与策略。")}, {}},
        {"danger_dark", true, {.confirmLabel = QStringLiteral("确认删除"), .content = QStringLiteral("删除后该策略的回测记录也将一并清除，且无法恢复。"),
                                  .title = QStringLiteral("删除策略"), .danger = true}, {}},
        {"phrase_light", false, {.confirmLabel = QStringLiteral("确认删除"), .content = QStringLiteral("账号删除后，所有策略、自选和提醒都将被永久清除。"),
                                    .title = QStringLiteral("确认删除账号"), .danger = true, .confirmPhrase = QStringLiteral("确认删除")}, {}},
        {"phrase_dark_typed", true, {QStringLiteral("确认删除"), QStringLiteral("账号删除后，所有策略、自选和提醒都将被永久清除。"),
                                        QStringLiteral("确认删除账号"), true, QStringLiteral("确认删除")}, QStringLiteral("确认删除")},
    };
    for (const Shot& s : shots) {
        ThemeController::instance().setThemeMode(s.dark ? ThemeMode::Dark : ThemeMode::Light);
        ConfirmDialog* dialog = showConfirmDialog(m_host.get(), s.options, {});
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        if (!s.typed.isEmpty())
            typeText(dialog->phraseField(), s.typed);
        // A picture taken earlier would catch the card part way through its scaling.
        QTRY_COMPARE(dialog->transitionProgress(), 1.0);
        QApplication::processEvents();
        QImage shot = m_host->grab().toImage();
        QPainter p(&shot);
        // The barrier is a child of the host and is already in its grab, but the dialog is a
        // window of its own, so its picture is painted on top at its position within the host.
        p.drawImage(m_host->mapFromGlobal(dialog->pos()), dialog->grab().toImage());
        p.end();
        QVERIFY(shot.save(test::screenshotPath(QStringLiteral("confirm_%1").arg(QString::fromLatin1(s.name)))));
        QPointer<ConfirmDialog> alive = dialog;
        dialog->dismiss();
        // Waits for the deletion so that the next shot does not start with this dialog still
        // closing over the host.
        QTRY_VERIFY(alive.isNull());
    }
}

// The class with Q_OBJECT is defined in a .cpp file, so its generated meta-object code has to be
// included here, after the class.
QTEST_MAIN(TstConfirmDialog)
#include "tst_confirm_dialog.moc"
