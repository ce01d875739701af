// The industry filter: the tally of an answer, the field's label and pill, the picker's pill,
// search by name and pinyin, the tiles' tints, and the whole round in a real window: the field
// opens the picker, a search narrows it, a tile picks, a click beside the panel does not.
#include "screening/industry_count.h"
#include "screening/ui/industry_filter_field.h"
#include "screening/ui/industry_picker_dialog.h"
#include "screening/ui/industry_tile.h"
#include "store/user_data.h"
#include "test_env.h"
#include "text/name_pinyin.h"
#include "theme/colors.h"
#include "theme/theme_tokens.h"
#include "theme/ui/app_theme.h"
#include "ui_test_helpers.h"
#include "widgets/ui/overlay_host.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QtTest>

using namespace tavo;

namespace {

// Both optional fields start empty, as they do before a search has needed them, so an expected
// entry built here stands for a fresh tally.
IndustryCount entry(const QString& name, int count, int rising = 0, int falling = 0)
{
    return IndustryCount{name, count, rising, falling, std::nullopt, std::nullopt};
}

// Names repeat after sixteen entries, so n must stay at 16 or below for a list of distinct
// industries. The count totals come to n * eachCount, which pickerPill relies on. Rising and
// falling only vary with the position: entry 5 gets 5 % 3 = 2 and 5 % 2 = 1.
QList<IndustryCount> namedList(int n, int eachCount)
{
    static const char* names[] = {"银行", "证券", "半导体", "白酒", "医疗器械", "光伏设备", "电池", "汽车整车", "软件开发",
                                  "通信设备", "煤炭开采", "钢铁", "化学制药", "保险", "房地产开发", "航运港口"};
    QList<IndustryCount> out;
    for (int i = 0; i < n; ++i)
        out << entry(QString::fromUtf8(names[i % 16]), eachCount, i % 3, i % 2);
    return out;
}

QStringList namesOf(const QList<IndustryCount>& list)
{
    QStringList out;
    for (const auto& c : list)
        out << c.name;
    return out;
}

// Labels come out in the order of tiles(), so comparing the result checks the order of the grid as
// well as its contents.
QStringList tileLabels(const IndustryPickerDialog* d)
{
    QStringList out;
    for (IndustryTile* t : d->tiles())
        out << t->input().label;
    return out;
}

} // namespace

class TstIndustryFilter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void countsOfAnAnswer();
    void fieldLabelAndPill();
    void pickerPill();
    void searchByNameAndPinyin_data();
    void searchByNameAndPinyin();
    void failedPinyinIsTriedAgain();
    void tileTints_data();
    void tileTints();
    void tintsIgnoreThePriceColourSetting();
    void pickThroughTheField();
    void screenshots();

private:
    // Returns null when no picker opened or its window was not exposed in time, so callers check
    // the result before using it.
    IndustryPickerDialog* openFrom(IndustryFilterField* field);

    // Made once in initTestCase and kept for the whole run, while m_window is new for each test
    // and each data row.
    std::unique_ptr<test::TestEnv> m_env;
    std::unique_ptr<QMainWindow> m_window;
};

// Leaves the light theme on. A test that switches to dark has to switch back, as screenshots()
// does on its last line.
void TstIndustryFilter::initTestCase()
{
    m_env = std::make_unique<test::TestEnv>();
    AppTheme::instance().install();
    test::setTestTheme(false);
}

// Runs before each test function and again before each data row, so no test sees a window, dialog
// or pinyin converter left by another.
void TstIndustryFilter::init()
{
    // An empty function takes out a test's own converter; the search tests then get real
    // conversions such as "yinhang" for 银行.
    NamePinyinCache::setConverterForTests({});
    m_window = std::make_unique<QMainWindow>();
    m_window->resize(1200, 820);
    m_window->setCentralWidget(new QWidget);
    m_window->show();
    // Active and not merely exposed, because pickThroughTheField waits for keyboard focus in the
    // search field, and focus needs an active window.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    setOverlayHostWindow(m_window.get());
}

// Qt calls this after a failed test too, so the shared state is restored either way. The order
// matters: dialogs go first, then the overlay host lets go of the window, and only then is the
// window destroyed. Otherwise the host would be left with a pointer to a dead window.
void TstIndustryFilter::cleanup()
{
    BarrierDialog::closeAllNow();
    setOverlayHostWindow(nullptr);
    m_window.reset();
    // The converter in failedPinyinIsTriedAgain captures that test's locals by reference, so it
    // must not stay installed once the test has returned.
    NamePinyinCache::setConverterForTests({});
    // Undoes the price colour mode that tintsIgnoreThePriceColourSetting changes, which is static
    // and would carry over into later tests.
    UserData::resetToDefaults();
}

