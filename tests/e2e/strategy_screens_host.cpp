// A window that opens the strategy screens one by one, for end-to-end runs before the strategy
// editor hosts them: it starts a development server of its own, signs in with the demo account,
// loads the strategy schema and the tag guides, then offers one button per screen (the picker
// sheets, the add-condition dialog, the component sheet) and shows what the screen handed back.
//   strategy_screens_host [--dark] [--traditional] [--tag-guides reordered] [--schema extra-category]
// It prints one line per event to stdout for the script that drives it:
//   READY                                     signed in, every button usable
//   WIDGET <name> <x> <y>                     the centre of a named widget, in screen coordinates
//                                             (when a sheet opens, when what it shows changes and
//                                             when it scrolls; parts scrolled out of view are left out);
//                                             painted parts too: indicatorRow<i> and
//                                             indicatorCode_<code> of a list, conditionTab<i>
//   RESULT <screen> <text>                    what a screen handed back ("none" when closed)
// A new screen is one more entry in screens() below.
#include "account/auth_service.h"
#include "config/tag_guides.h"
#include "net/api_client.h"
#include "platform/facilities.h"
#include "strategy/conditions/ui/add_condition_dialog.h"
#include "strategy/conditions/ui/component_sheet.h"
#include "strategy/conditions/ui/condition_pickers.h"
#include "strategy/conditions/ui/condition_tab_bar.h"
#include "strategy/conditions/ui/indicator_list_view.h"
#include "strategy/model/formula_text.h"
#include "strategy/model/strategy_service.h"
#include "support/e2e_host.h"
#include "support/test_env.h"
#include "text/localization.h"
#include "theme/theme_tokens.h"
#include "tools/devserver/dev_server.h"
#include "tools/devserver/dev_users.h"
#include "widgets/ui/adaptive_sheet_frame.h"
#include "widgets/ui/loading_overlay.h"
#include "widgets/ui/overlay_host.h"
#include "widgets/ui/toast_overlay.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>
#include <functional>

using namespace tavo;
using test::emitLine;
using test::reportWidget;

namespace {

// Every named, visible widget under root; the painted parts too: the rows of an indicator list in
// view (by place and by code) and the segments of a tab bar.
void reportWidgets(QWidget* root)
{
    QList<QWidget*> all = root->findChildren<QWidget*>();
    all.prepend(root);
    for (QWidget* w : all) {
        if (w->objectName().isEmpty() || !w->isVisible() || w->objectName().startsWith(QLatin1String("qt_")))
            continue;
        // Where it can be clicked: the part not scrolled out of view.
        const QRegion shown = w->visibleRegion();
        if (shown.isEmpty())
            continue;
        reportWidget(w->objectName(), w, shown.boundingRect().center());
        if (auto* list = qobject_cast<IndicatorListView*>(w)) {
            for (int i = 0; i < int(list->entries().size()); ++i) {
                const QRect row = list->rowRect(i);
                if (!list->viewport()->rect().contains(row.center()))
                    continue;
                if (i < 3)
                    reportWidget(QStringLiteral("indicatorRow%1").arg(i), list->viewport(), row.center());
                reportWidget(QStringLiteral("indicatorCode_") + list->entries().at(i).value, list->viewport(), row.center());
            }
        }
        if (auto* tabs = qobject_cast<ConditionTabBar*>(w))
            for (int i = 0; i < 2; ++i)
                reportWidget(QStringLiteral("conditionTab%1").arg(i), tabs, tabs->segmentRect(i).center().toPoint());
    }
}

// One token as the script reads it: value, then shift and the counts where they are set.
QString tokenText(const ConditionToken& t)
{
    QString s = tokenTypeName(t.type) + QLatin1Char(':') + t.value;
    if (t.shift > 0)
        s += QStringLiteral("@%1").arg(t.shift);
    if (t.tagMask > 0)
        s += QStringLiteral("#%1").arg(t.tagMask);
    if (t.value == QLatin1String("DvHistory"))
        s += QStringLiteral("/%1%2").arg(t.dvDays).arg(t.dvOp);
    return s;
}

// What the screens need from the window around them.
struct Host {
    QMainWindow* window = nullptr;
    QLabel* result = nullptr;
    bool dark = false;
    QColor accent = QColor::fromRgb(0xFF448AFF);

    PickerContext pickerContext() const { return PickerContext{window, accent, dark}; }

