// A window for end-to-end runs of the desktop strategy screening page: it starts a development
// server of its own, signs in with the demo account, loads the strategy schema and the tag
// guides, and opens the real strategy editor page on the demo account's first strategy, whose
// "保存并选股" pushes the screening page over it. Pages are stacked in the window as the app's
// navigator stacks them.
//   desktop_screening_host [--dark] [--traditional] [--create]
// With --create the demo account has no strategies and the window opens on the screening page,
// whose 新建策略 opens the editor page on a new strategy.
// It prints one line per event to stdout for the script that drives it:
//   READY                               signed in, the editor page shown
//   PAGE <class>                        the page on top changed
//   SCAN sid=<sid> klt=<period> scope=<pool>
//                                       the server answered a screening run
//   WIDGET <name> <x> <y>               the centre of a named widget in screen coordinates, every
//                                       300 ms while it is visible: saveAndScreen (the editor's
//                                       own "保存并选股"), rowDuplicate (the copy icon of the
//                                       first buy row), filterButton, drawerTag2, drawerIndustry,
//                                       drawerConfirm, searchInput, card0 .. card2, editConditions;
//                                       and for the backtest of a card's stock, on whatever is on
//                                       top: actionBacktest (the action sheet's 策略回测), applyRow0 ..
//                                       applyRow2 (the apply-strategy sheet), tabPerformance,
//                                       tabReview, tabTrades (only with results), legend0,
//                                       reviewChart, tradeRow0, reason0, tradeChip (the review
//                                       strip's chip of the hovered bar's trade); for the form
//                                       editor: cardCreate (the page's 新建策略), addCondition
//                                       and clearBuy (the buy set's 添加条件 and 清空), trialChip,
//                                       saveOnly, pageBack, templatesTab and template0 (the
//                                       add-condition dialog), confirmButton (a confirmation),
//                                       trialHit0 (the trial result's first hit); guidePrimary,
//                                       guideBack and guideClose of the builder tutorial
//   GUIDE <n> <title>                   the builder tutorial shows page n (from 1)
//   GUIDE closed                        the tutorial went
#include "account/auth_service.h"
#include "backtest/ui/backtest_trade_list.h"
#include "backtest/ui/result_tab_bar.h"
#include "charts/ui/equity_curve_chart.h"
#include "config/tag_guides.h"
#include "net/api_client.h"
#include "platform/facilities.h"
#include "screening/ui/custom_strategy_screening_page.h"
#include "screening/ui/industry_filter_field.h"
#include "screening/ui/strategy_filter_drawer.h"
#include "screening/ui/strategy_hit_card_list.h"
#include "shell/ui/main_shell_pages.h"
#include "store/preferences.h"
#include "store/preferences_store.h"
#include "strategy/editor/strategy_editor_seams.h"
#include "strategy/editor/ui/strategy_builder_guide.h"
#include "strategy/editor/ui/strategy_editor_page.h"
#include "strategy/model/strategy_service.h"
#include "strategy/conditions/ui/add_condition_dialog.h"
#include "strategy/conditions/ui/condition_tab_bar.h"
#include "strategy/conditions/ui/condition_template_card.h"
#include "strategy/ui/apply_strategy_sheet.h"
#include "support/e2e_host.h"
#include "support/test_env.h"
#include "text/localization.h"
#include "tools/devserver/dev_screening.h"
#include "tools/devserver/dev_server.h"
#include "tools/devserver/dev_strategies.h"
#include "tools/devserver/dev_users.h"
#include "widgets/ui/confirm_dialog.h"
#include "widgets/ui/gradient_button.h"
#include "widgets/ui/loading_overlay.h"
#include "widgets/ui/overlay_host.h"
#include "widgets/ui/page_navigator.h"
#include "widgets/ui/signal_tag_hover_chip.h"
#include "widgets/ui/toast_overlay.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QStackedWidget>
#include <QTimer>
#include <nlohmann/json.hpp>

using namespace tavo;
using test::emitLine;
using test::reportWidget;

