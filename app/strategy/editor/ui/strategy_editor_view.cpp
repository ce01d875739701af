/*
 * Builds the canvas layout of the strategy editor: a top bar, a component library, a column of
 * rule set cards and a status strip, all working on one StrategyEditorState. The view supplies
 * hooks to StrategyEditorCore that make, reuse and style cards, groups and rows. Clicks and drops
 * change the shared rule trees, and edits made directly on a group are followed by
 * m_state->update(). The window's width sets m_compact, which the hooks read on the next sync to
 * rearrange what they own. A refresh also raises a one-shot flag that showRow passes on to
 * existing row editors.
 */
#include "strategy/editor/ui/strategy_editor_view.h"

#include "base/toast.h"
#include "platform/haptics.h"
#include "strategy/editor/condition_text.h"
#include "strategy/editor/ui/common_combination_dialog.h"
#include "strategy/editor/ui/common_combination_strip.h"
#include "strategy/editor/ui/component_library_panel.h"
#include "strategy/editor/rule_tree_editing.h"
#include "strategy/editor/ui/block_editor_opener.h"
#include "strategy/editor/ui/editor_painted_widgets.h"
#include "strategy/editor/ui/editor_save_controls.h"
#include "strategy/editor/ui/rule_set_parts.h"
#include "strategy/editor/ui/strategy_explanation_dialog.h"
#include "text/localization.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/adaptive_sheet_frame.h"
#include "widgets/ui/confirm_dialog.h"
#include "widgets/ui/delayed_tooltip.h"
#include "widgets/ui/elided_label.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

