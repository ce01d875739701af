#include "strategy/editor/ui/form_strategy_editor.h"

#include "strategy/editor/ui/strategy_builder_guide.h"

#include "platform/haptics.h"
#include "strategy/conditions/ui/add_condition_dialog.h"
#include "strategy/conditions/ui/condition_row_card.h"
#include "strategy/editor/condition_text.h"
#include "strategy/editor/ui/common_combination_dialog.h"
#include "strategy/editor/ui/common_combination_strip.h"
#include "strategy/editor/ui/editor_save_controls.h"
#include "strategy/editor/ui/rule_set_parts.h"
#include "strategy/editor/ui/strategy_explanation_sheet.h"
#include "text/localization.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/confirm_dialog.h"
#include "widgets/ui/elided_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

namespace tavo {

namespace {

constexpr std::array<RuleSet, 4> kFormOrder = {RuleSet::Buy, RuleSet::Sell, RuleSet::TakeProfit, RuleSet::StopLoss};

int setIndex(RuleSet set)
{
    return int(set);
}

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
    std::function<void()> onTap;
    explicit StatusArea(QWidget* parent) : QWidget(parent) { setCursor(Qt::PointingHandCursor); }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap)
            onTap();
    }
};

class StatusIcon : public QWidget {
public:
    MaterialIconName icon = "info";
    QColor color;
    explicit StatusIcon(QWidget* parent) : QWidget(parent) { setFixedSize(18, 18); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        paintMaterialIcon(p, QRectF(rect()), icon, color);
    }
};

} // namespace

// ---- connector ----

FormConnector::FormConnector(QWidget* parent) : QWidget(parent), m_chip(new EditorChip(this))
{
    setObjectName(QStringLiteral("formConnector"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 2, 0, 2);
    row->addStretch(1);
    row->addWidget(m_chip);
    row->addStretch(1);
}

void FormConnector::setLogic(bool isOr, bool dark)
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
    m_chip->setLook(l);
    m_chip->setContent(MaterialIconName(), isOr ? QStringLiteral("· 或 (OR) ·") : QStringLiteral("· 且 (AND) ·"), "swap_horiz");
    m_chip->setToolTip(localizeText(isOr ? QStringLiteral("当前为任一满足 (或)，点击切换为同时满足 (且)")
                                         : QStringLiteral("当前为同时满足 (且)，点击切换为任一满足 (或)")));
    const QColor line = withAlpha(c, 0.35);
    if (line != m_line) {
        m_line = line;
        update();
    }
}

void FormConnector::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(QPen(m_line, 1));
    const int y = height() / 2;
    const QRect chip = m_chip->geometry();
    p.drawLine(QPoint(8, y), QPoint(chip.left() - 8, y));
    p.drawLine(QPoint(chip.right() + 8, y), QPoint(width() - 8, y));
}

// ---- group ----

