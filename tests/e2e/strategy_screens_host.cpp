// A window that opens the strategy screens one by one, for end-to-end runs before the strategy
// editor hosts them: it starts a development server of its own, signs in with the demo account,
// loads the strategy schema and the tag guides, then offers one button per screen (the picker
// sheets, the add-condition dialog, the component sheet) and shows what the screen handed back.
//   strategy_screens_host [--dark] [--traditional] [--tag-guides reordered] [--schema extra-category] [--page rows]
// With --page rows the window shows a rule set of condition row cards instead of the buttons: the
// eleven preset rows, the edge rows and one row with an error, kept by leaf id as the editor does.
// With --page guide it shows the strategy guide's buttons (the built-in keys zxt, b1, bl, yd and
// the demo account's first strategy), the seed sets of the demo account's strategies and stock
// rows with "策略回测"; the editor page they open is the shell's stand-in, pushed over the window.
// It prints one line per event to stdout for the script that drives it:
//   READY                                     signed in, every button usable
//   WIDGET <name> <x> <y>                     the centre of a named widget, in screen coordinates
//                                             (when a sheet opens, when what it shows changes and
//                                             when it scrolls; parts scrolled out of view are left out);
//                                             painted parts too: indicatorRow<i> and
//                                             indicatorCode_<code> of a list, conditionTab<i>
//   RESULT <screen> <text>                    what a screen handed back ("none" when closed)
//   ROWS <n>                                  the rows page laid out its n cards
//   RESULT rows <id> <tokens> formula=<text>  a card edited its row; "RESULT rows deleted <id>"
//   on the rows page, the cards' painted parts: card<i>_slot_<role>, card<i>_<header part>,
//   card<i>_block<j>, card<i>_close<j>, card<i>_add; the confirmation's confirmOk and confirmCancel
//   on the guide page: guide_<key>, seed_<set>, backtest_<code>; guideClose, guideBody of the guide;
//   applyStrategyRow<i>, applySheetClose of the chooser; editorPageBack of the pushed page
//   GUIDE <title>                             a guide opened; "RESULT guide closed" when it went
//   SHEET <n> <names joined by |>             the chooser opened with n strategies
//   RESULT page <name> <lines joined by |>    a page was pushed; "RESULT page closed" when it went
//   RESULT seed <set> <count>                 the demo account's strategies were replaced
// A new screen is one more entry in screens() below.
#include "account/auth_service.h"
#include "config/tag_guides.h"
#include "net/api_client.h"
#include "platform/facilities.h"
#include "strategy/conditions/ui/add_condition_dialog.h"
#include "strategy/conditions/ui/component_sheet.h"
#include "strategy/conditions/ui/condition_pickers.h"
#include "strategy/conditions/ui/condition_row_card.h"
#include "strategy/conditions/ui/row_block_list.h"
#include "strategy/conditions/ui/row_card_header.h"
#include "strategy/conditions/ui/row_sentence_view.h"
#include "strategy/model/condition_templates.h"
#include "widgets/ui/confirm_dialog.h"
#include "strategy/conditions/ui/condition_tab_bar.h"
#include "strategy/conditions/ui/indicator_list_view.h"
#include "shell/ui/strategy_view_placeholders.h"
#include "strategy/editor/strategy_editor_seams.h"
#include "strategy/ui/apply_strategy_sheet.h"
#include "strategy/ui/backtest_stock_with_strategy.h"
#include "strategy/ui/strategy_guide_content.h"
#include "widgets/ui/elided_label.h"
#include "widgets/ui/page_navigator.h"
#include "strategy/model/formula_text.h"
#include "strategy/model/strategy_service.h"
#include "support/e2e_host.h"
#include "support/test_env.h"
#include "support/ui_test_helpers.h"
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
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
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