namespace {

void reportIfVisible(const QString& name, QWidget* w)
{
    if (w && w->isVisible())
        reportWidget(name, w, w->rect().center());
}

// Every visible widget of a kind or a name, in any window (the sheets are windows of their own).
template <typename T>
QList<T*> visibleWidgets(const QString& name = {})
{
    QList<T*> out;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        QList<T*> found = top->findChildren<T*>(name);
        if (auto* self = qobject_cast<T*>(top); self && (name.isEmpty() || top->objectName() == name))
            found.prepend(self);
        for (T* w : found)
            if (w->isVisible())
                out.append(w);
    }
    return out;
}

void reportFirst(const QString& name, const QList<QWidget*>& widgets)
{
    if (!widgets.isEmpty())
        reportWidget(name, widgets.first(), widgets.first()->rect().center());
}

// The stock action sheet, the apply-strategy sheet and the editor page's backtest results.
void reportBacktestWalk()
{
    reportFirst(QStringLiteral("actionBacktest"), visibleWidgets<QWidget>(QStringLiteral("stockActionLine_backtest")));
    const QList<ApplyStrategyRow*> rows = visibleWidgets<ApplyStrategyRow>();
    for (int i = 0; i < std::min<qsizetype>(3, rows.size()); ++i)
        reportWidget(QStringLiteral("applyRow%1").arg(i), rows.at(i), rows.at(i)->rect().center());
    for (ResultTabBar* bar : visibleWidgets<ResultTabBar>()) {
        reportWidget(QStringLiteral("tabPerformance"), bar, bar->tabRect(ResultTab::Performance).center().toPoint());
        reportWidget(QStringLiteral("tabReview"), bar, bar->tabRect(ResultTab::KlineReview).center().toPoint());
        reportWidget(QStringLiteral("tabTrades"), bar, bar->tabRect(ResultTab::Trades).center().toPoint());
    }
    for (EquityCurveChart* chart : visibleWidgets<EquityCurveChart>())
        for (QWidget* chip : chart->legendChips())
            if (chip->isVisible()) {
                reportWidget(QStringLiteral("legend0"), chip, chip->rect().center());
                break;
            }
    reportFirst(QStringLiteral("reviewChart"), visibleWidgets<QWidget>(QStringLiteral("reviewChartBox")));
    for (BacktestTradeList* list : visibleWidgets<BacktestTradeList>()) {
        if (!list->rowsViewport()->isVisible() || list->rowCount() == 0)
            continue;
        // Off the first row's chip and texts, as a finger taps a row.
        const QRect row = list->rowRect(0);
        reportWidget(QStringLiteral("tradeRow0"), list->rowsViewport(), QPoint(row.left() + row.width() * 55 / 100, row.center().y()));
        if (const std::optional<QRect> chip = list->reasonChipRect(0))
            reportWidget(QStringLiteral("reason0"), list->rowsViewport(), chip->center());
        break;
    }
    // The strip's trade chip: the bar under the pointer (or the last one) holds a trade.
    reportFirst(QStringLiteral("tradeChip"), visibleWidgets<QWidget>(QStringLiteral("ReviewTradeChip")));
}

// The dialogs the form editor opens, on whatever is on top.
void reportEditorDialogs()
{
    for (AddConditionDialog* d : visibleWidgets<AddConditionDialog>()) {
        ConditionTabBar* tabs = d->tabBar();
        reportWidget(QStringLiteral("templatesTab"), tabs, tabs->segmentRect(AddConditionDialog::TemplatesTab).center().toPoint());
        if (!d->templateCards().isEmpty() && d->templateCards().first()->isVisible())
            reportIfVisible(QStringLiteral("template0"), d->templateCards().first());
    }
    for (ConfirmDialog* d : visibleWidgets<ConfirmDialog>())
        reportIfVisible(QStringLiteral("confirmButton"), d->confirmButton());
    reportFirst(QStringLiteral("trialHit0"), visibleWidgets<QWidget>(QStringLiteral("trialHitRow")));
    for (StrategyBuilderGuide* g : visibleWidgets<StrategyBuilderGuide>()) {
        reportIfVisible(QStringLiteral("guidePrimary"), g->primaryButton());
        reportIfVisible(QStringLiteral("guideBack"), g->backButton());
        reportIfVisible(QStringLiteral("guideClose"), g->closeButton());
    }
}

