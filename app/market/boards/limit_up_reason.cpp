/*
 * Turns a stock's free-form reason texts into a label, a full text, theme chips and list items.
 * Each result tries its sources or separators in a fixed order and takes the first that yields
 * something usable. The patterns are built once, on first use, and pieces() removes the blanks
 * that splitting leaves.
 */
#include "market/boards/limit_up_reason.h"

#include <QRegularExpression>

namespace tavo {

namespace {

QRegularExpression pattern(const char* source)
{
    // Read as UTF-8 because the patterns hold Chinese punctuation; the option lets \s and \d match
    // beyond ASCII.
    return QRegularExpression(QString::fromUtf8(source), QRegularExpression::UseUnicodePropertiesOption);
}

// Splits, trims each piece and drops the empty ones.
QStringList pieces(const QString& text, const QRegularExpression& at)
{
    QStringList out;
    for (const QString& p : text.split(at))
        if (const QString t = p.trimmed(); !t.isEmpty())
            out << t;
    return out;
}

bool isBlank(const std::optional<QString>& t)
{
    return !t || t->isEmpty();
}

} // namespace

QString fullReasonText(const LimitUpStock& s)
{
    // The plain reason is wrapped in an optional so that all four share one list type.
    for (const std::optional<QString>& t : {s.reasonJygs, s.reasonKpl, s.reasonXgb, std::optional<QString>(s.reason)})
        if (!isBlank(t))
            return *t;
    return {};
}

QString shortReasonLabel(const LimitUpStock& s)
{
    QString text = s.reason;
    if (text.isEmpty())
        text = !isBlank(s.reasonKpl) ? *s.reasonKpl : (!isBlank(s.reasonXgb) ? *s.reasonXgb : QString());
    if (text.isEmpty())
        return QStringLiteral("超短连板");
    if (text.contains(QLatin1Char('+'))) {
        QStringList kept;
        for (const QString& piece : text.split(QLatin1Char('+')))
            if (!piece.trimmed().isEmpty())
                kept << piece; // kept as written, blanks and all
        // A text made of nothing but "+" and blanks keeps no part and goes on unchanged.
        if (!kept.isEmpty())
            text = kept.mid(0, 2).join(QLatin1Char('+'));
    }
    // Counted and cut in whole characters: a pair of UTF-16 halves (an emoji) is one.
    const QList<uint> chars = text.toUcs4();
    // Ten characters fit as they are; eleven become the first nine and "...".
    if (chars.size() <= 10)
        return text;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()), 9) + QStringLiteral("...");
}

QList<ThemeChip> themeChipsOf(const LimitUpStock& s)
{
    if (!s.themes.isEmpty())
        return s.themes;
    if (s.reason.isEmpty())
        return {};
    static const QRegularExpression cut = pattern("[,，；;。]");
    static const QRegularExpression split = pattern("[+\\/、]");
    // Only the text before the first clause mark names themes: "机器人+芯片，订单增长" has the head "机器人+芯片"
    // and gives two chips.
    const qsizetype end = s.reason.indexOf(cut);
    const QString head = (end >= 0 ? s.reason.left(end) : s.reason).trimmed();
    if (head.isEmpty())
        return {};
    QList<ThemeChip> chips;
    for (const QString& raw : head.split(split)) {
        // Long pieces and those speaking of the company or an announcement are prose, not theme
        // names. They are skipped without using up one of the three places.
        const QString piece = raw.trimmed();
        if (piece.isEmpty() || piece.size() >= 9 || piece.contains(QStringLiteral("公司"))
            || piece.contains(QStringLiteral("公告")))
            continue;
        ThemeChip chip;
        chip.themeName = piece;
        chips << chip;
        if (chips.size() == 3)
            break;
    }
    return chips;
}

bool isShortPhrase(const QString& text)
{
    return text.size() <= 16 && !text.contains(QStringLiteral("。")) && !text.contains(QStringLiteral("："))
           && !text.contains(QLatin1Char(':'));
}

QStringList splitReasonItems(const QString& input)
{
    const QString text = input.trimmed();
    if (text.isEmpty())
        return {};
    static const QRegularExpression lines = pattern("\\r?\\n+");
    // The lookahead leaves the number with its item: "1、芯片；2、机器人" splits into "1、芯片" and "2、机器人".
    // The match at the very start yields an empty piece, which pieces() drops.
    static const QRegularExpression numbered =
        pattern("(?:^|[;；。|\\s]+)(?=(?:[1-9]\\d*[、.．\\s]|[(（][1-9]\\d*[)）]|【[1-9]\\d*】|[①-⑩]))");
    static const QRegularExpression parts = pattern("\\s*[+;；]\\s*");
    static const QRegularExpression commas = pattern("[,，、]+");
    if (text.contains(QLatin1Char('\n'))) {
        // Fewer than two pieces means the separator did not divide the text, so the next rule gets
        // its turn.
        if (const QStringList l = pieces(text, lines); l.size() >= 2)
            return l;
    }
    if (const QStringList items = pieces(text, numbered); items.size() >= 2)
        return items;
    if (text.contains(QLatin1Char('+')) || text.contains(QStringLiteral("；")) || text.contains(QLatin1Char(';'))) {
        if (const QStringList p = pieces(text, parts); p.size() >= 2)
            return p;
    }
    const QStringList phrases = pieces(text, commas);
    // One long phrase, or one with a colon or full stop, marks running prose whose commas must not
    // split it.
    if (phrases.size() >= 2 && std::all_of(phrases.begin(), phrases.end(), isShortPhrase))
        return phrases;
    return {text};
}

} // namespace tavo
