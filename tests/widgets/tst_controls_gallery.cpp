// Writes a gallery of the shared controls, in light and dark and in two schemes, to PNG files
// (screenshotDir()) so they can be looked at after every change.
#include "config/signal_tags.h"
#include "screening/industry_count.h"
#include "screening/ui/base_date_bar.h"
#include "screening/ui/hit_card.h"
#include "screening/ui/industry_filter_field.h"
#include "screening/ui/industry_tile.h"
#include "screening/ui/target_pool_selector.h"
#include "stocks/ui/stock_info_header.h"
#include "store/user_data.h"
#include "theme/colors.h"
#include "widgets/selectable_list_controller.h"
#include "widgets/ui/hit_count_badge.h"
#include "widgets/ui/industry_badge.h"
#include "widgets/ui/label_value_chip.h"
#include "widgets/ui/latest_change_badge.h"
#include "widgets/ui/market_cap_cell.h"
#include "widgets/ui/signal_tag_bars.h"
#include "widgets/ui/strategy_type_chip.h"
#include "widgets/ui/app_logo.h"
#include "widgets/ui/compact_text_field.h"
#include "widgets/ui/disclaimer_banner.h"
#include "widgets/ui/etf_badge.h"
#include "widgets/ui/glow_dot.h"
#include "widgets/ui/gradient_button.h"
#include "widgets/ui/labelled_text_input.h"
#include "widgets/ui/period_selector.h"
#include "widgets/ui/press_scale.h"
#include "widgets/ui/search_field.h"
#include "widgets/ui/segmented_tabs.h"
#include "widgets/ui/selectable_list.h"
#include "widgets/ui/split_pane_divider.h"
#include "widgets/ui/themed_backdrop.h"
#include "widgets/ui/thin_divider.h"
#include "widgets/ui/trading_maxim_empty_state.h"
#include "theme/theme_tokens.h"
#include "theme/ui/app_theme.h"
#include "support/test_env.h"
#include "support/ui_test_helpers.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRandomGenerator>
#include <QStandardItemModel>
#include <QtTest>
#include <memory>

using namespace tavo;

namespace {

// Makes 40 rows from 12 names, with codes 37 apart and changes that run through seven values from
// -3.51 to 3.51. Row 13, for example, is 宁德时代 with code 600481 and 3.51 %, as 13 % 12 is 1 and 13
// % 7 is 6. Nothing is random, so the list looks the same in every run. The parent owns the model,
// and the model owns its items.
QStandardItemModel* stockModel(QObject* parent)
{
    static const char* names[] = {"贵州茅台", "宁德时代", "招商银行", "中国平安", "比亚迪", "隆基绿能", "五粮液",
                                  "东方财富", "中信证券", "沪深300ETF", "迈瑞医疗", "海天味业"};
    auto* model = new QStandardItemModel(parent);
    for (int i = 0; i < 40; ++i) {
        auto* item = new QStandardItem(QString::fromUtf8(names[i % 12]));
        item->setData(QStringLiteral("%1 · %2%").arg(600000 + i * 37).arg((i % 7 - 3) * 1.17, 0, 'f', 2),
                      SelectableList::SubtitleRole);
        model->appendRow(item);
    }
    return model;
}

// The label has no parent yet; adding it to a layout hands it to the widget that owns the layout.
// The size is set in pixels, so captions do not vary with the screen's dpi.
QLabel* caption(const QString& text)
{
    auto* l = new QLabel(text);
    QFont f = l->font();
    f.setPixelSize(11);
    l->setFont(f);
    return l;
}

// A panel behind everything with the page background of the theme in effect.
class Page : public QWidget {
protected:
    // The colour is read at each paint and not stored, so the page follows whichever theme is set
    // when it is drawn.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), ThemeTokens::current().pageBackground);
    }
};

} // namespace

