// The two explanation views through their real widgets: what each shows, the snapshot it keeps,
// its copy text byte for byte, the toast, and closing; with screenshots in both brightnesses.
#include "recording_presenter.h"
#include "strategy/editor/strategy_explanation.h"
#include "strategy/editor/ui/explanation_card.h"
#include "strategy/editor/ui/strategy_explanation_dialog.h"
#include "strategy/editor/ui/strategy_explanation_sheet.h"
#include "text/language_controller.h"
#include "theme/ui/app_theme.h"
#include "ui_test_helpers.h"
#include "widgets/ui/gradient_button.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QPushButton>
#include <QtTest>

using namespace tavo;

namespace {

// A strategy with one buy row and the other three rule sets empty.
RuleTrees example()
{
    // A default RuleTrees already holds its root groups, so buy can be filled without creating
    // one. The roots left without children are what give the （无条件） lines in the two expected copy
    // texts below.
    RuleTrees t;
    // The operator token carries the label 大于 and the code Gt. The expected sentence reads 收盘价 大于
    // (>) 10, so the (>) has to be added when the sentence is built; it stands in neither token
    // text.
    t.buy->children = {ConditionLeaf::create(QStringLiteral("cond_1"),
                                             {ConditionToken::make(TokenType::Indicator, QStringLiteral("收盘价"), QStringLiteral("Close")),
                                              ConditionToken::make(TokenType::Operator, QStringLiteral("大于"), QStringLiteral("Gt")),
                                              ConditionToken::make(TokenType::Constant, QStringLiteral("10"), QStringLiteral("10"))})};
    return t;
}

// Every rule set filled, with a long buy rule that wraps.
RuleTrees busy()
{
    // Builds on example(), so cond_1 stays the first buy row and the tests can swap one tree for
    // the other.
    RuleTrees t = example();
    auto cross = ConditionLeaf::create(QStringLiteral("cond_2"),
                                       {ConditionToken::make(TokenType::Indicator, QStringLiteral("MA5"), QStringLiteral("MA5")),
                                        ConditionToken::make(TokenType::Operator, QStringLiteral("金叉"), QStringLiteral("OverUp")),
                                        ConditionToken::make(TokenType::Indicator, QStringLiteral("MA20"), QStringLiteral("MA20"))});
    ConditionToken tags = ConditionToken::make(TokenType::Indicator, QStringLiteral("异动标签"), QStringLiteral("YdTags"), 1);
    // The mask is 1 + 4 + 8 = 13, three bits with a gap at 2. It has to be set before cond_3 is
    // created, because the braces there copy the token and a later change to tags would not reach
    // the leaf.
    tags.tagMask = 1 | 4 | 8;
    // Appended, not assigned, so the buy root ends with two children: the plain row cond_1 and a
    // nested AND group. That gives the sentence a second level to describe.
    t.buy->children.append(LogicGroup::init(QStringLiteral("g"), QStringLiteral("AND"), {cross, ConditionLeaf::create(QStringLiteral("cond_3"), {tags})}));
    t.sell->children = {ConditionLeaf::create(QStringLiteral("cond_4"),
                                              {ConditionToken::make(TokenType::Indicator, QStringLiteral("DIFF"), QStringLiteral("DIFF")),
                                               ConditionToken::make(TokenType::Operator, QStringLiteral("死叉"), QStringLiteral("OverDown")),
                                               ConditionToken::make(TokenType::Indicator, QStringLiteral("DEA"), QStringLiteral("DEA"))})};
    // The operator and the constant use one string as both label and code, such as >= and >=,
    // unlike the rows above whose labels are words.
    const auto profit = [](const QString& id, const QString& op, const QString& k) {
        return ConditionLeaf::create(id, {ConditionToken::make(TokenType::Indicator, QStringLiteral("当前盈利%"), QStringLiteral("RuntimeProfitRatio")),
                                          ConditionToken::make(TokenType::Operator, op, op), ConditionToken::make(TokenType::Constant, k, k)});
    };
    t.takeProfit->children = {profit(QStringLiteral("cond_5"), QStringLiteral(">="), QStringLiteral("10"))};
    t.stopLoss->children = {profit(QStringLiteral("cond_6"), QStringLiteral("<="), QStringLiteral("-5"))};
    return t;
}

// The form's text: bullets, full-width colons, and no line break after the last rule. It is
// compared as a whole, so any change in punctuation, order or spacing fails copyTexts().
const QString kFormCopy = QStringLiteral("【回踩20日线】\n• 买入条件：收盘价 大于 (>) 10\n• 卖出条件：（无条件）\n• 止盈条件：（无条件）\n• 止损条件：（无条件）");
// The canvas text differs from the form's in more than its marks: the title has a suffix, the
// colon is the ASCII one followed by a space, and the last line does end with a line break.
const QString kCanvasCopy = QStringLiteral("【回踩20日线 · 逻辑解读】\n🟢 买入规则: 收盘价 大于 (>) 10\n🔴 卖出规则: （无条件）\n"
                                           "🟠 止盈规则: （无条件）\n🟣 止损规则: （无条件）\n");

} // namespace