// The click is delivered synchronously, so the field's picker can be read on the next line. The
// dialog may still be in its opening transition on return; callers that measure it or click in it
// first wait for transitionProgress() to reach 1.0.
IndustryPickerDialog* TstIndustryFilter::openFrom(IndustryFilterField* field)
{
    QTest::mouseClick(field, Qt::LeftButton);
    IndustryPickerDialog* dialog = field->picker();
    if (dialog && !QTest::qWaitForWindowExposed(dialog))
        return nullptr;
    return dialog;
}

// Seven hits go in and six are counted. 银行 has the changes 2, -1 and 0.5, which gives 3 hits, 2
// rising and 1 falling.
void TstIndustryFilter::countsOfAnAnswer()
{
    QList<ScreeningHit> hits;
    const auto hit = [&](const char* industry, double inc) {
        ScreeningHit h;
        h.industry = QString::fromUtf8(industry);
        h.inc = inc;
        hits << h;
    };
    hit("证券", 1);
    hit("银行", 2);
    // A hit without an industry is left out of the list and of the total, which is why
    // industryTotal gives 6 and not 7.
    hit("", 5);
    hit("银行", -1);
    // A change of exactly 0 counts as a hit but neither as rising nor as falling, so 证券 ends at 2,
    // 1, 0.
    hit("证券", 0);
    hit("白酒", -3);
    hit("银行", 0.5);
    const QList<IndustryCount> counts = countIndustries(hits);
    // The largest count comes first, not the first one met: 证券 opens the answer but has 2 hits
    // against 3 for 银行.
    QCOMPARE(namesOf(counts), (QStringList{"银行", "证券", "白酒"}));
    QCOMPARE(counts[0], entry(QStringLiteral("银行"), 3, 2, 1));
    QCOMPARE(counts[1], entry(QStringLiteral("证券"), 2, 1, 0));
    QCOMPARE(counts[2], entry(QStringLiteral("白酒"), 1, 0, 1));
    QCOMPARE(industryTotal(counts), 6);
    QCOMPARE(industryCountOf(counts, QStringLiteral("证券")), 2);
    // An industry that is not in the list counts 0, which the field's pill needs for a choice that
    // is hidden in view.
    QCOMPARE(industryCountOf(counts, QStringLiteral("钢铁")), 0);
}

void TstIndustryFilter::fieldLabelAndPill()
{
    const QList<IndustryCount> inView{entry(QStringLiteral("银行"), 3), entry(QStringLiteral("证券"), 2)};
    const QList<IndustryCount> all{entry(QStringLiteral("银行"), 5), entry(QStringLiteral("证券"), 2), entry(QStringLiteral("钢铁"), 1)};
    // The braces hold, in order, the counts in view, the counts of the whole answer, the chosen
    // industry, the callback, whether the field expands, and its height. The callback can stay
    // empty here since nothing is picked.
    IndustryFilterField field({inView, all, std::nullopt, {}, false, 28});
    QCOMPARE(field.labelText(), QStringLiteral("行业筛选"));
    QVERIFY(!field.pillText());
    QCOMPARE(field.height(), 28);
    // Kept to show that the field resizes itself to its content: choosing an industry changes the
    // label and adds the pill, so the width has to differ.
    const int neutralWidth = field.width();
    field.setFilter(QStringLiteral("银行"));
    QCOMPARE(field.labelText(), QStringLiteral("银行"));
    // The pill sets the chosen industry's count in view against its count in the whole answer,
    // here 3 of 5. Without a choice there is no pill at all.
    QCOMPARE(field.pillText(), std::optional<QString>(QStringLiteral("3/5")));
    QVERIFY(field.width() != neutralWidth);
    // An industry the tag filter hid entirely counts 0 in view.
    field.setFilter(QStringLiteral("钢铁"));
    QCOMPARE(field.pillText(), std::optional<QString>(QStringLiteral("0/1")));

    IndustryFilterField expanded({inView, all, QStringLiteral("银行"), {}, true, 36});
    QCOMPARE(expanded.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(expanded.height(), 36);
}

void TstIndustryFilter::pickerPill()
{
    // Both lists total 12 * 2 = 24, so the pill gives the number of industries alone. In the next
    // case the totals are 24 and 30, and it shows both numbers.
    QCOMPARE(IndustryPickerDialog::pillText(namedList(12, 2), namedList(12, 2)), QStringLiteral("12 行业"));
    QCOMPARE(IndustryPickerDialog::pillText(namedList(12, 2), namedList(15, 2)), QStringLiteral("12/15 行业"));
    // The count totals decide, not the number of entries.
    QCOMPARE(IndustryPickerDialog::pillText(namedList(12, 3), namedList(12, 2)), QStringLiteral("12/12 行业"));
}

// The order inside each "found" list counts too: matches keep the order of the entries, as the row
// for "b" shows with 半导体 before 保险.
void TstIndustryFilter::searchByNameAndPinyin_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found");
    const QStringList every{"银行", "证券", "半导体", "保险"};
    QTest::newRow("empty") << "" << every;
    // Blanks alone are the same as no search, so every entry comes back.
    QTest::newRow("blanks") << "   " << every;
    // "yh" occurs neither in the name nor in "yinhang", so this row can only match through the
    // initials.
    QTest::newRow("initials") << "yh" << QStringList{"银行"};
    QTest::newRow("full pinyin, capitals and a blank") << "YinHang " << QStringList{"银行"};
    QTest::newRow("name") << "半导" << QStringList{"半导体"};
    QTest::newRow("shared initial") << "b" << QStringList{"半导体", "保险"};
    QTest::newRow("none") << "xyz" << QStringList{};
}

