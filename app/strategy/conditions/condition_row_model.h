#pragma once
// What the condition row card shows and how its edits rewrite the row. The row's tokens are its
// only stored form: the card reads them into a SemanticCondition, a slot writes into that reading
// and rebuildRowTokens writes the tokens anew; a block edit changes the tokens themselves. Either
// way the reading is taken again from the tokens afterwards.
#include "strategy/conditions/condition_picker_results.h"
#include "strategy/model/semantic_condition.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace tavo {

// ---- Catalogue lookups (the applied schema's catalogue, else the built-in one)

// Some catalogue entry with this runtime value is a boolean (a pattern signal).
bool isBooleanIndicator(const QString& code);
// The label of the first entry with this value; the code itself when there is none.
QString catalogueLabelOf(const QString& code);

struct CrossPeer {
    QString code;
    QString label;
    bool operator==(const CrossPeer&) const = default;
};
// The indicator a cross on this code is drawn against when its own partner cannot be crossed: the
// entry's default peer, else one by category; nothing for an unknown or boolean code.
std::optional<CrossPeer> defaultCrossPeer(const QString& code);

// ---- The row as a whole

// A custom expression of exactly one indicator token whose entry is boolean.
bool isPatternRow(const SemanticCondition& semantic);

struct RowBadge {
    QString text; // simplified Chinese; localised where it is shown
    QColor color;
};
RowBadge rowBadge(const SemanticCondition& semantic);

// The compare-target switch: on cross, compare-indicator and compare-constant rows only.
bool hasCompareTargetSwitch(SemanticConditionType type);
// "改比指标" on a compare-constant row, "改比数值" on the other two.
QString compareTargetSwitchText(SemanticConditionType type);
// The view switch: on every row type but a custom expression.
bool hasViewSwitch(SemanticConditionType type);
// Whether the body is the sentence: not while the blocks are asked for, and never for a row
// without a sentence form (a custom expression that is not a pattern row).
bool showsSentence(const SemanticCondition& semantic, bool blockView);

// ---- The sentence

enum class SlotRole { LeftIndicator, RightIndicator, Operator, Value, Scale, Window, Count, Tags, PatternIndicator };
enum class SlotKind { Indicator, Operator, Number, Tag };
SlotKind slotKindOf(SlotRole role);
// The chip colour of a slot kind: indicators blue, operators amber, numbers teal, tags red.
QColor slotColor(SlotKind kind);

// A plain word (role unset) or a tappable slot; texts are as shown (words and units localised,
// indicator labels as the tokens store them).
struct SentencePart {
    QString text;
    std::optional<SlotRole> role;
    bool operator==(const SentencePart&) const = default;
};
// The sentence of the row; empty for a row without a sentence form.
QList<SentencePart> rowSentence(const SemanticCondition& semantic);

// "[T-n]" for a day offset above 0, else nothing; it follows its label without a blank.
QString shiftMark(int shift);

// What the number input of a number slot opens with (texts in simplified Chinese).
struct NumberSlotRequest {
    QString title;
    QString value;
    QStringList presets;
    std::optional<QString> unit;
    bool operator==(const NumberSlotRequest&) const = default;
};
NumberSlotRequest numberSlotRequest(const SemanticCondition& semantic, SlotRole role);

// What the indicator picker of an indicator slot opens with.
struct IndicatorSlotRequest {
    QString code;
    int shift = 0;
    bool excludeStandalone = false; // a right-hand side: pattern signals are not offered
};
IndicatorSlotRequest indicatorSlotRequest(const SemanticCondition& semantic, SlotRole role);

// The operator picker leaves out the crosses on compare-constant, scaled and count rows.
bool operatorSlotExcludesCross(SemanticConditionType type);

// ---- Slot results, written into the reading (then rebuildRowTokens)

void applyIndicatorSlot(SemanticCondition& semantic, SlotRole role, const IndicatorChoice& choice);
void applyOperatorSlot(SemanticCondition& semantic, const QString& code);
void applyTagSlot(SemanticCondition& semantic, const SignalTagChoice& choice);

enum class NumberSlotOutcome { Written, CountBelowOne };
// Value and scale as entered; a window that is no integer is 30, a count that is no integer 2. A
// count below 1 is refused and nothing is written: a count of 0 reads as the default 2.
NumberSlotOutcome applyNumberSlot(SemanticCondition& semantic, SlotRole role, const QString& text);
// The warning for a refused count.
QString countBelowOneMessage();

// The pattern row's indicator: another pattern signal replaces the token in place; any other
// indicator makes the row "<indicator> >= 0.0".
void applyPatternIndicator(ConditionLeaf& leaf, const IndicatorChoice& choice);

// ---- Rewriting the tokens

// Writes the row's tokens afresh from the reading (its leaf); a custom expression is left as it
// is. A tag, count or pattern indicator on the left turns the row into that kind; a cross whose
// sides cannot be crossed takes the left side's default peer, or becomes a comparison with a
// constant when there is none.
void rebuildRowTokens(SemanticCondition& semantic);

// The header's compare-target switch: a constant becomes MA20, an indicator (or a cross)
// becomes ">=" 3.0. False, and nothing changed, on any other row type.
bool switchCompareTarget(const SemanticCondition& semantic, ConditionLeaf& leaf);

// ---- Blocks

// The text of a block of the card's block view: "异动: <tags>" for a tag block, the window and
// count of a count block ("30天倍量次数" in a row with its own comparator, else
// "30天倍量 >= 2次"), else the label; an offset adds its mark.
QString rowBlockLabel(const ConditionToken& token, bool leafHasOperator);
QColor rowBlockColor(const ConditionToken& token);
bool leafHasOperator(const ConditionLeaf& leaf);

// What a tap on a block does.
enum class TokenEdit { SignalTags, Window, Indicator, Operator, CycleMathOp, SwapBracket, Constant };
TokenEdit tokenEditOf(const ConditionToken& token);
// + → - → * → / → + (× and ÷ as labels); anything else becomes +.
void cycleMathOp(ConditionToken& token);
// ( ↔ ); anything else becomes (.
void swapBracket(ConditionToken& token);
// A picked indicator; a tag block gets a mask of at least 1, a count block a window and count.
void applyIndicatorToToken(ConditionToken& token, const IndicatorChoice& choice);
void applySignalTagsToToken(ConditionToken& token, const SignalTagChoice& choice);
// The window of a count block: the integer (30 when it is none), held to 1..250.
int blockWindowDays(const QString& text);
NumberSlotRequest blockWindowRequest(const ConditionToken& token);
NumberSlotRequest blockConstantRequest(const ConditionToken& token);

// ---- The relation sheet

struct RelationOption {
    QString value;
    QString label;       // simplified Chinese
    QString description; // simplified Chinese
};
// OverUp and OverDown (unless excluded), then > >= < <= == !=.
QList<RelationOption> relationOptions(bool excludeCross);

} // namespace tavo
