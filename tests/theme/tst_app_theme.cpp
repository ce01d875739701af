/*
 * Checks that the theme tokens reach what Qt draws with: the palette, the style sheet, the
 * application font, the chevron images and the row heights of item views. Some checks build tokens
 * directly with ThemeTokens::make() and look at what is derived from them; others change
 * ThemeController and then read the application or live widgets, which AppTheme restyles. Since
 * that state is shared by the process, init() sets a fixed light Standard theme before it installs
 * AppTheme, and cleanup() resets the theme settings. The sample panel reads the current tokens
 * while it is built, so the theme has to be chosen first.
 */
#include "store/preferences.h"
#include "store/preferences_store.h"
#include "platform/facilities.h"
#include "platform/platform_brightness.h"
#include "theme/theme_controller.h"
#include "theme/theme_tokens.h"
#include "theme/ui/app_theme.h"
#include "theme/ui/box_shadow_painter.h"
#include "support/test_env.h"
#include "support/ui_test_helpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QtTest>
#include <memory>

using namespace tavo;

// Lets QTest::addColumn and QFETCH carry a ThemeScheme as a test data column. The macro must stand
// outside any namespace, hence the qualified name.
Q_DECLARE_METATYPE(tavo::ThemeScheme)

namespace {

// A card as screens draw it: shadows, the card colour, the card border and radiusMd.
class Card : public QWidget {
public:
    // The margins keep the child layout clear of the painted border, which starts 4 px inside the
    // widget.
    explicit Card(QWidget* parent = nullptr) : QWidget(parent) { setContentsMargins(18, 16, 18, 16); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Read on each paint and not stored, so a theme change shows at the next repaint.
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Painting is clipped to the widget, so the inset leaves a strip on each side for the
        // shadows and the outer half of the border line.
        const QRectF box = QRectF(rect()).adjusted(4, 4, -4, -4);
        // The shadows go first so that the card's fill lies over them.
        paintBoxShadows(p, box, t.radii.md, t.cardShadows);
        p.setPen(QPen(t.cardBorder.color, t.cardBorder.width));
        p.setBrush(t.cardColor);
        p.drawRoundedRect(box, t.radii.md, t.radii.md);
    }
};

// Returns a page without a parent, which the caller owns; the layouts make the page the owner of
// the widgets in it. Fonts set here are fixed at this moment, so a page built before a theme
// change keeps the old title and number fonts.
QWidget* buildPanel()
{
    const ThemeTokens& t = ThemeTokens::current();
    auto* page = new QWidget;
    page->setAutoFillBackground(true);
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(20, 20, 20, 20);
    outer->setSpacing(14);

    auto* title = new QLabel(QStringLiteral("策略回测 · 控件样式"));
    title->setFont(t.titleFont(20));
    auto* body = new QLabel(QStringLiteral("沪深两市今日成交 1.23 万亿，较昨日放量 8.6%。"));
    auto* number = new QLabel(QStringLiteral("12,345.67   +2.35%   0.618"));
    number->setFont(t.numberFont(16, 600));
    outer->addWidget(title);
    outer->addWidget(body);
    outer->addWidget(number);

    auto* buttons = new QHBoxLayout;
    auto* filled = new QPushButton(QStringLiteral("开始回测"));
    // Set before the page is shown: style sheet selectors on a property are evaluated when the
    // widget is polished, and a later change would need another polish.
    filled->setProperty(kButtonVariantProperty, "filled");
    auto* outlined = new QPushButton(QStringLiteral("导出"));
    outlined->setProperty(kButtonVariantProperty, "outlined");
    // Has no variant property, so the picture also shows the default button.
    auto* plain = new QPushButton(QStringLiteral("取消"));
    auto* text = new QPushButton(QStringLiteral("查看详情"));
    text->setProperty(kButtonVariantProperty, "text");
    auto* danger = new QPushButton(QStringLiteral("删除"));
    danger->setProperty(kButtonVariantProperty, "danger");
    auto* disabled = new QPushButton(QStringLiteral("已禁用"));
    disabled->setProperty(kButtonVariantProperty, "filled");
    disabled->setEnabled(false);
    for (auto* b : {filled, outlined, plain, text, danger, disabled})
        buttons->addWidget(b);
    buttons->addStretch();
    outer->addLayout(buttons);

    auto* card = new Card;
    auto* grid = new QGridLayout(card);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(12);
    auto* edit = new QLineEdit;
    edit->setPlaceholderText(QStringLiteral("输入股票代码或名称"));
    auto* filledEdit = new QLineEdit(QStringLiteral("600519 贵州茅台"));
    // panelScreenshots() finds this edit by its name to give it the focus.
    filledEdit->setObjectName(QStringLiteral("focused"));
    auto* combo = new QComboBox;
    combo->addItems({QStringLiteral("日线"), QStringLiteral("周线"), QStringLiteral("月线")});
    auto* spin = new QSpinBox;
    spin->setRange(1, 10);
    spin->setValue(5);
    grid->addWidget(edit, 0, 0);
    grid->addWidget(filledEdit, 0, 1);
    grid->addWidget(combo, 1, 0);
    grid->addWidget(spin, 1, 1);
    auto* checks = new QHBoxLayout;
    auto* c1 = new QCheckBox(QStringLiteral("止盈"));
    c1->setChecked(true);
    auto* c2 = new QCheckBox(QStringLiteral("止损"));
    auto* c3 = new QCheckBox(QStringLiteral("部分"));
    c3->setTristate(true);
    c3->setCheckState(Qt::PartiallyChecked);
    auto* r1 = new QRadioButton(QStringLiteral("红涨绿跌"));
    // Both radio buttons get the card as their parent, so they exclude each other without a button
    // group.
    r1->setChecked(true);
    auto* r2 = new QRadioButton(QStringLiteral("绿涨红跌"));
    // A braced list in a range-based for needs one element type, hence the casts to QWidget*.
    for (QWidget* w : {static_cast<QWidget*>(c1), static_cast<QWidget*>(c2), static_cast<QWidget*>(c3),
             static_cast<QWidget*>(r1), static_cast<QWidget*>(r2)})
        checks->addWidget(w);
    checks->setSpacing(18);
    checks->addStretch();
    grid->addLayout(checks, 2, 0, 1, 2);
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setRange(0, 100);
    slider->setValue(62);
    auto* progress = new QProgressBar;
    progress->setValue(45);
    grid->addWidget(slider, 3, 0);
    grid->addWidget(progress, 3, 1);
    outer->addWidget(card);

    auto* tabs = new QTabWidget;
    auto* list = new QListWidget;
    for (const char* s : {"600519 贵州茅台", "000858 五粮液", "300750 宁德时代", "601318 中国平安", "000001 平安银行",
             "600036 招商银行", "002594 比亚迪", "688981 中芯国际"})
        list->addItem(QString::fromUtf8(s));
    // A current row in the middle shows the highlight between ordinary rows.
    list->setCurrentRow(1);
    // Too low for eight rows on purpose: at 24 px or more each they need at least 192 px, so the
    // scroll bar is in the picture too.
    list->setFixedHeight(120);
    list->setFrameShape(QFrame::NoFrame);
    tabs->addTab(list, QStringLiteral("自选"));
    auto* table = new QTableWidget(4, 3);
    // itemViewsHaveRoomyRows() looks the table up by this name.
    table->setObjectName(QStringLiteral("positions"));
    table->setHorizontalHeaderLabels({QStringLiteral("名称"), QStringLiteral("现价"), QStringLiteral("涨跌幅")});
    const char* rows[][3] = {{"贵州茅台", "1,688.00", "+1.25%"}, {"宁德时代", "182.35", "-0.84%"},
                             {"中国平安", "41.20", "+0.32%"}, {"比亚迪", "246.10", "+2.10%"}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            table->setItem(r, c, new QTableWidgetItem(QString::fromUtf8(rows[r][c])));
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    table->selectRow(1);
    table->setFixedHeight(170);
    auto* tree = new QTreeWidget;
    tree->setHeaderLabel(QStringLiteral("板块"));
    auto* industry = new QTreeWidgetItem(tree, {QStringLiteral("银行")});
    // The constructor adds the item to its parent, which then owns it, so the result need not be
    // kept.
    new QTreeWidgetItem(industry, {QStringLiteral("招商银行")});
    new QTreeWidgetItem(industry, {QStringLiteral("平安银行")});
    new QTreeWidgetItem(tree, {QStringLiteral("白酒")});
    // Expands only the items that exist now, so it has to follow the last insertion.
    tree->expandAll();
    tree->setFixedHeight(150);
    auto* views = new QHBoxLayout;
    views->addWidget(table, 3);
    views->addWidget(tree, 2);
    outer->addLayout(views);
    tabs->addTab(new QWidget, QStringLiteral("持仓"));
    tabs->addTab(new QWidget, QStringLiteral("预警"));
    outer->addWidget(tabs);
    // The hint is taken once all widgets are in the layout, so the page is tall enough for each of
    // them.
    page->resize(720, page->sizeHint().height());
    return page;
}

} // namespace

class TstAppTheme : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void paletteAndSheetFollowTokens();
    void changesRestyleOpenWindows();
    void chevronImagesInTheTokensInks();
    void panelScreenshots_data();
    void panelScreenshots();
    void itemViewsHaveRoomyRows();

private:
    std::unique_ptr<test::TestEnv> m_env;
    // Its file lies in the directory of m_env. Declared after m_env, it is also destroyed first if
    // cleanup() has not done so.
    std::unique_ptr<PreferencesStore> m_store;
};

