// The strategy guide through its real dialog: what it shows for each kind of strategy, the rule
// dots, a long title beside its tag, every text in the traditional script (following a switch
// while it is open), its size over the window, and the ways it closes without a value.
#include "strategy/model/strategy_description.h"
#include "strategy/model/strategy_summary.h"
#include "strategy/ui/strategy_guide_content.h"
#include "text/language_controller.h"
#include "text/localization.h"
#include "theme/ui/app_theme.h"
#include "ui_test_helpers.h"
#include "widgets/ui/elided_label.h"

#include <QAbstractButton>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>
#include <nlohmann/json.hpp>

using namespace tavo;

// Lets the optional record travel in a QVariant, which QTest needs for a data column and QFETCH.
// The macro has to stand outside any namespace and before the first use of the type, hence the
// fully qualified name.
Q_DECLARE_METATYPE(std::optional<tavo::StrategyRecord>)

namespace {

// A record with a buy expression but no rule tree; traditionalScript() adds a tree to it where it
// needs one.
StrategyRecord userStrategy(const QString& name)
{
    StrategyRecord s(42, QString(), name);
    s.buyExpr = QStringLiteral("Close > MA20 && Vol > MA_Vol5");
    return s;
}

} // namespace

// Most tests go through open(), which shows the guide over the shared host and waits until it has
// settled, then read the texts, dots and positions from the dialog's content. Expected texts come
// largely from describeStrategy() called with the same inputs, so the tests compare the view with
// its model. cleanup() closes whatever is still open and resets the process-wide script, theme and
// tree renderer.
class TstStrategyGuide : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        AppTheme::instance().install();
        m_host.resize(1280, 820);
        m_host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_host));
    }
    void cleanup()
    {
        // Comes first, so a dialog left open by a failed check is gone before the script and theme
        // change back.
        BarrierDialog::closeAllNow();
        LanguageController::instance().setScriptPreference(ScriptPreference::Simplified);
        test::setTestTheme(false);
        // Removes the renderer traditionalScript() installs; it is global and would otherwise
        // supply the rule text in later tests.
        setStrategyTreeText({});
    }
    void showsTheDescription_data();
    void showsTheDescription();
    void noRulesNoDots();
    void longTitleWrapsBesideItsTag();
    void traditionalScript();
    void closesWithoutAValue_data();
    void closesWithoutAValue();
    void sizeOverSmallWindow();

private:
    // Gives null when the dialog does not appear or settle in time, and callers check that with
    // QVERIFY. The macro cannot be used inside open() itself, because on failure it returns
    // without a value.
    StrategyGuideDialog* open(const std::optional<StrategyRecord>& strategy, const QString& key, const QString& fallback = QStringLiteral("自定义"));
    QWidget m_host;
};

StrategyGuideDialog* TstStrategyGuide::open(const std::optional<StrategyRecord>& strategy, const QString& key, const QString& fallback)
{
    StrategyGuideDialog* dialog = showStrategyGuideDialog(&m_host, strategy, key, fallback);
    if (!QTest::qWaitForWindowExposed(dialog))
        return nullptr;
    // Positions and sizes are read right after this call, so the transition must have reached its
    // end value. The wait gives up after 3 seconds.
    if (!QTest::qWaitFor([dialog] { return dialog->transitionProgress() == 1.0; }, 3000))
        return nullptr;
    return dialog;
}

void TstStrategyGuide::showsTheDescription_data()
{
    QTest::addColumn<std::optional<StrategyRecord>>("strategy");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("shot");
    // The key and screenshot name are plain literals; QTest turns them into the QString the
    // columns declare.
    QTest::newRow("zxt") << std::optional<StrategyRecord>() << "zxt" << false << "strategy_guide_zxt";
    QTest::newRow("B1 in capitals") << std::optional<StrategyRecord>() << "B1" << true << "strategy_guide_b1_dark";
    QTest::newRow("bl") << std::optional<StrategyRecord>() << "bl" << false << "strategy_guide_bl";
    QTest::newRow("yd") << std::optional<StrategyRecord>() << "yd" << false << "strategy_guide_yd";
    // Passes a record together with the key zxt, which the first row uses without a record, so
    // both sources are present at once.
    QTest::newRow("user strategy") << std::optional<StrategyRecord>(userStrategy(QStringLiteral("回踩20日线"))) << "zxt" << true
                                   << "strategy_guide_custom_dark";
}