namespace tavo {

namespace {

// Gives the common base look for the canvas chips; callers change single fields afterwards, as
// setLogic does with height and radius. Without the outline the border is only transparent, so
// every other measure stays the same as in the outlined form.
EditorChipLook smallButton(const QColor& ink, bool dark, bool outlined = true)
{
    EditorChipLook l;
    l.ink = ink;
    l.fill = withAlpha(ink, dark ? 0.14 : 0.07);
    l.border = outlined ? withAlpha(ink, 0.4) : Qt::transparent;
    l.height = 26;
    l.radius = 8;
    l.fontSize = 11;
    l.padding = 9;
    l.iconSize = 13;
    return l;
}

} // namespace

// The text comes from a callback instead of a fixed string, so localized wording is worked out
// when the tooltip asks for it. While an editor drag is active the answer is empty, and an unset
// callback gives an empty string too.
void installCanvasToolTip(QWidget* widget, std::function<QString()> text)
{
    DelayedToolTip::install(widget, kCanvasToolTipWaitMs, [text = std::move(text)]() -> QString {
        if (editorDragActive().value())
            return {};
        return text ? text() : QString();
    });
}

// ---- connector ----

CanvasConnector::CanvasConnector(QWidget* parent) : RuleConnector(Line{4, 2, 1.2, false}, parent)
{
    setObjectName(QStringLiteral("canvasConnector"));
    auto* row = new QHBoxLayout(this);
    // The left margin of 18 indents the chip, and the stretch after it keeps it at its own width
    // on the left.
    row->setContentsMargins(18, 0, 0, 0);
    row->addWidget(chip());
    row->addStretch(1);
    installCanvasToolTip(chip(), [] { return localizeText(QStringLiteral("点击切换同级条件运算关系 (且 / 或)")); });
}

// Called again whenever the relation or theme changes, as it sets look, text and line colour
// together. Height 22 with radius 11, half of it, turns the usual rounded button into a pill.
void CanvasConnector::setLogic(bool isOr, const QColor& accent, bool dark)
{
    EditorChipLook l = smallButton(accent, dark);
    l.height = 22;
    l.radius = 11;
    l.mono = true;
    chip()->setLook(l);
    chip()->setContent(MaterialIconName(), isOr ? QStringLiteral("或 (OR)") : QStringLiteral("且 (AND)"));
    setLineColor(withAlpha(accent, 0.45));
}

// ---- group ----

CanvasGroupView::CanvasGroupView(bool nested, QWidget* parent) : RuleGroupBox(parent), m_nested(nested)
{
    // Whether the group is nested is fixed here for the life of the view: it decides the label,
    // the inner margins and the delete button. That is why groupViewFits refuses to reuse a view
    // across the root and nested cases.
    setObjectName(QStringLiteral("canvasGroupView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(4);
    m_label = new QLabel(this);
    m_label->setVisible(nested);
    outer->addWidget(m_label);
    m_frame = new QWidget(this);
    m_frame->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    outer->addWidget(m_frame);
    auto* column = new QVBoxLayout(m_frame);
    // A nested group needs the 12 on the left to keep its content off the 3 wide accent bar that
    // paintEvent draws there. A root paints no such bar and uses the full width.
    column->setContentsMargins(nested ? 12 : 0, nested ? 8 : 0, nested ? 8 : 0, nested ? 8 : 0);
    column->setSpacing(8);
    m_header = new QHBoxLayout;
    m_header->setSpacing(6);
    makeButtons(m_frame);
    m_addRow = new EditorChip(m_frame);
    m_addRow->setObjectName(QStringLiteral("groupAddRow"));
    m_addGroup = new EditorChip(m_frame);
    m_addGroup->setObjectName(QStringLiteral("groupAddGroup"));
    // A root group belongs to its rule set and can't be deleted, so only nested groups show this
    // button.
    m_delete->setVisible(nested);
    column->addLayout(m_header);
    m_tools = new QHBoxLayout;
    m_tools->setSpacing(6);
    column->addLayout(m_tools);
    addBody(column, 4);
    m_drop = new QWidget(m_frame);
    m_drop->setObjectName(QStringLiteral("groupDropBox"));
    auto* drop = new QHBoxLayout(m_drop);
    drop->setContentsMargins(12, 10, 12, 10);
    drop->setSpacing(8);
    m_dropHandle = new EditorIconWidget(16, m_drop);
    m_dropHandle->setObjectName(QStringLiteral("dropHandle"));
    m_dropText = new QLabel(m_drop);
    m_dropButton = new EditorChip(m_drop);
    m_dropButton->setObjectName(QStringLiteral("dropBoxAddRow"));
    drop->addStretch(1);
    drop->addWidget(m_dropHandle);
    drop->addWidget(m_dropText);
    drop->addWidget(m_dropButton);
    drop->addStretch(1);
    m_drop->hide();
    installCanvasToolTip(m_logic, [] { return localizeText(QStringLiteral("点击原地切换运算关系 (且 / 或)")); });
    installCanvasToolTip(m_addRow, [] { return localizeText(QStringLiteral("在此组内新增一条条件表达式")); });
    installCanvasToolTip(m_addGroup, [] { return localizeText(QStringLiteral("在此组内嵌套子逻辑分支 (且/或)")); });
    installCanvasToolTip(m_bookmark, [] { return localizeText(QStringLiteral("设为常用条件组")); });
    installCanvasToolTip(m_delete, [] { return localizeText(QStringLiteral("删除此条件组")); });
    // Puts the buttons into their layout for the first time. Both lines are still empty here,
    // which is what lets the call past the early return in setCompact.
    setCompact(false);
}

void CanvasGroupView::setCompact(bool compact)
{
    // The count test matters only for the first call, when the header is empty and the buttons
    // must be placed even though the mode hasn't changed.
    if (compact == m_compact && m_header->count() > 0)
        return;
    m_compact = compact;
    // Deleting what takeAt returns frees only the layout item or stretch; the buttons stay alive
    // as children of m_frame and are added again below. Leaving the old stretches in would add one
    // more at each switch.
    for (QHBoxLayout* l : {m_header, m_tools})
        while (l->count() > 0)
            delete l->takeAt(0);
    // Narrow: the buttons go under the chip, packed at the start, so the card fits the window.
    QHBoxLayout* tools = compact ? m_tools : m_header;
    m_header->addWidget(m_logic);
    if (!compact)
        m_header->addStretch(1);
    tools->addWidget(m_addRow);
    tools->addWidget(m_addGroup);
    tools->addWidget(m_bookmark);
    tools->addWidget(m_delete);
    if (compact) {
        m_header->addStretch(1);
        m_tools->addStretch(1);
    }
}

// Repaints only on a real change, since a drag can report the same hover state many times over.
void CanvasGroupView::setDropHover(bool hovering)
{
    if (hovering == m_dropHover)
        return;
    m_dropHover = hovering;
    update();
}

// Passes the payload to the callback that makeGroupView sets; the view itself knows nothing of the
// rule tree. Without a callback the drop is ignored.
void CanvasGroupView::takeDrop(const CanvasDragPayload& payload)
{
    if (m_onDrop)
        m_onDrop(payload);
}

// Paints behind the child widgets, in layers: drop hover first, then the nested tint and accent
// bar, then the dashed box around the empty-group hint. The later fills are nearly transparent, so
// the hover colour still shows through them.
void CanvasGroupView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The frame's rectangle instead of the whole widget, so the label above a nested group stays
    // outside the tint.
    const QRectF frame = QRectF(m_frame->geometry());
    if (m_dropHover) {
        // A drag over the group: its body in the accent colour.
        p.setPen(QPen(withAlpha(accent(), 0.7), 1.5));
        p.setBrush(withAlpha(accent(), 0.1));
        p.drawRoundedRect(frame.adjusted(m_nested ? 0.75 : -6, m_nested ? 0.75 : -6, m_nested ? -0.75 : 6, m_nested ? -0.75 : 6), 10, 10);
    }
    if (m_nested) {
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(accent(), 0.05));
        p.drawRoundedRect(frame, 10, 10);
        p.setBrush(accent());
        // The bar is 3 wide with radius 1.5, so its ends are round, and it stops 2 short at top
        // and bottom. In a frame 60 high it is 56 high.
        p.drawRoundedRect(QRectF(frame.left(), frame.top() + 2, 3, frame.height() - 4), 1.5, 1.5);
    }
    if (m_drop->isVisible()) {
        QPen dash(withAlpha(accent(), 0.55), 1.2, Qt::DashLine);
        p.setPen(dash);
        p.setBrush(withAlpha(accent(), 0.04));
        // m_drop is a child of m_frame, so its geometry counts from the frame's corner and must be
        // shifted into this widget's coordinates. With the frame at (0, 20), a box at (12, 40) is
        // painted at (12, 60). The half pixel inset keeps the stroke within the box.
        const QRectF box = QRectF(m_drop->geometry()).translated(frame.topLeft()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.drawRoundedRect(box, 10, 10);
    }
}

// ---- rule set card ----

CanvasRuleSetCard::CanvasRuleSetCard(RuleSet set, QWidget* parent) : RuleSetBox(set, true, parent)
{
    setObjectName(QStringLiteral("canvasRuleSet_") + ruleSetIdPrefix(set));
    // Builds the wide arrangement directly, which is the one setCompact(false) would give;
    // setCompact only has to move the strip afterwards.
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    m_header = header;
    m_icon = new EditorIconWidget(18, this);
    // Wraps rather than widening the card past a narrow window.
    m_title->setWordWrap(true);
    header->addWidget(m_icon);
    header->addWidget(m_title);
    header->addWidget(m_pill);
    header->addStretch(1);
    header->addWidget(m_clear);
    // The chips end the header, after the clear button, aligned right and scrolling sideways.
    m_strip->installTip = [](QWidget* chip, std::function<QString()> text) { installCanvasToolTip(chip, std::move(text)); };
    m_strip->tipText = [set] { return localizeText(QStringLiteral("点击一键加入")) + localizeText(ruleSetTitle(set)); };
    // Against the stretch of 1 before the clear button, a factor of 100 gives the strip nearly all
    // the spare width.
    header->addWidget(m_strip, 100);
    column()->addLayout(header);
    installCanvasToolTip(m_clear, [set] { return localizeText(QStringLiteral("清空")) + localizeText(ruleSetTitle(set)); });
}

// Moves the strip between the end of the header and a line of its own. The same widget is moved,
// so its chips and callbacks carry over.
void CanvasRuleSetCard::setCompact(bool compact)
{
    if (compact == m_compact)
        return;
    m_compact = compact;
    // The strip sits in one of the two layouts at a time. Removing it from the one that doesn't
    // hold it does nothing, so the current mode needn't be checked.
    m_header->removeWidget(m_strip);
    column()->removeWidget(m_strip);
    if (compact) {
        // Right under the header, from the left like the title above it.
        m_strip->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // The place is counted from the header instead of being fixed: with the header at index 0
        // the strip goes in at 1, ahead of the set's groups.
        column()->insertWidget(column()->indexOf(m_header) + 1, m_strip);
    } else {
        m_strip->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_header->addWidget(m_strip, 100);
    }
    // A scroll made on the other line would start the new one inside a chip.
    m_strip->horizontalScrollBar()->setValue(0);
}

// Uses m_accent, which styleSetHeader sets before asking for a repaint. The inset of 0.5 centres
// the 1 wide border on whole pixels inside the widget.
void CanvasRuleSetCard::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(withAlpha(m_accent, 0.35), 1));
    p.setBrush(t.cardColor);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    p.setPen(Qt::NoPen);
    p.setBrush(m_accent);
    // Starts at 14, about where the rounded corner of radius 14 ends, and runs down to 36, beside
    // the title.
    p.drawRoundedRect(QRectF(0.5, 14, 3, 22), 1.5, 1.5);
}