FormGroupView::FormGroupView(int depth, QWidget* parent) : QWidget(parent), m_depth(depth)
{
    setObjectName(QStringLiteral("formGroupView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(depth > 0 ? 14 : 0, depth > 0 ? 6 : 0, 0, depth > 0 ? 6 : 0);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    m_logic = new EditorChip(this);
    m_logic->setObjectName(QStringLiteral("groupLogicChip"));
    m_delete = new EditorChip(this);
    m_delete->setObjectName(QStringLiteral("groupDelete"));
    m_delete->setVisible(depth > 0);
    m_bookmark = new EditorChip(this);
    m_bookmark->setObjectName(QStringLiteral("groupBookmark"));
    header->addWidget(m_logic);
    header->addStretch(1);
    header->addWidget(m_bookmark);
    header->addWidget(m_delete);
    column->addLayout(header);
    m_bodyLayout = new QVBoxLayout;
    m_bodyLayout->setSpacing(6);
    column->addLayout(m_bodyLayout);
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
    m_branch->setVisible(depth == 0);
    footer->addWidget(m_add);
    footer->addWidget(m_branch);
    footer->addStretch(1);
    column->addLayout(footer);
}

QList<FormConnector*> FormGroupView::connectors() const
{
    QList<FormConnector*> out;
    for (QWidget* w : m_body)
        if (auto* c = qobject_cast<FormConnector*>(w))
            out << c;
    return out;
}

FormConnector* FormGroupView::connector(int index)
{
    while (m_connectors.size() <= index)
        m_connectors << new FormConnector(this);
    return m_connectors.at(index);
}

void FormGroupView::setBody(const QList<QWidget*>& widgets)
{
    if (widgets == m_body)
        return;
    for (QWidget* w : std::as_const(m_body))
        if (w && !widgets.contains(w))
            m_bodyLayout->removeWidget(w);
    while (m_bodyLayout->count() > 0)
        delete m_bodyLayout->takeAt(0);
    // What leaves the body and still belongs here (the empty text, the drop box) goes out of sight.
    for (QWidget* w : std::as_const(m_body))
        if (w && !widgets.contains(w) && w->parentWidget() == m_bodyLayout->parentWidget())
            w->hide();
    for (QWidget* w : widgets) {
        m_bodyLayout->addWidget(w);
        w->show();
    }
    for (FormConnector* c : std::as_const(m_connectors))
        if (!widgets.contains(c))
            c->hide();
    m_body = widgets;
}

void FormGroupView::paintEvent(QPaintEvent*)
{
    if (m_depth == 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(m_accent, 0.05));
    p.drawRoundedRect(QRectF(rect()), 10, 10);
    p.setBrush(m_accent);
    p.drawRoundedRect(QRectF(0, 4, 3, height() - 8), 1.5, 1.5);
}

// ---- rule set ----

FormRuleSetSection::FormRuleSetSection(RuleSet set, QWidget* parent) : QWidget(parent), m_set(set)
{
    setObjectName(QStringLiteral("formRuleSet_") + ruleSetIdPrefix(set));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(14, 12, 14, 14);
    m_column->setSpacing(10);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    m_title = new QLabel(this);
    m_pill = new EditorChip(this);
    m_clear = new EditorChip(this);
    m_clear->setObjectName(QStringLiteral("ruleSetClear"));
    header->addWidget(m_title);
    header->addWidget(m_pill);
    header->addStretch(1);
    header->addWidget(m_clear);
    m_column->addLayout(header);
    m_strip = new CommonCombinationStrip(false, this);
    m_strip->hide();
    m_column->addWidget(m_strip);
}

void FormRuleSetSection::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(t.border, 1));
    p.setBrush(t.cardColor);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
}

// ---- status line ----

FormStatusLine::FormStatusLine(QWidget* parent) : QWidget(parent)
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
    m_iconView = new StatusIcon(area);
    m_text = new ElidedLabel(2, area);
    m_text->setAttribute(Qt::WA_TransparentForMouseEvents);
    inner->addWidget(m_iconView, 0, Qt::AlignVCenter);
    inner->addWidget(m_text, 1);
    row->addWidget(area, 1);
    m_trial = new EditorChip(this);
    m_trial->setObjectName(QStringLiteral("trialChip"));
    row->addWidget(m_trial, 0, Qt::AlignVCenter);
}

void FormStatusLine::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(withAlpha(m_color, 0.45), 1));
    p.setBrush(withAlpha(m_color, ThemeTokens::current().dark ? 0.14 : 0.08));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

// ---- editor ----

