/*
 * Lays a strategy out as one scrolling form and turns taps into edits of its rule trees. The
 * constructor builds the widgets from top to bottom and hands them to the inherited core, whose
 * hooks are overridden here to create, reuse and restyle views for rule sets, groups and rows.
 * Edits go through the shared m_state or are followed by a call to its update(). Dialogs answer
 * later, so their callbacks hold weak references and test the editor, the state and the group
 * again before they change anything.
 */
#include "strategy/editor/ui/form_strategy_editor.h"

#include "strategy/editor/ui/strategy_builder_guide.h"

#include "platform/haptics.h"
#include "strategy/conditions/ui/add_condition_dialog.h"
#include "strategy/conditions/ui/condition_row_card.h"
#include "strategy/editor/condition_text.h"
#include "strategy/editor/ui/common_combination_dialog.h"
#include "strategy/editor/ui/common_combination_strip.h"
#include "strategy/editor/ui/editor_painted_widgets.h"
#include "strategy/editor/ui/editor_save_controls.h"
#include "strategy/editor/ui/strategy_explanation_sheet.h"
#include "text/localization.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/elided_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>

namespace tavo {

namespace {

// Base look for the text and icon chips of this layout. It is returned by value, so callers adjust
// height, border or ink on their own copy before setLook(). A filled chip gets an accent tint of
// 0.22 on dark and 0.12 on light; the others stay transparent.
EditorChipLook buttonLook(const QColor& accent, bool dark, bool filled = false)
{
    EditorChipLook l;
    l.ink = accent;
    l.fill = filled ? withAlpha(accent, dark ? 0.22 : 0.12) : Qt::transparent;
    l.border = withAlpha(accent, dark ? 0.55 : 0.45);
    l.height = 30;
    l.radius = 10;
    l.fontSize = 12;
    l.padding = 12;
    return l;
}

// Icon and text of the status line take the free width and open the explanation on a tap.
class StatusArea : public QWidget {
public:
    // May be empty, in which case a tap does nothing. The editor sets it once the status line
    // exists.
    std::function<void()> onTap;
    explicit StatusArea(QWidget* parent) : QWidget(parent) { setCursor(Qt::PointingHandCursor); }

protected:
    // The release position decides: a press that slides out of the area before the button comes up
    // does not count as a tap.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap)
            onTap();
    }
};

} // namespace

// ---- connector ----

FormConnector::FormConnector(QWidget* parent) : RuleConnector(Line{}, parent)
{
    setObjectName(QStringLiteral("formConnector"));
    // Equal stretches on both sides keep the chip centred at any width.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 2, 0, 2);
    row->addStretch(1);
    row->addWidget(chip());
    row->addStretch(1);
}

void FormConnector::setLogic(bool isOr, const QColor&, bool dark)
{
    const QColor c = formConnectorColor(isOr, dark);
    EditorChipLook l;
    l.ink = c;
    l.fill = withAlpha(c, dark ? 0.2 : 0.1);
    l.border = withAlpha(c, 0.5);
    l.mono = true;
    l.height = 24;
    l.fontSize = 11;
    l.radius = 12;
    chip()->setLook(l);
    chip()->setContent(MaterialIconName(), isOr ? QStringLiteral("· 或 (OR) ·") : QStringLiteral("· 且 (AND) ·"), "swap_horiz");
    // The chip's text names the current logic, while the tooltip also says what a click switches
    // it to.
    chip()->setToolTip(localizeText(isOr ? QStringLiteral("当前为任一满足 (或)，点击切换为同时满足 (且)")
                                         : QStringLiteral("当前为同时满足 (且)，点击切换为任一满足 (或)")));
    setLineColor(withAlpha(c, 0.35));
}

// ---- group ----