void TstAppTheme::init()
{
    m_env = std::make_unique<test::TestEnv>();
    m_store = std::make_unique<PreferencesStore>(m_env->configDir() + QStringLiteral("/preferences.json"));
    m_store->load();
    // Preferences gets a bare pointer, so m_store must live until cleanup() detaches it.
    Preferences::attach(m_store.get());
    // A fixed light brightness keeps the results independent of the desktop that the tests run on.
    Facilities::set<PlatformBrightness>(std::make_shared<FixedPlatformBrightness>(false));
    auto& tc = ThemeController::instance();
    tc.setThemeMode(ThemeMode::Light);
    tc.setScheme(ThemeScheme::Standard);
    tc.setTextScaleFactor(1.0);
    // Comes last, so the first styling already uses the values set above.
    AppTheme::instance().install();
}

void TstAppTheme::cleanup()
{
    // The theme is reset while the preferences and the test environment still exist; they are
    // taken down below in the reverse order of init().
    auto& tc = ThemeController::instance();
    tc.setThemeMode(ThemeMode::System);
    tc.setScheme(ThemeScheme::Standard);
    tc.setTextScaleFactor(1.0);
    // Detached before the store is destroyed, so no pointer to it remains.
    Preferences::attach(nullptr);
    m_store.reset();
    Facilities::remove<PlatformBrightness>();
    m_env.reset();
}