// The tests first check the two copy functions on their own, then open each view over a host
// window, change the trees behind it, press the copy button and read the clipboard and the
// recorded toasts. The expected values come from a StrategyExplanation taken before that change.
// init() and cleanup() run around each data row too, so the presenter, clipboard, script and theme
// do not carry over from one row to the next.
class TstStrategyExplanation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        AppTheme::instance().install();
        // Wide and tall enough for the sheet to reach its own width limit and for the dialog to
        // fit without filling the height; both are checked against this size.
        m_host.resize(1280, 820);
        m_host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_host));
    }
    void init()
    {
        // Installed anew for each row because the toast checks compare the whole list. Entries
        // left from the light row would make the dark row fail.
        m_presenter = test::RecordingPresenter::install();
        // Without this, text copied by an earlier test could satisfy a clipboard check even if the
        // copy button did nothing.
        QGuiApplication::clipboard()->clear();
    }
    void cleanup()
    {
        // Runs after a failed check as well, so a test that returns early in the traditional
        // script or the dark theme does not change the ones after it.
        test::RecordingPresenter::uninstall();
        LanguageController::instance().setScriptPreference(ScriptPreference::Simplified);
        test::setTestTheme(false);
    }
    void copyTexts();
    void copyTextsInTraditionalScript();
    void sheetShowsItsSnapshotAndCopiesIt_data();
    void sheetShowsItsSnapshotAndCopiesIt();
    void dialogShowsItsSnapshotAndCopiesIt_data();
    void dialogShowsItsSnapshotAndCopiesIt();
    void sheetOnASmallWindow();

private:
    // A widget can be a member here because QTEST_MAIN creates the application before it
    // constructs the test object.
    QWidget m_host;
    std::shared_ptr<test::RecordingPresenter> m_presenter;
};

void TstStrategyExplanation::copyTexts()
{
    const StrategyExplanation texts = StrategyExplanation::of(example());
    // The name is passed with blanks at both ends and the expected title has none, so this also
    // pins the trimming.
    QCOMPARE(formExplanationCopyText(QStringLiteral("  回踩20日线 "), texts), kFormCopy);
    QCOMPARE(canvasExplanationCopyText(QStringLiteral("回踩20日线"), texts), kCanvasCopy);
    QVERIFY(!kFormCopy.endsWith(QLatin1Char('\n')));
    // A name of blanks alone is empty once trimmed and takes the same placeholder title as the
    // null string in the next check.
    QVERIFY(formExplanationCopyText(QStringLiteral("   "), texts).startsWith(QStringLiteral("【未命名策略】\n• 买入条件：")));
    QVERIFY(canvasExplanationCopyText(QString(), texts).startsWith(QStringLiteral("【未命名策略 · 逻辑解读】\n")));
}

