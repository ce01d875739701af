/*
 * Draws one condition row as an editable card and writes its edits into the row's token list. The
 * leaf's tokens are the data; m_semantic is a reading of them, which showState() turns into the
 * header, the sentence or block body, the error line and the frame. An edit starts at a header
 * part, a slot or a block, often waits for a picker, changes the leaf and ends in finishEdit(),
 * which reads the leaf again, reports and redraws. An answer can arrive after the card got another
 * leaf or was deleted, so the picker callbacks hold the leaf and a guarded pointer.
 */
#include "strategy/conditions/ui/condition_row_card.h"

#include "base/toast.h"
#include "platform/haptics.h"
#include "strategy/conditions/assembled_blocks.h"
#include "strategy/conditions/ui/condition_pickers.h"
#include "strategy/conditions/ui/row_block_list.h"
#include "strategy/conditions/ui/row_card_header.h"
#include "widgets/ui/material_icon.h"
#include "strategy/conditions/ui/row_sentence_view.h"
#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/confirm_dialog.h"

#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

namespace tavo {

namespace {
constexpr int kCardPadX = 14;
constexpr int kPadTop = 10;
constexpr int kPadBottom = 12;
constexpr int kDividerRoom = 9; // 4 above the one-pixel divider, 4 under it
// Colours the frame and the tint behind it. The error line paints with RowErrorLine::kColor, which
// has the same value, so the two have to change together.
constexpr QRgb kErrorRed = 0xFFFF5252;

// Fills the input's request by position: title, value, presets, unit. Reordering the fields of
// NumberInputRequest would mix them up here.
NumberInputRequest toRequest(const NumberSlotRequest& r)
{
    return NumberInputRequest{r.title, r.value, r.presets, r.unit};
}

// Asked for at each use instead of being cached, so a changed theme font is picked up.
// heightForWidth() and paintEvent() must both use it, or the wrapped text would not fit the height
// reserved for it.
QFont errorFont()
{
    return ThemeTokens::current().bodyFont(11, 500);
}
} // namespace

// ---- RowErrorLine

RowErrorLine::RowErrorLine(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("rowError"));
    setAttribute(Qt::WA_TranslucentBackground);
    // Without the height-for-width flag the layout would not ask heightForWidth(), and a message
    // that wraps would be cut off.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void RowErrorLine::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    // A new text may wrap to another number of lines, so the layout has to ask for the height
    // again; update() alone would repaint within the old one.
    updateGeometry();
    update();
}

// Measures the text in the width left of the icon column: 18 pixels, 13 for the icon and 5 for the
// gap. At width 200 the text wraps within 182. The result is rounded up so the last line is not
// clipped, and is at least 14 so the icon has room; a width under 19 is measured as 1.
int RowErrorLine::heightForWidth(int width) const
{
    const QFontMetricsF fm(errorFont());
    const QRectF r = fm.boundingRect(QRectF(0, 0, std::max(1, width - 18), 10000), Qt::TextWordWrap, m_text);
    return int(std::ceil(std::max(r.height(), 14.0)));
}

QSize RowErrorLine::sizeHint() const
{
    return QSize(200, heightForWidth(200));
}

void RowErrorLine::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor red = QColor::fromRgba(kColor);
    const QFontMetricsF fm(errorFont());
    // Centres the icon on the first text line, one pixel lower: with a line height of 15 it starts
    // at (15 - 13) / 2 + 1 = 2. On a message of several lines it stays at the top.
    paintMaterialIcon(p, QRectF(0, (fm.height() - 13) / 2 + 1, 13, 13), "error", red);
    p.setFont(errorFont());
    p.setPen(red);
    p.drawText(QRectF(18, 0, width() - 18, height()), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, m_text);
}

// ---- ConditionRowCard