void TstAppTheme::paletteAndSheetFollowTokens()
{
    // Builds the tokens directly, so neither ThemeController nor the application's current theme
    // affects this test.
    const ThemeTokens t = ThemeTokens::make(true, ThemeScheme::Sunset, 1.25);
    const QPalette pal = paletteForTheme(t);
    QCOMPARE(pal.color(QPalette::Highlight), QColor(0xFB, 0xBF, 0x24)); // sunset primaryDark
    QCOMPARE(pal.color(QPalette::Window), t.pageBackground);
    QCOMPARE(pal.color(QPalette::Text), QColor(0xE2, 0xE8, 0xF0));
    QCOMPARE(pal.color(QPalette::PlaceholderText), QColor(0xA0, 0xAE, 0xC0));
    const QString sheet = appStyleSheet(t);
    // The sheet is searched as plain text, so the lower-case form of the colour matters.
    QVERIFY(sheet.contains(QStringLiteral("#fbbf24"))); // primary fills and focus borders
    QVERIFY(sheet.contains(QStringLiteral("border-radius: 6px"))); // sunset radiusSm
    QVERIFY(sheet.contains(QStringLiteral("font-size: 20px"))); // filled button text 16 × 1.25
    QCOMPARE(appFontForTheme(t).pixelSize(), 18); // body 14 × 1.25, rounded
}