// A GUIDE line whenever the tutorial's page changes, opens or closes.
class GuideWatch {
public:
    void poll()
    {
        const QList<StrategyBuilderGuide*> shown = visibleWidgets<StrategyBuilderGuide>();
        QString now;
        if (!shown.isEmpty())
            now = QStringLiteral("%1 %2").arg(shown.first()->step() + 1).arg(shown.first()->titleLabel()->text());
        else if (!m_last.isEmpty())
            now = QStringLiteral("closed");
        if (now == m_last)
            return;
        m_last = now;
        emitLine(QStringLiteral("GUIDE ") + now);
    }

private:
    QString m_last;
};

class PageStack : public QStackedWidget {
public:
    explicit PageStack(QWidget* parent) : QStackedWidget(parent)
    {
        PageNavigator::install(this, {[this](QWidget* page) { push(page); }, [this](QWidget* page) { pop(page); }, {}});
        connect(this, &QStackedWidget::currentChanged, this, [this] {
            if (QWidget* w = currentWidget())
                emitLine(QStringLiteral("PAGE ") + QString::fromLatin1(w->metaObject()->className()).remove(QStringLiteral("tavo::")));
        });
        m_poll.setInterval(300);
        connect(&m_poll, &QTimer::timeout, this, [this] { poll(); });
        m_poll.start();
    }

private:
    void push(QWidget* page)
    {
        addWidget(page);
        setCurrentWidget(page);
    }
    void pop(QWidget* page)
    {
        removeWidget(page);
        page->deleteLater();
    }
    void poll()
    {
        reportBacktestWalk();
        reportEditorDialogs();
        m_guide.poll();
        QWidget* top = currentWidget();
        if (auto* editor = qobject_cast<StrategyEditorPage*>(top)) {
            reportIfVisible(QStringLiteral("saveAndScreen"), editor->findChild<QWidget*>(QStringLiteral("saveAndContinueButton")));
            reportIfVisible(QStringLiteral("saveOnly"), editor->findChild<QWidget*>(QStringLiteral("saveOnlyButton")));
            reportIfVisible(QStringLiteral("trialChip"), editor->findChild<QWidget*>(QStringLiteral("trialChip")));
            reportIfVisible(QStringLiteral("pageBack"), editor->findChild<QWidget*>(QStringLiteral("editorPageBack")));
            // The copy icon of the first buy row, painted in its header 87 left of its right edge.
            if (QWidget* buy = editor->findChild<QWidget*>(QStringLiteral("formRuleSet_buy"))) {
                if (QWidget* row = buy->findChild<QWidget*>(QStringLiteral("conditionRowCard")); row && row->isVisible())
                    reportWidget(QStringLiteral("rowDuplicate"), row, QPoint(row->width() - 87, 24));
                reportIfVisible(QStringLiteral("addCondition"), buy->findChild<QWidget*>(QStringLiteral("groupAddCondition")));
                reportIfVisible(QStringLiteral("clearBuy"), buy->findChild<QWidget*>(QStringLiteral("ruleSetClear")));
            }
            return;
        }
        auto* page = qobject_cast<CustomStrategyScreeningPage*>(top);
        if (!page)
            return;
        reportIfVisible(QStringLiteral("filterButton"), page->filterButton());
        reportIfVisible(QStringLiteral("searchInput"), page->searchInput());
        reportIfVisible(QStringLiteral("editConditions"), page->cardEditButton());
        reportIfVisible(QStringLiteral("cardCreate"), page->cardCreateButton());
        if (page->drawer()->isOpen()) {
            const auto& chips = page->drawerTagChips();
            if (chips.size() > 1)
                reportIfVisible(QStringLiteral("drawerTag2"), chips.at(1));
            reportIfVisible(QStringLiteral("drawerIndustry"), page->drawerIndustryField());
            reportIfVisible(QStringLiteral("drawerConfirm"), page->drawer()->confirmButton());
        }
        StrategyHitCardList* cards = page->cardList();
        if (cards->isVisible())
            for (int i = 0; i < std::min(3, cards->count()); ++i)
                reportWidget(QStringLiteral("card%1").arg(i), cards->viewport(), cards->cardRect(i).center().toPoint());
    }