// ---- status strip ----

CanvasStatusStrip::CanvasStatusStrip(QWidget* parent) : RuleStatusBox(0.5, parent)
{
    setObjectName(QStringLiteral("canvasStatusStrip"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 10, 8);
    column->setSpacing(6);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    column->addLayout(row);
    // A second line that stays empty in the wide layout and takes the chips in the compact one.
    m_chips = new QHBoxLayout;
    m_chips->setSpacing(8);
    column->addLayout(m_chips);
    m_row = row;
    m_divider = new QWidget(this);
    m_divider->setFixedWidth(1);
    m_bookIcon = new EditorIconWidget(15, this);
    m_buyText = new ElidedLabel(2, this);
    m_explain = new EditorChip(this);
    m_explain->setObjectName(QStringLiteral("explainChip"));
    row->addWidget(m_iconView, 0, Qt::AlignVCenter);
    row->addWidget(m_message, 0);
    row->addWidget(m_divider);
    row->addWidget(m_bookIcon, 0, Qt::AlignVCenter);
    row->addWidget(m_buyText, 1);
    setCompact(false);
}

void CanvasStatusStrip::setCompact(bool compact)
{
    // m_chipsPlaced lets the constructor's call through: it asks for the wide layout, which
    // m_compact already stands for, yet the chips are in no layout at that point.
    if (compact == m_compact && m_chipsPlaced)
        return;
    m_compact = compact;
    m_chipsPlaced = true;
    // Takes the chips out of whichever line holds them. The layouts don't own the widgets, so both
    // chips survive with the strip as parent.
    for (QWidget* chip : {static_cast<QWidget*>(m_trial), static_cast<QWidget*>(m_explain)}) {
        m_row->removeWidget(chip);
        m_chips->removeWidget(chip);
    }
    // With the chips gone only the trailing stretch of an earlier compact layout can be left; it
    // is dropped so that repeated switches don't pile up stretches.
    while (m_chips->count() > 0)
        delete m_chips->takeAt(0);
    // Narrow: the chips take a line of their own under the message, which keeps its width.
    QHBoxLayout* chips = compact ? m_chips : m_row;
    chips->addWidget(m_trial, 0, Qt::AlignVCenter);
    chips->addWidget(m_explain, 0, Qt::AlignVCenter);
    if (compact)
        m_chips->addStretch(1);
}

// ---- editor ----

StrategyEditorView::StrategyEditorView(StrategyEditorViewConfig config, QWidget* parent)
    : StrategyEditorCore(EditorLayout::Canvas, std::move(config), parent)
{
    setObjectName(QStringLiteral("StrategyEditorView"));
    installBlockEditorOpener();
    // Read through this->config(), because the parameter of the same name has already been moved
    // into the base. The state must exist before the top bar and the library panel, which are
    // built on it.
    m_state = new StrategyEditorState(this->config().strategy, this);
    adoptState(m_state);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_topBar = new CanvasTopBar(m_state, [this] { showExplanation(); }, this);
    outer->addWidget(m_topBar);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    outer->addLayout(row, 1);
    // The side library stands in its own framed box at the left of the rule sets.
    m_libraryBox = new QWidget(this);
    auto* libraryColumn = new QVBoxLayout(m_libraryBox);
    libraryColumn->setContentsMargins(14, 14, 0, 12);
    m_library = new ComponentLibraryPanel(m_state, false, m_libraryBox);
    libraryColumn->addWidget(m_library);
    row->addWidget(m_libraryBox);
    m_area = new QWidget(this);
    row->addWidget(m_area, 1);
    QVBoxLayout* column = bareColumn(m_area);
    // The factory files each card in m_cards under its rule set's enum value, so the values must
    // stay valid indexes into that array.
    addSetColumn(column, QStringLiteral("canvasContent"), QMargins(14, 14, 14, 14), [this](RuleSet set, QWidget* content) {
        return m_cards[std::size_t(set)] = new CanvasRuleSetCard(set, content);
    });
    auto* foot = new QWidget(m_area);
    auto* footRow = new QVBoxLayout(foot);
    footRow->setContentsMargins(14, 8, 14, 12);
    m_strip = new CanvasStatusStrip(foot);
    footRow->addWidget(m_strip);
    // Beside the 268 library at 600 the strip takes what is left rather than widening the window.
    foot->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(foot);
    // The floating button is placed relative to the foot's height, so the view has to hear when
    // the foot resizes.
    foot->installEventFilter(this);
    // Belongs to no layout: placeLibraryButton positions it by hand over the rule sets, and
    // updateCompact shows it when the side library is hidden.
    m_libraryButton = new EditorChip(m_area);
    m_libraryButton->setObjectName(QStringLiteral("libraryButton"));
    m_libraryButton->hide();

    connect(m_libraryButton, &QAbstractButton::clicked, this, &StrategyEditorView::openLibrarySheet);
    connect(m_strip->explainChip(), &QAbstractButton::clicked, this, &StrategyEditorView::showExplanation);
    // A row's bookmark saves it as a common combination.
    onSaveAsCombination = [this](const ConditionNodePtr& node, RuleSet) { saveAsCommonCombination(this, m_state, node); };
    // Keep this last. Hooks such as showStatus use m_strip and m_libraryButton without checking
    // them, so every widget and callback should be in place first.
    finishSetup(m_strip->trialChip());
}

// The cast is unchecked and relies on openLibrarySheet, which stores nothing but a
// ComponentLibraryPanel in m_sheetPanel. It gives null when no panel is held.
ComponentLibraryPanel* StrategyEditorView::librarySheetPanel() const
{
    return static_cast<ComponentLibraryPanel*>(m_sheetPanel.data());
}

// The flag goes up before the base refresh, so a sync run within it already sees it. It stays up
// until the next beforeSets takes it, which makes one refresh force the rows once.
void StrategyEditorView::refresh()
{
    m_forceRows = true;
    StrategyEditorCore::refresh();
}

// Listens to two objects, the window and the foot holding the strip. It only reacts to their
// resizes and leaves the event to the default filter, so neither loses it.
bool StrategyEditorView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_watchedWindow && event->type() == QEvent::Resize)
        updateCompact();
    // The strip grows a line when narrow: the floating button stays above it.
    if (watched == m_strip->parentWidget() && event->type() == QEvent::Resize)
        placeLibraryButton();
    return QWidget::eventFilter(watched, event);
}

