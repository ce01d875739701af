// A screening-style page for end-to-end runs of the list-and-detail layout and the labelled
// parameter fields: a sidebar, a row of parameter fields, and a stock list beside (or above, or
// instead of) the selected stock's detail card. F2 adds a vertical fold in the middle of the
// layout, F3 a horizontal fold across the window, F4 takes them away.
//   screening_layout_host [--dark] [--traditional]
// It prints one line per event to stdout for the script that drives it:
//   READY <window id>                          the page is shown
//   STATE window=<w>x<h> w=<layout width> mode=<list|row|stacked> list=<w>x<h> gap=<n> divider=<0|1>
//                                              the arrangement once a resize or a fold has settled
//   WIDGET <name> <x> <y>                      the centre of a named widget, in screen coordinates
//   SELECTED <code>                            a row of the list was chosen
//   VALUE <field> <text>                       a field's text changed
#include "platform/facilities.h"
#include "support/e2e_host.h"
#include "support/test_env.h"
#include "text/localization.h"
#include "theme/theme_tokens.h"
#include "widgets/display_feature_overrides.h"
#include "widgets/ui/indicator_value_label.h"
#include "widgets/ui/list_detail_layout.h"

#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <functional>

using namespace tavo;
using test::emitLine;
using test::reportWidget;