void TstIndustryFilter::searchByNameAndPinyin()
{
    QFETCH(QString, text);
    QFETCH(QStringList, found);
    // Not const, because the search writes the pinyin it works out back into these entries.
    QList<IndustryCount> entries{entry(QStringLiteral("银行"), 3), entry(QStringLiteral("证券"), 2),
                                 entry(QStringLiteral("半导体"), 2), entry(QStringLiteral("保险"), 1)};
    QCOMPARE(namesOf(searchIndustries(entries, text)), found);
    // Pinyin is filled only once a search needs it, and stays on the entries.
    const bool searched = !industrySearchQuery(text).isEmpty();
    QCOMPARE(entries[0].pinyin.has_value(), searched);
    if (searched) {
        QCOMPARE(*entries[0].pinyin, QStringLiteral("yinhang"));
        QCOMPARE(*entries[0].initials, QStringLiteral("yh"));
    }
}

// A conversion that fails must not be remembered as an answer, or the industry could not be found
// by pinyin for as long as its entry lives. The call counter shows when the converter is really
// asked.
void TstIndustryFilter::failedPinyinIsTriedAgain()
{
    int calls = 0;
    bool fail = true;
    // Captures by reference, so flipping fail further down changes what the installed converter
    // returns.
    NamePinyinCache::setConverterForTests([&](const QString&) {
        ++calls;
        // An empty PinyinConversion stands for a failure. The successful one is in capitals, yet
        // "yh" has to find it, so case must not matter on the converter's side either.
        return fail ? PinyinConversion{} : PinyinConversion{QStringLiteral("YinHang"), QStringLiteral("YH")};
    });
    QList<IndustryCount> entries{entry(QStringLiteral("银行"), 3)};
    QVERIFY(searchIndustries(entries, QStringLiteral("yh")).isEmpty());
    // The entry stays without pinyin after the failure, which is what makes the next search ask
    // again.
    QVERIFY(!entries[0].pinyin);
    QCOMPARE(calls, 1);
    fail = false;
    QCOMPARE(namesOf(searchIndustries(entries, QStringLiteral("yh"))), QStringList{"银行"});
    QCOMPARE(calls, 2);
    // Once converted, never again.
    searchIndustries(entries, QStringLiteral("yin"));
    QCOMPARE(calls, 2);
}

