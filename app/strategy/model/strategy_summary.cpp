#include "strategy/model/strategy_summary.h"

#include "strategy/model/condition_node.h"
#include "strategy/model/strategy_schema.h"

#include <QHash>
#include <algorithm>
#include <nlohmann/json.hpp>

namespace tavo {

namespace {

StrategyTreeText& treeText()
{
    static StrategyTreeText render;
    return render;
}

bool isCodeChar(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_';
}

// The names of the codes an expression may hold, made again when another catalogue comes into
// force. A code is replaced only as a whole, never inside a longer name (a plain substring
// replacement turns the one-letter codes of the catalogue, K, D, J, inside other names into
// nonsense). Most codes are letters, digits and underscores: such a code is then a maximal run of
// them, found with one lookup per run. The few others (!IsLimitUp) are tried, longest first, where
// a code may begin. Per thread, like the schema it reads.
struct ExpressionNames {
    quint64 revision = 0;
    bool built = false;
    QHash<QString, QString> names;
    QList<std::pair<QString, QString>> others;
};

const ExpressionNames& expressionNames()
{
    thread_local ExpressionNames n;
    const quint64 revision = StrategySchema::componentsRevision();
    if (n.built && n.revision == revision)
        return n;
    n.names.clear();
    n.others.clear();
    QHash<QString, QString> all;
    for (const StrategyComponent& c : StrategySchema::components())
        if (c.type == ComponentType::Indicator && !c.value.isEmpty())
            all.insert(c.value, c.label);
    const std::pair<const char16_t*, const char16_t*> fixed[] = {
        {u"MA_Vol5", u"5日均量"}, {u"MA_Vol10", u"10日均量"}, {u"VolInc", u"量增幅"}, {u"Vol", u"成交量"},
        {u"Inc", u"涨跌幅"},      {u"ZxShort", u"白线"},     {u"ZxLong", u"黄线"},
    };
    for (const auto& [code, name] : fixed)
        all.insert(QString::fromUtf16(code), QString::fromUtf16(name));
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        if (std::all_of(it.key().cbegin(), it.key().cend(), isCodeChar))
            n.names.insert(it.key(), it.value());
        else
            n.others.append({it.key(), it.value()});
    }
    std::sort(n.others.begin(), n.others.end(), [](const auto& a, const auto& b) {
        return a.first.size() != b.first.size() ? a.first.size() > b.first.size() : a.first < b.first;
    });
    n.revision = revision;
    n.built = true;
    return n;
}

// The length of a day prefix left in words ("prev5_") at the start of a run, 0 when none.
qsizetype dayPrefixLength(QStringView run)
{
    if (!run.startsWith(u"prev"))
        return 0;
    qsizetype i = 4;
    while (i < run.size() && run[i] >= u'0' && run[i] <= u'9')
        ++i;
    return i > 4 && i < run.size() - 1 && run[i] == u'_' ? i + 1 : 0;
}

// One pass over the text: every whole code replaced by its name, a day prefix kept in front of
// it, and a name once written never read again as a code.
QString withNames(const QString& text)
{
    const ExpressionNames& n = expressionNames();
    const qsizetype size = text.size();
    QString out;
    out.reserve(size * 2);
    for (qsizetype i = 0; i < size;) {
        if (!n.others.isEmpty() && (i == 0 || !isCodeChar(text[i - 1]))) {
            bool replaced = false;
            for (const auto& [code, name] : n.others) {
                const qsizetype end = i + code.size();
                if (QStringView(text).mid(i).startsWith(code) && (end == size || !isCodeChar(text[end]))) {
                    out += name;
                    i = end;
                    replaced = true;
                    break;
                }
            }
            if (replaced)
                continue;
        }
        if (!isCodeChar(text[i])) {
            out += text[i++];
            continue;
        }
        qsizetype end = i + 1;
        while (end < size && isCodeChar(text[end]))
            ++end;
        const QStringView run = QStringView(text).mid(i, end - i);
        // Looked up in place: the run is not copied out of the text.
        const auto lookUp = [&n](QStringView code) { return n.names.constFind(QString::fromRawData(code.data(), code.size())); };
        auto it = lookUp(run);
        if (it != n.names.cend()) {
            out += *it;
        } else if (const qsizetype p = dayPrefixLength(run); p > 0 && (it = lookUp(run.mid(p))) != n.names.cend()) {
            out += run.left(p);
            out += *it;
        } else {
            out += run;
        }
        i = end;
    }
    return out;
}

// "&&" and "||" in words, and the day prefixes prev1_ .. prev4_, in one pass: the text the six
// replacements one after another give, as no replacement can make or break another's match.
QString withWords(QStringView text)
{
    static const QString days[] = {QStringLiteral("昨日"), QStringLiteral("前日"), QStringLiteral("大前日"),
                                   QStringLiteral("前4日")};
    const qsizetype size = text.size();
    QString out;
    out.reserve(size + 16);
    for (qsizetype i = 0; i < size;) {
        const QChar c = text[i];
        if ((c == u'&' || c == u'|') && i + 1 < size && text[i + 1] == c) {
            out += c == u'&' ? u" 且 " : u" 或 ";
            i += 2;
        } else if (c == u'p' && i + 6 <= size && text.mid(i, 4) == u"prev" && text[i + 4] >= u'1' && text[i + 4] <= u'4'
                   && text[i + 5] == u'_') {
            out += days[text[i + 4].unicode() - u'1'];
            i += 6;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

} // namespace

void setStrategyTreeText(StrategyTreeText render)
{
    treeText() = std::move(render);
}

QString strategyExpressionText(const QString& buyExpression)
{
    const QStringView text = QStringView(buyExpression).trimmed();
    if (text.isEmpty())
        return QStringLiteral("暂未配置触发条件");
    return withNames(withWords(text)).simplified();
}

std::optional<QString> strategyBuyTreeText(const StrategyRecord& strategy, const QString& idPrefix)
{
    const StrategyTreeText& render = treeText();
    if (!render || !strategy.uiMeta || !strategy.uiMeta->is_object())
        return std::nullopt;
    try {
        const auto it = strategy.uiMeta->find("buyTree");
        if (it == strategy.uiMeta->end() || !it->is_object())
            return std::nullopt;
        const ConditionNodePtr root = ConditionNode::fromJson(*it, idPrefix);
        if (!root)
            return std::nullopt;
        const QString text = render(*root).trimmed();
        if (text.isEmpty() || text == QStringLiteral("（无条件）"))
            return std::nullopt;
        return text;
    } catch (const std::exception&) {
        // An unreadable tree falls back to the expression, with nothing reported.
        return std::nullopt;
    }
}

QString strategyBuyRuleText(const StrategyRecord& strategy)
{
    return strategyBuyTreeText(strategy, QStringLiteral("buy")).value_or(strategy.buyExpr.trimmed());
}

QString strategySummaryText(const StrategyRecord& strategy)
{
    if (auto text = strategyBuyTreeText(strategy, QStringLiteral("summary_") + QString::number(strategy.sid)))
        return *text;
    return strategyExpressionText(strategy.buyExpr);
}

} // namespace tavo