QString slotName(SlotRole role)
{
    switch (role) {
    case SlotRole::LeftIndicator:
        return QStringLiteral("left");
    case SlotRole::RightIndicator:
        return QStringLiteral("right");
    case SlotRole::Operator:
        return QStringLiteral("operator");
    case SlotRole::Value:
        return QStringLiteral("value");
    case SlotRole::Scale:
        return QStringLiteral("scale");
    case SlotRole::Window:
        return QStringLiteral("window");
    case SlotRole::Count:
        return QStringLiteral("count");
    case SlotRole::Tags:
        return QStringLiteral("tags");
    case SlotRole::PatternIndicator:
        return QStringLiteral("pattern");
    }
    return QStringLiteral("slot");
}

QString headerName(HeaderPart part)
{
    switch (part) {
    case HeaderPart::Number:
        return QStringLiteral("number");
    case HeaderPart::Badge:
        return QStringLiteral("badge");
    case HeaderPart::CompareSwitch:
        return QStringLiteral("compare");
    case HeaderPart::ViewSwitch:
        return QStringLiteral("view");
    case HeaderPart::Duplicate:
        return QStringLiteral("duplicate");
    case HeaderPart::SaveAsCombination:
        return QStringLiteral("save");
    case HeaderPart::Delete:
        return QStringLiteral("delete");
    }
    return QStringLiteral("part");
}

// A point of a painted part, when it can be clicked (inside the scroll area's view).
void reportPart(const QString& name, QWidget* w, const QRectF& rect, const QWidget* viewport)
{
    if (rect.isEmpty() || !w->isVisible())
        return;
    const QPoint at = rect.center().toPoint();
    const QPoint inView = viewport->mapFromGlobal(w->mapToGlobal(at));
    if (!viewport->rect().contains(inView))
        return;
    reportWidget(name, w, at);
}

// One rule set of condition rows, as the editor shows it: a card per leaf, kept by leaf id and
// handed a new configuration on every build; a deletion, a duplicate or an edit rebuilds.
class RowsPage : public QScrollArea {
public:
    RowsPage(const Host& host, QWidget* parent) : QScrollArea(parent), m_host(host)
    {
        setObjectName(QStringLiteral("rowsPage"));
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        auto* column = new QWidget;
        column->setObjectName(QStringLiteral("rowsColumn"));
        m_layout = new QVBoxLayout(column);
        m_layout->setContentsMargins(24, 16, 24, 24);
        m_layout->setSpacing(12);
        m_layout->addStretch(1);
        setWidget(column);
        // What the last edit did, over the cards (the buttons' result line went with them).
        m_result = new QLabel(column);
        m_result->setObjectName(QStringLiteral("hostResult"));
        m_result->setFont(ThemeTokens::current().bodyFont(13, 600));
        m_result->setWordWrap(true);
        m_layout->insertWidget(0, m_result);
        m_host.result = m_result;

        auto add = [this](const QString& id, QList<ConditionToken> tokens) { m_root->children << ConditionLeaf::create(id, std::move(tokens)); };
        // A row the editor found wrong: a cross with nothing on its right.
        add(QStringLiteral("cond_error"), {ConditionToken::make(TokenType::Indicator, QStringLiteral("MA5"), QStringLiteral("MA5")),
                                           ConditionToken::make(TokenType::Operator, QStringLiteral("金叉"), QStringLiteral("OverUp"))});
        m_errors.insert(QStringLiteral("cond_error"), QStringLiteral("[买入条件]中拼装的公式有误：“金叉”后面缺少可供比较的指标"));
        int i = 0;
        for (const Json& preset : builtInPresetCombinations())
            if (auto leaf = std::dynamic_pointer_cast<ConditionLeaf>(ConditionNode::fromJson(preset["node"], QStringLiteral("preset"))))
                add(QStringLiteral("cond_preset%1").arg(i++), leaf->tokens);
        ConditionToken tags = ConditionToken::make(TokenType::Indicator, signalTagMaskLabel(5), QStringLiteral("YdTags"), 2);
        tags.tagMask = 5;
        add(QStringLiteral("cond_tags"), {tags});
        add(QStringLiteral("cond_count"), buildVolumeMultipleCountCondition()->tokens);
        add(QStringLiteral("cond_pattern"), {ConditionToken::make(TokenType::Indicator, QStringLiteral("J线向上"), QStringLiteral("JUp"))});
        add(QStringLiteral("cond_custom"),
            {ConditionToken::make(TokenType::Bracket, QStringLiteral("("), QStringLiteral("(")),
             ConditionToken::make(TokenType::Indicator, QStringLiteral("MA5"), QStringLiteral("MA5")),
             ConditionToken::make(TokenType::MathOp, QStringLiteral("+"), QStringLiteral("+")),
             ConditionToken::make(TokenType::Indicator, QStringLiteral("MA10"), QStringLiteral("MA10")),
             ConditionToken::make(TokenType::Bracket, QStringLiteral(")"), QStringLiteral(")")),
             ConditionToken::make(TokenType::MathOp, QStringLiteral("÷"), QStringLiteral("/")),
             ConditionToken::make(TokenType::Constant, QStringLiteral("2"), QStringLiteral("2")),
             ConditionToken::make(TokenType::Operator, QStringLiteral("大于"), QStringLiteral(">")),
             ConditionToken::make(TokenType::Indicator, QStringLiteral("收盘价"), QStringLiteral("Close"))});
        rebuild();

        // What the script clicks: the cards' parts, and the sheets and confirmations they open.
        m_poll.setInterval(300);
        QObject::connect(&m_poll, &QTimer::timeout, this, [this] { poll(); });
        m_poll.start();
    }

private:
    void rebuild()
    {
        QHash<QString, ConditionRowCard*> old;
        for (ConditionRowCard* c : m_cards)
            old.insert(c->key(), c);
        QList<ConditionRowCard*> cards;
        for (int i = 0; i < m_root->children.size(); ++i) {
            auto leaf = std::static_pointer_cast<ConditionLeaf>(m_root->children.at(i));
            ConditionRowCardConfig c = configFor(leaf, i);
            ConditionRowCard* card = old.take(leaf->id);
            if (card)
                card->setConfig(std::move(c));
            else
                card = new ConditionRowCard(std::move(c), widget());
            m_layout->insertWidget(i + 1, card);
            cards << card;
        }
        for (ConditionRowCard* gone : std::as_const(old))
            gone->deleteLater();
        m_cards = cards;
        m_reported.clear();
        emitLine(QStringLiteral("ROWS %1").arg(m_cards.size()));
    }