// The top-level window can change when the view is put under another parent, so the filter is
// moved on show instead of being installed once. The old window is released first; otherwise its
// resizes would still arrive here.
void StrategyEditorView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    QWidget* w = window();
    if (w != m_watchedWindow) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = w;
        w->installEventFilter(this);
    }
    updateCompact();
}

void StrategyEditorView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeLibraryButton();
}

// Goes by the width of the window, not of this view, so both the side library and the floating
// button follow one threshold.
void StrategyEditorView::updateCompact()
{
    const bool compact = window()->width() < kCompactWindowWidth;
    const bool changed = compact != m_compact;
    // Stored before the sync below, because prepareSet, styleGroupView, showRow and showStatus all
    // read m_compact while it runs.
    m_compact = compact;
    m_topBar->setCompact(compact);
    m_libraryBox->setVisible(!compact);
    m_libraryButton->setVisible(compact);
    placeLibraryButton();
    // A full sync is needed only when the threshold is crossed; while the window is dragged on one
    // side of it, the rows and groups are left alone.
    if (changed) {
        syncAllAgain();
        sync();
    }
}

// Keeps the button 18 from the right edge and 14 above the foot. In an area of 800 by 600 with a
// foot 50 high, a 48 by 48 button goes to x = 800 - 48 - 18 = 734 and y = 600 - 64 - 48 = 488, so
// it ends at 536 and the foot begins at 550. It is raised as it overlaps its siblings.
void StrategyEditorView::placeLibraryButton()
{
    const QSize s = m_libraryButton->sizeHint();
    const int bottom = m_strip->parentWidget()->height() + 14;
    m_libraryButton->setGeometry(m_area->width() - s.width() - 18, m_area->height() - bottom - s.height(), s.width(), s.height());
    m_libraryButton->raise();
}