ConditionRowCard::ConditionRowCard(ConditionRowCardConfig config, QWidget* parent)
    : QWidget(parent), m_config(std::move(config)), m_semantic(SemanticCondition::fromLeaf(m_config.leaf))
{
    // m_config is declared before m_semantic, so the leaf is already in place when the initialiser
    // list reads it. The header and the sentence must exist before showState(), which fills both
    // without a check; the block list and the error line are made there on first need.
    setObjectName(QStringLiteral("conditionRowCard"));
    setAttribute(Qt::WA_TranslucentBackground);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(kCardPadX, kPadTop, kCardPadX, kPadBottom);
    m_column->setSpacing(8);
    m_header = new RowCardHeader(this);
    connect(m_header, &RowCardHeader::activated, this, &ConditionRowCard::activateHeader);
    m_column->addWidget(m_header);
    // The column already puts its spacing of 8 between the header and the sentence, so only the
    // remaining 1 is added to reach 9.
    m_column->addSpacing(kDividerRoom - m_column->spacing());
    m_sentence = new RowSentenceView(this);
    connect(m_sentence, &RowSentenceView::slotActivated, this, &ConditionRowCard::tapSlot);
    m_column->addWidget(m_sentence);
    RefreshHub::instance().add(this, this);
    showState();
}

// A picker that is still open keeps the leaf it was opened for, so its answer goes to that row and
// not to the one set here.
void ConditionRowCard::setConfig(ConditionRowCardConfig config)
{
    m_config = std::move(config);
    m_semantic = SemanticCondition::fromLeaf(m_config.leaf);
    showState();
}

QString ConditionRowCard::key() const
{
    return m_config.leaf ? m_config.leaf->id : QString();
}

bool ConditionRowCard::showsSentence() const
{
    // The qualifier picks the free function; unqualified, the name would find this member.
    return tavo::showsSentence(m_semantic, m_blockView);
}

QColor ConditionRowCard::borderColor() const
{
    // The test is whether an error was set, not whether it has words: an empty string still gives
    // the red frame and an error line.
    if (m_config.errorText)
        return withOpacity(QColor::fromRgba(kErrorRed), 0.5);
    return PickerPalette::of(m_config.isDark).outline;
}

double ConditionRowCard::borderWidth() const
{
    return m_config.errorText ? 1.2 : 0.8;
}

QColor ConditionRowCard::backgroundColor() const
{
    const QColor base = m_config.isDark ? QColor::fromRgba(0xFF24243A) : QColor(Qt::white);
    if (!m_config.errorText)
        return base;
    // The same red at 4 % over the card.
    const QColor red = QColor::fromRgba(kErrorRed);
    // Mixed by hand so that the fill stays opaque. On the dark card the red channel goes from 36
    // to 36 * 0.96 + 255 * 0.04, about 45; on the white card green drops from 255 to about 248.
    const double a = 0.04;
    return QColor::fromRgbF(float(base.redF() * (1 - a) + red.redF() * a), float(base.greenF() * (1 - a) + red.greenF() * a),
                            float(base.blueF() * (1 - a) + red.blueF() * a));
}

void ConditionRowCard::refresh()
{
    // The words and units are localised when the row is read: read it again.
    showState();
    // showState() repaints the frame only when dark mode or the error state changed, so a refresh
    // has to ask for it itself.
    update();
}

// Brings every visible part in line with m_config and m_semantic. It doesn't read the leaf for
// m_semantic, so whoever changed the tokens must renew that first, as finishEdit() and setConfig()
// do. Only the body being shown gets new content; the other is filled when a later call switches
// to it.
void ConditionRowCard::showState()
{
    const RowBadge badge = rowBadge(m_semantic);
    RowCardHeaderState h;
    h.index = m_config.index;
    h.badgeText = badge.text;
    h.badgeColor = badge.color;
    if (hasCompareTargetSwitch(m_semantic.type))
        h.compareSwitch = compareTargetSwitchText(m_semantic.type);
    h.viewSwitch = hasViewSwitch(m_semantic.type);
    h.blockView = m_blockView;
    h.duplicate = bool(m_config.onDuplicate);
    h.accent = m_config.accentColor;
    h.dark = m_config.isDark;
    m_header->setState(h);

    const bool sentence = showsSentence();
    if (sentence) {
        m_sentence->setParts(rowSentence(m_semantic), m_config.isDark, m_config.accentColor);
    } else {
        if (!m_blocks) {
            m_blocks = new RowBlockList(this);
            connect(m_blocks, &RowBlockList::blockTapped, this, &ConditionRowCard::editToken);
            connect(m_blocks, &RowBlockList::removeRequested, this, &ConditionRowCard::removeBlock);
            connect(m_blocks, &RowBlockList::moveRequested, this, &ConditionRowCard::moveBlock);
            connect(m_blocks, &RowBlockList::addRequested, this, &ConditionRowCard::addBlock);
            // Placed straight after the sentence and not at the end: an error line made earlier
            // sits there already and has to stay below the blocks.
            m_column->insertWidget(m_column->indexOf(m_sentence) + 1, m_blocks);
        }
        m_blocks->setBlocks(m_config.leaf ? m_config.leaf->tokens : QList<ConditionToken>{}, m_config.isDark, m_config.accentColor);
    }
    // The one shown is made visible after the other is hidden, so focus moves along.
    if (sentence) {
        // isHidden() tells a part that was hidden from one that is merely not on screen yet, so
        // this also works before the card is first shown.
        if (m_blocks && !m_blocks->isHidden())
            m_blocks->hide();
        if (m_sentence->isHidden())
            m_sentence->show();
    } else {
        if (!m_sentence->isHidden())
            m_sentence->hide();
        if (m_blocks->isHidden())
            m_blocks->show();
    }

    if (m_config.errorText) {
        if (!m_error) {
            m_error = new RowErrorLine(this);
            m_column->addWidget(m_error);
        }
        m_error->setText(*m_config.errorText);
        if (m_error->isHidden())
            m_error->show();
    } else if (m_error && !m_error->isHidden()) {
        m_error->hide();
    }
    // The frame is repainted only when its look changed; the parts repaint themselves.
    const FrameLook look{m_config.isDark, bool(m_config.errorText)};
    // m_frameLook starts empty and so differs from any look: the first call always stores one and
    // repaints.
    if (look != m_frameLook) {
        m_frameLook = look;
        update();
    }
}

void ConditionRowCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = borderWidth();
    const QRectF r = QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2);
    p.setPen(QPen(borderColor(), w));
    p.setBrush(backgroundColor());
    p.drawRoundedRect(r, kRadius, kRadius);
    // The divider under the header.
    const double y = m_header->geometry().bottom() + 1 + 4 + 0.5;
    p.setPen(QPen(PickerPalette::of(m_config.isDark).divider, 1));
    p.drawLine(QPointF(kCardPadX, y), QPointF(width() - kCardPadX, y));
}

PickerContext ConditionRowCard::pickerContext()
{
    return PickerContext{this, m_config.accentColor, m_config.isDark};
}

void ConditionRowCard::activateHeader(HeaderPart part)
{
    switch (part) {
    case HeaderPart::CompareSwitch:
        switchCompareTarget();
        break;
    case HeaderPart::ViewSwitch:
        toggleView();
        break;
    case HeaderPart::Duplicate:
        hapticLightImpact();
        if (m_config.onDuplicate)
            m_config.onDuplicate();
        break;
    case HeaderPart::SaveAsCombination:
        hapticLightImpact();
        if (m_config.onSaveAsCombination)
            m_config.onSaveAsCombination();
        break;
    case HeaderPart::Delete:
        confirmDelete();
        break;
    // The row number and the type badge only inform; a click on them does nothing.
    case HeaderPart::Number:
    case HeaderPart::Badge:
        break;
    }
}

// Static because the card may be gone when a picker answers. If the card still shows this leaf, it
// is read again and the card's present callbacks are used; otherwise those saved when the picker
// opened. They are copied into a local first, so a callback may replace the configuration or
// delete the card without destroying the function that is running. onEdited comes before
// onChanged, and the card is checked once more before it is drawn.
void ConditionRowCard::finishEdit(const QPointer<ConditionRowCard>& card, const ConditionLeafPtr& leaf, const Reporters& fallback)
{
    const bool own = card && card->m_config.leaf == leaf;
    if (own)
        card->m_semantic = SemanticCondition::fromLeaf(leaf);
    const Reporters r = own ? card->reporters() : fallback;
    if (r.onEdited)
        r.onEdited();
    if (r.onChanged)
        r.onChanged();
    // A callback may have handed the card a new configuration (read again there) or removed it.
    if (card && card->m_config.leaf == leaf)
        card->showState();
}

void ConditionRowCard::tapSlot(SlotRole role)
{
    // openSlotPicker() uses the leaf without a check and relies on this one.
    if (!m_config.leaf)
        return;
    hapticLightImpact();
    openSlotPicker(role);
}

