#include "strategy/model/strategy_summary.h"

#include "strategy/model/condition_node.h"
#include "strategy/model/strategy_schema.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <nlohmann/json.hpp>

namespace tavo {

namespace {

StrategyTreeText& treeText()
{
    static StrategyTreeText render;
    return render;
}

// The codes of the catalogue in force with their names, longest code first, each with its
// whole-code pattern: built once per catalogue, not per text.
struct CodeNames {
    struct Entry {
        QString code;
        QString name;
        QRegularExpression whole;
    };
    quint64 revision = 0;
    bool built = false;
    QList<Entry> entries;
};

const QList<CodeNames::Entry>& codeNames()
{
    // Per thread: the table is rebuilt in place when the catalogue changes.
    thread_local CodeNames table;
    const quint64 revision = StrategySchema::componentsRevision();
    if (table.built && table.revision == revision)
        return table.entries;
    QHash<QString, QString> names;
    for (const StrategyComponent& c : StrategySchema::components())
        if (c.type == ComponentType::Indicator && !c.value.isEmpty())
            names.insert(c.value, c.label);
    const std::pair<const char16_t*, const char16_t*> fixed[] = {
        {u"MA_Vol5", u"5日均量"}, {u"MA_Vol10", u"10日均量"}, {u"VolInc", u"量增幅"}, {u"Vol", u"成交量"},
        {u"Inc", u"涨跌幅"},      {u"ZxShort", u"白线"},     {u"ZxLong", u"黄线"},
    };
    for (const auto& [code, name] : fixed)
        names.insert(QString::fromUtf16(code), QString::fromUtf16(name));
    QStringList codes = names.keys();
    // Longest first, so MA_Vol5 is not broken up by Vol; equal lengths in code order.
    std::sort(codes.begin(), codes.end(), [](const QString& a, const QString& b) {
        return a.size() != b.size() ? a.size() > b.size() : a < b;
    });
    table.entries.clear();
    table.entries.reserve(codes.size());
    // Whole codes only: a plain substring replacement turns the one-letter codes of the
    // catalogue (K, D, J) inside other names into nonsense. A day prefix left in words
    // ("prev5_") stays in front of the replaced code.
    for (const QString& code : std::as_const(codes)) {
        QRegularExpression whole(QStringLiteral("(?<![A-Za-z0-9_])((?:prev[0-9]+_)?)") + QRegularExpression::escape(code)
                                 + QStringLiteral("(?![A-Za-z0-9_])"));
        whole.optimize();
        table.entries.append({code, names.value(code), std::move(whole)});
    }
    table.revision = revision;
    table.built = true;
    return table.entries;
}

// Every whole occurrence of the entry's code replaced by its name, the day prefix kept.
void replaceCode(QString& text, const CodeNames::Entry& e)
{
    QRegularExpressionMatchIterator it = e.whole.globalMatch(text);
    if (!it.hasNext())
        return;
    QString out;
    out.reserve(text.size() + 16);
    qsizetype last = 0;
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(last, m.capturedStart(0) - last);
        out += m.capturedView(1);
        out += e.name;
        last = m.capturedEnd(0);
    }
    out += QStringView(text).mid(last);
    text = std::move(out);
}

} // namespace

void setStrategyTreeText(StrategyTreeText render)
{
    treeText() = std::move(render);
}

QString strategyExpressionText(const QString& buyExpression)
{
    QString text = buyExpression.trimmed();
    if (text.isEmpty())
        return QStringLiteral("暂未配置触发条件");
    text.replace(QStringLiteral("&&"), QStringLiteral(" 且 "));
    text.replace(QStringLiteral("||"), QStringLiteral(" 或 "));
    text.replace(QStringLiteral("prev1_"), QStringLiteral("昨日"));
    text.replace(QStringLiteral("prev2_"), QStringLiteral("前日"));
    text.replace(QStringLiteral("prev3_"), QStringLiteral("大前日"));
    text.replace(QStringLiteral("prev4_"), QStringLiteral("前4日"));
    // Each replacement works on what the one before left; most codes do not occur at all, and a
    // plain search rules them out before the pattern runs.
    for (const CodeNames::Entry& e : codeNames())
        if (text.contains(e.code))
            replaceCode(text, e);
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return text.replace(blanks, QStringLiteral(" ")).trimmed();
}

QString strategySummaryText(const StrategyRecord& strategy)
{
    const StrategyTreeText& render = treeText();
    if (render && strategy.uiMeta && strategy.uiMeta->is_object()) {
        try {
            const auto it = strategy.uiMeta->find("buyTree");
            if (it != strategy.uiMeta->end() && it->is_object()) {
                const ConditionNodePtr root =
                    ConditionNode::fromJson(*it, QStringLiteral("summary_%1").arg(strategy.sid));
                if (root) {
                    const QString text = render(*root).trimmed();
                    if (!text.isEmpty() && text != QStringLiteral("（无条件）"))
                        return text;
                }
            }
        } catch (const std::exception&) {
            // An unreadable tree falls back to the expression, with nothing reported.
        }
    }
    return strategyExpressionText(strategy.buyExpr);
}

} // namespace tavo
