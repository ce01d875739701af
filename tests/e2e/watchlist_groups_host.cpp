// A window with the watchlist's group tab bar over the demo watchlist, for end-to-end runs before
// the watchlist page hosts it: it starts a development server of its own, signs in with the demo
// account, loads the watchlist and its groups, shows the bar with the entries of the chosen group
// (or the empty-group view) under it, and a button that opens the single-stock page on them, whose
// "移动分组" opens the shell's move dialog. After every change on the server it loads both again.
//   watchlist_groups_host [--dark] [--traditional] [--column <width>]
// (--column: the bar as narrow as the watchlist's list column, as wide as given.)
// It prints one line per event to stdout for the script that drives it:
//   READY                      signed in, the watchlist shown
//   STATE <tabs> | <chosen>    the tabs ("name count" joined by ", ") after every load
//   WIDGET <name> <x> <y>      the centre of a named widget, in screen coordinates (the bar's
//                              widgets after every load; a dialog's or menu's parts when it opens)
//   RESULT <what> <text>       what a callback of the bar reported
#include "account/auth_service.h"
#include "net/api_client.h"
#include "platform/facilities.h"
#include "shell/ui/main_shell_pages.h"
#include "stocks/stock_item.h"
#include "stocks/ui/kline_browser_page.h"
#include "support/e2e_host.h"
#include "support/test_env.h"
#include "text/localization.h"
#include "theme/theme_tokens.h"
#include "tools/devserver/dev_server.h"
#include "tools/devserver/dev_users.h"
#include "watchlist/favorites_service.h"
#include "watchlist/ui/empty_group_view.h"
#include "watchlist/ui/group_rows.h"
#include "watchlist/ui/watchlist_group_tabs.h"
#include "widgets/ui/barrier_dialog.h"
#include "widgets/ui/confirm_dialog.h"
#include "widgets/ui/loading_overlay.h"
#include "widgets/ui/overlay_host.h"
#include "widgets/ui/page_navigator.h"
#include "widgets/ui/toast_overlay.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCommandLineParser>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

using namespace tavo;
using tavo::test::emitLine;
using tavo::test::reportWidget;