namespace {

// The sidebar takes this width first and the layout gets the rest, as the margins and spacing
// between them are zero: a window 1280 wide leaves the layout 1080. The two widths in a STATE line
// differ by this amount.
constexpr int kSidebarWidth = 200;

struct Stock {
    QString code;
    QString name;
};

// Built on the first call and kept for the whole run, so the returned reference stays valid. The
// list widget is filled in this order, and a row number is used directly as an index into it;
// sorting or filtering the widget alone would select the wrong stock.
const QList<Stock>& stocks()
{
    static const QList<Stock> list = {
        {QStringLiteral("600519"), QStringLiteral("贵州茅台")}, {QStringLiteral("000858"), QStringLiteral("五粮液")},
        {QStringLiteral("000001"), QStringLiteral("平安银行")}, {QStringLiteral("600036"), QStringLiteral("招商银行")},
        {QStringLiteral("300750"), QStringLiteral("宁德时代")}, {QStringLiteral("002594"), QStringLiteral("比亚迪")},
        {QStringLiteral("601318"), QStringLiteral("中国平安")}, {QStringLiteral("600900"), QStringLiteral("长江电力")},
    };
    return list;
}

// HexArgb writes #AARRGGBB, which Qt style sheets accept, so a translucent theme colour keeps its
// alpha. The default name() would drop it.
QString styleColor(const QColor& c)
{
    return c.name(QColor::HexArgb);
}

// What the page shows for a chosen stock: its name and code and two expanded parameter rows.
QWidget* makeDetail(const Stock& stock)
{
    const ThemeTokens& t = ThemeTokens::current();
    auto* card = new QWidget;
    card->setObjectName(QStringLiteral("stockDetail"));
    card->setAttribute(Qt::WA_StyledBackground);
    // The id selector confines the background to the card. A rule without a selector would also
    // apply to the labels and fields inside it.
    card->setStyleSheet(QStringLiteral("#stockDetail { background: %1; }").arg(styleColor(t.pageBackground)));
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(24, 20, 24, 20);
    col->setSpacing(12);
    auto* title = new QLabel(localizeText(stock.name) + QStringLiteral("  ") + stock.code, card);
    title->setFont(t.titleFont(20, 600));
    title->setStyleSheet(QStringLiteral("color: %1;").arg(styleColor(t.text)));
    col->addWidget(title);

    IndicatorValueLabel::Options hold;
    hold.label = QStringLiteral("持有天数");
    hold.expanded = true;
    auto* holdField = new IndicatorValueLabel(hold, card);
    holdField->setObjectName(QStringLiteral("holdField"));
    // textChanged fires for changes made by code as well as for typing. The line calls the field
    // "hold", whereas WIDGET lines use its object name, "holdField".
    QObject::connect(holdField->input(), &QLineEdit::textChanged, card,
                     [](const QString& text) { emitLine(QStringLiteral("VALUE hold ") + text); });
    col->addWidget(holdField);

    IndicatorValueLabel::Options period;
    period.label = QStringLiteral("周期");
    period.expanded = true;
    auto* combo = new QComboBox;
    combo->addItems({localizeText(QStringLiteral("日线")), localizeText(QStringLiteral("周线"))});
    combo->setFixedHeight(32);
    period.customChild = combo;
    col->addWidget(new IndicatorValueLabel(period, card));
    // Takes up the spare height, so the rows stay together at the top of a tall card.
    col->addStretch(1);
    return card;
}

// The name serves both as the object name, which the WIDGET lines print, and as the field in the
// VALUE lines: typing 5 into an empty kdjField prints "VALUE kdjField 5". The field is returned
// without a parent and gets one when the caller adds it to a layout.
IndicatorValueLabel* makeParameter(const QString& name, const QString& label, const QString& hint, double width,
                                   KeyboardType keyboard)
{
    IndicatorValueLabel::Options o;
    o.label = label;
    o.hint = hint;
    o.fieldWidth = width;
    o.keyboardType = keyboard;
    auto* field = new IndicatorValueLabel(o);
    field->setObjectName(name);
    // Passing both strings to one arg() call substitutes them in a single pass, so a "%1" typed by
    // the user is printed as it stands.
    QObject::connect(field->input(), &QLineEdit::textChanged, field,
                     [name](const QString& text) { emitLine(QStringLiteral("VALUE %1 %2").arg(name, text)); });
    return field;
}

// Returns string literals, so the pointer never dangles. The switch has no default, which lets a
// compiler warn when a mode is added; "?" is reached only by a value outside the three cases.
const char* modeName(ListDetailArrangement::Mode mode)
{
    switch (mode) {
    case ListDetailArrangement::Mode::ListOnly: return "list";
    case ListDetailArrangement::Mode::Row: return "row";
    case ListDetailArrangement::Mode::Stacked: return "stacked";
    }
    return "?";
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TavoScreeningLayout"));
    // Locals are destroyed in reverse order. Being declared after app but before env and window,
    // this clears the facilities once the window is gone and while the QApplication still exists.
    struct ReleaseFacilities {
        ~ReleaseFacilities() { Facilities::clear(); }
    } releaseFacilities;

    QCommandLineParser args;
    args.addOption({QStringLiteral("dark"), QStringLiteral("dark appearance")});
    args.addOption({QStringLiteral("traditional"), QStringLiteral("traditional characters")});
    args.process(app);

    test::TestEnv env; // throw-away folders and secrets
    const bool dark = args.isSet(QStringLiteral("dark"));
    // Has to come before any widget is built: colours and localized texts are copied into style
    // sheets and labels as these are created, and nothing here refreshes them later.
    test::applyHostLook(dark, args.isSet(QStringLiteral("traditional")));
    const ThemeTokens& t = ThemeTokens::current();

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Tavo量化 · ") + localizeText(QStringLiteral("选股布局")));
    window.resize(1280, 800);
    auto* central = new QWidget(&window);
    central->setAutoFillBackground(true);
    auto* row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    // What lies left of the layout: the window is wider than the width the layout is given.
    auto* sidebar = new QLabel(localizeText(QStringLiteral("侧栏")), central);
    sidebar->setObjectName(QStringLiteral("sidebar"));
    sidebar->setFixedWidth(kSidebarWidth);
    sidebar->setAlignment(Qt::AlignCenter);
    sidebar->setStyleSheet(QStringLiteral("#sidebar { background: %1; color: %2; }")
                               .arg(styleColor(t.subtleSurface), styleColor(t.textMuted)));
    row->addWidget(sidebar);

    auto* column = new QWidget(central);
    auto* col = new QVBoxLayout(column);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* header = new QWidget(column);
    auto* params = new QHBoxLayout(header);
    params->setContentsMargins(16, 12, 16, 12);
    params->setSpacing(8);
    params->addWidget(makeParameter(QStringLiteral("kdjField"), QStringLiteral("KDJ.J"), QStringLiteral("J"), 50,
                                    KeyboardType::Number));
    params->addWidget(makeParameter(QStringLiteral("ratioField"), QStringLiteral("量比"), QStringLiteral("1.0"), 65,
                                    KeyboardType::Decimal));
    params->addStretch(1);
    col->addWidget(header);

    auto* list = new QListWidget;
    list->setObjectName(QStringLiteral("stockList"));
    list->setFrameShape(QFrame::NoFrame);
    for (const Stock& s : stocks())
        list->addItem(s.code + QStringLiteral("  ") + localizeText(s.name));
    // There is no detail until a row is chosen, which is why the handlers below check detail() for
    // null.
    auto* layout = new ListDetailLayout(list, nullptr, 380, column);
    layout->setObjectName(QStringLiteral("listDetail"));
    col->addWidget(layout, 1);
    row->addWidget(column, 1);
    window.setCentralWidget(central);

    // Qt passes -1 when no row is current, hence the lower bound. Moving through the list with the
    // keyboard counts as choosing, just as a click does.
    QObject::connect(list, &QListWidget::currentRowChanged, layout, [layout](int index) {
        if (index < 0 || index >= stocks().size())
            return;
        // A new card is built for each choice, so text typed into the previous card's field does
        // not carry over.
        layout->setDetail(makeDetail(stocks().at(index)));
        emitLine(QStringLiteral("SELECTED ") + stocks().at(index).code);
        // The wait gives the new card time to be laid out before its field's position is read. The
        // field is looked up when the timer fires instead of being captured, because another
        // choice may have replaced the card by then.
        QTimer::singleShot(300, layout, [layout] {
            if (QWidget* hold = layout->detail() ? layout->detail()->findChild<QWidget*>(QStringLiteral("holdField")) : nullptr)
                if (hold->isVisible())
                    reportWidget(hold->objectName(), hold, hold->rect().center());
        });
    });

    // One line once the arrangement has settled after a resize or a fold.
    auto* settle = new QTimer(&window);
    settle->setSingleShot(true);
    settle->setInterval(250);
    // Each signal restarts the 250 ms countdown: arrangements at 0, 100 and 200 ms give one report
    // at 450 ms. qOverload<> picks the start() without arguments, which keeps the interval set
    // above.
    QObject::connect(layout, &ListDetailLayout::arranged, settle, qOverload<>(&QTimer::start));
    QObject::connect(settle, &QTimer::timeout, &window, [&window, layout, list, header] {
        const ListDetailArrangement& a = layout->arrangement();
        emitLine(QStringLiteral("STATE window=%1x%2 w=%3 mode=%4 list=%5x%6 gap=%7 divider=%8")
                     .arg(window.width())
                     .arg(window.height())
                     .arg(layout->width())
                     .arg(QLatin1String(modeName(a.mode)))
                     .arg(list->width())
                     .arg(list->height())
                     .arg(std::lround(a.separation()))
                     .arg(a.hasDivider() ? 1 : 0));
        // visualItemRect is in viewport coordinates, so the viewport, not the list, is the widget
        // the point belongs to. The items exist because the list is filled with eight and none is
        // removed.
        for (int i = 0; i < 3; ++i)
            reportWidget(QStringLiteral("listRow%1").arg(i), list->viewport(), list->visualItemRect(list->item(i)).center());
        // Searching only the header finds the two parameter fields and leaves out those of the
        // detail card, whose field is reported below only while it is visible.
        for (QWidget* w : header->findChildren<IndicatorValueLabel*>())
            reportWidget(w->objectName(), w, w->rect().center());
        if (QWidget* detail = layout->detail())
            if (QWidget* hold = detail->findChild<QWidget*>(QStringLiteral("holdField")); hold && hold->isVisible())
                reportWidget(hold->objectName(), hold, hold->rect().center());
    });

    // Folds, in window coordinates.
    auto addShortcut = [&window](Qt::Key key, std::function<void()> fn) {
        auto* s = new QShortcut(QKeySequence(key), &window);
        // Application-wide context makes the keys work wherever the focus is, for example inside a
        // parameter field.
        s->setContext(Qt::ApplicationShortcut);
        QObject::connect(s, &QShortcut::activated, &window, std::move(fn));
    };
    // The layout's middle is mapped to window coordinates because the sidebar shifts it. In a
    // window 1280 wide that is 200 + 540 = 740, so the hinge covers x from 730 to 750 over the
    // full height. It is computed at the key press and does not follow a later resize.
    addShortcut(Qt::Key_F2, [&window, layout] {
        const int middle = layout->mapTo(&window, QPoint(layout->width() / 2, 0)).x();
        DisplayFeatureOverrides::instance().setValue(
            {DisplayFeature{QRectF(middle - 10, 0, 20, window.height()), DisplayFeature::Type::Hinge, DisplayFeature::Posture::Flat}});
    });
    // Spans the sidebar too, since it is as wide as the window. At a height of 800 it covers y
    // from 390 to 410.
    addShortcut(Qt::Key_F3, [&window] {
        DisplayFeatureOverrides::instance().setValue({DisplayFeature{QRectF(0, window.height() / 2 - 10, window.width(), 20),
                                                                     DisplayFeature::Type::Fold, DisplayFeature::Posture::HalfOpened}});
    });
    addShortcut(Qt::Key_F4, [] { DisplayFeatureOverrides::instance().setValue({}); });

    window.show();
    // Runs once the event loop has started and the window has had time to appear. Starting the
    // settle timer by hand makes sure that a STATE line and the widget positions follow READY even
    // if nothing is rearranged afterwards.
    QTimer::singleShot(300, &window, [&window, settle] {
        emitLine(QStringLiteral("READY %1").arg(window.winId()));
        settle->start();
    });
    return app.exec();
}