FormGroupView::FormGroupView(int depth, QWidget* parent) : RuleGroupBox(parent), m_depth(depth)
{
    setObjectName(QStringLiteral("formGroupView"));
    auto* column = new QVBoxLayout(this);
    // Nested groups are indented by 14 on the left, which leaves room for the 3 px accent bar that
    // paintEvent() draws there. The root group has no bar and no margins.
    column->setContentsMargins(depth > 0 ? 14 : 0, depth > 0 ? 6 : 0, 0, depth > 0 ? 6 : 0);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    makeButtons(this);
    // The root group has no delete chip; only branch groups can be removed from their header.
    m_delete->setVisible(depth > 0);
    header->addWidget(m_logic);
    header->addStretch(1);
    header->addWidget(m_bookmark);
    header->addWidget(m_delete);
    column->addLayout(header);
    addBody(column, 6);
    // Belongs to no layout here. The base class reaches it through emptyBody(), and it stays
    // hidden until it is wanted.
    m_empty = new QLabel(this);
    m_empty->setObjectName(QStringLiteral("groupEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setMinimumHeight(44);
    m_empty->hide();
    auto* footer = new QHBoxLayout;
    footer->setSpacing(8);
    m_add = new EditorChip(this);
    m_add->setObjectName(QStringLiteral("groupAddCondition"));
    m_branch = new EditorChip(this);
    m_branch->setObjectName(QStringLiteral("groupAddBranch"));
    // Only the root offers a new branch, so the buttons of this form nest groups one level deep.
    m_branch->setVisible(depth == 0);
    footer->addWidget(m_add);
    footer->addWidget(m_branch);
    footer->addStretch(1);
    column->addLayout(footer);
}

// The root paints nothing of its own and lets the section's card show through. A branch gets a
// faint accent tint and a bar that stops 4 px short of both ends: at a height of 100 it runs from
// 4 to 96.
void FormGroupView::paintEvent(QPaintEvent*)
{
    if (m_depth == 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(accent(), 0.05));
    p.drawRoundedRect(QRectF(rect()), 10, 10);
    p.setBrush(accent());
    p.drawRoundedRect(QRectF(0, 4, 3, height() - 8), 1.5, 1.5);
}

// ---- rule set ----

FormRuleSetSection::FormRuleSetSection(RuleSet set, QWidget* parent) : RuleSetBox(set, false, parent)
{
    setObjectName(QStringLiteral("formRuleSet_") + ruleSetIdPrefix(set));
    // The title, pill, clear chip and strip are members of RuleSetBox; this class only arranges
    // them and paints the card behind them.
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(m_title);
    header->addWidget(m_pill);
    header->addStretch(1);
    header->addWidget(m_clear);
    column()->addLayout(header);
    column()->addWidget(m_strip);
}

void FormRuleSetSection::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(t.border, 1));
    p.setBrush(t.cardColor);
    // The inset of half a pixel centres the 1 px pen on whole pixels, so the border is neither
    // blurred nor cut off at the widget's edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
}

// ---- status line ----

