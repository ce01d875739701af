// A window for end-to-end runs of the canvas editor's block rows: it starts a development server
// of its own, signs in with the demo account, seeds the "editor" strategy set and opens the canvas
// editor on its "三层条件组" (groups three deep). It prints one line per event to stdout for the
// script that drives it:
//   READY                       the editor is shown
//   TREE <nodes>                the buy tree after every change, in pre-order: ids, a group's
//                               children in brackets
//   ROW <n> <id> <labels>       each row of the buy tree after every change (n counted in
//                               pre-order from 0), its blocks' labels joined by "|"
//   DRAG 0|1                    a drag of the canvas began or ended
//   WIDGET <name> <x> <y>       every 300 ms, a point of each named widget that can be seen:
//                               addRow (the root's 条件行), row<n>Field, row<n>Palette,
//                               row<n>Grip (the body's corner, where a row is picked up),
//                               row<n>Slot<k>, row<n>Block<k>, group_<id> (a nested group's label),
//                               groupChip_<id> (its logic chip); in the block palette:
//                               paletteCategory<i>, paletteComponent<i>, paletteConstant<v>,
//                               paletteNumberField, paletteDone
#include "account/auth_service.h"
#include "config/tag_guides.h"
#include "net/api_client.h"
#include "platform/facilities.h"
#include "shell/ui/main_shell_pages.h"
#include "strategy/editor/strategy_editor_seams.h"
#include "strategy/editor/strategy_editor_state.h"
#include "strategy/editor/ui/builder_sheet.h"
#include "strategy/editor/ui/strategy_editor_view.h"
#include "strategy/model/strategy_service.h"
#include "support/e2e_host.h"
#include "support/test_env.h"
#include "tools/devserver/dev_server.h"
#include "tools/devserver/dev_strategies.h"
#include "tools/devserver/dev_users.h"
#include "widgets/ui/loading_overlay.h"
#include "widgets/ui/overlay_host.h"
#include "widgets/ui/toast_overlay.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>

using namespace tavo;
using test::emitLine;
using test::reportWidget;