// Takes the request and clears it in one step. A refresh asked for during the pass raises
// m_forceRows anew and is kept for the next pass instead of being wiped by afterSets.
void StrategyEditorView::beforeSets()
{
    m_forcingRows = std::exchange(m_forceRows, false);
}

void StrategyEditorView::afterSets()
{
    m_forcingRows = false;
}

// The cast holds because the factory given to addSetColumn makes only CanvasRuleSetCard objects.
void StrategyEditorView::prepareSet(RuleSetBox* set)
{
    static_cast<CanvasRuleSetCard*>(set)->setCompact(m_compact);
}

void StrategyEditorView::styleSetHeader(RuleSetBox* set)
{
    const ThemeTokens& t = ThemeTokens::current();
    auto* c = static_cast<CanvasRuleSetCard*>(set);
    const QColor a = accent(c->ruleSet());
    // The accent is used only in the card's own paintEvent, so a repaint is requested just when it
    // differs.
    if (c->m_accent != a) {
        c->m_accent = a;
        c->update();
    }
    c->m_icon->set(editorRuleSetIcon(c->ruleSet()), a);
    styleEditorLabel(c->titleLabel(), t.titleFont(15, 700), t.text);
    EditorChipLook clear = smallButton(t.textMuted, t.dark, false);
    clear.fill = Qt::transparent;
    c->clearButton()->setLook(clear);
}

// The exact depth doesn't matter, only whether it is above zero: a view made at depth 2 can serve
// at depth 1, but not as a root.
bool StrategyEditorView::groupViewFits(RuleGroupBox* view, int depth) const
{
    return static_cast<CanvasGroupView*>(view)->isNested() == (depth > 0);
}

RuleGroupBox* StrategyEditorView::makeGroupView(const LogicGroupPtr& group, int depth, RuleSet)
{
    const bool nested = depth > 0;
    auto* view = new CanvasGroupView(nested, this);
    // The callbacks hold the group weakly, so a view that is still around after its group was
    // deleted neither keeps the group alive nor acts on it. Each handler locks first and does
    // nothing if the group is gone.
    std::weak_ptr<LogicGroup> weak = group;
    view->m_onDrop = [this, weak](const CanvasDragPayload& payload) {
        if (auto g = weak.lock())
            dropOnGroup(g, payload);
    };
    // Nested groups drag with their whole subtree; roots stay.
    if (nested) {
        // The raw pointer serves as a lookup key: nodePayload finds the node and its parent when a
        // payload is asked for, so the drag carries the parent of that moment.
        const ConditionNode* key = group.get();
        CanvasDragSource::install(view, [this, key] { return nodePayload(key); }, QApplication::startDragDistance());
    }
    // The header's button and the one in the empty group's hint box do the same thing.
    for (QAbstractButton* add : {static_cast<QAbstractButton*>(view->addRowButton()), static_cast<QAbstractButton*>(view->dropBoxButton())})
        connect(add, &QAbstractButton::clicked, this, [this, weak] {
            if (auto g = weak.lock())
                addEmptyRow(g);
        });
    connect(view->addGroupButton(), &QAbstractButton::clicked, this, [this, weak] {
        if (auto g = weak.lock())
            addSubGroup(g);
    });
    return view;
}