    QTimer m_poll;
    GuideWatch m_guide;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TavoDesktopScreening"));
    struct ReleaseFacilities {
        ~ReleaseFacilities() { Facilities::clear(); }
    } releaseFacilities;

    QCommandLineParser args;
    args.addOption({QStringLiteral("dark"), QStringLiteral("dark appearance")});
    args.addOption({QStringLiteral("traditional"), QStringLiteral("traditional characters")});
    args.addOption({QStringLiteral("create"), QStringLiteral("no strategies; opens on the screening page")});
    args.process(app);

    test::TestEnv env; // throw-away folders and secrets
    // A fresh profile's preferences, as the app's start-up attaches them (the form editor's
    // one-time tutorial reads its flag there).
    Preferences::attach(PreferencesStore::openDefault());
    test::applyHostLook(args.isSet(QStringLiteral("dark")), args.isSet(QStringLiteral("traditional")));

    dev::DevServer::Options options = dev::DevServer::defaultOptions();
    options.logRequests = false;
    dev::DevServer server(options);
    if (!server.listen(0)) {
        std::fputs("desktop_screening_host: the development server does not listen\n", stderr);
        return 1;
    }
    ApiClient::setBaseUrl(server.baseUrl());
    // A full-market answer, so that the filters and the search have hits of every kind to narrow.
    dev::setDevScanSize(server, 600);
    const bool create = args.isSet(QStringLiteral("create"));
    if (create)
        server.strategies().seed(server.users().ensureDemo().id, QStringLiteral("none"));
    QObject::connect(&server, &dev::DevServer::requestServed, &app, [](const QString&, const QString& path, const Json& body) {
        if (path != QLatin1String("strategy/scan") || !body.is_object())
            return;
        emitLine(QStringLiteral("SCAN sid=%1 klt=%2 scope=%3")
                     .arg(body.value("sid", qint64(0)))
                     .arg(QString::fromStdString(body.value("klt", std::string())), QString::fromStdString(body.value("scope", std::string()))));
    });

    // The pages and seams of the app's start-up.
    installStrategyEditorSeams();
    MainShellPages::instance();

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Tavo量化 · ") + localizeText(QStringLiteral("策略选股")));
    window.resize(1440, 860);
    auto* stack = new PageStack(&window);
    window.setCentralWidget(stack);
    window.show();
    setOverlayHostWindow(&window);
    ToastOverlay::instance().install(LoadingOverlay::presenter());

    AuthService::loginWithPassword(dev::DevUsers::demoPhone(), dev::DevUsers::demoPassword(), false,
                                   [&](std::optional<QString> token) {
        if (!token) {
            emitLine(QStringLiteral("FAILED sign-in"));
            return;
        }
        auto pending = std::make_shared<int>(2);
        auto oneDone = [&, pending] {
            if (--*pending > 0)
                return;
            if (create) {
                PageNavigator::push(new CustomStrategyScreeningPage(0));
                emitLine(QStringLiteral("READY"));
                return;
            }
            StrategyService().fetchStrategies(&window, [](QList<StrategyRecord> list) {
                if (list.isEmpty()) {
                    emitLine(QStringLiteral("FAILED no strategies"));
                    return;
                }
                StrategyEditorPageConfig c;
                c.strategy = list.first();
                c.startEditing = true;
                PageNavigator::push(new StrategyEditorPage(c));
                emitLine(QStringLiteral("READY"));
            });
        };
        StrategyService::fetchSchema(&window, [oneDone](bool) { oneDone(); });
        refreshTagGuides([oneDone](const QList<TagGuide>&) { oneDone(); });
    });
    const int rc = app.exec();
    ApiClient::instance().resetForTests();
    return rc;
}