FormStrategyEditor::FormStrategyEditor(StrategyEditorViewConfig config, QWidget* parent)
    : QWidget(parent), m_config(std::move(config))
{
    setObjectName(QStringLiteral("FormStrategyEditor"));
    m_state = new FormStrategyEditorState(m_config.strategy, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    attachEditorHost(m_state, m_config, this);
    m_settings = new SettingsPanel(m_state, SettingsPlace::Form, [this] { showExplanation(); }, this);
    column->addWidget(m_settings);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("formEditorContent"));
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(16, 14, 16, 16);
    m_column->setSpacing(12);
    for (RuleSet set : kFormOrder)
        m_sections[setIndex(set)] = new FormRuleSetSection(set, content);
    m_exitBar = new ExitRulesBar(EditorLayout::Form, content);
    m_column->addWidget(m_sections[0]);
    m_column->addWidget(m_exitBar);
    for (int i = 1; i < 4; ++i)
        m_column->addWidget(m_sections[i]);
    m_column->addStretch(1);
    m_scroll->setWidget(content);
    column->addWidget(m_scroll, 1);
    auto* foot = new FormSaveBar(this);
    auto* footRow = new QVBoxLayout(foot);
    footRow->setContentsMargins(16, 10, 16, 10);
    footRow->setSpacing(8);
    m_status = new FormStatusLine(foot);
    footRow->addWidget(m_status);
    m_saveButtons = new SaveButtons(m_state, SettingsPlace::Form, foot);
    footRow->addWidget(m_saveButtons);
    column->addWidget(foot);
    connect(m_status->trialChip(), &QAbstractButton::clicked, this, [this] { m_state->runTrialScan(); });

    connect(m_exitBar, &ExitRulesBar::tapped, this, [this] {
        hapticLightImpact();
        m_state->toggleExitSection();
    });
    static_cast<StatusArea*>(m_status->explainArea())->onTap = [this] { showExplanation(); };
    for (FormRuleSetSection* s : m_sections) {
        const RuleSet set = s->ruleSet();
        connect(s->clearButton(), &QAbstractButton::clicked, this, [this, set] { clearRuleSet(set); });
        connect(s->combinationStrip(), &CommonCombinationStrip::addRequested, this, [this, set](int index) {
            if (index < 0 || index >= m_state->commonCombinations.size())
                return;
            hapticSelectionClick();
            m_state->addCommonCombination(m_state->commonCombinations.at(index), set);
        });
        connect(s->combinationStrip(), &CommonCombinationStrip::deleteRequested, this,
                [this](int index) { m_state->deleteCommonCombination(index); });
    }
    connect(m_state, &EditorStateBase::changed, this, &FormStrategyEditor::sync);
    RefreshHub::instance().add(this, this);
    sync();
    scheduleGuideOnce(this);
}

FormStrategyEditor::~FormStrategyEditor()
{
    m_state->close();
}

FormRuleSetSection* FormStrategyEditor::section(RuleSet set) const
{
    return m_sections[setIndex(set)];
}

ConditionRowCard* FormStrategyEditor::cardFor(const ConditionNode* leaf) const
{
    const auto it = m_views.constFind(leaf);
    return it == m_views.cend() ? nullptr : qobject_cast<ConditionRowCard*>(it->view.data());
}

FormGroupView* FormStrategyEditor::groupViewFor(const ConditionNode* group) const
{
    const auto it = m_views.constFind(group);
    return it == m_views.cend() ? nullptr : qobject_cast<FormGroupView*>(it->view.data());
}

void FormStrategyEditor::setHostStrategy(const StrategyRecord& strategy)
{
    m_config.strategy = strategy;
    m_state->setHostStrategy(strategy);
}

void FormStrategyEditor::refresh()
{
    m_syncAll = true;
    sync();
}

QColor FormStrategyEditor::accent(RuleSet set) const
{
    return ruleSetAccent(EditorLayout::Form, set);
}