void StrategyEditorView::styleGroupView(RuleGroupBox* box, const LogicGroupPtr& group, const LogicGroupPtr& parent, int, RuleSet set)
{
    const ThemeTokens& t = ThemeTokens::current();
    auto* view = static_cast<CanvasGroupView*>(box);
    const QColor a = accent(set);
    view->setCompact(m_compact);
    // The number is optional: position 2 gives a label ending in 2, no position gives the bare
    // word.
    const std::optional<int> position = nodePosition(group.get(), parent.get());
    styleEditorLabel(view->m_label, t.bodyFont(11, 600), a);
    view->m_label->setText(localizeText(QStringLiteral("条件组")) + (position ? QString::number(*position) : QString()));
    const bool isOr = group->isOr();
    EditorChipLook logic = smallButton(a, t.dark);
    logic.height = 28;
    logic.fontSize = 12;
    view->m_logic->setLook(logic);
    // The text names the relation in force and then the one a click switches to, so the two halves
    // must be kept opposite in both branches.
    view->m_logic->setContent("swap_horiz", localizeText(isOr ? QStringLiteral("满足任一条件 (或) · 点击切为且")
                                                                  : QStringLiteral("满足所有条件 (且) · 点击切为或")));
    view->m_addRow->setLook(smallButton(a, t.dark));
    view->m_addRow->setContent("add", localizeText(QStringLiteral("条件行")));
    view->m_addGroup->setLook(smallButton(a, t.dark));
    view->m_addGroup->setContent("account_tree", localizeText(QStringLiteral("子逻辑组")));
    view->m_bookmark->setLook(smallButton(a, t.dark, false));
    view->m_bookmark->setContent("bookmark_add", QString());
    view->m_delete->setLook(smallButton(QColor::fromRgb(0xFFF44336), t.dark, false));
    view->m_delete->setContent("delete_outline", QString());
    styleEditorLabel(view->m_dropText, t.bodyFont(12), t.textMuted);
    view->m_dropText->setText(localizeText(QStringLiteral("从左侧拖入或双击积木，或")));
    view->m_dropHandle->set("drag_indicator", t.hint);
    EditorChipLook dropButton = smallButton(a, t.dark, false);
    dropButton.fill = Qt::transparent;
    view->m_dropButton->setLook(dropButton);
    view->m_dropButton->setContent(MaterialIconName(), localizeText(QStringLiteral("+ 新建空白条件行")));
}

// Updates the given editor when it is an ExpressionRowEditor and builds a new one otherwise; the
// caller must use the widget returned. Updating in place keeps the widget, and m_forcingRows tells
// it whether this pass comes from a refresh.
QWidget* StrategyEditorView::showRow(QWidget* existing, const RowView& row)
{
    ExpressionRowConfig c;
    c.row = row.leaf;
    c.accentColor = accent(row.set);
    c.isDark = ThemeTokens::current().dark;
    c.position = row.position;
    c.errorText = row.error;
    c.compact = m_compact;
    c.onChanged = row.changed;
    c.onEdited = row.edited;
    c.onDelete = row.remove;
    c.onDuplicate = row.duplicate;
    QPointer<StrategyEditorView> self(this);
    const RuleSet set = row.set;
    // Looks up onSaveAsCombination when it is called instead of copying it, so a later replacement
    // takes effect. The guarded pointer makes a late call after the view's destruction do nothing.
    c.onSaveAsCombination = [self, set](const ConditionNodePtr& node) {
        if (self && self->onSaveAsCombination)
            self->onSaveAsCombination(node, set);
    };
    auto* view = qobject_cast<ExpressionRowEditor*>(existing);
    if (view) {
        view->setConfig(std::move(c), m_forcingRows);
        return view;
    }
    view = new ExpressionRowEditor(std::move(c), this);
    const ConditionNode* key = row.leaf.get();
    // Installed only on creation; doing it in the update path as well would add another drag
    // source at every sync.
    CanvasDragSource::install(view, [this, key] { return nodePayload(key); }, QApplication::startDragDistance());
    return view;
}

// Gives no payload for a node that isn't shown any more or that has no parent, which covers roots,
// so such a drag has nothing to carry.
std::optional<CanvasDragPayload> StrategyEditorView::nodePayload(const ConditionNode* node) const
{
    auto [shown, parent] = shownNode(node);
    if (!shown || !parent)
        return std::nullopt;
    return CanvasDragPayload(NodeDragPayload{shown, parent});
}

