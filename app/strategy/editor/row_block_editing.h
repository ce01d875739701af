#pragma once
// The edits a canvas row makes to its own token list: blocks from library components, moves
// between insertion slots, and what a typed piece of text becomes. Tokens are values, so a block
// is found by its index, never by address.
#include "strategy/model/condition_token.h"
#include "strategy/model/strategy_component.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace tavo {

// "当天", "昨日", "前日", then "前N天".
QString blockDayLabel(int shift);

// The three blocks an empty row takes for a cross: MA5, 金叉 or 死叉 (value OverUp / OverDown), MA20.
QList<ConditionToken> crossBlocks(const QString& crossValue);
bool isCrossValue(const QString& value);

// The block(s) a component becomes at a position (clamped to the row); a cross into an empty row
// is three blocks, into a row with blocks one. Returns how many blocks went in.
int insertComponentBlocks(QList<ConditionToken>& tokens, const StrategyComponent& component, std::optional<int> position);

// A block of this row onto insertion slot k (slot k lies before block k): it lands at k - 1 when
// it came from before the slot, else at k. False when it stays where it is (or the index is
// outside the row).
bool moveBlockToSlot(QList<ConditionToken>& tokens, int from, int slot);

// ---- typed pieces ----

struct TypedBlock {
    TokenType kind = TokenType::Constant;
    QString label;
    QString value;
    bool operator==(const TypedBlock&) const = default;
};

// What one piece of typed text names: a symbol, a cross word, a finite number (written without
// exponent, whole numbers as integers), or the first catalogue entry whose label or value it
// matches ignoring case (an indicator or operator; any other kind of entry ends the search
// without a block).
std::optional<TypedBlock> recogniseTypedPiece(const QString& piece);
// The number rule alone: the block's text, nothing for anything that is no finite number.
std::optional<QString> typedNumberText(const QString& piece);
// Texts taken at once while typing, before any blank.
bool isQuickTypedSymbol(const QString& text);
// Whether a text is split into pieces now: on submit, or once it holds an ASCII blank.
bool typedTextSplits(const QString& text, bool force);
// The pieces between runs of any white space (the ideographic space too).
QStringList splitTypedPieces(const QString& text);
// Appends a typed block: a cross into an empty row gives three blocks; YdTags, DvHistory and the
// crosses take their labels and counts.
void appendTypedBlock(QList<ConditionToken>& tokens, const TypedBlock& block);

} // namespace tavo