void FormStrategyEditor::sync()
{
    // A card reports while the editor re-reads: once more afterwards.
    if (m_syncing) {
        m_syncAgain = true;
        return;
    }
    m_syncing = true;
    do {
        m_syncAgain = false;
        ++m_generation;
        const bool open = m_state->exitSectionOpen();
        m_exitBar->setState(open, m_state->exitRowCount());
        const bool all = std::exchange(m_syncAll, false);
        std::array<bool, 4> kept{};
        for (FormRuleSetSection* s : m_sections) {
            const bool shown = s->ruleSet() == RuleSet::Buy || open;
            s->setVisible(shown);
            // The chips follow the list, which changes without the trees.
            s->m_strip->showEntries(m_state->commonCombinations, ruleSetIdPrefix(s->ruleSet()), accent(s->ruleSet()),
                                    ThemeTokens::current().dark);
            // Only the sets whose trees changed are re-read; the others keep their views as they are.
            const auto i = std::size_t(setIndex(s->ruleSet()));
            RuleTreeSnapshot now = ruleTreeSnapshot(*m_state->trees.root(s->ruleSet()), m_state->rowErrors);
            if (!all && m_shown[i] == now) {
                kept[i] = true;
                continue;
            }
            syncSection(s);
            m_shown[i] = std::move(now);
        }
        syncStatus();
        // Views of nodes no longer in the trees go, after the handler that removed them.
        for (auto it = m_views.begin(); it != m_views.end();) {
            if (it->generation != m_generation && !kept[std::size_t(setIndex(it->set))]) {
                if (it->view) {
                    it->view->hide();
                    it->view->deleteLater();
                }
                it = m_views.erase(it);
            } else {
                ++it;
            }
        }
    } while (m_syncAgain);
    m_syncing = false;
}

void FormStrategyEditor::syncSection(FormRuleSetSection* s)
{
    const ThemeTokens& t = ThemeTokens::current();
    const RuleSet set = s->ruleSet();
    const LogicGroupPtr& root = m_state->trees.root(set);
    const QColor a = accent(set);
    styleEditorLabel(s->m_title, t.titleFont(15, 700), a);
    s->m_title->setText(localizeText(ruleSetTitle(set)));
    styleCountPill(s->m_pill, m_state->rowCount(root.get()), a, t.dark);
    EditorChipLook clear = buttonLook(t.textMuted, t.dark);
    clear.height = 26;
    clear.border = Qt::transparent;
    s->m_clear->setLook(clear);
    s->m_clear->setContent("cleaning_services", localizeText(QStringLiteral("清空")));
    s->m_clear->setVisible(!root->children.isEmpty());
    FormGroupView* view = syncGroup(root, nullptr, 0, set);
    if (s->m_root != view) {
        if (s->m_root)
            s->m_column->removeWidget(s->m_root);
        s->m_root = view;
        s->m_column->addWidget(view);
        view->show();
    }
}

FormGroupView* FormStrategyEditor::syncGroup(const LogicGroupPtr& group, const LogicGroupPtr& parent, int depth, RuleSet set)
{
    const ThemeTokens& t = ThemeTokens::current();
    Cached& entry = m_views[group.get()];
    auto* view = qobject_cast<FormGroupView*>(entry.view.data());
    if (!view || view->depth() != depth) {
        if (entry.view)
            entry.view->deleteLater();
        view = new FormGroupView(depth, this);
        entry.view = view;
        std::weak_ptr<LogicGroup> weak = group;
        connect(view->logicChip(), &QAbstractButton::clicked, this, [this, weak] {
            if (auto g = weak.lock()) {
                hapticLightImpact();
                m_state->toggleLogic(*g);
            }
        });
        connect(view->addButton(), &QAbstractButton::clicked, this, [this, weak, set] {
            if (auto g = weak.lock())
                addCondition(g, set);
        });
        connect(view->branchButton(), &QAbstractButton::clicked, this, [this, weak, set] {
            if (auto g = weak.lock())
                addBranchGroup(g, set);
        });
        connect(view->bookmarkButton(), &QAbstractButton::clicked, this, [this, weak] {
            if (auto g = weak.lock()) {
                hapticLightImpact();
                saveAsCommonCombination(this, m_state, g);
            }
        });
    }
    entry.node = group;
    entry.generation = m_generation;
    entry.set = set;
    // The delete button's parent can change between builds.
    view->deleteButton()->disconnect(this);
    if (parent) {
        std::weak_ptr<LogicGroup> weak = group;
        std::weak_ptr<LogicGroup> weakParent = parent;
        connect(view->deleteButton(), &QAbstractButton::clicked, this, [this, weak, weakParent] {
            auto g = weak.lock();
            auto p = weakParent.lock();
            if (g && p)
                deleteBranchGroup(g, p);
        });
    }
    const QColor a = accent(set);
    view->m_accent = a;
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

    QList<QWidget*> body;
    int connectors = 0;
    for (const ConditionNodePtr& child : std::as_const(group->children)) {
        QWidget* w = nullptr;
        if (auto leaf = std::dynamic_pointer_cast<ConditionLeaf>(child))
            w = syncRow(leaf, group, set);
        else if (auto sub = std::dynamic_pointer_cast<LogicGroup>(child))
            w = syncGroup(sub, group, depth + 1, set);
        if (!w)
            continue;
        if (!body.isEmpty()) {
            FormConnector* c = view->connector(connectors++);
            c->setLogic(isOr, t.dark);
            if (c->property("wired").isNull()) {
                c->setProperty("wired", true);
                std::weak_ptr<LogicGroup> weak = group;
                connect(c->chip(), &QAbstractButton::clicked, this, [this, weak] {
                    if (auto g = weak.lock()) {
                        hapticSelectionClick();
                        m_state->toggleLogic(*g);
                    }
                });
            }
            body << c;
        }
        body << w;
    }
    if (body.isEmpty())
        body << view->m_empty;
    view->setBody(body);
    view->update();
    return view;
}