// Both tests work alike: set the theme, build a page of widgets, show it, let it settle and save
// it as a picture. They check that the main file exists but compare no pixels, so a change in
// looks is found only by viewing the files. There is no init() or cleanup(): the environment made
// in initTestCase() serves every row, and process-wide state set by one row stays until something
// sets it again.
class TstControlsGallery : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void gallery_data();
    void gallery();
    void screeningPieces_data();
    void screeningPieces();

private:
    std::unique_ptr<test::TestEnv> m_env;
};

void TstControlsGallery::initTestCase()
{
    m_env = std::make_unique<test::TestEnv>();
    AppTheme::instance().install();
}

// The row names end up in the file names of the pictures, so they must be unique and usable in a
// path. The scheme travels as an int and is cast back in gallery().
void TstControlsGallery::gallery_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<int>("scheme");
    QTest::newRow("standard-light") << false << int(ThemeScheme::Standard);
    QTest::newRow("standard-dark") << true << int(ThemeScheme::Standard);
    QTest::newRow("cyberpunk-light") << false << int(ThemeScheme::Cyberpunk);
    QTest::newRow("cyberpunk-dark") << true << int(ThemeScheme::Cyberpunk);
    QTest::newRow("sakura-light") << false << int(ThemeScheme::Sakura);
}