// The share is rising / (rising + falling), so hits that did not move are left out: 3 and 1 give
// 0.75. Exactly 0.5 is neutral, while 0.6 already tints as a rise and 0.4 as a fall.
void TstIndustryFilter::tileTints_data()
{
    QTest::addColumn<int>("rising");
    QTest::addColumn<int>("falling");
    // The tint goes through the table as an int, and tileTints casts the tile's own value the same
    // way before comparing.
    QTest::addColumn<int>("tint");
    QTest::addColumn<double>("share");
    QTest::newRow("0.75 red") << 3 << 1 << int(IndustryTile::Tint::Rise) << 0.75;
    QTest::newRow("0.6 red") << 3 << 2 << int(IndustryTile::Tint::Rise) << 0.6;
    QTest::newRow("0.5 neutral") << 2 << 2 << int(IndustryTile::Tint::Neutral) << 0.5;
    QTest::newRow("0.4 green") << 2 << 3 << int(IndustryTile::Tint::Fall) << 0.4;
    QTest::newRow("all fell") << 0 << 4 << int(IndustryTile::Tint::Fall) << 0.0;
    // With nothing moved the divisor would be 0, so the share is set to 0.5 and the tile stays
    // neutral.
    QTest::newRow("none moved") << 0 << 0 << int(IndustryTile::Tint::Neutral) << 0.5;
}

void TstIndustryFilter::tileTints()
{
    QFETCH(int, rising);
    QFETCH(int, falling);
    QFETCH(int, tint);
    QFETCH(double, share);
    QCOMPARE(IndustryTile::riseShare(rising, falling), share);
    // The input holds the label, the count in view, the total, whether it is selected, rising,
    // falling, and whether it is the tile for all industries.
    IndustryTile tile({QStringLiteral("银行"), 4, 4, false, rising, falling, false}, {});
    QCOMPARE(int(tile.tint()), tint);
    const bool dark = ThemeTokens::current().dark;
    // Only rgb() is compared, which drops the alpha, so the tint's opacity is not fixed by this
    // test. For a neutral tile the background is not checked.
    if (tint == int(IndustryTile::Tint::Rise))
        QCOMPARE(tile.targetBackground().rgb(), IndustryTile::riseColor(dark).rgb());
    else if (tint == int(IndustryTile::Tint::Fall))
        QCOMPARE(tile.targetBackground().rgb(), ThemeTokens::current().success.rgb());
    // Selection wins over the tint.
    IndustryTile selected({QStringLiteral("银行"), 4, 4, true, rising, falling, false}, {});
    QCOMPARE(selected.targetBorder(), ThemeTokens::current().primary);
    QCOMPARE(selected.targetBorderWidth(), 1.2);
    QCOMPARE(tile.targetBorderWidth(), 0.6);
}

// The tiles' red is a fixed colour per theme and does not follow the user's choice of price
// colours, so it must read the same before and after the mode changes.
void TstIndustryFilter::tintsIgnoreThePriceColourSetting()
{
    QCOMPARE(IndustryTile::riseColor(true), QColor(0xFFFF5252));
    QCOMPARE(IndustryTile::riseColor(false), QColor(0xFFF43F5E));
    UserData::priceColorMode = QStringLiteral("green_up");
    QCOMPARE(IndustryTile::riseColor(false), QColor(0xFFF43F5E));
    // The price colour under "green_up" is not the tile's red, so a tile that took its tint from
    // upColor would fail the line above.
    QVERIFY(upColor(false) != IndustryTile::riseColor(false));
    // The total is shown only when it differs from the count in view: 3 of 5 gives both numbers, 3
    // of 3 just one.
    QCOMPARE(IndustryTile::countText(3, 5), QStringLiteral("3 / 5 支"));
    QCOMPARE(IndustryTile::countText(3, 3), QStringLiteral("3 支"));
}