void TstStrategyExplanation::copyTextsInTraditionalScript()
{
    // The form's captions follow the script; the canvas text and the sentences never do.
    LanguageController::instance().setScriptPreference(ScriptPreference::Traditional);
    // Built after the switch on purpose: if the sentences followed the script, they would already
    // be converted in this object.
    const StrategyExplanation texts = StrategyExplanation::of(example());
    const QString form = formExplanationCopyText(QStringLiteral("回踩20日线"), texts);
    // One line holds both halves of the rule: the caption 買入條件 is converted, while 收盘价 and 大于
    // after it stay simplified.
    QVERIFY2(form.contains(QStringLiteral("• 買入條件：收盘价 大于 (>) 10")), qPrintable(form));
    QVERIFY2(form.endsWith(QStringLiteral("條件：（无条件）")), qPrintable(form));
    // Compared with the same constant as in the simplified script, so not one character of the
    // canvas text may follow the switch.
    QCOMPARE(canvasExplanationCopyText(QStringLiteral("回踩20日线"), texts), kCanvasCopy);
}

void TstStrategyExplanation::sheetShowsItsSnapshotAndCopiesIt_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void TstStrategyExplanation::sheetShowsItsSnapshotAndCopiesIt()
{
    QFETCH(bool, dark);
    test::setTestTheme(dark);
    // A local copy that can be changed, since a row is added to it after the sheet has opened. The
    // dark row uses the long rules, so wrapping is exercised there.
    RuleTrees trees = dark ? busy() : example();
    StrategyExplanationSheet* sheet = StrategyExplanationSheet::show(&m_host, trees, QStringLiteral("回踩20日线"), dark);
    QVERIFY(QTest::qWaitForWindowExposed(sheet));
    QCOMPARE(test::shownDialog<StrategyExplanationSheet>(), sheet);
    // The transition has to end first, so that the sizes and the screenshot below are those of the
    // settled sheet.
    QTRY_COMPARE(sheet->transitionProgress(), 1.0);

    // The four cards in order, with the localised titles and the sentences as they are.
    const QList<ExplanationCard*> cards = sheet->cards();
    // Guards the indexing below: a failed QCOMPARE returns from the test before cards[3] could run
    // past the end.
    QCOMPARE(cards.size(), 4);
    QCOMPARE(cards[0]->titleText(), QStringLiteral("买入触发条件"));
    QCOMPARE(cards[1]->titleText(), QStringLiteral("卖出触发条件"));
    QCOMPARE(cards[2]->titleText(), QStringLiteral("止盈触发条件"));
    QCOMPARE(cards[3]->titleText(), QStringLiteral("止损触发条件"));
    // Taken before the late edit, this is the reference for what the sheet should still show and
    // copy afterwards.
    const StrategyExplanation opened = StrategyExplanation::of(trees);
    // Relies on kRuleSets listing the rule sets in the same order as the cards.
    for (int i = 0; i < 4; ++i)
        QCOMPARE(cards[i]->bodyText(), opened.text(kRuleSets[i]));
    // At most 520 wide on a large window.
    const int m = sheet->frame()->shadowMargin();
    // The widget's width includes the shadow room on both sides, so twice the margin comes off.
    // With the next check the visible frame must lie between 500 and 520.
    QVERIFY(sheet->width() - 2 * m <= 520);
    QVERIFY(sheet->width() - 2 * m >= 500);
    test::saveScreenshot(sheet, dark ? QStringLiteral("strategy_explanation_sheet_dark") : QStringLiteral("strategy_explanation_sheet_light"));

    // Edits after opening change neither the cards nor the copy.
    trees.sell->children.append(ConditionLeaf::create(QStringLiteral("late"),
                                                      {ConditionToken::make(TokenType::Indicator, QStringLiteral("异动标签"), QStringLiteral("YdTags"))}));
    // Clicked after the sell rule was extended: a text made from the live trees at this moment
    // would contain the late row and differ from the reference.
    QTest::mouseClick(sheet->copyButton(), Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), formExplanationCopyText(QStringLiteral("回踩20日线"), opened));
    // The literal constant describes example(), which the light row alone uses.
    if (!dark)
        QCOMPARE(QGuiApplication::clipboard()->text(), kFormCopy);
    // The whole list is compared, so one click must give exactly one toast.
    QCOMPARE(m_presenter->toasts(), QStringList{QStringLiteral("策略解读已复制到剪贴板")});
    QCOMPARE(m_presenter->events.first().kind, ToastKind::Success);
    QCOMPARE(cards[1]->bodyText(), opened.sell);

    QTest::mouseClick(static_cast<QWidget*>(sheet->closeButton()), Qt::LeftButton);
    // Polled, because the sheet need not be gone by the time the click returns.
    QTRY_VERIFY(!test::shownDialog<StrategyExplanationSheet>());
}