    void scheduleRebuild()
    {
        // Never from inside the card's own handler: the card may be the one removed.
        QTimer::singleShot(0, this, [this] { rebuild(); });
    }

    ConditionRowCardConfig configFor(const ConditionLeafPtr& leaf, int index)
    {
        ConditionRowCardConfig c;
        c.leaf = leaf;
        c.accentColor = m_host.accent;
        c.isDark = m_host.dark;
        c.index = index + 1;
        if (m_errors.contains(leaf->id))
            c.errorText = m_errors.value(leaf->id);
        const QString id = leaf->id;
        c.onEdited = [this, id] {
            if (m_errors.remove(id) > 0)
                scheduleRebuild();
        };
        c.onChanged = [this, leaf] {
            QStringList tokens;
            for (const ConditionToken& t : leaf->tokens)
                tokens << tokenText(t);
            QString formula;
            try {
                formula = leaf->toFormulaText();
            } catch (const FormulaTextError& e) {
                formula = QStringLiteral("refused(") + e.message() + QLatin1Char(')');
            }
            m_host.show(QStringLiteral("rows"), leaf->id + QLatin1Char(' ') + tokens.join(QLatin1Char(',')) + QStringLiteral(" formula=") + formula);
            scheduleRebuild();
        };
        c.onDelete = [this, id] {
            for (int i = 0; i < m_root->children.size(); ++i)
                if (m_root->children.at(i)->id == id)
                    m_root->children.removeAt(i--);
            m_errors.remove(id);
            m_host.show(QStringLiteral("rows"), QStringLiteral("deleted ") + id);
            scheduleRebuild();
        };
        c.onSaveAsCombination = [this, id] { m_host.show(QStringLiteral("rows"), QStringLiteral("save ") + id); };
        c.onDuplicate = [this, leaf] {
            const qsizetype at = m_root->children.indexOf(leaf);
            m_root->children.insert(at + 1, copyLeafWithPrefix(*leaf, QStringLiteral("dup")));
            m_host.show(QStringLiteral("rows"), QStringLiteral("duplicated ") + leaf->id);
            scheduleRebuild();
        };
        return c;
    }