// The style sheet's chevrons come from resources: each in the muted or disabled ink of its
// brightness, as the tokens give them, for every scheme.
void TstAppTheme::chevronImagesInTheTokensInks()
{
    for (bool dark : {false, true}) {
        for (ThemeScheme scheme : allThemeSchemes()) {
            const ThemeTokens t = ThemeTokens::make(dark, scheme);
            const QString sheet = appStyleSheet(t);
            const QString shade = dark ? QStringLiteral("dark") : QStringLiteral("light");
            // The disabled ink is not read from a token but repeated here, so a change of these
            // opacities needs new images and new numbers in this test.
            const QColor disabledInk = dark ? withOpacity(Qt::white, 0.30) : withOpacity(Qt::black, 0.26);
            for (const auto& [name, ink] : {std::pair{QStringLiteral("muted"), t.textMuted}, std::pair{QStringLiteral("off"), disabledInk}}) {
                for (const char* direction : {"down", "up"}) {
                    // The path names the direction, ink and brightness but no scheme. All schemes
                    // therefore share the images, and one with a muted ink of its own would fail
                    // here.
                    const QString path = QStringLiteral(":/tavo/style/chevron-%1-%2-%3.svg").arg(QLatin1String(direction), name, shade);
                    QVERIFY2(sheet.contains(QStringLiteral("url(%1)").arg(path)), qPrintable(path));
                    QFile f(path);
                    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(path));
                    const QString svg = QString::fromUtf8(f.readAll());
                    // The colour is compared without its alpha, which SVG keeps in a separate
                    // attribute. The next check wants that with three decimals, so an opaque ink
                    // must be written as "1.000".
                    QVERIFY2(svg.contains(QStringLiteral("stroke=\"%1\"").arg(ink.name(QColor::HexRgb))), qPrintable(path));
                    QVERIFY2(svg.contains(QStringLiteral("stroke-opacity=\"%1\"").arg(ink.alphaF(), 0, 'f', 3)), qPrintable(path));
                }
            }
        }
    }
    // A combo box draws its arrow from the resource.
    QComboBox box;
    box.addItem(QStringLiteral("x"));
    box.resize(120, 32);
    QImage img(box.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    // render() draws the widget into the image without showing a window.
    box.render(&img);
    int inked = 0;
    // Covers columns 90 to 115 and rows 8 to 23 of the 120 × 32 box: its right end, inside the
    // border and away from the text. Pixels darker than grey 200 there must belong to the arrow.
    for (int y = 8; y < 24; ++y)
        for (int x = 90; x < 116; ++x)
            inked += qGray(img.pixel(x, y)) < 200 ? 1 : 0;
    QVERIFY(inked > 0);
}

void TstAppTheme::changesRestyleOpenWindows()
{
    auto& tc = ThemeController::instance();
    QWidget window;
    auto* edit = new QLineEdit(&window);
    window.show();
    // The count runs on across tests, so only the difference from here is meaningful.
    const int before = AppTheme::instance().applyCount();
    QCOMPARE(qApp->palette().color(QPalette::Active, QPalette::Highlight), QColor(0x25, 0x63, 0xEB));

    tc.setScheme(ThemeScheme::Emerald);
    // One change of the scheme must restyle the application exactly once.
    QCOMPARE(AppTheme::instance().applyCount(), before + 1);
    QCOMPARE(qApp->palette().color(QPalette::Active, QPalette::Highlight), QColor(0x05, 0x96, 0x69));
    // The window was open before the change, so this shows that existing widgets follow and not
    // just new ones.
    QCOMPARE(window.palette().color(QPalette::Active, QPalette::Highlight), QColor(0x05, 0x96, 0x69));
    // An edit does not take the application's highlight colour: its selection is the same primary
    // at 0.14 opacity.
    QCOMPARE(edit->palette().color(QPalette::Active, QPalette::Highlight), withOpacity(QColor(0x05, 0x96, 0x69), 0.14)); // selection

    tc.setThemeMode(ThemeMode::Dark);
    QCOMPARE(qApp->palette().color(QPalette::Active, QPalette::Highlight), QColor(0x34, 0xD3, 0x99));
    QVERIFY(qApp->styleSheet().contains(QStringLiteral("#34d399")));

    tc.setTextScaleFactor(1.5);
    // 14 px body text × 1.5 = 21.
    QCOMPARE(QApplication::font().pixelSize(), 21);
    QCOMPARE(edit->font().pixelSize(), 21);

    // Nothing changed: no restyle.
    const int count = AppTheme::instance().applyCount();
    AppTheme::instance().apply();
    QCOMPARE(AppTheme::instance().applyCount(), count);

    // In system mode a change of the platform brightness shows on the next app-wide refresh.
    tc.setThemeMode(ThemeMode::System);
    // Until here the fixed brightness was light, so in system mode the dark Emerald colour
    // expected below can only come from this replacement.
    Facilities::set<PlatformBrightness>(std::make_shared<FixedPlatformBrightness>(true));
    RefreshHub::instance().refreshNow();
    QCOMPARE(qApp->palette().color(QPalette::Active, QPalette::Highlight), QColor(0x34, 0xD3, 0x99));
}