FormStatusLine::FormStatusLine(QWidget* parent) : RuleStatusBox(0.45, parent)
{
    setObjectName(QStringLiteral("formStatusLine"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 10, 8);
    row->setSpacing(10);
    auto* area = new StatusArea(this);
    m_area = area;
    auto* inner = new QHBoxLayout(area);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(8);
    // Lets clicks on the text fall through to the StatusArea below it, which is what opens the
    // explanation.
    m_message->setAttribute(Qt::WA_TransparentForMouseEvents);
    inner->addWidget(m_iconView, 0, Qt::AlignVCenter);
    inner->addWidget(m_message, 1);
    row->addWidget(area, 1);
    // Placed beside the area, not inside it, so that a click on the trial chip is not also a tap
    // for the explanation.
    row->addWidget(m_trial, 0, Qt::AlignVCenter);
}

// ---- editor ----

FormStrategyEditor::FormStrategyEditor(StrategyEditorViewConfig config, QWidget* parent)
    : StrategyEditorCore(EditorLayout::Form, std::move(config), parent)
{
    setObjectName(QStringLiteral("FormStrategyEditor"));
    // Reads this->config() because the parameter was already moved into the base class and no
    // longer holds the strategy.
    m_state = new FormStrategyEditorState(this->config().strategy, this);
    QVBoxLayout* column = bareColumn(this);
    adoptState(m_state);
    m_settings = new SettingsPanel(m_state, SettingsPlace::Form, [this] { showExplanation(); }, this);
    column->addWidget(m_settings);
    // The callback stores each section under its RuleSet value, which section() and the
    // four-element array rely on: a set's value must stay between 0 and 3.
    addSetColumn(column, QStringLiteral("formEditorContent"), QMargins(16, 14, 16, 16), [this](RuleSet set, QWidget* content) {
        return m_sections[std::size_t(set)] = new FormRuleSetSection(set, content);
    });
    auto* foot = new FormSaveBar(this);
    auto* footRow = new QVBoxLayout(foot);
    footRow->setContentsMargins(16, 10, 16, 10);
    footRow->setSpacing(8);
    m_status = new FormStatusLine(foot);
    footRow->addWidget(m_status);
    m_saveButtons = new SaveButtons(m_state, SettingsPlace::Form, foot);
    footRow->addWidget(m_saveButtons);
    column->addWidget(foot);
    // The cast holds because FormStatusLine's constructor puts a StatusArea into m_area. That type
    // is local to this file, so the header can only expose it as a QWidget.
    static_cast<StatusArea*>(m_status->explainArea())->onTap = [this] { showExplanation(); };
    // Comes after the foot is built, since it needs the trial chip. showStatus() uses m_status and
    // m_state without testing them, so both must be set before a status is shown.
    finishSetup(m_status->trialChip());
    scheduleGuideOnce(this);
}

ConditionRowCard* FormStrategyEditor::cardFor(const ConditionNode* leaf) const
{
    return viewFor<ConditionRowCard>(leaf);
}

void FormStrategyEditor::styleSetHeader(RuleSetBox* s)
{
    const ThemeTokens& t = ThemeTokens::current();
    styleEditorLabel(s->titleLabel(), t.titleFont(15, 700), accent(s->ruleSet()));
    EditorChipLook clear = buttonLook(t.textMuted, t.dark);
    clear.height = 26;
    clear.border = Qt::transparent;
    s->clearButton()->setLook(clear);
}

// A view's depth is fixed when it is made: margins, the delete and branch chips and the painting
// all follow from it. A group that moves to another depth therefore needs a new view.
bool FormStrategyEditor::groupViewFits(RuleGroupBox* view, int depth) const
{
    return static_cast<FormGroupView*>(view)->depth() == depth;
}

RuleGroupBox* FormStrategyEditor::makeGroupView(const LogicGroupPtr& group, int depth, RuleSet set)
{
    auto* view = new FormGroupView(depth, this);
    // The handlers are tied to this group and set for the view's whole life, and styleGroupView()
    // does not connect them again. The weak pointer keeps a button from holding a removed group
    // alive; once the group is gone, a click does nothing.
    std::weak_ptr<LogicGroup> weak = group;
    connect(view->addButton(), &QAbstractButton::clicked, this, [this, weak, set] {
        if (auto g = weak.lock())
            addCondition(g, set);
    });
    connect(view->branchButton(), &QAbstractButton::clicked, this, [this, weak, set] {
        if (auto g = weak.lock())
            addBranchGroup(g, set);
    });
    return view;
}

// Sets every look and text anew from the current theme, language and logic, and connects nothing,
// so it can run on the same view repeatedly without doubling a click.
void FormStrategyEditor::styleGroupView(RuleGroupBox* box, const LogicGroupPtr& group, const LogicGroupPtr&, int depth, RuleSet set)
{
    const ThemeTokens& t = ThemeTokens::current();
    auto* view = static_cast<FormGroupView*>(box);
    const QColor a = accent(set);
    const bool isOr = group->isOr();
    EditorChipLook logic = buttonLook(a, t.dark, true);
    logic.height = 28;
    logic.border = Qt::transparent;
    view->m_logic->setLook(logic);
    if (depth == 0)
        view->m_logic->setContent(MaterialIconName(), localizeText(isOr ? QStringLiteral("满足任一条件 (或)") : QStringLiteral("满足所有条件 (且)")),
                                  "swap_horiz");
    else
        view->m_logic->setContent("account_tree",
                                  localizeText(isOr ? QStringLiteral("分支组 · 任一满足 (或)") : QStringLiteral("分支组 · 全部满足 (且)")),
                                  "swap_horiz");
    EditorChipLook del = buttonLook(QColor::fromRgb(0xFFF44336), t.dark);
    del.border = Qt::transparent;
    del.height = 28;
    view->m_delete->setLook(del);
    view->m_delete->setContent("delete_outline", QString());
    view->m_delete->setToolTip(localizeText(QStringLiteral("删除分支组")));
    // Starts from the delete chip's look so that both icons keep the same height and have no
    // border; only the ink differs.
    EditorChipLook bookmark = del;
    bookmark.ink = a;
    view->m_bookmark->setLook(bookmark);
    view->m_bookmark->setContent("bookmark_add", QString());
    view->m_add->setLook(buttonLook(a, t.dark));
    view->m_add->setContent("add", localizeText(depth == 0 ? QStringLiteral("添加条件") : QStringLiteral("添加组内条件")));
    view->m_branch->setLook(buttonLook(a, t.dark));
    view->m_branch->setContent("account_tree", localizeText(QStringLiteral("添加分支组")));
    styleEditorLabel(view->m_empty, t.bodyFont(12), t.hint);
    view->m_empty->setText(localizeText(QStringLiteral("暂无规则，点击下方按钮添加条件")));
}

// Reuses the existing card by giving it a new configuration and makes one only when there is none
// or the widget is of another type; the qobject_cast yields null in both cases.
QWidget* FormStrategyEditor::showRow(QWidget* existing, const RowView& row)
{
    ConditionRowCardConfig c;
    c.leaf = row.leaf;
    c.accentColor = accent(row.set);
    c.isDark = ThemeTokens::current().dark;
    // A row without a position is numbered 1.
    c.index = row.position.value_or(1);
    c.errorText = row.error;
    c.onEdited = row.edited;
    c.onChanged = row.changed;
    c.onDelete = row.remove;
    c.onDuplicate = row.duplicate;
    QPointer<FormStrategyEditor> self(this);
    std::weak_ptr<ConditionLeaf> weakLeaf = row.leaf;
    // Runs on a later click, so it does nothing if the editor or the leaf has gone by then. The
    // locked pointer keeps the leaf alive during the call.
    c.onSaveAsCombination = [self, weakLeaf] {
        if (auto l = weakLeaf.lock(); self && l)
            saveAsCommonCombination(self, self->m_state, l);
    };
    auto* card = qobject_cast<ConditionRowCard*>(existing);
    if (!card)
        return new ConditionRowCard(std::move(c), this);
    card->setConfig(std::move(c));
    return card;
}

void FormStrategyEditor::deleteRow(const ConditionLeafPtr& row, const LogicGroupPtr& parent)
{
    // The state may have been closed by the time a deletion arrives; the row is then left alone.
    if (m_state->isOpen())
        m_state->deleteRow(row, parent.get());
}

void FormStrategyEditor::duplicateRow(const ConditionLeafPtr& row, const LogicGroupPtr& parent)
{
    hapticLightImpact();
    m_state->duplicateRow(row, parent.get());
}

QString FormStrategyEditor::deleteGroupQuestion() const
{
    return QStringLiteral("确认要删除该逻辑分支组及其所有子条件吗？");
}

// The fault, when there is one, replaces only the text and is shown as it comes; colour, icon and
// the trial chip still follow s.state. A valid rule with a count of 3 reads "有效(3条) · " followed
// by the buy tree as a sentence, before translation.
void FormStrategyEditor::showStatus(const BuyRuleStatus& s)
{
    const ThemeTokens& t = ThemeTokens::current();
    QString text;
    if (s.fault)
        text = *s.fault;
    else if (s.state == BuyRuleState::Valid)
        text = localizeText(QStringLiteral("有效")) + QStringLiteral("(") + QString::number(s.count) + localizeText(QStringLiteral("条"))
               + QStringLiteral(") · ") + localizeText(conditionNodeText(*m_state->trees.buy));
    else if (s.state == BuyRuleState::Erroneous)
        text = localizeText(QStringLiteral("公式配置有误，请检查标红条件"));
    else
        text = localizeText(QStringLiteral("请添加至少 1 条买入/选股条件"));
    m_status->showState(buyStatusColor(EditorLayout::Form, s.state), buyStatusIcon(s.state), t.dark, text);
    EditorChip* trial = m_status->trialChip();
    const bool valid = s.state == BuyRuleState::Valid;
    trial->setVisible(valid);
    if (valid) {
        EditorChipLook l = buttonLook(t.primary, t.dark, true);
        l.height = 28;
        // Builds the chip's caption from a hit count: 12 gives "命中 12 只" before translation.
        showTrialChip(trial, l, {QStringLiteral("试算中"), [](int hits) {
                                     return localizeText(QStringLiteral("命中")) + QLatin1Char(' ') + QString::number(hits) + QLatin1Char(' ')
                                            + localizeText(QStringLiteral("只"));
                                 }, "bolt"});
    }
    m_status->update();
}

void FormStrategyEditor::addCondition(const LogicGroupPtr& group, RuleSet set)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPointer<FormStrategyEditor> self(this);
    std::weak_ptr<LogicGroup> weak = group;
    // The answer comes through a callback, when the editor may be destroyed, the state closed or
    // the group removed. self is tested before m_state is touched. Both an empty optional and a
    // null leaf mean there is nothing to add.
    showAddConditionDialog(PickerContext{this, accent(set), t.dark}, [self, weak](std::optional<ConditionLeafPtr> leaf) {
        auto g = weak.lock();
        if (!self || !self->m_state->isOpen() || !g || !leaf || !*leaf)
            return;
        self->m_state->appendRow(*g, *leaf);
    });
}

void FormStrategyEditor::addBranchGroup(const LogicGroupPtr& root, RuleSet set)
{
    hapticLightImpact();
    const ThemeTokens& t = ThemeTokens::current();
    QPointer<FormStrategyEditor> self(this);
    std::weak_ptr<LogicGroup> weak = root;
    showAddConditionDialog(PickerContext{this, accent(set), t.dark}, [self, weak](std::optional<ConditionLeafPtr> leaf) {
        auto r = weak.lock();
        // Unlike in addCondition(), a missing leaf is no reason to stop here.
        if (!self || !self->m_state->isOpen() || !r)
            return;
        // Dismissed too: the new group is appended empty.
        appendBranchGroup(*r, leaf ? *leaf : nullptr);
        // appendBranchGroup() is given only the group and knows nothing of the state, so the state
        // has to be told of the change separately.
        self->m_state->update();
    });
}

// Reached from both the settings panel and the status line. It passes the trees and the name as
// they stand at the tap, unsaved edits included.
void FormStrategyEditor::showExplanation()
{
    StrategyExplanationSheet::show(this, m_state->trees, m_state->name, ThemeTokens::current().dark);
}

} // namespace tavo