// Handles two kinds of payload: a library component is added to the group, a dragged node is moved
// into it. Any other payload, a missing group or a state that is no longer open leaves the tree as
// it was.
void StrategyEditorView::dropOnGroup(const LogicGroupPtr& group, const CanvasDragPayload& payload)
{
    if (!group || !m_state->isOpen())
        return;
    if (const auto* c = std::get_if<StrategyComponent>(&payload)) {
        addComponentToGroup(*c, *group);
        m_state->update();
        return;
    }
    const auto* moved = std::get_if<NodeDragPayload>(&payload);
    if (!moved || !moved->node || !moved->parent)
        return; // a block: nothing
    // Tested ahead of the subtree check, so letting go of a group over itself ends quietly instead
    // of with the warning.
    if (moved->node.get() == group.get())
        return;
    // Moving a group into its own descendant would cut both off from the root and form a ring. If
    // A holds B, dropping A on B is refused here, before the tree is touched.
    if (subtreeContains(moved->node.get(), group.get())) {
        showWarningToast(localizeText(QStringLiteral("不能将父条件组拖入到它自己的子节点中")));
        return;
    }
    // A parent that no longer holds the node (the tree changed meanwhile) moves nothing.
    if (!moveNode(moved->node, *moved->parent, *group))
        return;
    m_state->update();
    showSuccessToast(localizeText(QStringLiteral("已成功移动条件组/表达式")));
}

// Picks the message in order: an explicit fault wins over the state, then valid, then erroneous,
// and whatever is left asks for a buy condition. Only the valid case without a fault can fill the
// buy explanation.
void StrategyEditorView::showStatus(const BuyRuleStatus& s)
{
    const ThemeTokens& t = ThemeTokens::current();
    const QColor color = buyStatusColor(EditorLayout::Canvas, s.state);
    QString message;
    QString buyText;
    if (s.fault) {
        message = *s.fault;
    } else if (s.state == BuyRuleState::Valid) {
        // Counts condition leaves, not groups. Three buy, one sell, no take profit and two stop
        // loss conditions read as 买:3 · 卖:1 · 盈:0 · 损:2 in the brackets.
        const auto n = [this](const LogicGroupPtr& root) { return QString::number(countConditionLeaves(root.get())); };
        message = localizeText(QStringLiteral("语法校验通过")) + QStringLiteral(" (") + localizeText(QStringLiteral("买")) + QLatin1Char(':')
                  + n(m_state->trees.buy) + QStringLiteral(" · ") + localizeText(QStringLiteral("卖")) + QLatin1Char(':')
                  + n(m_state->trees.sell) + QStringLiteral(" · ") + localizeText(QStringLiteral("盈")) + QLatin1Char(':')
                  + n(m_state->trees.takeProfit) + QStringLiteral(" · ") + localizeText(QStringLiteral("损")) + QLatin1Char(':')
                  + n(m_state->trees.stopLoss) + QLatin1Char(')');
        const QString explanation = localizeText(conditionNodeText(*m_state->trees.buy));
        if (!explanation.isEmpty())
            buyText = localizeText(QStringLiteral("买入解读")) + QStringLiteral(": ") + explanation;
    } else if (s.state == BuyRuleState::Erroneous) {
        message = localizeText(QStringLiteral("检测到条件公式有误，请修正标红项"));
    } else {
        message = localizeText(QStringLiteral("请至少配置 1 条买入条件以支持选股与回测"));
    }
    m_strip->showState(color, buyStatusIcon(s.state), t.dark, message);
    // With an explanation the message takes its preferred width and the buy text, at stretch 1,
    // gets the rest. Without one the message expands to fill the line itself.
    const bool withBuy = !buyText.isEmpty();
    QSizePolicy policy = m_strip->m_message->sizePolicy();
    policy.setHorizontalStretch(withBuy ? 0 : 1);
    policy.setHorizontalPolicy(withBuy ? QSizePolicy::Preferred : QSizePolicy::Expanding);
    // Policy and style sheet are set only when they differ, as each assignment would trigger
    // layout or styling work on every status update.
    if (policy != m_strip->m_message->sizePolicy())
        m_strip->m_message->setSizePolicy(policy);
    m_strip->m_divider->setVisible(withBuy);
    const QString dividerCss = QStringLiteral("background: %1;").arg(withAlpha(color, 0.4).name(QColor::HexArgb));
    if (m_strip->m_divider->styleSheet() != dividerCss)
        m_strip->m_divider->setStyleSheet(dividerCss);
    m_strip->m_bookIcon->setVisible(withBuy);
    m_strip->m_bookIcon->set("menu_book", t.textMuted);
    m_strip->m_buyText->setVisible(withBuy);
    m_strip->m_buyText->setTextFont(t.bodyFont(12));
    m_strip->m_buyText->setColor(t.textMuted);
    m_strip->m_buyText->setText(buyText);
    EditorChipLook chip = smallButton(t.primary, t.dark);
    chip.height = 28;
    showTrialChip(m_strip->trialChip(), chip, {QStringLiteral("试算中..."), [](int hits) {
                                                   return localizeText(QStringLiteral("试算命中")) + QStringLiteral(" (") + QString::number(hits)
                                                          + localizeText(QStringLiteral("只")) + QLatin1Char(')');
                                               }});
    m_strip->m_explain->setLook(chip);
    m_strip->m_explain->setContent("visibility", localizeText(QStringLiteral("全景解读")));
    // The floating library button and the strip's arrangement follow the compact layout.
    EditorChipLook fab;
    // The measures make a circle: an icon of 22 with 13 on both sides is 48, equal to the height,
    // and the radius of 24 is half of that.
    fab.ink = t.onPrimary;
    fab.fill = t.primary;
    fab.height = 48;
    fab.radius = 24;
    fab.iconSize = 22;
    fab.padding = 13;
    m_strip->setCompact(m_compact);
    m_libraryButton->setLook(fab);
    m_libraryButton->setContent("widgets", QString());
}