void TstAppTheme::panelScreenshots_data()
{
    QTest::addColumn<ThemeScheme>("scheme");
    QTest::addColumn<bool>("dark");
    // The row names become part of the screenshot file names, so they must be distinct and valid
    // there.
    QTest::newRow("standard-light") << ThemeScheme::Standard << false;
    QTest::newRow("standard-dark") << ThemeScheme::Standard << true;
    QTest::newRow("cyberpunk-dark") << ThemeScheme::Cyberpunk << true;
    QTest::newRow("sakura-light") << ThemeScheme::Sakura << false;
}

void TstAppTheme::panelScreenshots()
{
    QFETCH(ThemeScheme, scheme);
    QFETCH(bool, dark);
    auto& tc = ThemeController::instance();
    tc.setScheme(scheme);
    tc.setThemeMode(dark ? ThemeMode::Dark : ThemeMode::Light);
    // Built after the theme is set, because the panel takes its fonts from the tokens at
    // construction.
    std::unique_ptr<QWidget> page(buildPanel());
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    if (auto* focused = page->findChild<QLineEdit*>(QStringLiteral("focused"))) {
        // The focus frame is drawn only in an active window, so the window is activated before the
        // edit gets the focus.
        page->activateWindow();
        focused->setFocus();
    }
    // Delivers the pending focus and paint events, so that the grabbed image shows them.
    QApplication::processEvents();
    const QString path = test::screenshotPath(QStringLiteral("theme_panel_%1").arg(QString::fromLatin1(QTest::currentDataTag())));
    // Checks only that the image was written; its look is not compared with anything.
    QVERIFY(page->grab().save(path));

    QMenu menu;
    menu.addAction(QStringLiteral("加入自选"));
    menu.addAction(QStringLiteral("设置预警"));
    menu.addSeparator();
    auto* disabledAction = menu.addAction(QStringLiteral("模拟跟踪"));
    disabledAction->setEnabled(false);
    // popup() returns at once, where exec() would block the test until the menu closes.
    menu.popup(QPoint(0, 0));
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    // Highlights the first entry without a mouse, so the picture shows a selected, a normal and a
    // disabled one.
    menu.setActiveAction(menu.actions().first());
    QApplication::processEvents();
    QVERIFY(menu.grab().save(test::screenshotPath(QStringLiteral("theme_menu_%1").arg(QString::fromLatin1(QTest::currentDataTag())))));
    menu.close();
}

void TstAppTheme::itemViewsHaveRoomyRows()
{
    // Stock Qt packs list rows at the font's height; the theme gives them room and rounds the
    // highlight.
    std::unique_ptr<QWidget> page(buildPanel());
    page->show();
    // Row heights are valid only after the style sheet is applied and the views are laid out,
    // which the exposed window ensures.
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    auto* list = page->findChild<QListWidget*>();
    QVERIFY(list);
    const int row = list->visualItemRect(list->item(0)).height();
    // The bound follows the font in use: with a text height of 20 px a row must be at least 30 px
    // high.
    QVERIFY2(row >= list->fontMetrics().height() + 10, qPrintable(QString::number(row)));
    auto* table = page->findChild<QTableWidget*>(QStringLiteral("positions"));
    QVERIFY(table);
    QVERIFY(table->rowHeight(0) >= table->fontMetrics().height() + 8);
}

// The widgets, qApp's style sheet and its palette need the QApplication that this macro creates.
QTEST_MAIN(TstAppTheme)
#include "tst_app_theme.moc"