void ConditionRowCard::openSlotPicker(SlotRole role)
{
    const ConditionLeafPtr leaf = m_config.leaf;
    const QList<ConditionToken> before = leaf->tokens;
    const QPointer<ConditionRowCard> self(this);
    const Reporters fallback = reporters();
    // The answer is written into the row as it was read when the picker opened; a row changed
    // meanwhile is left alone.
    auto apply = [self, leaf, before, fallback](const std::function<bool(SemanticCondition&)>& write) {
        // Tokens are compared by value with the copy taken at opening. The answer is then written
        // into a fresh reading, not m_semantic, which may belong to another leaf by now. A write
        // that returns false leaves the tokens as they were and reports nothing.
        if (leaf->tokens != before)
            return;
        SemanticCondition s = SemanticCondition::fromLeaf(leaf);
        if (!write(s))
            return;
        rebuildRowTokens(s);
        finishEdit(self, leaf, fallback);
    };
    const PickerContext context = pickerContext();
    switch (slotKindOf(role)) {
    case SlotKind::Indicator: {
        const IndicatorSlotRequest r = indicatorSlotRequest(m_semantic, role);
        // The callbacks here capture by value and may outlive the card, so they must not touch a
        // member: that would capture a bare this. What they need from m_semantic is passed to the
        // picker before it opens.
        m_openSheet = ConditionPickers::showIndicatorPicker(
            context, r.code, r.shift, r.excludeStandalone, [=](std::optional<IndicatorChoice> choice) {
                if (!choice)
                    return;
                // This choice is written to the leaf directly and not through a reading, so it
                // bypasses apply and has to repeat the check for a changed row.
                if (role == SlotRole::PatternIndicator) {
                    if (leaf->tokens != before)
                        return;
                    applyPatternIndicator(*leaf, *choice);
                    finishEdit(self, leaf, fallback);
                    return;
                }
                apply([&](SemanticCondition& s) {
                    applyIndicatorSlot(s, role, *choice);
                    return true;
                });
            });
        break;
    }
    case SlotKind::Operator:
        m_openSheet = ConditionPickers::pickOperator(context, m_semantic.operatorCode, operatorSlotExcludesCross(m_semantic.type),
                                                     [=](std::optional<QString> code) {
            if (code)
                apply([&](SemanticCondition& s) {
                    applyOperatorSlot(s, *code);
                    return true;
                });
        });
        break;
    case SlotKind::Number:
        m_openSheet = ConditionPickers::inputNumber(context, toRequest(numberSlotRequest(m_semantic, role)), [=](std::optional<QString> text) {
            if (text)
                apply([&](SemanticCondition& s) {
                    // A refused number, a count below one, shows the warning and returns false;
                    // the reading it was tried on is dropped and the row keeps its old value.
                    if (applyNumberSlot(s, role, *text) == NumberSlotOutcome::Written)
                        return true;
                    showWarningToast(countBelowOneMessage());
                    return false;
                });
        });
        break;
    case SlotKind::Tag:
        m_openSheet = ConditionPickers::pickSignalTags(context, m_semantic.tagMask, m_semantic.leftShift,
                                                       [=](std::optional<SignalTagChoice> choice) {
            if (choice)
                apply([&](SemanticCondition& s) {
                    applyTagSlot(s, *choice);
                    return true;
                });
        });
        break;
    }
}