void TstControlsGallery::gallery()
{
    QFETCH(bool, dark);
    QFETCH(int, scheme);
    // Set before any widget is created, so that colours read in a constructor already belong to
    // this row's theme.
    test::setTestTheme(dark, ThemeScheme(scheme));

    // The page lives on the stack and owns what is added to its layouts, so the widgets made with
    // new below are deleted with it and need no cleanup of their own.
    Page page;
    page.resize(1180, 760);
    auto* grid = new QGridLayout(&page);
    grid->setContentsMargins(0, 12, 16, 16);
    // Room above the first row so glows and focus rings show whole.
    grid->setHorizontalSpacing(18);
    grid->setVerticalSpacing(10);

    // Left: the list, the divider beside it.
    SelectableListController controller;
    SelectableList::Options lo;
    // The comparison is case-sensitive and looks at the display text only, not at the subtitle
    // with the code. An empty query is contained in every name, so it hides nothing.
    lo.filter = [](const QModelIndex& s, const QString& q) { return s.data().toString().contains(q); };
    auto* list = new SelectableList(stockModel(&page), &controller, lo);
    list->setFixedWidth(226);
    auto* divider = new SplitPaneDivider;
    // A second divider that later gets an enter event, so the resting and hovered looks appear
    // side by side.
    auto* hovered = new SplitPaneDivider;
    auto* left = new QHBoxLayout;
    left->setSpacing(0);
    left->addWidget(list);
    left->addWidget(divider);
    left->addSpacing(6);
    left->addWidget(hovered);
    // The list spans twelve rows. The eleven captioned rows and the stretch row after them fill
    // exactly that many, so adding a row at the right means raising this span as well.
    grid->addLayout(left, 0, 0, 12, 1);

    int row = 0;
    // Captures row by reference and advances it, so the order of the calls is the order on the
    // page. The caption goes to column 1 and the widget to column 2, since the list holds column
    // 0.
    auto addRow = [&](const QString& title, QWidget* w, int span = 1) {
        grid->addWidget(caption(title), row, 1, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(w, row, 2, 1, span, Qt::AlignLeft | Qt::AlignVCenter);
        ++row;
    };
    // The stretch at the end takes up the spare width, so the widgets stay together at the left.
    // They are handed over without a parent and get one from the layout.
    auto hbox = [](std::initializer_list<QWidget*> widgets) {
        auto* w = new QWidget;
        auto* l = new QHBoxLayout(w);
        l->setContentsMargins(6, 6, 6, 6);
        l->setSpacing(10);
        for (QWidget* c : widgets)
            l->addWidget(c);
        l->addStretch();
        return w;
    };

    // Three states of the field: empty with its hint, centred text without a hint, and one that
    // keeps the default height.
    CompactTextField::Options fo;
    fo.hint = QStringLiteral("资金...");
    fo.width = 120;
    fo.height = 32;
    auto* field1 = new CompactTextField(fo);
    CompactTextField::Options fo2;
    fo2.width = 120;
    fo2.height = 32;
    fo2.alignment = Qt::AlignCenter;
    auto* field2 = new CompactTextField(fo2);
    field2->setText(QStringLiteral("600519"));
    CompactTextField::Options fo3;
    fo3.width = 140;
    fo3.hint = QStringLiteral("名称");
    auto* field3 = new CompactTextField(fo3);
    addRow(QStringLiteral("CompactTextField"), hbox({field1, field2, field3}));

    auto* lab1 = new LabelledTextInput({QStringLiteral("周期"), QStringLiteral("20"), 60, KeyboardType::Number, 32});
    auto* lab2 = new LabelledTextInput({QStringLiteral("阈值"), QStringLiteral("阈值"), 200, KeyboardType::Decimal, 32});
    lab2->input()->setText(QStringLiteral("1.25"));
    addRow(QStringLiteral("LabelledTextInput"), hbox({lab1, lab2}));

    QIcon play;
    {
        // The icon is drawn in code, so the test needs no image file. The triangle points right,
        // from a base at x = 10 to a tip at (30, 18), half way between its corners at y = 6 and y
        // = 30.
        QPixmap pm(36, 36);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(Qt::black);
        p.setPen(Qt::NoPen);
        QPolygonF tri;
        tri << QPointF(10, 6) << QPointF(30, 18) << QPointF(10, 30);
        p.drawPolygon(tri);
        play = QIcon(pm);
    }
    // The first button has an icon, the other two a null one. The last gets an empty callback,
    // which goes with its label saying it is unavailable.
    auto* b1 = new GradientButton({[] {}, play, QStringLiteral("开始回测"), false, std::nullopt, 14});
    auto* b2 = new GradientButton({[] {}, QIcon(), QStringLiteral("重测"), true, 32.0, 13});
    auto* b3 = new GradientButton({{}, QIcon(), QStringLiteral("不可用"), false, 32.0, 13});
    addRow(QStringLiteral("GradientButton"), hbox({b1, b2, b3}));

    SegmentedTabs::Options so;
    so.options = {{0, QStringLiteral("均线")}, {1, QStringLiteral("标记")}, {2, QStringLiteral("标签")}};
    so.selected = 1;
    so.segmentWidth = 72;
    so.height = 28;
    auto* tabs = new SegmentedTabs(so);
    SegmentedTabs::Options so2;
    so2.options = {{0, QStringLiteral("连板天梯 (12)")}, {1, QStringLiteral("今日炸板 (3)")}, {2, QStringLiteral("今日跌停 (1)")}};
    so2.selected = 0;
    so2.segmentWidth = 110;
    so2.height = 26;
    so2.fontSize = 11;
    auto* tabs2 = new SegmentedTabs(so2);
    addRow(QStringLiteral("SegmentedTabs"), hbox({tabs, tabs2}));

    // This selector keeps its built-in list of periods, while the second is given three of its
    // own. The tooltip picture at the end uses chip 1 of this one, so the built-in list must hold
    // at least two.
    PeriodSelector::Options po;
    po.selected = QStringLiteral("101");
    po.boxed = true;
    auto* period1 = new PeriodSelector(po);
    PeriodSelector::Options po2;
    po2.selected = QStringLiteral("102");
    po2.options = {{QStringLiteral("101"), QStringLiteral("日线")}, {QStringLiteral("102"), QStringLiteral("周线")},
                   {QStringLiteral("103"), QStringLiteral("月线")}};
    po2.height = 32;
    auto* period2 = new PeriodSelector(po2);
    addRow(QStringLiteral("PeriodSelector"), hbox({period1, period2}));

    CompactTextField::Options sf;
    sf.hint = QStringLiteral("搜索代码、名称或拼音");
    sf.height = 28;
    auto* search = new SearchField(new CompactTextField(sf));
    search->setFixedWidth(300);
    addRow(QStringLiteral("SearchField"), search);

    auto* logo = new AppLogo(20);
    auto* logo2 = new AppLogo(30);
    addRow(QStringLiteral("AppLogo · EtfBadge"), hbox({logo, logo2, new EtfBadge}));

    auto* thin = new ThinDivider;
    thin->setFixedWidth(300);
    addRow(QStringLiteral("ThinDivider"), thin);

    // The same banner at two widths, to show how its text fits when there is less room.
    auto* wideBanner = new DisclaimerBanner;
    wideBanner->setFixedWidth(480);
    auto* narrowBanner = new DisclaimerBanner;
    narrowBanner->setFixedWidth(300);
    addRow(QStringLiteral("DisclaimerBanner"), hbox({wideBanner, narrowBanner}));

    auto* backdrop = new ThemedBackdrop;
    backdrop->setFixedSize(260, 120);
    auto* stack = new QWidget;
    stack->setFixedSize(260, 120);
    // The dots are children of the plain widget and in no layout, so they can overlap, and Qt
    // clips them to its 260 × 120 area. The first takes the accent of the row's scheme; the second
    // has the same colour in every row.
    new GlowDot({withOpacity(themeAccentColor(dark, ThemeScheme(scheme)), 0.5), 140, -20, 40, 0, 0}, stack);
    new GlowDot({withOpacity(QColor::fromRgba(0xFFA78BFA), 0.45), 120, 10, 140, 0, 0}, stack);
    auto* press = new PressScale(new EtfBadge, [] {}, 0.85);
    addRow(QStringLiteral("ThemedBackdrop · GlowDot"), hbox({backdrop, stack, press}));

    // A fixed seed gives the same choice of maxim in every run, so pictures of the same row can be
    // compared with earlier ones.
    QRandomGenerator seeded(21);
    auto* maxim = new TradingMaximEmptyState(nullptr, &seeded);
    maxim->setFixedSize(640, 120);
    addRow(QStringLiteral("TradingMaximEmptyState"), maxim);
    // After the last addRow() call row is 11, an empty row below the others. It takes the spare
    // height, which would otherwise be spread between the controls.
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(3, 1);

    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // States to show: a focused field, a selected row further down, a hovered divider.
    controller.select(2);
    QTest::keyClicks(list->filterField(), QString());
    // The hover is produced by sending the event straight to the divider, so it does not depend on
    // where the real pointer is. sendEvent() delivers it before returning.
    QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), hovered->mapToGlobal(QPointF(4, 4)));
    QApplication::sendEvent(hovered, &enter);
    // Only one widget in a window can have the focus, so this comes after the other input;
    // focusing something later would take the ring away from this field.
    lab2->input()->setFocus();
    QTest::qWait(1400); // every animation has ended

    const QString path = test::saveScreenshot(&page, QStringLiteral("controls-%1").arg(QString::fromLatin1(QTest::currentDataTag())));
    QVERIFY(QFileInfo::exists(path));
    qInfo("gallery: %s", qPrintable(path));

    // A maxim half way into the next one: the new text rises into focus as the old one leaves.
    maxim->showAnother();
    // The multiplication has to come first, as 2 / 5 alone is 0 in integers. A transition of 500
    // ms, for example, would give a wait of 200 ms. The wait can run a little long, so the picture
    // shows the moment only roughly.
    QTest::qWait(TradingMaximEmptyState::kTransitionMs * 2 / 5);
    test::saveScreenshot(maxim, QStringLiteral("maxim-transition-%1").arg(QString::fromLatin1(QTest::currentDataTag())));

    // The period chip's explanation, shown after its hover delay.
    QWidget* chip = period1->chip(1);
    QTest::mouseMove(chip);
    QEnterEvent chipEnter(QPointF(3, 3), QPointF(3, 3), chip->mapToGlobal(QPointF(3, 3)));
    QApplication::sendEvent(chip, &chipEnter);
    // Polls through the hover delay. The tooltip pointer is null until it appears, so the picture
    // below may be taken only after this check has passed.
    QTRY_VERIFY_WITH_TIMEOUT(period1->visibleTooltip(), 1000);
    test::saveScreenshot(period1->visibleTooltip(), QStringLiteral("period-tooltip-%1").arg(QString::fromLatin1(QTest::currentDataTag())));
}

