#include "backtest/trigger_explanation.h"

#include "text/localization.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QStringList>
#include <algorithm>
#include <optional>

namespace tavo {

namespace {

bool isAsciiWord(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
}

// A word edge: exactly one side is an ASCII word character (outside the text counts as none).
bool isWordEdge(const QString& text, qsizetype pos)
{
    const bool before = pos > 0 && isAsciiWord(text[pos - 1]);
    const bool after = pos < text.size() && isAsciiWord(text[pos]);
    return before != after;
}

QString removeFirst(QString text, const QString& what)
{
    const qsizetype at = text.indexOf(what);
    if (at >= 0)
        text.remove(at, what.size());
    return text;
}

// The inner text of the last "(…)" whose inside holds no ")", scanning left to right without
// overlap.
std::optional<QString> lastParenthesisedGroup(const QString& text)
{
    std::optional<QString> last;
    qsizetype pos = 0;
    while (true) {
        const qsizetype open = text.indexOf(QLatin1Char('('), pos);
        if (open < 0)
            break;
        const qsizetype close = text.indexOf(QLatin1Char(')'), open + 1);
        if (close < 0)
            break;
        if (close == open + 1) { // "()" holds nothing: try the next "("
            pos = open + 1;
            continue;
        }
        last = text.mid(open + 1, close - open - 1);
        pos = close + 1;
    }
    return last;
}

// Every whole-word occurrence of a name in the text as it came gets its value attached, in one
// pass: at each position the longest name that stands there as a whole word wins, and what is
// inserted is never searched again (a value that holds names would otherwise grow without bound).
// Names and values are copied literally, never used as patterns.
QString attachValues(const QString& text, const QMap<QString, QString>& values)
{
    if (values.isEmpty())
        return text;
    // Candidates by their first character, longest first (a stable order for equal lengths).
    QHash<QChar, QList<QMap<QString, QString>::const_iterator>> byFirst;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        byFirst[it.key().front()].append(it);
    for (auto& list : byFirst)
        std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.key().size() > b.key().size(); });

    QString out;
    out.reserve(text.size());
    qsizetype copied = 0;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const auto found = byFirst.constFind(text[pos]);
        qsizetype matched = 0;
        if (found != byFirst.cend() && isWordEdge(text, pos)) {
            for (const auto& it : *found) {
                const QString& name = it.key();
                const qsizetype end = pos + name.size();
                if (QStringView(text).mid(pos).startsWith(name) && isWordEdge(text, end)) {
                    out += QStringView(text).mid(copied, pos - copied);
                    out += name;
                    out += QLatin1Char('(');
                    out += it.value();
                    out += QLatin1Char(')');
                    matched = name.size();
                    break;
                }
            }
        }
        if (matched > 0) {
            pos += matched;
            copied = pos;
        } else {
            ++pos;
        }
    }
    out += QStringView(text).mid(copied);
    return out;
}

QString unwrap(QString text)
{
    text = text.trimmed();
    while (text.startsWith(QLatin1Char('(')) && text.endsWith(QLatin1Char(')')) && isEnclosedInParentheses(text))
        text = text.mid(1, text.size() - 2).trimmed();
    return text;
}

} // namespace

bool isEnclosedInParentheses(const QString& text)
{
    if (!text.startsWith(QLatin1Char('(')) || !text.endsWith(QLatin1Char(')')))
        return false;
    int depth = 0;
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == QLatin1Char('('))
            ++depth;
        else if (text[i] == QLatin1Char(')'))
            --depth;
        if (i > 0 && depth == 0)
            return false;
    }
    return depth == 1;
}

QString explainExpressionTrigger(const QString& desc)
{
    QString text = removeFirst(desc, QStringLiteral("表达式触发: "));
    text = removeFirst(text, QStringLiteral("表达式触发："));

    QMap<QString, QString> values;
    if (const std::optional<QString> inner = lastParenthesisedGroup(text); inner && inner->contains(QLatin1Char(':'))) {
        for (const QString& piece : inner->split(QLatin1Char(','))) {
            const QStringList parts = piece.split(QLatin1Char(':'));
            // An empty name would match at every word edge.
            if (parts.size() == 2 && !parts[0].trimmed().isEmpty())
                values.insert(parts[0].trimmed(), parts[1].trimmed());
        }
        text = text.left(text.lastIndexOf(QLatin1Char('('))).trimmed();
    }

    text = attachValues(text, values);

    text = unwrap(text);

    const QString andOp = QStringLiteral("&&");
    QStringList lines;
    if (text.contains(QLatin1String("||"))) {
        lines << localizeText(QStringLiteral("满足以下任意一个规则即可触发："));
        const QString branchWord = localizeText(QStringLiteral("规则分支"));
        int number = 0;
        for (const QString& raw : text.split(QStringLiteral("||"))) {
            const QString branch = unwrap(raw);
            const QString head = QStringLiteral("  👉 ") + branchWord + QLatin1Char(' ') + QString::number(++number)
                + QStringLiteral("：");
            const QStringList parts = branch.split(andOp);
            if (parts.size() < 2) {
                lines << head + branch;
                continue;
            }
            lines << head;
            for (const QString& part : parts)
                lines << QStringLiteral("     • ") + part.trimmed();
        }
    } else if (text.contains(andOp)) {
        lines << localizeText(QStringLiteral("需同时满足以下全部条件："));
        for (const QString& part : text.split(andOp))
            lines << QStringLiteral("  • ") + part.trimmed();
    } else {
        lines << text;
    }
    return lines.join(QLatin1Char('\n')).trimmed();
}

} // namespace tavo