    void poll()
    {
        QStringList parts;
        QList<std::function<void()>> reports;
        const QWidget* view = viewport();
        for (int i = 0; i < m_cards.size(); ++i) {
            ConditionRowCard* card = m_cards.at(i);
            const QString prefix = QStringLiteral("card%1_").arg(i);
            RowCardHeader* h = card->header();
            for (HeaderPart p : h->parts()) {
                parts << prefix + headerName(p) + QString::number(h->mapToGlobal(h->partRect(p).center().toPoint()).y());
                reports << [=] { reportPart(prefix + headerName(p), h, h->partRect(p), view); };
            }
            RowSentenceView* s = card->sentence();
            if (s->isVisible())
                for (SlotRole r : s->slotRoles()) {
                    parts << prefix + slotName(r) + s->slotText(r) + QString::number(s->mapToGlobal(QPoint()).y());
                    reports << [=] { reportPart(prefix + QStringLiteral("slot_") + slotName(r), s, s->slotRect(r), view); };
                }
            RowBlockList* b = card->blocks();
            if (b && b->isVisible()) {
                for (int j = 0; j < b->blockCount(); ++j) {
                    parts << prefix + b->blockText(j) + QString::number(b->mapToGlobal(b->blockRect(j).topLeft().toPoint()).x())
                                 + QString::number(b->mapToGlobal(QPoint()).y());
                    const QRectF text = b->blockRect(j).adjusted(0, 0, -22, 0);
                    reports << [=] { reportPart(prefix + QStringLiteral("block%1").arg(j), b, text, view); };
                    reports << [=] { reportPart(prefix + QStringLiteral("close%1").arg(j), b, b->closeRect(j), view); };
                }
                reports << [=] { reportPart(prefix + QStringLiteral("add"), b, b->addChipRect(), view); };
            }
            if (AdaptiveSheetDialog* sheet = card->openSheet(); sheet && !m_sheets.contains(sheet)) {
                m_sheets << sheet;
                m_host.reportWhenShown(sheet);
            }
        }
        const QString signature = parts.join(QLatin1Char('|'));
        if (signature != m_reported) {
            m_reported = signature;
            for (const auto& r : reports)
                r();
        }
        if (auto* confirm = test::shownDialog<ConfirmDialog>(); confirm && confirm != m_confirm) {
            m_confirm = confirm;
            QPointer<ConfirmDialog> guard(confirm);
            QTimer::singleShot(400, this, [guard] {
                if (!guard)
                    return;
                reportWidget(QStringLiteral("confirmOk"), guard->confirmButton(), guard->confirmButton()->rect().center());
                reportWidget(QStringLiteral("confirmCancel"), guard->cancelButton(), guard->cancelButton()->rect().center());
            });
        }
    }

    Host m_host;
    LogicGroupPtr m_root = LogicGroup::init(QStringLiteral("logic_root"), QStringLiteral("AND"));
    QHash<QString, QString> m_errors;
    QVBoxLayout* m_layout;
    QList<ConditionRowCard*> m_cards;
    QTimer m_poll;
    QString m_reported;
    QList<QPointer<AdaptiveSheetDialog>> m_sheets;
    QPointer<ConfirmDialog> m_confirm;
    QLabel* m_result;
};