// Follows one field through three openings of its picker: a search and a pick, a dismissal through
// the barrier, and the return to all industries. Each opening depends on the state the one before
// left in the field and in picks.
void TstIndustryFilter::pickThroughTheField()
{
    const QList<IndustryCount> inView{entry(QStringLiteral("银行"), 3, 2, 1), entry(QStringLiteral("证券"), 2, 1, 1),
                                      entry(QStringLiteral("半导体"), 2, 0, 2)};
    // 钢铁 is in the whole answer but not in view. It therefore gets no tile and shows only in the
    // totals, as the 4 in "3/4 行业" and as one of the 10 hits.
    const QList<IndustryCount> all{entry(QStringLiteral("银行"), 5, 3, 2), entry(QStringLiteral("证券"), 2, 1, 1),
                                   entry(QStringLiteral("半导体"), 2, 0, 2), entry(QStringLiteral("钢铁"), 1, 1, 0)};
    QStringList picks; // "<none>" for every industry
    auto* host = new QWidget;
    m_window->setCentralWidget(host);
    auto* row = new QHBoxLayout(host);
    auto* field = new IndustryFilterField({inView, all, std::nullopt, [&](const std::optional<QString>& v) { picks << v.value_or(QStringLiteral("<none>")); }, false, 28},
                                          host);
    // The alignment keeps the field at its own size; without it the layout would stretch it over
    // the cell.
    row->addWidget(field, 0, Qt::AlignLeft | Qt::AlignTop);
    // The window is already on screen, and a widget added to a visible layout is shown through the
    // event loop, hence the retry.
    QTRY_VERIFY(field->isVisible());

    IndustryPickerDialog* dialog = openFrom(field);
    QVERIFY(dialog);
    QCOMPARE(dialog->options().color, QColor(0, 0, 0, 102));
    QCOMPARE(dialog->options().label, QStringLiteral("Dismiss"));
    QCOMPARE(dialog->options().transitionMs, 250);
    QVERIFY(dialog->options().scaleCurve && dialog->options().scaleCurve->type() == QEasingCurve::OutBack);
    // The OutBack curve overshoots its end value, so sizes are read only once the transition has
    // finished.
    QTRY_COMPARE(dialog->transitionProgress(), 1.0);
    QCOMPARE(dialog->cardShape().boundingRect().size().toSize(), QSize(780, 640));
    QCOMPARE(dialog->pill()->text(), QStringLiteral("3/4 行业"));
    QCOMPARE(dialog->searchField()->placeholderText(), QStringLiteral("搜索行业名称或拼音简写..."));
    QCOMPARE(tileLabels(dialog), (QStringList{"全部行业", "银行", "证券", "半导体"}));
    // The first tile sums the others: 3 + 2 + 2 = 7 in view and 5 + 2 + 2 + 1 = 10 in all. Rising
    // 2 + 1 + 0 = 3 and falling 1 + 1 + 2 = 4 come from the counts in view; the whole answer would
    // give 5 and 5. It is selected because the field has no filter.
    const IndustryTile::Input every = dialog->tiles().first()->input();
    QCOMPARE(every.count, 7);
    QCOMPARE(every.total, 10);
    QVERIFY(every.selected && every.allIndustries);
    QCOMPARE(every.rising, 3);
    QCOMPARE(every.falling, 4);
    QCOMPARE(dialog->tiles()[1]->input().total, 5);
    for (IndustryTile* t : dialog->tiles()) {
        QCOMPARE(t->height(), 96);
        QVERIFY(t->width() <= 135);
    }
    // QRect::right() is left + width - 1, so one more is taken off to get the free pixels between
    // two tiles. The check allows 10 or 11, since the tiles sit on whole pixels.
    const int gap = dialog->tiles()[1]->geometry().left() - dialog->tiles()[0]->geometry().right() - 1;
    QVERIFY2(gap >= 10 && gap <= 11, qPrintable(QString::number(gap)));

    // Typing narrows the grid; "全部行业" stays first; clearing brings every industry back.
    QTRY_VERIFY(dialog->searchField()->hasFocus());
    QTest::keyClicks(dialog->searchField(), QStringLiteral("yh"));
    QCOMPARE(tileLabels(dialog), (QStringList{"全部行业", "银行"}));
    dialog->searchField()->clear();
    QCOMPARE(tileLabels(dialog), (QStringList{"全部行业", "银行", "证券", "半导体"}));
    QTest::keyClicks(dialog->searchField(), QStringLiteral("qq"));
    QCOMPARE(tileLabels(dialog), QStringList{"全部行业"});
    QVERIFY(dialog->noMatchLabel()->isVisible());
    dialog->searchField()->setText(QStringLiteral("ZhengQuan "));
    QCOMPARE(tileLabels(dialog), (QStringList{"全部行业", "证券"}));

    // A tile picks and closes.
    QPointer<IndustryPickerDialog> guard(dialog);
    // The search still stands, so tile 1 is 证券 here and not 银行 as in the full grid.
    QTest::mouseClick(dialog->tiles()[1], Qt::LeftButton);
    QCOMPARE(picks, QStringList{QStringLiteral("证券")});
    // The pick is reported at once, but the dialog is deleted only later, so the guard is polled
    // until it clears.
    QTRY_VERIFY(guard.isNull());
    QVERIFY(!field->filter()); // the host owns the value
    // Plays the host's part by passing a value back, which the next opening then has to show as
    // the selected tile.
    field->setFilter(QStringLiteral("银行"));
    QCOMPARE(field->pillText(), std::optional<QString>(QStringLiteral("3/5")));

    // A click beside the panel closes without a pick.
    dialog = openFrom(field);
    QVERIFY(dialog);
    QTRY_COMPARE(dialog->transitionProgress(), 1.0);
    QVERIFY(dialog->tiles()[1]->input().selected);
    QVERIFY(!dialog->tiles()[0]->input().selected);
    guard = dialog;
    QVERIFY(dialog->barrier());
    // The window is 1200 by 820 and the card 780 by 640, so a point near the corner of the barrier
    // lies outside the card.
    QTest::mouseClick(dialog->barrier(), Qt::LeftButton, {}, QPoint(10, 10));
    QTRY_VERIFY(guard.isNull());
    QCOMPARE(picks.size(), 1);
    // A click on the panel itself, beside the tiles, does not close it.
    dialog = openFrom(field);
    guard = dialog;
    QTRY_COMPARE(dialog->transitionProgress(), 1.0);
    QTest::mouseClick(dialog->pill(), Qt::LeftButton);
    // Gives a wrongly started close time to show. As the transition takes 250 ms, such a dialog
    // could still exist after 100, so isClosing() is checked along with the guard.
    QTest::qWait(100);
    QVERIFY(!guard.isNull() && !dialog->isClosing());
    // "全部行业" picks none.
    QTest::mouseClick(dialog->tiles()[0], Qt::LeftButton);
    QCOMPARE(picks.size(), 2);
    QCOMPARE(picks[1], QStringLiteral("<none>"));
    QTRY_VERIFY(guard.isNull());
}