ConditionRowCard* FormStrategyEditor::syncRow(const ConditionLeafPtr& leaf, const LogicGroupPtr& parent, RuleSet set)
{
    const ThemeTokens& t = ThemeTokens::current();
    ConditionRowCardConfig c;
    c.leaf = leaf;
    c.accentColor = accent(set);
    c.isDark = t.dark;
    c.index = nodePosition(leaf.get(), parent.get()).value_or(1);
    const auto error = m_state->rowErrors.constFind(leaf->id);
    if (error != m_state->rowErrors.cend())
        c.errorText = *error;
    QPointer<FormStrategyEditorState> state(m_state);
    std::weak_ptr<ConditionLeaf> weakLeaf = leaf;
    std::weak_ptr<LogicGroup> weakParent = parent;
    const QString id = leaf->id;
    c.onEdited = [state, id] {
        if (state)
            state->clearRowError(id);
    };
    c.onChanged = [state] {
        if (state)
            state->update();
    };
    c.onDelete = [state, weakLeaf, weakParent] {
        auto l = weakLeaf.lock();
        auto p = weakParent.lock();
        if (state && state->isOpen() && l && p)
            state->deleteRow(l, p.get());
    };
    QPointer<FormStrategyEditor> self(this);
    c.onSaveAsCombination = [self, weakLeaf] {
        if (auto l = weakLeaf.lock(); self && l)
            saveAsCommonCombination(self, self->m_state, l);
    };
    c.onDuplicate = [state, weakLeaf, weakParent] {
        auto l = weakLeaf.lock();
        auto p = weakParent.lock();
        if (!state || !l || !p)
            return;
        hapticLightImpact();
        state->duplicateRow(l, p.get());
    };
    Cached& entry = m_views[leaf.get()];
    auto* card = qobject_cast<ConditionRowCard*>(entry.view.data());
    if (!card) {
        card = new ConditionRowCard(std::move(c), this);
        entry.view = card;
    } else {
        card->setConfig(std::move(c));
    }
    entry.node = leaf;
    entry.generation = m_generation;
    entry.set = set;
    return card;
}