void ConditionRowCard::editToken(int index)
{
    const ConditionLeafPtr leaf = m_config.leaf;
    if (!leaf || index < 0 || index >= leaf->tokens.size())
        return;
    hapticLightImpact();
    const ConditionToken token = leaf->tokens.at(index);
    const QPointer<ConditionRowCard> self(this);
    const Reporters fallback = reporters();
    // Tokens are values: the answer goes to this index only while it still holds this token.
    auto write = [self, leaf, index, token, fallback](const std::function<void(ConditionToken&)>& change) {
        // Opened on index 2, an answer is dropped if the row has since shrunk to two blocks or
        // index 2 holds a different token. The other blocks may have changed meanwhile, unlike in
        // openSlotPicker().
        if (index >= leaf->tokens.size() || leaf->tokens.at(index) != token)
            return;
        change(leaf->tokens[index]);
        finishEdit(self, leaf, fallback);
    };
    const PickerContext context = pickerContext();
    switch (tokenEditOf(token)) {
    // The math operator and the bracket need no picker: the tap itself changes the token and
    // finishes the edit.
    case TokenEdit::CycleMathOp:
        write(cycleMathOp);
        break;
    case TokenEdit::SwapBracket:
        write(swapBracket);
        break;
    case TokenEdit::SignalTags:
        m_openSheet = ConditionPickers::pickSignalTags(context, token.tagMask, token.shift, [=](std::optional<SignalTagChoice> c) {
            if (c)
                write([&](ConditionToken& t) { applySignalTagsToToken(t, *c); });
        });
        break;
    case TokenEdit::Window:
        m_openSheet = ConditionPickers::inputNumber(context, toRequest(blockWindowRequest(token)), [=](std::optional<QString> text) {
            if (text)
                write([&](ConditionToken& t) { t.dvDays = blockWindowDays(*text); });
        });
        break;
    case TokenEdit::Indicator:
        m_openSheet = ConditionPickers::showIndicatorPicker(context, token.value, token.shift, false, [=](std::optional<IndicatorChoice> c) {
            if (c)
                write([&](ConditionToken& t) { applyIndicatorToToken(t, *c); });
        });
        break;
    case TokenEdit::Operator:
        m_openSheet = ConditionPickers::pickOperator(context, token.value, false, [=](std::optional<QString> code) {
            if (code)
                write([&](ConditionToken& t) {
                    // The code and the label shown for it are separate fields and have to be set
                    // together, or the block would show the old relation.
                    t.value = *code;
                    t.label = operatorDisplayLabel(*code);
                });
        });
        break;
    case TokenEdit::Constant:
        m_openSheet = ConditionPickers::inputNumber(context, toRequest(blockConstantRequest(token)), [=](std::optional<QString> text) {
            if (text)
                write([&](ConditionToken& t) {
                    t.value = *text;
                    t.label = *text;
                });
        });
        break;
    }
}

void ConditionRowCard::removeBlock(int index)
{
    const ConditionLeafPtr leaf = m_config.leaf;
    // A row never loses its last block.
    if (!leaf || leaf->tokens.size() < 2 || index < 0 || index >= leaf->tokens.size())
        return;
    hapticLightImpact();
    leaf->tokens.removeAt(index);
    finishEdit(this, leaf, reporters());
}

// The free function changes the list and tells whether it did; a refused move is not reported as
// an edit.
void ConditionRowCard::moveBlock(int from, int to)
{
    const ConditionLeafPtr leaf = m_config.leaf;
    if (!leaf || !tavo::moveBlock(leaf->tokens, from, to))
        return;
    finishEdit(this, leaf, reporters());
}

void ConditionRowCard::addBlock()
{
    const ConditionLeafPtr leaf = m_config.leaf;
    if (!leaf)
        return;
    const QPointer<ConditionRowCard> self(this);
    const Reporters fallback = reporters();
    m_openSheet = ConditionPickers::pickComponent(pickerContext(), [self, leaf, fallback](std::optional<ConditionToken> token) {
        if (!token)
            return;
        // Appending doesn't depend on the tokens as they were at opening, so unlike the other
        // pickers no comparison is needed: the block goes after whatever is last now.
        leaf->tokens.append(*token);
        finishEdit(self, leaf, fallback);
    });
}

void ConditionRowCard::switchCompareTarget()
{
    const ConditionLeafPtr leaf = m_config.leaf;
    if (!leaf)
        return;
    hapticLightImpact();
    if (tavo::switchCompareTarget(m_semantic, *leaf))
        finishEdit(this, leaf, reporters());
}

// Changes only how the row is shown: the leaf stays as it is, so neither onEdited nor onChanged
// runs.
void ConditionRowCard::toggleView()
{
    hapticSelectionClick();
    m_blockView = !m_blockView;
    showState();
}

void ConditionRowCard::confirmDelete()
{
    hapticLightImpact();
    ConfirmDialogOptions options;
    options.confirmLabel = QStringLiteral("确认删除");
    options.content = QStringLiteral("确认要删除该条件表达式吗？");
    options.danger = true;
    const QPointer<ConditionRowCard> self(this);
    // A dialog closed without an answer counts as no. Unlike a picker's answer, a confirmation
    // that arrives after the card is gone is dropped.
    showConfirmDialog(this, options, [self](std::optional<bool> confirmed) {
        if (self && confirmed.value_or(false) && self->m_config.onDelete)
            self->m_config.onDelete();
    }, this);
}

} // namespace tavo