void TstStrategyGuide::showsTheDescription()
{
    QFETCH(std::optional<StrategyRecord>, strategy);
    QFETCH(QString, key);
    QFETCH(bool, dark);
    QFETCH(QString, shot);
    test::setTestTheme(dark);
    StrategyGuideDialog* dialog = open(strategy, key);
    QVERIFY(dialog);
    StrategyGuideContent* guide = dialog->content();
    // Uses the same key and record as open(), and the same text as its default fallback. If that
    // default changes, this argument has to change with it.
    const StrategyDescription want = describeStrategy(key, QStringLiteral("自定义"), strategy);
    QCOMPARE(guide->description().title, want.title);
    QCOMPARE(guide->titleLabel()->text(), want.title);
    QCOMPARE(guide->tagChip()->text(), want.tag);
    const QStringList shown = guide->shownTexts();
    // QStringList::contains matches whole entries, so each text must appear as one complete entry
    // in the guide, not merely as part of a longer one.
    for (const QString& text : {want.summary, want.principle, want.cycleText, want.bestEnvironment, want.failureBoundary,
                                QStringLiteral("量化技术原理与实战使用说明"), QStringLiteral("量化原理与核心逻辑"),
                                QStringLiteral("日线 / 周线 / 月线 周期实战配合"), QStringLiteral("适用环境与风控边界"),
                                QStringLiteral("最佳适用市场环境"), QStringLiteral("失效边界与防骗线纪律"),
                                QStringLiteral("三步构建标准量化实战闭环"), QStringLiteral("条件初筛 (日/周/月)"),
                                QStringLiteral("回测复核历史盈亏比"), QStringLiteral("加入跟踪 / 开启盘中雷达")})
        QVERIFY2(shown.contains(text), qPrintable(text));
    QVERIFY(shown.contains(QStringLiteral("使用 ↑/↓ 键快速复核右侧 K 线走势，点击工具栏【去回测】或切换至顶部【策略】模块检验过去 1~3 年收益与最大回撤。")));
    // One accent dot per rule, in front of its line.
    const QList<QWidget*> dots = guide->ruleDots();
    // Both counts are checked before the loop, which uses one index for dots, labels and expected
    // rules.
    QCOMPARE(dots.size(), want.rules.size());
    QCOMPARE(guide->ruleLabels().size(), want.rules.size());
    for (int i = 0; i < dots.size(); ++i) {
        QVERIFY(dots.at(i)->isVisible());
        QCOMPARE(guide->ruleLabels().at(i)->text(), want.rules.at(i));
        // Dots and labels may have different parents, so both positions are mapped into the guide
        // before their x values are compared.
        const QPoint dot = dots.at(i)->mapTo(guide, QPoint());
        QVERIFY(dot.x() < guide->ruleLabels().at(i)->mapTo(guide, QPoint()).x());
        // The dot is rendered and sampled in its middle, away from smoothed edges. QColor::rgb()
        // leaves out the alpha, so the colour alone is compared.
        const QImage image = dots.at(i)->grab().toImage();
        QCOMPARE(image.pixelColor(image.rect().center()).rgb(), want.accentColor.rgb());
    }
    // A card 680 wide inside its shadow room, no taller than 82 % of the window.
    QCOMPARE(int(guide->box().width()), StrategyGuideContent::kCardWidth);
    // With the window 820 high, 82 % is 672.4, and the extra 1 allows for rounding.
    QVERIFY(guide->box().height() <= m_host.height() * StrategyGuideDialog::kMaxHeightFactor + 1);
    // The body is longer than the card allows: it scrolls.
    QVERIFY(guide->body()->verticalScrollBar()->maximum() > 0);
    test::saveScreenshot(guide, shot);
}

void TstStrategyGuide::noRulesNoDots()
{
    StrategyDescription d = describeStrategy(QStringLiteral("b1"), QString(), std::nullopt);
    // Cleared by hand to get a description that is complete apart from its rules.
    d.rules.clear();
    // Built directly because showStrategyGuideDialog() takes a strategy and a key, not a finished
    // description. That is also why present() has to be called here.
    auto* dialog = new StrategyGuideDialog(&m_host, new StrategyGuideContent(d));
    dialog->present();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    StrategyGuideContent* guide = dialog->content();
    QVERIFY(guide->ruleDots().isEmpty());
    QVERIFY(guide->ruleLabels().isEmpty());
    // The rest of the section must survive: the principle text is still shown when the rules are
    // gone.
    QVERIFY(guide->shownTexts().contains(d.principle));
    // Searches the widget tree by object name, so a dot that was created but not listed by
    // ruleDots() would be found too.
    QVERIFY(guide->findChildren<QWidget*>(QStringLiteral("guideRuleDot")).isEmpty());
}