void FormStrategyEditor::syncStatus()
{
    const ThemeTokens& t = ThemeTokens::current();
    const BuyRuleStatus s = m_state->buyStatus();
    const QColor color = buyStatusColor(EditorLayout::Form, s.state);
    m_status->m_color = color;
    m_status->m_icon = buyStatusIcon(s.state);
    auto* icon = static_cast<StatusIcon*>(m_status->m_iconView);
    icon->icon = m_status->m_icon;
    icon->color = color;
    icon->update();
    QString text;
    switch (s.state) {
    case BuyRuleState::Valid:
        text = localizeText(QStringLiteral("有效")) + QStringLiteral("(") + QString::number(s.count) + localizeText(QStringLiteral("条"))
               + QStringLiteral(") · ") + localizeText(conditionNodeText(*m_state->trees.buy));
        break;
    case BuyRuleState::Erroneous: text = localizeText(QStringLiteral("公式配置有误，请检查标红条件")); break;
    case BuyRuleState::Incomplete: text = localizeText(QStringLiteral("请添加至少 1 条买入/选股条件")); break;
    }
    m_status->m_text->setTextFont(t.bodyFont(12, 600));
    m_status->m_text->setColor(color);
    m_status->m_text->setText(text);
    const bool valid = s.state == BuyRuleState::Valid;
    m_status->m_trial->setVisible(valid);
    if (valid) {
        const QColor a = t.primary;
        EditorChipLook l = buttonLook(a, t.dark, true);
        l.height = 28;
        m_status->m_trial->setLook(l);
        m_status->m_trial->setBusy(m_state->trialRunning);
        m_status->m_trial->setInert(m_state->trialRunning);
        if (m_state->trialRunning)
            m_status->m_trial->setContent(MaterialIconName(), localizeText(QStringLiteral("试算中")));
        else if (m_state->trialResultCurrent())
            m_status->m_trial->setContent("track_changes", localizeText(QStringLiteral("命中")) + QLatin1Char(' ')
                                                                  + QString::number(m_state->hitCount()) + QLatin1Char(' ')
                                                                  + localizeText(QStringLiteral("只")));
        else
            m_status->m_trial->setContent("bolt", localizeText(QStringLiteral("试算命中")));
    }
    m_status->update();
}

void FormStrategyEditor::addCondition(const LogicGroupPtr& group, RuleSet set)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPointer<FormStrategyEditor> self(this);
    std::weak_ptr<LogicGroup> weak = group;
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
        if (!self || !self->m_state->isOpen() || !r)
            return;
        // Dismissed too: the new group is appended empty.
        appendBranchGroup(*r, leaf ? *leaf : nullptr);
        self->m_state->update();
    });
}

void FormStrategyEditor::deleteBranchGroup(const LogicGroupPtr& group, const LogicGroupPtr& parent)
{
    hapticLightImpact();
    QPointer<FormStrategyEditor> self(this);
    std::weak_ptr<LogicGroup> weak = group;
    std::weak_ptr<LogicGroup> weakParent = parent;
    ConfirmDialogOptions o;
    o.confirmLabel = QStringLiteral("确认删除");
    o.content = QStringLiteral("确认要删除该逻辑分支组及其所有子条件吗？");
    o.danger = true;
    showConfirmDialog(this, o, [self, weak, weakParent](std::optional<bool> ok) {
        auto g = weak.lock();
        auto p = weakParent.lock();
        if (!ok || !*ok || !self || !self->m_state->isOpen() || !g || !p)
            return;
        self->m_state->deleteGroup(g, p.get());
    }, this);
}

void FormStrategyEditor::clearRuleSet(RuleSet set)
{
    hapticLightImpact();
    QPointer<FormStrategyEditor> self(this);
    std::weak_ptr<LogicGroup> weak = m_state->trees.root(set);
    const QString title = localizeText(ruleSetTitle(set));
    ConfirmDialogOptions o;
    o.confirmLabel = QStringLiteral("确认清空");
    o.localizedContent = [title] {
        return localizeText(QStringLiteral("确认清空")) + QStringLiteral("「") + title + QStringLiteral("」")
               + localizeText(QStringLiteral("下的所有条件吗？"));
    };
    o.danger = true;
    showConfirmDialog(this, o, [self, weak](std::optional<bool> ok) {
        auto r = weak.lock();
        if (!ok || !*ok || !self || !self->m_state->isOpen() || !r)
            return;
        self->m_state->clearRuleSet(*r);
    }, this);
}

void FormStrategyEditor::showExplanation()
{
    StrategyExplanationSheet::show(this, m_state->trees, m_state->name, ThemeTokens::current().dark);
}

} // namespace tavo