// The strategy guide's buttons, the demo account's seed sets and stock rows with "策略回测"; the
// pages the action opens are pushed over this page and popped by their back arrow.
class GuidePage : public QWidget {
public:
    GuidePage(const Host& host, dev::DevServer& server, QStackedWidget* stack)
        : QWidget(stack), m_host(host), m_server(server), m_stack(stack)
    {
        setObjectName(QStringLiteral("guidePage"));
        setAutoFillBackground(true);
        auto* col = new QVBoxLayout(this);
        col->setContentsMargins(32, 28, 32, 28);
        col->setSpacing(10);
        auto heading = [&](const QString& text) {
            auto* l = new QLabel(localizeText(text), this);
            l->setFont(ThemeTokens::current().bodyFont(15, 700));
            col->addSpacing(6);
            col->addWidget(l);
        };
        heading(QStringLiteral("策略指南"));
        auto* guides = new QHBoxLayout;
        for (const char* key : {"zxt", "b1", "bl", "yd", "custom"}) {
            const QString k = QString::fromLatin1(key);
            auto* b = button(QStringLiteral("guide_") + k,
                             k == QLatin1String("custom") ? localizeText(QStringLiteral("自定义策略")) : k.toUpper());
            connect(b, &QPushButton::clicked, this, [this, k] { openGuide(k); });
            guides->addWidget(b);
        }
        guides->addStretch(1);
        col->addLayout(guides);

        heading(QStringLiteral("演示账户的策略"));
        auto* seeds = new QHBoxLayout;
        for (const char* set : {"none", "one", "varied"}) {
            const QString name = QString::fromLatin1(set);
            auto* b = button(QStringLiteral("seed_") + name, name);
            connect(b, &QPushButton::clicked, this, [this, name] {
                const qint64 user = m_server.users().ensureDemo().id;
                m_server.strategies().seed(user, name);
                m_host.show(QStringLiteral("seed"), name + QLatin1Char(' ') + QString::number(m_server.strategies().list(user, false).size()));
            });
            seeds->addWidget(b);
        }
        seeds->addStretch(1);
        col->addLayout(seeds);

        heading(QStringLiteral("股票"));
        const std::pair<const char*, const char*> stocks[] = {{"600519", "贵州茅台"}, {"000001", "平安银行"}};
        for (const auto& [c, n] : stocks) {
            const QString code = QString::fromLatin1(c);
            const QString name = QString::fromUtf8(n);
            auto* row = new QHBoxLayout;
            auto* label = new QLabel(localizeName(name) + QStringLiteral("  ") + code, this);
            label->setMinimumWidth(180);
            label->setFont(ThemeTokens::current().bodyFont(14, 600));
            row->addWidget(label);
            auto* b = button(QStringLiteral("backtest_") + code, localizeText(QStringLiteral("策略回测")));
            connect(b, &QPushButton::clicked, this, [this, code, name] { backtestStockWithStrategy(this, code, name); });
            row->addWidget(b);
            row->addStretch(1);
            col->addLayout(row);
        }
        m_result = new QLabel(this);
        m_result->setObjectName(QStringLiteral("hostResult"));
        m_result->setFont(ThemeTokens::current().bodyFont(14, 600));
        m_result->setWordWrap(true);
        col->addSpacing(10);
        col->addWidget(m_result);
        col->addStretch(1);
        m_host.result = m_result;

        PageNavigator::install(this, {[this](QWidget* page) { push(page); }, [this](QWidget* page) { pop(page); }, {}});
        m_poll.setInterval(300);
        QObject::connect(&m_poll, &QTimer::timeout, this, [this] { poll(); });
        m_poll.start();
    }

    void reportButtons() const
    {
        for (QPushButton* b : m_buttons)
            reportWidget(b->objectName(), b, b->rect().center());
    }

private:
    QPushButton* button(const QString& name, const QString& text)
    {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setMinimumSize(120, 38);
        b->setAutoDefault(false);
        m_buttons << b;
        return b;
    }

    void openGuide(const QString& key)
    {
        if (key != QLatin1String("custom")) {
            showStrategyGuideDialog(m_host.window, std::nullopt, key, QStringLiteral("自定义"));
            return;
        }
        // The demo account's first strategy, as a custom-strategy page has it selected.
        StrategyService().fetchStrategies(this, [this](QList<StrategyRecord> list) {
            const std::optional<StrategyRecord> s = list.isEmpty() ? std::nullopt : std::optional<StrategyRecord>(list.first());
            showStrategyGuideDialog(m_host.window, s, QStringLiteral("custom"), QStringLiteral("自定义"));
        });
    }

