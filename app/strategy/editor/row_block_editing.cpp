/*
 * Builds and rearranges the tokens of one canvas row, from library components and from typed text.
 * For typed text, splitTypedPieces yields the pieces, recogniseTypedPiece names one piece as a
 * TypedBlock, and appendTypedBlock puts that at the end of the row. Components go through
 * insertComponentBlocks instead, which can place them anywhere in the row. Both ways use
 * crossBlocks when a cross meets an empty row. The functions edit the caller's list in place and
 * keep no state of their own apart from constant tables.
 */
#include "strategy/editor/row_block_editing.h"

#include "strategy/editor/rule_tree_editing.h"
#include "strategy/model/strategy_schema.h"
#include "text/localization.h"

#include <QRegularExpression>
#include <charconv>
#include <cmath>

namespace tavo {

namespace {

// Sets the same shift, dvDays and dvOp as makeStandaloneToken, so a typed block starts out like
// one from the library; change the two together.
ConditionToken block(TokenType kind, const QString& label, const QString& value, int tagMask = 0)
{
    ConditionToken t;
    t.type = kind;
    t.label = label;
    t.value = value;
    t.shift = 0;
    t.tagMask = tagMask;
    t.dvDays = kDefaultDvDays;
    t.dvOp = QStringLiteral(">=");
    return t;
}

// An empty result means the code is no comparator, and recogniseTypedPiece then keeps the
// catalogue's own label and value. normalizedComponentValue differs here: it hands an unknown code
// back unchanged.
QString comparatorFor(const QString& code)
{
    static const QList<std::pair<QString, QString>> kMap = {
        {QStringLiteral("Gt"), QStringLiteral(">")},  {QStringLiteral("Gte"), QStringLiteral(">=")},
        {QStringLiteral("Lt"), QStringLiteral("<")},  {QStringLiteral("Lte"), QStringLiteral("<=")},
        {QStringLiteral("Eq"), QStringLiteral("==")}, {QStringLiteral("NEq"), QStringLiteral("!=")},
    };
    for (const auto& [from, to] : kMap)
        if (code == from)
            return to;
    return {};
}

} // namespace

QString blockDayLabel(int shift)
{
    switch (shift) {
    case 0: return localizeText(QStringLiteral("当天"));
    case 1: return localizeText(QStringLiteral("昨日"));
    case 2: return localizeText(QStringLiteral("前日"));
    default: return localizeText(QStringLiteral("前")) + QString::number(shift) + localizeText(QStringLiteral("天"));
    }
}

// The match is exact. Typed spellings such as "overup" have to pass through recogniseTypedPiece
// first, which turns them into these codes.
bool isCrossValue(const QString& value)
{
    return value == QLatin1String("OverUp") || value == QLatin1String("OverDown");
}

// Whatever is not "OverUp" gets the 死叉 label while its value goes in as given, so callers test
// isCrossValue first.
QList<ConditionToken> crossBlocks(const QString& crossValue)
{
    const bool up = crossValue == QLatin1String("OverUp");
    return {block(TokenType::Indicator, QStringLiteral("MA5"), QStringLiteral("MA5")),
            block(TokenType::Operator, localizeText(up ? QStringLiteral("金叉") : QStringLiteral("死叉")), crossValue),
            block(TokenType::Indicator, QStringLiteral("MA20"), QStringLiteral("MA20"))};
}

int insertComponentBlocks(QList<ConditionToken>& tokens, const StrategyComponent& component, std::optional<int> position)
{
    const TokenType kind = componentTokenKind(component);
    const QString value = normalizedComponentValue(component.value);
    const int n = int(tokens.size());
    // No position means the end of the row. In a row of four blocks, position 9 becomes 4 and -1
    // becomes 0.
    const int at = std::clamp(position.value_or(n), 0, n);
    QList<ConditionToken> made;
    if (isCrossValue(value) && tokens.isEmpty())
        made = crossBlocks(value);
    else
        made << makeStandaloneToken(component, value, kind);
    // The growing offset keeps the order; inserting each block at the same index would leave MA20
    // first and MA5 last.
    for (int i = 0; i < made.size(); ++i)
        tokens.insert(at + i, made.at(i));
    return int(made.size());
}

bool moveBlockToSlot(QList<ConditionToken>& tokens, int from, int slot)
{
    const int n = int(tokens.size());
    if (from < 0 || from >= n)
        return false;
    // Slots are counted with the block still in place, so taking it out moves the later ones down
    // by one. With four blocks, block 1 to slot 3 lands at 2, and block 3 to slot 1 lands at 1.
    // Slots 1 and 2 both leave block 1 where it is.
    const int target = std::clamp(from < slot ? slot - 1 : slot, 0, n - 1);
    if (target == from)
        return false;
    tokens.move(from, target);
    return true;
}

std::optional<QString> typedNumberText(const QString& piece)
{
    // The pattern keeps out words such as "inf" and "nan", which from_chars would read as values.
    // It admits "5." and ".5".
    static const QRegularExpression kNumber(QStringLiteral("^[+-]?(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?$"));
    if (!kNumber.match(piece).hasMatch())
        return std::nullopt;
    const QByteArray text = piece.toLatin1();
    const char* begin = text.constData();
    if (*begin == '+')
        ++begin; // from_chars takes no plus sign
    double v = 0;
    const auto [end, ec] = std::from_chars(begin, text.constData() + text.size(), v);
    if (ec != std::errc() || end != text.constData() + text.size() || !std::isfinite(v))
        return std::nullopt; // 1e400 and the like: no number the formula could carry
    // Catches negative zero too, which to_chars would write as "-0".
    if (v == 0)
        return QStringLiteral("0");
    // Plain digits, never an exponent (the formula writer refuses those); the shortest that reads
    // back, so a whole number shows as an integer.
    char buf[400];
    // "1e3" comes out as "1000" and "0.50" as "0.5". Even the largest and the smallest double need
    // fewer than 400 characters in this form.
    const auto out = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    if (out.ec != std::errc())
        return std::nullopt;
    return QString::fromLatin1(buf, int(out.ptr - buf));
}

// Exact symbols come first, then cross words, numbers and the catalogue. "-" alone is a math
// block, while "-5" is one constant. "MA5>3" without blanks is a single piece and is not taken
// apart here.
std::optional<TypedBlock> recogniseTypedPiece(const QString& piece)
{
    for (const char* s : {"+", "-", "*", "/"})
        if (piece == QLatin1String(s))
            return TypedBlock{TokenType::MathOp, piece, piece};
    if (piece == QLatin1String("(") || piece == QLatin1String(")"))
        return TypedBlock{TokenType::Bracket, piece, piece};
    for (const char* s : {">", ">=", "<", "<=", "==", "!="})
        if (piece == QLatin1String(s))
            return TypedBlock{TokenType::Operator, piece, piece};
    const QString up = localizeText(QStringLiteral("金叉"));
    const QString down = localizeText(QStringLiteral("死叉"));
    // The Chinese word is accepted beside its localised form, so it works in any display language.
    // The value is the code in either case; only the label follows the language.
    if (piece == QLatin1String("OverUp") || piece == QLatin1String("overup") || piece == QStringLiteral("金叉") || piece == up)
        return TypedBlock{TokenType::Operator, up, QStringLiteral("OverUp")};
    if (piece == QLatin1String("OverDown") || piece == QLatin1String("overdown") || piece == QStringLiteral("死叉") || piece == down)
        return TypedBlock{TokenType::Operator, down, QStringLiteral("OverDown")};
    if (const auto number = typedNumberText(piece))
        return TypedBlock{TokenType::Constant, *number, *number};
    const QString key = piece.toLower();
    for (const StrategyComponent& c : StrategySchema::components()) {
        if (localizeText(c.label).toLower() != key && c.value.toLower() != key)
            continue;
        // The first entry that matches decides, whatever its kind.
        if (c.type == ComponentType::Indicator)
            return TypedBlock{TokenType::Indicator, localizeText(c.label), c.value};
        if (c.type == ComponentType::Operator) {
            // Comparators are stored as symbols, as insertComponentBlocks stores them: an entry
            // with the value "Gte", typed as "gte", becomes ">=".
            const QString symbol = comparatorFor(c.value);
            if (!symbol.isEmpty())
                return TypedBlock{TokenType::Operator, symbol, symbol};
            return TypedBlock{TokenType::Operator, localizeText(c.label), c.value};
        }
        return std::nullopt;
    }
    return std::nullopt;
}

// "-", ">" and "<" are left out because each can begin a longer piece: taking them at once would
// cut "-5", ">=" or "<=" apart.
bool isQuickTypedSymbol(const QString& text)
{
    static const QStringList kQuick = {QStringLiteral("+"),  QStringLiteral("*"),  QStringLiteral("/"),  QStringLiteral("("),
                                       QStringLiteral(")"),  QStringLiteral(">="), QStringLiteral("<="), QStringLiteral("=="),
                                       QStringLiteral("!="), QStringLiteral("金叉"), QStringLiteral("死叉")};
    return kQuick.contains(text) || text == localizeText(QStringLiteral("金叉")) || text == localizeText(QStringLiteral("死叉"));
}

// "MA5 >" splits at once. A text whose only blank is an ideographic space waits for force,
// although splitTypedPieces then divides it there.
bool typedTextSplits(const QString& text, bool force)
{
    return force || text.contains(QLatin1Char(' '));
}

QStringList splitTypedPieces(const QString& text)
{
    QStringList pieces;
    QString current;
    for (const QChar c : text) {
        if (c.isSpace()) {
            // The test drops the empty pieces that leading or repeated blanks would give, so "
            // MA5   >" yields "MA5" and ">".
            if (!current.isEmpty())
                pieces << current;
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.isEmpty())
        pieces << current;
    return pieces;
}

void appendTypedBlock(QList<ConditionToken>& tokens, const TypedBlock& typed)
{
    if (isCrossValue(typed.value) && tokens.isEmpty()) {
        tokens << crossBlocks(typed.value);
        return;
    }
    QString label = typed.label;
    int mask = 0;
    // The masks and the 缩量 label repeat those of makeStandaloneToken, so both ways of adding a
    // block agree.
    if (typed.value == QLatin1String("DvHistory")) {
        mask = 2;
    } else if (typed.value == QLatin1String("YdTags")) {
        label = localizeText(QStringLiteral("缩量"));
        mask = 1;
    } else if (typed.value == QLatin1String("OverUp")) {
        label = localizeText(QStringLiteral("金叉"));
    } else if (typed.value == QLatin1String("OverDown")) {
        label = localizeText(QStringLiteral("死叉"));
    }
    tokens << block(typed.kind, label, typed.value, mask);
}

} // namespace tavo