// Works on the group directly, so the update call is what tells the state that its tree has
// changed; addSubGroup follows the same pattern.
void StrategyEditorView::addEmptyRow(const LogicGroupPtr& group)
{
    appendEmptyRow(*group);
    m_state->update();
}

void StrategyEditorView::addSubGroup(const LogicGroupPtr& group)
{
    appendSubGroup(*group);
    m_state->update();
}

void StrategyEditorView::duplicateRow(const ConditionLeafPtr& row, const LogicGroupPtr& parent)
{
    m_state->duplicateRow(row, parent.get());
    showSuccessToast(localizeText(QStringLiteral("已复制该条件行")));
}

void StrategyEditorView::deleteRow(const ConditionLeafPtr& row, const LogicGroupPtr& parent)
{
    // The tree may change while the question is open, so the dialog's callback holds row and
    // parent weakly. If either is gone by the time the user confirms, nothing is deleted.
    std::weak_ptr<ConditionLeaf> weak = row;
    std::weak_ptr<LogicGroup> weakParent = parent;
    ConfirmDialogOptions o;
    o.confirmLabel = QStringLiteral("确认删除");
    o.content = QStringLiteral("确认要删除该条件表达式吗？");
    o.danger = true;
    confirmThen(o, [weak, weakParent](EditorStateBase& state) {
        auto l = weak.lock();
        auto p = weakParent.lock();
        if (l && p)
            state.deleteRow(l, p.get());
    });
}

QString StrategyEditorView::deleteGroupQuestion() const
{
    return QStringLiteral("确认要删除该逻辑组合及其所有子条件吗？");
}

// Shared by the top bar and the strip's chip. Trees and name are read at the click, so the dialog
// starts from the current edits, saved or not.
void StrategyEditorView::showExplanation()
{
    hapticSelectionClick();
    StrategyExplanationDialog::show(this, m_state->trees, m_state->name, ThemeTokens::current().dark);
}

void StrategyEditorView::openLibrarySheet()
{
    hapticLightImpact();
    const ThemeTokens& t = ThemeTokens::current();
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("librarySheetContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* handle = new QWidget(content);
    handle->setFixedSize(40, 4);
    handle->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(t.divider.name(QColor::HexArgb)));
    column->addWidget(handle, 0, Qt::AlignHCenter);
    auto* hint = new QLabel(content);
    hint->setObjectName(QStringLiteral("librarySheetHint"));
    hint->setWordWrap(true);
    styleEditorLabel(hint, t.bodyFont(12), t.textMuted);
    hint->setText(localizeText(QStringLiteral("长按组件拖动至画布中，或双击组件快速添入。")));
    column->addWidget(hint);
    // The sheet's panel works on the same m_state as the side library, so components added from it
    // land in the same trees.
    auto* sheetPanel = new ComponentLibraryPanel(m_state, true, content);
    m_sheetPanel = sheetPanel;
    column->addWidget(sheetPanel, 1);
    // The 0.45 matches maxHeightFactor below, and the content stays 40 under that share. A window
    // 800 high gives 360 and content of 320; one 300 high gives 135 and then 95, which is lifted
    // to the minimum of 120.
    const int height = int(window()->height() * 0.45);
    content->setFixedHeight(std::max(120, height - 40));
    AdaptiveSheetParams params;
    params.maxWidth = 640;
    params.maxHeightFactor = 0.45;
    params.dark = t.dark;
    BarrierOptions options;
    // The barrier has no tint, so the canvas stays in view above the sheet, where the hint asks
    // for components to be dragged.
    options.color = Qt::transparent;
    options.label = QStringLiteral("LibrarySheet");
    auto* sheet = new AdaptiveSheetDialog(this, content, params, options);
    sheet->setObjectName(QStringLiteral("LibrarySheet"));
    m_sheet = sheet;
    sheet->present();
}

} // namespace tavo