    // Shows the text under the buttons and prints it for the script.
    void show(const QString& screen, const QString& text) const
    {
        result->setText(localizeText(QStringLiteral("结果")) + QStringLiteral(" · ") + screen + QStringLiteral(": ") + text);
        emitLine(QStringLiteral("RESULT %1 %2").arg(screen, text));
    }

    // Once the sheet has opened and laid out, where its parts are; again whenever a list in it
    // takes new rows (the parts above it may have come or gone).
    void reportWhenShown(QWidget* sheet) const
    {
        QPointer<QWidget> guard(sheet);
        auto report = [guard] {
            QTimer::singleShot(450, guard, [guard] {
                if (guard)
                    reportWidgets(guard);
            });
        };
        report();
        for (IndicatorListView* list : sheet->findChildren<IndicatorListView*>())
            QObject::connect(list->model(), &QAbstractItemModel::modelReset, sheet, report);
        for (QScrollBar* bar : sheet->findChildren<QScrollBar*>())
            QObject::connect(bar, &QScrollBar::valueChanged, sheet, report);
        if (auto* dialog = sheet->findChild<AddConditionDialog*>())
            QObject::connect(dialog, &AddConditionDialog::contentChanged, sheet, report);
        if (auto* component = sheet->findChild<ComponentSheet*>())
            QObject::connect(component, &ComponentSheet::contentChanged, sheet, report);
    }
};

struct Screen {
    QString name;   // the button's object name and the RESULT key
    QString title;  // the button's text (simplified Chinese)
    std::function<void(const Host&)> open;
};

QList<Screen> screens()
{
    return {
        {QStringLiteral("tags"), QStringLiteral("异动标签选择"),
         [](const Host& host) {
             auto* sheet = ConditionPickers::pickSignalTags(host.pickerContext(), 1, 0, [host](std::optional<SignalTagChoice> c) {
                 host.show(QStringLiteral("tags"), c ? QStringLiteral("mask=%1 label=%2 shift=%3").arg(c->mask).arg(c->label).arg(c->shift)
                                                    : QStringLiteral("none"));
             });
             host.reportWhenShown(sheet);
         }},
        {QStringLiteral("number"), QStringLiteral("数值输入"),
         [](const Host& host) {
             NumberInputRequest request{QStringLiteral("设置倍数"), QStringLiteral("2.0"),
                                        {QStringLiteral("1.2"), QStringLiteral("1.5"), QStringLiteral("1.8"), QStringLiteral("2.0"),
                                         QStringLiteral("2.5"), QStringLiteral("3.0")},
                                        QStringLiteral("倍")};
             auto* sheet = ConditionPickers::inputNumber(host.pickerContext(), request, [host](std::optional<QString> text) {
                 host.show(QStringLiteral("number"), text ? QStringLiteral("text=%1").arg(*text) : QStringLiteral("none"));
             });
             host.reportWhenShown(sheet);
         }},
        {QStringLiteral("indicator"), QStringLiteral("技术指标选择"),
         [](const Host& host) {
             auto* sheet = ConditionPickers::showIndicatorPicker(host.pickerContext(), QStringLiteral("MA5"), 0, false,
                                                                 [host](std::optional<IndicatorChoice> c) {
                 host.show(QStringLiteral("indicator"),
                           c ? QStringLiteral("indicator=%1 label=%2 shift=%3").arg(c->indicator, c->label).arg(c->shift)
                             : QStringLiteral("none"));
             });
             host.reportWhenShown(sheet);
         }},
        {QStringLiteral("addCondition"), QStringLiteral("添加条件"),
         [](const Host& host) {
             auto* sheet = showAddConditionDialog(host.pickerContext(), [host](std::optional<ConditionLeafPtr> leaf) {
                 if (!leaf || !*leaf) {
                     host.show(QStringLiteral("addCondition"), QStringLiteral("none"));
                     return;
                 }
                 QStringList tokens;
                 for (const ConditionToken& t : (*leaf)->tokens)
                     tokens << tokenText(t);
                 // The dialog checks no grammar: a row the writer refuses says so.
                 QString formula;
                 try {
                     formula = (*leaf)->toFormulaText();
                 } catch (const FormulaTextError& e) {
                     formula = QStringLiteral("refused(") + e.message() + QLatin1Char(')');
                 }
                 host.show(QStringLiteral("addCondition"), QStringLiteral("tokens=%1 formula=%2").arg(tokens.join(QLatin1Char(',')), formula));
             });
             host.reportWhenShown(sheet);
         }},
        {QStringLiteral("component"), QStringLiteral("组件"),
         [](const Host& host) {
             auto* sheet = ConditionPickers::pickComponent(host.pickerContext(), [host](std::optional<ConditionToken> t) {
                 host.show(QStringLiteral("component"),
                           t ? QStringLiteral("token=%1 label=%2").arg(tokenText(*t), t->label) : QStringLiteral("none"));
             });
             host.reportWhenShown(sheet);
         }},
    };
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TavoStrategyScreens"));
    struct ReleaseFacilities {
        ~ReleaseFacilities() { Facilities::clear(); }
    } releaseFacilities;

    QCommandLineParser args;
    args.addOption({QStringLiteral("dark"), QStringLiteral("dark appearance")});
    args.addOption({QStringLiteral("traditional"), QStringLiteral("traditional characters")});
    args.addOption({QStringLiteral("tag-guides"), QStringLiteral("tag guide variant"), QStringLiteral("variant")});
    args.addOption({QStringLiteral("schema"), QStringLiteral("schema variant"), QStringLiteral("variant")});
    args.process(app);

    test::TestEnv env; // throw-away folders and secrets
    Host host;
    host.dark = args.isSet(QStringLiteral("dark"));
    test::applyHostLook(host.dark, args.isSet(QStringLiteral("traditional")));

    dev::DevServer::Options options = dev::DevServer::defaultOptions();
    options.logRequests = false;
    dev::DevServer server(options);
    if (!server.listen(0)) {
        std::fputs("strategy_screens_host: the development server does not listen\n", stderr);
        return 1;
    }
    server.variants().reorderedTagGuides = args.value(QStringLiteral("tag-guides")) == QLatin1String("reordered");
    server.variants().extraSchemaCategory = args.value(QStringLiteral("schema")) == QLatin1String("extra-category");
    ApiClient::setBaseUrl(server.baseUrl());

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Tavo量化 · ") + localizeText(QStringLiteral("策略界面")));
    window.resize(1280, 820);
    auto* central = new QWidget(&window);
    central->setAutoFillBackground(true);
    auto* col = new QVBoxLayout(central);
    col->setContentsMargins(32, 28, 32, 28);
    col->setSpacing(12);
    auto* status = new QLabel(localizeText(QStringLiteral("正在登录演示账户…")), central);
    status->setObjectName(QStringLiteral("hostStatus"));
    col->addWidget(status);
    QList<QPushButton*> buttons;
    host.window = &window;
    for (const Screen& s : screens()) {
        auto* b = new QPushButton(localizeText(s.title), central);
        b->setObjectName(s.name);
        b->setEnabled(false);
        b->setMinimumSize(220, 40);
        b->setAutoDefault(false);
        const auto open = s.open;
        QObject::connect(b, &QPushButton::clicked, &window, [&host, open] { open(host); });
        col->addWidget(b, 0, Qt::AlignLeft);
        buttons << b;
    }
    host.result = new QLabel(central);
    host.result->setObjectName(QStringLiteral("hostResult"));
    host.result->setFont(ThemeTokens::current().bodyFont(15, 600));
    host.result->setWordWrap(true);
    col->addSpacing(12);
    col->addWidget(host.result);
    col->addStretch(1);
    window.setCentralWidget(central);
    window.show();
    setOverlayHostWindow(&window);
    ToastOverlay::instance().install(LoadingOverlay::presenter());

    AuthService::loginWithPassword(dev::DevUsers::demoPhone(), dev::DevUsers::demoPassword(), false,
                                   [&](std::optional<QString> token) {
        if (!token) {
            status->setText(localizeText(QStringLiteral("登录失败")));
            emitLine(QStringLiteral("FAILED sign-in"));
            return;
        }
        // What the app loads after signing in: the strategy schema and the tag guides.
        auto pending = std::make_shared<int>(2);
        auto oneDone = [&, pending] {
            if (--*pending > 0)
                return;
            status->setText(localizeText(QStringLiteral("已登录演示账户")));
            for (QPushButton* b : buttons)
                b->setEnabled(true);
            QTimer::singleShot(200, &window, [&] {
                for (QPushButton* b : buttons)
                    reportWidget(b->objectName(), b, b->rect().center());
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