void TstStrategyGuide::longTitleWrapsBesideItsTag()
{
    // The name is doubled so that it cannot fit into two lines and has to be cut.
    const QString longName = QStringLiteral("多头趋势回踩二十日均线且成交量温和放大同时MACD零轴上方金叉并且KDJ低位拐头向上的超长名字策略组合方案")
                             .repeated(2);
    StrategyGuideDialog* dialog = open(userStrategy(longName), QStringLiteral("custom"));
    QVERIFY(dialog);
    StrategyGuideContent* guide = dialog->content();
    ElidedLabel* title = guide->titleLabel();
    const QStringList lines = title->visibleLines();
    QCOMPARE(lines.size(), 2);
    // U+2026 is the ellipsis: the second line must show that the name goes on.
    QVERIFY2(lines.last().endsWith(QChar(0x2026)), qPrintable(lines.last()));
    // The title and the chip are both mapped into the guide's coordinates so their rectangles can
    // be compared.
    const QRect titleBox(title->mapTo(guide, QPoint()), title->size());
    const QRect chipBox(guide->tagChip()->mapTo(guide, QPoint()), guide->tagChip()->size());
    // Beside the title, at its first line, and inside the card.
    QVERIFY(chipBox.left() >= titleBox.right());
    // The title has two lines here, so a chip whose top lies in the upper half starts beside the
    // first one.
    QVERIFY(chipBox.top() < titleBox.top() + titleBox.height() / 2);
    QVERIFY(chipBox.right() < guide->closeButton()->mapTo(guide, QPoint()).x());
    QCOMPARE(guide->tagChip()->text(), QStringLiteral("自定义量化"));
    test::saveScreenshot(guide, QStringLiteral("strategy_guide_long_title"));

    // A short title keeps the chip right after it.
    BarrierDialog::closeAllNow();
    // Both dialog and guide now point at the second dialog. The earlier title pointer belongs to
    // the closed one and must not be used from here on.
    dialog = open(userStrategy(QStringLiteral("回踩")), QStringLiteral("custom"));
    QVERIFY(dialog);
    guide = dialog->content();
    QCOMPARE(guide->titleLabel()->visibleLines().size(), 1);
    // The distance from the title's right edge to the chip's left edge. It must not be negative,
    // which would be an overlap, and 12 is the widest gap accepted.
    const int gap = guide->tagChip()->mapTo(guide, QPoint()).x()
                    - (guide->titleLabel()->mapTo(guide, QPoint()).x() + guide->titleLabel()->width());
    QVERIFY2(gap >= 0 && gap <= 12, qPrintable(QString::number(gap)));
}

void TstStrategyGuide::traditionalScript()
{
    // A rule text from the renderer: the guide converts it with everything else.
    setStrategyTreeText([](const ConditionNode&) { return QStringLiteral("收盘价 上穿 20日均线 且 成交量 大于 5日均量"); });
    // The record needs a buyTree for the tree renderer to have something to render. Its children
    // can stay empty, since the installed function returns the same sentence for whatever node it
    // gets.
    const StrategyRecord s = userStrategy(QStringLiteral("回踩20日线")).withUiMeta(
        Json{{"buyTree", Json{{"type", "logical"}, {"logicType", "AND"}, {"children", Json::array()}}}});
    StrategyGuideDialog* dialog = open(s, QStringLiteral("custom"));
    QVERIFY(dialog);
    StrategyGuideContent* guide = dialog->content();
    // Kept from before the switch, as the baseline for every comparison below.
    const QStringList simplified = guide->shownTexts();
    // The heading and the rendered rule form one entry, joined by a line break.
    QVERIFY(simplified.contains(QStringLiteral("当前策略真实生效的选股规则：\n收盘价 上穿 20日均线 且 成交量 大于 5日均量")));
    // Switched while the guide is open: the app-wide refresh redraws it.
    LanguageController::instance().setScriptPreference(ScriptPreference::Traditional);
    // Polled because the redraw may come through the event loop, after setScriptPreference() has
    // returned.
    QTRY_VERIFY(guide->shownTexts() != simplified);
    const QStringList traditional = guide->shownTexts();
    // Equal lengths let the loop pair the two lists by index.
    QCOMPARE(traditional.size(), simplified.size());
    int converted = 0;
    for (int i = 0; i < simplified.size(); ++i) {
        // The first entry is the title and is expected to go through localizeName(); the others
        // are compared with the plain conversion.
        const QString want = i == 0 ? localizeName(simplified.at(i)) : toTraditionalChinese(simplified.at(i));
        QCOMPARE(traditional.at(i), want);
        if (want != simplified.at(i))
            ++converted;
    }
    // Only the step numbers stay as they are.
    QCOMPARE(converted, simplified.size() - 3);
    for (QWidget* dot : guide->ruleDots())
        QVERIFY(dot->isVisible());
    // Written out in full, so this check does not depend on the converter that produced the
    // expected values in the loop.
    QVERIFY(traditional.contains(QStringLiteral("當前策略真實生效的選股規則：\n收盤價 上穿 20日均線 且 成交量 大於 5日均量")));
    test::saveScreenshot(guide, QStringLiteral("strategy_guide_traditional"));
}