void TstControlsGallery::screeningPieces_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

// The pieces of screening hits and their controls: the quote strip, the badges and chips, two
// hit cards, the pool selector, the base-date bar, the industry field and tiles.
void TstControlsGallery::screeningPieces()
{
    QFETCH(bool, dark);
    test::setTestTheme(dark);
    // These are static settings shared by the whole process. They are set before the widgets are
    // built and put back at the end of the test. The mask 1 | 4 is 5, so bits 0 and 2 are on and
    // bit 1 is off.
    UserData::enabledMaMask = 1 | 4;
    UserData::showAmvMarks = true;

    Page page;
    page.resize(1180, 600);
    auto* grid = new QGridLayout(&page);
    grid->setContentsMargins(16, 14, 16, 16);
    grid->setHorizontalSpacing(18);
    grid->setVerticalSpacing(12);
    int row = 0;
    // Same scheme as in gallery(), but with no list at the left, so captions start in column 0.
    auto addRow = [&](const QString& title, QWidget* w) {
        grid->addWidget(caption(title), row, 0, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(w, row, 1, Qt::AlignLeft | Qt::AlignVCenter);
        ++row;
    };
    auto hbox = [](std::initializer_list<QWidget*> widgets) {
        auto* w = new QWidget;
        auto* l = new QHBoxLayout(w);
        l->setContentsMargins(4, 4, 4, 4);
        l->setSpacing(10);
        for (QWidget* c : widgets)
            l->addWidget(c, 0, Qt::AlignVCenter);
        l->addStretch();
        return w;
    };

    // The bar is made up by hand so that the strip has many indicators to show at once. Fields not
    // assigned here keep their defaults. The tag mask combines three separate bits, 2, 32 and
    // 4096.
    KlineBar bar;
    bar.code = QStringLiteral("600519");
    bar.close = 1688.5;
    bar.indicators.change = 2.35;
    bar.indicators.volumePercent = 1.2;
    bar.indicators.volumeLevel = 3;
    bar.indicators.zxShort = 1650.2;
    bar.indicators.zxShortAux = 12;
    bar.indicators.zxShortPercent = 2.3;
    bar.indicators.zxLong = 1601;
    bar.indicators.zxLongAux = 3;
    bar.indicators.zxLongPercent = 5.5;
    bar.indicators.j = 85.5;
    bar.indicators.jsd = 2;
    bar.indicators.jl = 20;
    bar.indicators.yd = 1;
    bar.indicators.ydRatio = 1.8;
    bar.indicators.doubleVolumeCount = 2;
    bar.indicators.amvHit = 1;
    bar.indicators.amvPercent = 3.2;
    bar.indicators.amvPercent2 = 4.5;
    bar.indicators.tagMask = 2 | 32 | 4096;
    bar.indicators.ma5 = 1680.12;
    bar.indicators.ma20 = 1655.4;
    auto* strip = new StockInfoHeader;
    strip->setFixedSize(1000, 56);
    strip->setTwoRows(true);
    strip->setStock(QStringLiteral("贵州茅台"), QStringLiteral("600519"), bar, 21034.9);
    addRow(QStringLiteral("StockInfoHeader"), strip);
    auto* empty = new StockInfoHeader;
    empty->setFixedSize(1000, 30);
    // Without a bar the strip still gets a name, a code and the last value, which shows what it
    // looks like before any quote is there.
    empty->setStock(QStringLiteral("贵州茅台"), QStringLiteral("600519"), std::nullopt, 21034.9);
    addRow(QStringLiteral("· without a bar"), empty);

    // Covers a plain coloured value, a missing value shown as "--", a value with bracketed parts,
    // and a chip with no label whose text and colour both come from signal bit 32.
    addRow(QStringLiteral("LabelValueChip"),
           hbox({new LabelValueChipWidget({QStringLiteral("涨幅"), QStringLiteral("10.0%"), upColor(dark), 1, false}),
                 new LabelValueChipWidget({QStringLiteral("量"), QStringLiteral("--"), colorBySign(dark, 0), 0.45, false}),
                 new LabelValueChipWidget({QStringLiteral("J"), QStringLiteral("85.5[2][20.0]"), QColor(0xFFE91E63), 1, true}),
                 new LabelValueChipWidget({QString(), signalTagName(32), signalTagColor(32), 1, false})}));
    // Five bits are set in this mask, so the bars are drawn with several tags together. The two
    // industry badges differ in whether a colour is given, the first leaving it as nullopt.
    addRow(QStringLiteral("SignalTagBars · MarketCapCell · IndustryBadge"),
           hbox({new SignalTagBarsWidget({1 | 2 | 16 | 32 | 512, std::nullopt}), new MarketCapCellWidget({21034.9, dark, 11}),
                 new IndustryBadgeWidget({QStringLiteral("白酒"), dark, std::nullopt, 11, true}),
                 new IndustryBadgeWidget({QStringLiteral("银行"), dark, QColor(0xFFF59E0B), 11, false})}));
    QList<QWidget*> chips{new HitCountBadgeWidget({3}), new LatestChangeBadgeWidget({-1.2, dark}),
                          new LatestChangeBadgeWidget({4.56, dark})};
    for (const char* key : {"bl", "yd", "b1", "b2", "zxt", "wins"})
        chips << new StrategyTypeChipWidget({QString::fromLatin1(key)});
    // Called with no widgets, hbox() leaves a layout that holds only its stretch. Inserting at
    // count() - 1 therefore puts each chip just before the stretch: the first at index 0, the
    // second at 1, in list order. The cast is valid because hbox() always creates a QHBoxLayout.
    auto* chipRow = hbox({});
    for (QWidget* c : chips)
        static_cast<QHBoxLayout*>(chipRow->layout())->insertWidget(chipRow->layout()->count() - 1, c, 0, Qt::AlignVCenter);
    addRow(QStringLiteral("HitCountBadge · LatestChangeBadge · StrategyTypeChip"), chipRow);

    // Turns the built-in pairs of bit and name into a map. Both cards take their tag names from
    // it, so no stored names are needed.
    SignalTagNameMap table;
    for (const auto& [bit, name] : builtInSignalTagNames())
        table.insert(bit, name);
    ScreeningHit hit;
    hit.code = QStringLiteral("600519");
    hit.name = QStringLiteral("贵州茅台");
    hit.industry = QStringLiteral("白酒");
    hit.mcap = 21034.9;
    hit.hflsCount = 3;
    hit.tags = 2 | 32 | 4096;
    hit.inc = 2.35;
    hit.latestInc = -1.2;
    HitTitleRow::Input a{hit, false, dark, false, table, QStringLiteral("101"), true};
    // Starts as a copy of the stock hit, so anything not changed below, such as mcap, is the same
    // on both cards. The fund has a count of 0 where the stock has 3, and its two changes are
    // equal where the stock's differ in sign.
    ScreeningHit fund = hit;
    fund.code = QStringLiteral("510300");
    fund.name = QStringLiteral("沪深300ETF");
    fund.industry = QStringLiteral("ETF");
    fund.hflsCount = 0;
    fund.tags = 1 | 16;
    fund.inc = -0.85;
    fund.latestInc = -0.85;
    // Differs from the first input in the hit and in the second value only, so any other
    // difference between the cards comes from the hit's data.
    HitTitleRow::Input b{fund, true, dark, false, table, QStringLiteral("101"), true};
    auto* card1 = new HitCardWidget(a);
    auto* card2 = new HitCardWidget(b);
    // Equal widths make the two cards comparable and show how long titles and badges share 300 px.
    card1->setFixedWidth(300);
    card2->setFixedWidth(300);
    addRow(QStringLiteral("HitCard"), hbox({card1, card2}));

    // The date is fixed rather than today's, so the picture does not change from day to day.
    addRow(QStringLiteral("TargetPoolSelector · BaseDateBar"),
           hbox({new TargetPoolSelector(QStringLiteral("stock"), {}, 32), new TargetPoolSelector(QStringLiteral("etf"), {}, 26),
                 new BaseDateBar({QDate(2025, 12, 12), {}, QStringLiteral("101"), {}})}));

    // In each entry the first count is the sum of the two after it, as in 3 = 2 + 1. The list in
    // view is a subset of the full one: 银行 has 3 of its 5 in view, 白酒 both of its 2.
    const QList<IndustryCount> inView{{QStringLiteral("银行"), 3, 2, 1, {}, {}}, {QStringLiteral("白酒"), 2, 0, 2, {}, {}}};
    const QList<IndustryCount> all{{QStringLiteral("银行"), 5, 3, 2, {}, {}}, {QStringLiteral("白酒"), 2, 0, 2, {}, {}}};
    // The first field has no industry chosen, the second has 银行, which occurs in both lists.
    auto* f1 = new IndustryFilterField({inView, all, std::nullopt, {}, false, 28});
    auto* f2 = new IndustryFilterField({inView, all, QStringLiteral("银行"), {}, false, 28});
    addRow(QStringLiteral("IndustryFilterField"), hbox({f1, f2}));
    // The first tile carries totals of the lists above: 3 + 2 = 5 in view, 5 + 2 = 7 in all, and 2
    // + 0 and 1 + 2 for the two parts. The others include a long name, to see how it fits the
    // width, and a tile whose last two counts are zero.
    QList<IndustryTile*> tiles{new IndustryTile({QStringLiteral("全部行业"), 5, 7, true, 2, 3, true}, {}),
                               new IndustryTile({QStringLiteral("银行"), 3, 5, false, 3, 1, false}, {}),
                               new IndustryTile({QStringLiteral("白酒"), 2, 2, false, 0, 2, false}, {}),
                               new IndustryTile({QStringLiteral("半导体设备与材料"), 4, 4, false, 2, 2, false}, {}),
                               new IndustryTile({QStringLiteral("钢铁"), 1, 1, false, 0, 0, false}, {})};
    // Filled like the chip row, before the stretch. Each tile gets the greatest width it allows,
    // so all have the same size whatever their names.
    auto* tileRow = hbox({});
    for (IndustryTile* t : tiles) {
        t->setFixedWidth(IndustryTile::kMaxWidth);
        static_cast<QHBoxLayout*>(tileRow->layout())->insertWidget(tileRow->layout()->count() - 1, t);
    }
    addRow(QStringLiteral("IndustryTile"), tileRow);
    // The row and column after the last used ones take the spare room, so the pieces stay at the
    // top left.
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(2, 1);

    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // Leaves time for pending layout and painting to finish before the page is saved.
    QTest::qWait(300);
    const QString path = test::saveScreenshot(&page, QStringLiteral("controls-screening-%1").arg(QString::fromLatin1(QTest::currentDataTag())));
    QVERIFY(QFileInfo::exists(path));
    // Both the settings and the theme outlive this row, so they go back to their defaults and to
    // light for whatever runs next.
    UserData::resetToDefaults();
    test::setTestTheme(false);
}

QTEST_MAIN(TstControlsGallery)
#include "tst_controls_gallery.moc"