namespace {

// Every named, visible widget under root; a menu's plain actions as menuAction_<value>; the two
// buttons of a confirmation.
void reportWidgets(QWidget* root)
{
    QList<QWidget*> all = root->findChildren<QWidget*>();
    all.prepend(root);
    for (QWidget* w : all) {
        if (w->objectName().isEmpty() || !w->isVisible() || w->objectName().startsWith(QLatin1String("qt_")))
            continue;
        reportWidget(w->objectName(), w, w->rect().center());
    }
    if (auto* menu = qobject_cast<QMenu*>(root))
        for (QAction* a : menu->actions())
            if (!a->data().toString().isEmpty())
                reportWidget(QStringLiteral("menuAction_") + a->data().toString(), menu, menu->actionGeometry(a).center());
    if (auto* confirm = qobject_cast<ConfirmDialog*>(root)) {
        reportWidget(QStringLiteral("confirmDialogConfirm"), confirm->confirmButton(), confirm->confirmButton()->rect().center());
        reportWidget(QStringLiteral("confirmDialogCancel"), confirm->cancelButton(), confirm->cancelButton()->rect().center());
    }
}

// Reports the parts of every dialog and menu once it has opened (and again once what it loads
// has come).
class PopupReporter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            auto* w = qobject_cast<QWidget*>(watched);
            if (w && w->isWindow() && (qobject_cast<BarrierDialog*>(w) || qobject_cast<QMenu*>(w))) {
                QPointer<QWidget> guard(w);
                for (int ms : {450, 1100})
                    QTimer::singleShot(ms, this, [guard] {
                        if (guard && guard->isVisible())
                            reportWidgets(guard);
                    });
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

struct Host {
    QMainWindow* window = nullptr;
    QStackedWidget* stack = nullptr;
    QLabel* status = nullptr;
    WatchlistGroupTabs* bar = nullptr;
    QStackedWidget* content = nullptr;
    QLabel* list = nullptr;
    QPointer<EmptyGroupView> empty;
    QPushButton* openStock = nullptr;
    QList<WatchItem> entries;
    QList<FavoriteGroup> groups;
    QString chosen = kAllFavoritesView;
    int pending = 0;
    bool ready = false;

    QList<WatchItem> shownEntries() const
    {
        if (chosen == kAllFavoritesView)
            return entries;
        QList<WatchItem> out;
        for (const WatchItem& e : entries)
            if (e.effectiveGroup() == chosen)
                out << e;
        return out;
    }

    void show()
    {
        bar->setGroups(groups);
        bar->setEntries(int(entries.size()), entries);
        bar->setChosenGroup(chosen);
        const QList<WatchItem> shown = shownEntries();
        if (shown.isEmpty() && chosen != kAllFavoritesView) {
            delete empty.data();
            empty = new EmptyGroupView(chosen, entries, [this](const QStringList& codes) {
                emitLine(QStringLiteral("RESULT movedIn %1").arg(codes.join(QLatin1Char(','))));
            }, [this] { choose(kAllFavoritesView); });
            content->addWidget(empty);
            content->setCurrentWidget(empty);
        } else {
            QStringList lines;
            for (const WatchItem& e : shown)
                lines << QStringLiteral("%1 (%2) · %3").arg(localizeName(e.name), e.code, groupDisplayName(e.effectiveGroup()));
            list->setText(lines.join(QLatin1Char('\n')));
            content->setCurrentWidget(list);
        }
        openStock->setEnabled(!shown.isEmpty());
        QStringList tabs;
        for (const GroupTab* t : bar->tabs())
            tabs << QStringLiteral("%1 %2").arg(t->label()).arg(t->count());
        emitLine(QStringLiteral("STATE %1 | %2").arg(tabs.join(QStringLiteral(", ")), chosen));
        QTimer::singleShot(250, window, [this] {
            reportWidgets(bar);
            reportWidget(QStringLiteral("hostOpenStock"), openStock, openStock->rect().center());
            if (!ready) {
                ready = true;
                status->setText(localizeText(QStringLiteral("已登录演示账户")));
                emitLine(QStringLiteral("READY"));
            }
        });
    }

    void choose(const QString& name)
    {
        chosen = name;
        show();
    }

    // The watchlist and its groups from the server, then shown once both are in.
    void load()
    {
        pending = 2;
        bar->setLoading(true);
        FavoritesService::instance().loadFavorites({}, [this](const QList<WatchItem>& items) {
            entries = items;
            oneDone();
        });
        FavoritesService::instance().fetchGroups([this](const QList<FavoriteGroup>& g) {
            groups = g;
            oneDone();
        });
    }
    void oneDone()
    {
        if (--pending > 0)
            return;
        bar->setLoading(false);
        show();
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TavoWatchlistGroups"));
    struct ReleaseFacilities {
        ~ReleaseFacilities() { Facilities::clear(); }
    } releaseFacilities;

    QCommandLineParser args;
    args.addOption({QStringLiteral("dark"), QStringLiteral("dark appearance")});
    args.addOption({QStringLiteral("traditional"), QStringLiteral("traditional characters")});
    args.addOption({QStringLiteral("column"), QStringLiteral("the bar's width, as in the list column"), QStringLiteral("width")});
    args.process(app);

    test::TestEnv env; // throw-away folders and secrets
    test::applyHostLook(args.isSet(QStringLiteral("dark")), args.isSet(QStringLiteral("traditional")));
    // The single-stock page reaches the watchlist's move dialog through the shell's seams.
    MainShellPages::installStockScreenSeams();

    dev::DevServer::Options options = dev::DevServer::defaultOptions();
    options.logRequests = false;
    dev::DevServer server(options);
    if (!server.listen(0)) {
        std::fputs("watchlist_groups_host: the development server does not listen\n", stderr);
        return 1;
    }
    ApiClient::setBaseUrl(server.baseUrl());

    Host host;
    QMainWindow window;
    host.window = &window;
    window.setWindowTitle(QStringLiteral("Tavo量化 · ") + localizeText(QStringLiteral("自选分组")));
    window.resize(1180, 760);
    host.stack = new QStackedWidget(&window);
    auto* home = new QWidget;
    home->setAutoFillBackground(true);
    auto* col = new QVBoxLayout(home);
    col->setContentsMargins(0, 0, 0, 16);
    col->setSpacing(10);
    host.status = new QLabel(localizeText(QStringLiteral("正在登录演示账户…")), home);
    host.status->setObjectName(QStringLiteral("hostStatus"));
    host.status->setContentsMargins(16, 10, 16, 0);
    col->addWidget(host.status);

    WatchlistGroupTabsCallbacks callbacks;
    callbacks.select = [&host](const QString& name) { host.choose(name); };
    callbacks.groupCreated = [](const QString& name, const QStringList& codes) {
        emitLine(QStringLiteral("RESULT created %1 %2").arg(name, codes.join(QLatin1Char(','))));
    };
    callbacks.groupRenamed = [&host](const QString& from, const QString& to) {
        emitLine(QStringLiteral("RESULT renamed %1>%2").arg(from, to));
        if (host.chosen == from)
            host.chosen = to;
    };
    callbacks.groupDeleted = [&host](const QString& name) {
        emitLine(QStringLiteral("RESULT deleted %1").arg(name));
        if (host.chosen == name)
            host.chosen = kAllFavoritesView;
    };
    callbacks.stocksMovedIn = [](const QString& group, const QStringList& codes) {
        emitLine(QStringLiteral("RESULT movedIn %1 %2").arg(group, codes.join(QLatin1Char(','))));
    };
    callbacks.reload = [&host] { host.load(); };
    host.bar = new WatchlistGroupTabs(callbacks, home);
    if (const int column = args.value(QStringLiteral("column")).toInt(); column > 0) {
        host.bar->setFixedWidth(column);
        col->addWidget(host.bar, 0, Qt::AlignLeft);
    } else {
        col->addWidget(host.bar);
    }

    host.content = new QStackedWidget(home);
    host.list = new QLabel(home);
    host.list->setObjectName(QStringLiteral("hostEntries"));
    host.list->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    host.list->setContentsMargins(20, 6, 20, 6);
    host.list->setFont(ThemeTokens::current().bodyFont(14));
    host.content->addWidget(host.list);
    col->addWidget(host.content, 1);
    host.openStock = new QPushButton(localizeText(QStringLiteral("打开个股页")), home);
    host.openStock->setObjectName(QStringLiteral("hostOpenStock"));
    host.openStock->setMinimumSize(200, 38);
    host.openStock->setAutoDefault(false);
    col->addWidget(host.openStock, 0, Qt::AlignHCenter);
    host.stack->addWidget(home);
    window.setCentralWidget(host.stack);

    // Full pages go over the home page; popping one goes back to it.
    PageNavigator::install(&window, PageNavigator::Host{
        [&host](QWidget* page) {
            host.stack->addWidget(page);
            host.stack->setCurrentWidget(page);
            QPointer<QWidget> guard(page);
            QTimer::singleShot(1500, host.window, [guard] {
                if (guard)
                    reportWidgets(guard);
            });
        },
        [&host](QWidget* page) {
            host.stack->removeWidget(page);
            page->deleteLater();
            host.load();
        },
        [] {}});
    QObject::connect(host.openStock, &QPushButton::clicked, &window, [&host] {
        KlineBrowserParams params;
        for (const WatchItem& e : host.shownEntries())
            params.stocks << StockItem::fromWatchItem(e);
        showKlineBrowserPage(host.window, params);
    });
    // Whatever changed the groups on the server, the window shows it next.
    QObject::connect(&server, &dev::DevServer::requestServed, &window,
                     [&host](const QString&, const QString& path, const nlohmann::ordered_json&) {
                         static const QStringList changing = {QStringLiteral("app/favorite/move"), QStringLiteral("app/favorite/group"),
                                                              QStringLiteral("app/favorite/group/rename")};
                         if (host.ready && (changing.contains(path)))
                             QTimer::singleShot(700, host.window, [&host] { host.load(); });
                     });
    auto* reporter = new PopupReporter(&app);
    app.installEventFilter(reporter);

    window.show();
    setOverlayHostWindow(&window);
    ToastOverlay::instance().install(LoadingOverlay::presenter());

    AuthService::loginWithPassword(dev::DevUsers::demoPhone(), dev::DevUsers::demoPassword(), false,
                                   [&](std::optional<QString> token) {
        if (!token) {
            host.status->setText(localizeText(QStringLiteral("登录失败")));
            emitLine(QStringLiteral("FAILED sign-in"));
            return;
        }
        host.load();
    });
    const int rc = app.exec();
    ApiClient::instance().resetForTests();
    return rc;
}