namespace {

bool seen(const QWidget* w)
{
    return w && w->isVisible() && !w->visibleRegion().isEmpty();
}

void report(const QString& name, const QWidget* w, std::optional<QPoint> at = std::nullopt)
{
    if (seen(w))
        reportWidget(name, w, at.value_or(w->rect().center()));
}

void collectRows(const ConditionNodePtr& node, QList<ConditionLeafPtr>& rows, QList<LogicGroupPtr>& groups, QString& tree)
{
    if (auto leaf = std::dynamic_pointer_cast<ConditionLeaf>(node)) {
        rows << leaf;
        tree += leaf->id + QLatin1Char(' ');
    } else if (auto group = std::dynamic_pointer_cast<LogicGroup>(node)) {
        groups << group;
        tree += group->id + QStringLiteral(" [ ");
        for (const ConditionNodePtr& child : group->children)
            collectRows(child, rows, groups, tree);
        tree += QStringLiteral("] ");
    }
}

void printTree(StrategyEditorState* state)
{
    QList<ConditionLeafPtr> rows;
    QList<LogicGroupPtr> groups;
    QString tree;
    collectRows(state->trees.buy, rows, groups, tree);
    emitLine(QStringLiteral("TREE ") + tree.trimmed());
    for (int i = 0; i < rows.size(); ++i) {
        QStringList labels;
        for (const ConditionToken& t : rows.at(i)->tokens)
            labels << t.label;
        emitLine(QStringLiteral("ROW %1 %2 %3").arg(i).arg(rows.at(i)->id, labels.join(QLatin1Char('|'))));
    }
}

void poll(StrategyEditorView* view)
{
    StrategyEditorState* state = view->state();
    QList<ConditionLeafPtr> rows;
    QList<LogicGroupPtr> groups;
    QString tree;
    collectRows(state->trees.buy, rows, groups, tree);
    if (CanvasGroupView* root = view->groupViewFor(state->trees.buy.get()))
        report(QStringLiteral("addRow"), root->addRowButton());
    for (int i = 0; i < rows.size(); ++i) {
        ExpressionRowEditor* e = view->rowEditorFor(rows.at(i).get());
        if (!e)
            continue;
        const QString n = QStringLiteral("row%1").arg(i);
        report(n + QStringLiteral("Field"), e->typingField());
        report(n + QStringLiteral("Palette"), e->paletteButton());
        report(n + QStringLiteral("Grip"), e, e->body()->geometry().topLeft() + QPoint(5, 5));
        for (int k = 0; k < e->dropSlots().size(); ++k)
            report(n + QStringLiteral("Slot%1").arg(k), e->dropSlots().at(k));
        for (int k = 0; k < e->blocks().size(); ++k)
            report(n + QStringLiteral("Block%1").arg(k), e->blocks().at(k), QPoint(8, e->blocks().at(k)->height() / 2));
    }
    for (const LogicGroupPtr& g : groups) {
        CanvasGroupView* v = view->groupViewFor(g.get());
        if (!v)
            continue;
        if (v->isNested())
            report(QStringLiteral("group_") + g->id, v->label());
        report(QStringLiteral("groupChip_") + g->id, v->logicChip());
    }
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<BuilderSheetDialog*>(top);
        if (!dialog || !dialog->isVisible() || !dialog->sheet()->content())
            continue;
        for (QWidget* w : dialog->sheet()->content()->findChildren<QWidget*>())
            if (w->objectName().startsWith(QLatin1String("palette")))
                report(w->objectName(), w);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TavoCanvasRows"));
    struct ReleaseFacilities {
        ~ReleaseFacilities() { Facilities::clear(); }
    } releaseFacilities;

    QCommandLineParser args;
    args.addOption({QStringLiteral("dark"), QStringLiteral("dark appearance")});
    args.process(app);

    test::TestEnv env;
    test::applyHostLook(args.isSet(QStringLiteral("dark")), false);

    dev::DevServer::Options options = dev::DevServer::defaultOptions();
    options.logRequests = false;
    dev::DevServer server(options);
    if (!server.listen(0)) {
        std::fputs("canvas_rows_host: the development server does not listen\n", stderr);
        return 1;
    }
    ApiClient::setBaseUrl(server.baseUrl());
    installStrategyEditorSeams();
    MainShellPages::instance();

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Tavo量化 · 画布条件行"));
    window.resize(1440, 860);
    window.show();
    setOverlayHostWindow(&window);
    ToastOverlay::instance().install(LoadingOverlay::presenter());
    QPointer<StrategyEditorView> view;
    QTimer timer;
    timer.setInterval(300);
    QObject::connect(&timer, &QTimer::timeout, &window, [&view] {
        if (view)
            poll(view);
    });
    QObject::connect(&editorDragActive(), &ChangeNotifier::changed, &window,
                     [] { emitLine(QStringLiteral("DRAG %1").arg(editorDragActive().value() ? 1 : 0)); });

    const qint64 userId = server.users().ensureDemo().id;
    server.strategies().seed(userId, QStringLiteral("editor"));
    AuthService::loginWithPassword(dev::DevUsers::demoPhone(), dev::DevUsers::demoPassword(), false, [&](std::optional<QString> token) {
        if (!token) {
            emitLine(QStringLiteral("FAILED sign-in"));
            return;
        }
        StrategyService::fetchSchema(&window, [&](bool) {
            StrategyService().fetchStrategies(&window, [&](QList<StrategyRecord> list) {
                for (const StrategyRecord& r : list) {
                    if (r.name != QStringLiteral("三层条件组"))
                        continue;
                    StrategyEditorViewConfig c;
                    c.strategy = r;
                    view = new StrategyEditorView(c);
                    window.setCentralWidget(view);
                    QObject::connect(view->state(), &EditorStateBase::changed, view, [&view] {
                        if (view)
                            printTree(view->state());
                    });
                    printTree(view->state());
                    timer.start();
                    emitLine(QStringLiteral("READY"));
                    return;
                }
                emitLine(QStringLiteral("FAILED no 三层条件组"));
            });
        });
    });
    const int rc = app.exec();
    ApiClient::instance().resetForTests();
    return rc;
}