void TstIndustryFilter::screenshots()
{
    QList<IndustryCount> inView = namedList(14, 3);
    QList<IndustryCount> all = namedList(16, 4);
    // Gives the first two tiles clear tints for the pictures: 3 of 4 rising is a share of 0.75,
    // and 1 of 4 is 0.25.
    inView[0].rising = 3;
    inView[0].falling = 1;
    inView[1].rising = 1;
    inView[1].falling = 3;
    for (bool dark : {false, true}) {
        // The theme is set before the widgets are built, so each round makes a new host.
        // setCentralWidget deletes the one from the round before, along with its fields.
        test::setTestTheme(dark);
        auto* host = new QWidget;
        host->setAutoFillBackground(true);
        QPalette pal = host->palette();
        pal.setColor(QPalette::Window, ThemeTokens::current().pageBackground);
        host->setPalette(pal);
        m_window->setCentralWidget(host);
        auto* row = new QHBoxLayout(host);
        row->setContentsMargins(14, 14, 14, 14);
        row->setSpacing(12);
        auto* neutral = new IndustryFilterField({inView, all, std::nullopt, {}, false, 28}, host);
        auto* chosen = new IndustryFilterField({inView, all, QStringLiteral("银行"), {}, false, 28}, host);
        auto* wide = new IndustryFilterField({inView, all, QStringLiteral("半导体"), {}, true, 36}, host);
        // An expanding field would otherwise compete with the stretch at the end of the row for
        // the free width.
        wide->setFixedWidth(220);
        row->addWidget(neutral, 0, Qt::AlignTop);
        row->addWidget(chosen, 0, Qt::AlignTop);
        row->addWidget(wide, 0, Qt::AlignTop);
        row->addStretch();
        QTRY_VERIFY(wide->isVisible());
        QTest::qWait(30);
        test::saveScreenshot(host, QStringLiteral("industry_filter_fields_") + (dark ? "dark" : "light"));

        IndustryPickerDialog* dialog = openFrom(chosen);
        QVERIFY(dialog);
        QTRY_COMPARE(dialog->transitionProgress(), 1.0);
        // Puts the pointer on a tile, so that the picture shows the grid with one tile hovered.
        QTest::mouseMove(dialog->tiles()[3]);
        QTest::qWait(250);
        test::saveScreenshot(dialog, QStringLiteral("industry_picker_") + (dark ? "dark" : "light"));
        QTest::keyClicks(dialog->searchField(), QStringLiteral("b"));
        QTest::qWait(50);
        test::saveScreenshot(dialog, QStringLiteral("industry_picker_search_") + (dark ? "dark" : "light"));
        // Closes without waiting, so that no dialog is left when the next round replaces the host
        // and the field that opened it.
        BarrierDialog::closeAllNow();
    }
    test::setTestTheme(false);
}

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included below it.
QTEST_MAIN(TstIndustryFilter)
#include "tst_industry_filter.moc"