void TstStrategyGuide::closesWithoutAValue_data()
{
    QTest::addColumn<QString>("route");
    // The route doubles as the row name, so a failure says which way of closing broke.
    for (const char* route : {"close button", "escape", "barrier"})
        QTest::newRow(route) << QString::fromLatin1(route);
}

void TstStrategyGuide::closesWithoutAValue()
{
    QFETCH(QString, route);
    StrategyGuideDialog* dialog = open(std::nullopt, QStringLiteral("bl"));
    QVERIFY(dialog);
    // Connected before any of the closing actions, so the signal cannot be missed.
    QSignalSpy closed(dialog, &BarrierDialog::closed);
    // Escape goes to the focused widget if there is one, as a real key press would. For the
    // barrier, (6, 6) is a corner point outside the card.
    if (route == QLatin1String("close button"))
        QTest::mouseClick(dialog->content()->closeButton(), Qt::LeftButton);
    else if (route == QLatin1String("escape"))
        QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_Escape);
    else
        QTest::mouseClick(dialog->barrier(), Qt::LeftButton, {}, QPoint(6, 6));
    // Waits for the first signal and requires that no second one has arrived with it.
    QTRY_COMPARE(closed.size(), 1);
    // The signal's first argument carries the dialog's result, and closing by any of these routes
    // must leave it empty.
    QVERIFY(!closed.first().first().value<std::optional<int>>().has_value());
    QTRY_VERIFY(!test::shownDialog<StrategyGuideDialog>());
}

void TstStrategyGuide::sizeOverSmallWindow()
{
    // Narrower than the card with its insets: the card keeps 32 clear at each side, 28 above and below.
    m_host.resize(700, 520);
    // Gives the window system time to apply the resize before the dialog takes its size from the
    // host. At 700 wide, 32 on each side leaves 636, less than the card's 680.
    QTest::qWait(50);
    StrategyGuideDialog* dialog = open(std::nullopt, QStringLiteral("zxt"));
    QVERIFY(dialog);
    StrategyGuideContent* guide = dialog->content();
    // The host and the card are compared in global coordinates, because they do not share a
    // coordinate origin.
    const QRect host(m_host.mapToGlobal(QPoint()), m_host.size());
    const QRect card(guide->mapToGlobal(guide->box().topLeft().toPoint()), guide->box().size().toSize());
    // Here and in the next three checks 1 pixel of tolerance covers the rounding of the box to
    // whole pixels.
    QVERIFY2(card.left() >= host.left() + StrategyGuideDialog::kInsetX - 1, qPrintable(QStringLiteral("%1 %2").arg(card.left()).arg(host.left())));
    QVERIFY(card.right() <= host.right() - StrategyGuideDialog::kInsetX + 1);
    QVERIFY(card.top() >= host.top() + StrategyGuideDialog::kInsetY - 1);
    QVERIFY(card.bottom() <= host.bottom() - StrategyGuideDialog::kInsetY + 1);
    test::saveScreenshot(guide, QStringLiteral("strategy_guide_small_window"));
    m_host.resize(1280, 820);
}

QTEST_MAIN(TstStrategyGuide)
#include "tst_strategy_guide.moc"