void TstStrategyExplanation::dialogShowsItsSnapshotAndCopiesIt_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void TstStrategyExplanation::dialogShowsItsSnapshotAndCopiesIt()
{
    QFETCH(bool, dark);
    test::setTestTheme(dark);
    RuleTrees trees = dark ? busy() : example();
    // The name has blanks at both ends here, while the clipboard check below expects the title
    // without them.
    StrategyExplanationDialog* dialog = StrategyExplanationDialog::show(&m_host, trees, QStringLiteral(" 回踩20日线 "), dark);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QTRY_COMPARE(dialog->transitionProgress(), 1.0);
    const QList<ExplanationCard*> cards = dialog->cards();
    QCOMPARE(cards.size(), 4);
    QCOMPARE(cards[0]->titleText(), QStringLiteral("买入规则 (Buy)"));
    QCOMPARE(cards[3]->titleText(), QStringLiteral("止损规则 (Stop-Loss)"));
    QCOMPARE(dialog->content()->width(), StrategyExplanationDialog::kContentWidth);
    // Everything fits on this window: the cards do not scroll.
    QVERIFY(dialog->height() < m_host.height());
    // The reference for the body and the copy, taken while the buy rule is still in place.
    const StrategyExplanation opened = StrategyExplanation::of(trees);
    QCOMPARE(cards[0]->bodyText(), opened.buy);
    test::saveScreenshot(dialog, dark ? QStringLiteral("strategy_explanation_dialog_dark") : QStringLiteral("strategy_explanation_dialog_light"));

    // Empties the buy rule behind the open dialog. Text built at click time would then read （无条件）
    // for it.
    trees.buy->children.clear();
    QTest::mouseClick(dialog->copyButton(), Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), canvasExplanationCopyText(QStringLiteral("回踩20日线"), opened));
    if (!dark)
        QCOMPARE(QGuiApplication::clipboard()->text(), kCanvasCopy);
    QCOMPARE(m_presenter->toasts(), QStringList{QStringLiteral("策略解读已复制到剪贴板")});

    // "我知道了" closes it.
    QTest::mouseClick(dialog->doneButton(), Qt::LeftButton, {}, dialog->doneButton()->boxRect().center().toPoint());
    QTRY_VERIFY(!test::shownDialog<StrategyExplanationDialog>());
}

void TstStrategyExplanation::sheetOnASmallWindow()
{
    // A small window: a bottom sheet across its width; a tap outside closes it.
    QWidget host;
    // A separate host, so the shared one keeps its size. At 560 the sheet is expected to take the
    // full width, beyond the 520 it keeps to on the large window.
    host.resize(560, 480);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    StrategyExplanationSheet* sheet = StrategyExplanationSheet::show(&host, busy(), QString(), false);
    QVERIFY(QTest::qWaitForWindowExposed(sheet));
    QTRY_COMPARE(sheet->transitionProgress(), 1.0);
    const int m = sheet->frame()->shadowMargin();
    QCOMPARE(sheet->width() - 2 * m, 560);
    // 80 % of 480 is 384, and the extra 1 allows for rounding, so the frame may be at most 385
    // high.
    QVERIFY(sheet->height() - 2 * m <= int(480 * 0.8) + 1);
    test::saveScreenshot(sheet, QStringLiteral("strategy_explanation_sheet_small"));
    QTest::mouseClick(sheet->copyButton(), Qt::LeftButton);
    QVERIFY(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("【未命名策略】\n")));
    // The point is near the barrier's top left corner. A bottom sheet at most 385 high in a 480
    // window leaves about 95 free above it, so the click misses the sheet.
    QTest::mouseClick(sheet->barrier(), Qt::LeftButton, {}, QPoint(10, 10));
    QTRY_VERIFY(!test::shownDialog<StrategyExplanationSheet>());
}

QTEST_MAIN(TstStrategyExplanation)
#include "tst_strategy_explanation.moc"