    void push(QWidget* page)
    {
        m_stack->addWidget(page);
        m_stack->setCurrentWidget(page);
        QString detail;
        if (auto* p = qobject_cast<StrategyEditorPagePlaceholder*>(page))
            detail = p->detailText();
        m_host.show(QStringLiteral("page"), page->objectName() + QLatin1Char(' ') + detail.replace(QLatin1Char('\n'), QLatin1Char('|')));
        QPointer<QWidget> guard(page);
        QTimer::singleShot(300, page, [guard] {
            if (!guard)
                return;
            if (auto* back = guard->findChild<QWidget*>(QStringLiteral("editorPageBack")))
                reportWidget(back->objectName(), back, back->rect().center());
        });
    }

    void pop(QWidget* page)
    {
        m_stack->removeWidget(page);
        page->deleteLater();
        m_stack->setCurrentWidget(this);
        m_host.show(QStringLiteral("page"), QStringLiteral("closed"));
        QTimer::singleShot(200, this, [this] { reportButtons(); });
    }

    void poll()
    {
        if (auto* confirm = test::shownDialog<ConfirmDialog>(); confirm && confirm != m_confirm) {
            m_confirm = confirm;
            QPointer<ConfirmDialog> guard(confirm);
            QTimer::singleShot(400, this, [guard] {
                if (!guard)
                    return;
                reportWidget(QStringLiteral("confirmOk"), guard->confirmButton(), guard->confirmButton()->rect().center());
                reportWidget(QStringLiteral("confirmCancel"), guard->cancelButton(), guard->cancelButton()->rect().center());
            });
        }
        if (auto* sheet = test::shownDialog<AdaptiveSheetDialog>(); sheet && sheet != m_sheet) {
            if (auto* content = sheet->findChild<ApplyStrategySheet*>()) {
                m_sheet = sheet;
                QStringList names;
                for (QAbstractButton* row : content->rows())
                    names << row->text();
                emitLine(QStringLiteral("SHEET %1 %2").arg(content->rows().size()).arg(names.join(QLatin1Char('|'))));
                m_host.reportWhenShown(sheet);
            }
        }
        auto* guide = test::shownDialog<StrategyGuideDialog>();
        if (guide && guide != m_guide) {
            m_guide = guide;
            emitLine(QStringLiteral("GUIDE ") + guide->content()->titleLabel()->text());
            m_host.reportWhenShown(guide);
            QObject::connect(guide, &BarrierDialog::closed, this, [this](std::optional<int> result) {
                m_host.show(QStringLiteral("guide"), result ? QStringLiteral("closed with %1").arg(*result) : QStringLiteral("closed"));
            });
        }
    }

    Host m_host;
    dev::DevServer& m_server;
    QStackedWidget* m_stack;
    QList<QPushButton*> m_buttons;
    QLabel* m_result = nullptr;
    QTimer m_poll;
    QPointer<ConfirmDialog> m_confirm;
    QPointer<AdaptiveSheetDialog> m_sheet;
    QPointer<StrategyGuideDialog> m_guide;
};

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
    args.addOption({QStringLiteral("page"), QStringLiteral("a page in place of the buttons"), QStringLiteral("page")});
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
            if (args.value(QStringLiteral("page")) == QLatin1String("guide")) {
                installStrategyScreenPlaceholders();
                installStrategyEditorSeams();
                auto* stack = new QStackedWidget(&window);
                auto* page = new GuidePage(host, server, stack);
                stack->addWidget(page);
                window.setCentralWidget(stack);
                QTimer::singleShot(300, &window, [page] {
                    page->reportButtons();
                    emitLine(QStringLiteral("READY"));
                });
                return;
            }
            if (args.value(QStringLiteral("page")) == QLatin1String("rows")) {
                window.setCentralWidget(new RowsPage(host, &window));
                QTimer::singleShot(200, &window, [] { emitLine(QStringLiteral("READY")); });
                return;
            }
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
