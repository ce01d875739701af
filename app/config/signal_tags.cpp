/*
 * Answers name, colour and description lookups for signal tags, from built-in constants and from
 * one process-wide ServerTables that replaceServerTables fills as a set. The lookups read that
 * shared state on each call, so a replacement shows at the next lookup. The fallback differs by
 * table: names and descriptions switch over whole, while a colour falls back bit by bit. The
 * accessors return references into the shared tables and there is no lock, so a replacement must
 * not run alongside a reader.
 */
#include "config/signal_tags.h"

#include "text/localization.h"

namespace tavo {

namespace {
struct ServerTables {
    std::optional<SignalTagNameMap> names;
    std::optional<SignalTagNameMap> descriptions;
    std::optional<SignalTagColorMap> colors;
    QList<int> nameOrder; // every bit of names once, in display order
};

ServerTables& tables()
{
    // Created at first use, so it does not depend on the order in which other static objects are
    // initialised.
    static ServerTables t;
    return t;
}
} // namespace

const QList<QPair<int, QString>>& builtInSignalTagNames()
{
    static const QList<QPair<int, QString>> names{
        {1, QStringLiteral("缩量")},   {2, QStringLiteral("低J")},    {4, QStringLiteral("知长")},
        {8, QStringLiteral("知短")},   {16, QStringLiteral("蓄势")},  {32, QStringLiteral("金叉")},
        {64, QStringLiteral("银跃")},  {512, QStringLiteral("B2")},   {2048, QStringLiteral("下引")},
        {4096, QStringLiteral("洗盘")}, {128, QStringLiteral("整理")},
    };
    return names;
}

const SignalTagColorMap& defaultSignalTagColors()
{
    static const SignalTagColorMap colors{
        {1, 0xFF558B2F},   {2, 0xFFE91E63},   {4, 0xFFFB8C00},    {8, 0xFF2196F3},
        {16, 0xFF3F51B5},  {32, 0xFFF4511E},  {64, 0xFF90A4AE},   {128, 0xFF0097A7},
        {512, 0xFF9C27B0}, {2048, 0xFF8B5CF6}, {4096, 0xFF00BFA5},
    };
    return colors;
}

const std::optional<SignalTagNameMap>& SignalTags::serverNames() { return tables().names; }
const std::optional<SignalTagNameMap>& SignalTags::serverDescriptions() { return tables().descriptions; }
const std::optional<SignalTagColorMap>& SignalTags::serverColors() { return tables().colors; }
const QList<int>& SignalTags::serverNameOrder() { return tables().nameOrder; }

void SignalTags::replaceServerTables(SignalTagNameMap names, SignalTagNameMap descriptions, SignalTagColorMap colors,
                                     QList<int> nameOrder)
{
    ServerTables& t = tables();
    QList<int> order;
    order.reserve(names.size());
    // Keeps the first mention of each bit that has a name. With names for 1, 2 and 4 and a
    // nameOrder of 4, 9, 4, 1, this loop yields 4, 1 and the next one appends 2.
    for (int bit : nameOrder)
        if (names.contains(bit) && !order.contains(bit))
            order.append(bit);
    // QMap iterates by ascending key, which puts the unlisted bits in value order. Both loops read
    // names, so they must finish before it is moved from below.
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        if (!order.contains(it.key()))
            order.append(it.key());
    t.nameOrder = std::move(order);
    t.names = std::move(names);
    t.descriptions = std::move(descriptions);
    t.colors = std::move(colors);
}

void SignalTags::resetForTests()
{
    tables() = ServerTables{};
}

QList<qint64> splitTagMaskBits(qint64 mask)
{
    QList<qint64> bits;
    // Bits 0 to 62 cover every positive qint64, and stopping there keeps the shift off the sign
    // bit. Clearing each bit found ends the loop early: 20 gives 4, then 16, and the mask is 0.
    for (int b = 0; b < 63 && mask > 0; ++b) {
        const qint64 v = qint64(1) << b;
        if (mask & v) {
            bits << v;
            mask &= ~v;
        }
    }
    return bits;
}

QColor signalTagColor(qint64 bit)
{
    // The tables hold int bits; a wider bit is in none of them.
    if (bit != qint64(int(bit)))
        return QColor::fromRgba(kUnknownSignalTagColor);
    const int key = int(bit);
    if (const auto& server = tables().colors) {
        auto it = server->constFind(key);
        if (it != server->cend())
            return QColor::fromRgba(*it);
    }
    // fromRgba keeps the alpha byte of the stored value; the QColor constructor that takes a QRgb
    // would ignore it.
    return QColor::fromRgba(defaultSignalTagColors().value(key, kUnknownSignalTagColor));
}

QList<QPair<int, QString>> activeSignalTagNames()
{
    const auto& server = tables().names;
    // An empty name table counts as absent here, so the caller gets the built-in list rather than
    // nothing.
    if (!server || server->isEmpty())
        return builtInSignalTagNames();
    QList<QPair<int, QString>> out;
    out.reserve(server->size());
    for (int bit : tables().nameOrder)
        out.append({bit, server->value(bit)});
    return out;
}

// The int keys widen to qint64 for the comparison, so a high mask bit such as 2^40 matches no
// entry instead of being cut down to a wrong one.
QString signalTagName(qint64 bit)
{
    // The server's table replaces the built-in one as a whole: a bit it leaves out is unknown.
    for (const auto& [b, name] : activeSignalTagNames())
        if (b == bit)
            return localizeText(name);
    return localizeText(QStringLiteral("未知"));
}

QString signalTagDescription(int bit)
{
    static const QMap<int, QString> builtIn{
        {1, QStringLiteral("成交量萎缩")},
        {2, QStringLiteral("KDJ的J值低位超卖")},
        {4, QStringLiteral("股价触及知行长期趋势线")},
        {8, QStringLiteral("股价触及知行短期趋势线")},
        {16, QStringLiteral("股价向上突破区间阻力位后回踩趋势线")},
        {32, QStringLiteral("MACD 0轴上方金叉")},
        {64, QStringLiteral("股价回调至短期趋势线且伴随KDJ背离，反弹或将要突破的技术形态")},
        {128, QStringLiteral("股价围绕关键K上下波动，形成整理平台")},
        {512, QStringLiteral("前日超卖且今日放量上涨，股价收于长期趋势线之上")},
        {2048, QStringLiteral("股价探底后强势回升留下长下引线，表明下方买盘承接强劲")},
        {4096, QStringLiteral("短线指标快速回落而中长线维持高位强势，形成剪刀差缩量洗盘形态")},
    };
    // Unlike names, a description table that is present but empty still replaces the built-in one.
    const QMap<int, QString>& table = tables().descriptions ? *tables().descriptions : builtIn;
    const QString text = table.value(bit);
    return localizeText(text.isEmpty() ? QStringLiteral("暂无说明") : text);
}

} // namespace tavo
