#include "tools/devserver/dev_rules.h"

#include "tools/devserver/dev_json.h"
#include "tools/devserver/strategy_schema_document.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <limits>

namespace tavo::dev {

namespace {

constexpr double kMissing = std::numeric_limits<double>::quiet_NaN();

double ruleRound(double v, double scale)
{
    return std::round(v * scale) / scale;
}

bool truthy(double v)
{
    return !std::isnan(v) && v != 0;
}

struct NamedValue {
    const char* name;
    DevRuleValue value;
};

// What the evaluator can compute, by catalogue value.
const NamedValue kComputable[] = {
    {"Close", DevRuleValue::Close}, {"Open", DevRuleValue::Open}, {"High", DevRuleValue::High}, {"Low", DevRuleValue::Low},
    {"PrevClose", DevRuleValue::PrevClose}, {"Inc", DevRuleValue::Inc}, {"Ampl", DevRuleValue::Ampl}, {"Tun", DevRuleValue::Tun},
    {"Volume", DevRuleValue::Volume}, {"VolumeR", DevRuleValue::VolumeR}, {"VolInc", DevRuleValue::VolInc},
    {"VolMA5", DevRuleValue::VolMA5}, {"VolMA10", DevRuleValue::VolMA10}, {"IsLimitUp", DevRuleValue::IsLimitUp},
    {"IsLimitDown", DevRuleValue::IsLimitDown}, {"MA5", DevRuleValue::MA5}, {"MA10", DevRuleValue::MA10},
    {"MA20", DevRuleValue::MA20}, {"MA30", DevRuleValue::MA30}, {"MA60", DevRuleValue::MA60}, {"MA90", DevRuleValue::MA90},
    {"MA120", DevRuleValue::MA120}, {"MA250", DevRuleValue::MA250}, {"BBI", DevRuleValue::BBI}, {"EMA10", DevRuleValue::EMA10},
    {"EMA20", DevRuleValue::EMA20}, {"ZxShort", DevRuleValue::ZxShort}, {"ZxLong", DevRuleValue::ZxLong},
    {"ZxShortP", DevRuleValue::ZxShortP}, {"ZxLongP", DevRuleValue::ZxLongP}, {"BreakWhiteLine", DevRuleValue::BreakWhiteLine},
    {"BreakYellowLine", DevRuleValue::BreakYellowLine}, {"ZxShortHit", DevRuleValue::ZxShortHit},
    {"ZxLongHit", DevRuleValue::ZxLongHit}, {"ZxSAngle", DevRuleValue::ZxSAngle}, {"ZxLAngle", DevRuleValue::ZxLAngle},
    {"ZxtHit", DevRuleValue::ZxtHit}, {"ZxtHeight", DevRuleValue::ZxtHeight}, {"ZxtPrevWave", DevRuleValue::ZxtPrevWave},
    {"RSI1", DevRuleValue::RSI1}, {"RSI2", DevRuleValue::RSI2}, {"RSI3", DevRuleValue::RSI3}, {"K", DevRuleValue::K},
    {"D", DevRuleValue::D}, {"J", DevRuleValue::J}, {"JUp", DevRuleValue::JUp}, {"JDown", DevRuleValue::JDown},
    {"ZLong", DevRuleValue::ZLong}, {"ZShort", DevRuleValue::ZShort}, {"DzHit", DevRuleValue::DzHit},
    {"DIFF", DevRuleValue::DIFF}, {"DEA", DevRuleValue::DEA}, {"MACD", DevRuleValue::MACD},
    {"DvHistory", DevRuleValue::DvHistory}, {"YdTags", DevRuleValue::YdTags}, {"YdScore", DevRuleValue::YdScore},
    {"YdVolRatio", DevRuleValue::YdVolRatio}, {"AmvPct", DevRuleValue::AmvPct}, {"AmvPct2d", DevRuleValue::AmvPct2d},
    {"AmvHit", DevRuleValue::AmvHit}, {"FvgTouchCe", DevRuleValue::FvgTouchCe}, {"FvgFillBear", DevRuleValue::FvgFillBear},
    {"FvgDir", DevRuleValue::FvgDir}, {"FvgBullCe", DevRuleValue::FvgBullCe}, {"FvgBullBot", DevRuleValue::FvgBullBot},
    {"FvgBearCe", DevRuleValue::FvgBearCe}, {"FvgBearTop", DevRuleValue::FvgBearTop},
    {"RuntimeProfitRatio", DevRuleValue::RuntimeProfitRatio}, {"RuntimeCostPrice", DevRuleValue::RuntimeCostPrice},
    {"RuntimeHoldQty", DevRuleValue::RuntimeHoldQty}, {"RuntimeHoldDays", DevRuleValue::RuntimeHoldDays},
};

// The names the schema publishes (its indicators and aliases) that the evaluator can compute.
const QHash<QString, DevRuleValue>& ruleNames()
{
    static const QHash<QString, DevRuleValue> names = [] {
        QHash<QString, DevRuleValue> computable;
        for (const NamedValue& n : kComputable)
            computable.insert(QString::fromLatin1(n.name), n.value);
        QHash<QString, DevRuleValue> out;
        const Json doc = strategySchemaDocument(false);
        for (const Json& c : doc.at("components")) {
            if (c.value("type", std::string()) != "indicator")
                continue;
            QString value = QString::fromStdString(c.value("value", std::string()));
            if (value.startsWith(QLatin1Char('!')))
                value.remove(0, 1);
            if (const auto it = computable.constFind(value); it != computable.cend())
                out.insert(value, *it);
        }
        for (const auto& [alias, target] : doc.at("indicatorAliases").items()) {
            const QString to = QString::fromStdString(target.value("targetValue", std::string()));
            if (const auto it = out.constFind(to); it != out.cend())
                out.insert(QString::fromStdString(alias), *it);
        }
        return out;
    }();
    return names;
}

std::vector<double> movingAverage(const std::vector<double>& x, int len)
{
    std::vector<double> out(x.size(), 0.0);
    double sum = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        sum += x[i];
        if (i >= std::size_t(len))
            sum -= x[i - std::size_t(len)];
        if (i + 1 >= std::size_t(len))
            out[i] = sum / len;
    }
    return out;
}

std::vector<double> exponentialAverage(const std::vector<double>& x, int len)
{
    std::vector<double> out(x.size(), 0.0);
    const double a = 2.0 / (len + 1);
    for (std::size_t i = 0; i < x.size(); ++i)
        out[i] = i == 0 ? x[0] : a * x[i] + (1 - a) * out[i - 1];
    return out;
}

// RSI over close-to-close moves from the second bar on, as the indicator block's RSI(6).
std::vector<double> relativeStrength(const std::vector<double>& c, int len)
{
    const std::size_t n = c.size();
    std::vector<double> out(n, 50.0);
    double up = 0, all = 0;
    for (std::size_t i = 1; i < n; ++i) {
        const double move = c[i] - c[i - 1];
        up = i == 1 ? std::max(move, 0.0) : (std::max(move, 0.0) + (len - 1) * up) / len;
        all = i == 1 ? std::fabs(move) : (std::fabs(move) + (len - 1) * all) / len;
        out[i] = all > 0 ? up / all * 100 : 50;
    }
    return out;
}

} // namespace

QString devRuleNumberText(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("NaN");
    if (std::fabs(value) < 1e15 && value == std::round(value))
        return QString::number(qint64(value));
    QString t = QString::number(value, 'f', 4);
    while (t.endsWith(QLatin1Char('0')))
        t.chop(1);
    if (t.endsWith(QLatin1Char('.')))
        t.chop(1);
    return t;
}

// --- Data ---------------------------------------------------------------------------------------

DevRuleData::DevRuleData(const DevIndicatedBars& bars) : m_bars(bars.bars), m_blocks(bars.blocks) {}

std::vector<double> DevRuleData::blockColumn(const char* key) const
{
    std::vector<double> out(std::size_t(m_blocks.size()), kMissing);
    for (qsizetype i = 0; i < m_blocks.size(); ++i) {
        const auto it = m_blocks[i].find(key);
        if (it != m_blocks[i].end() && it->is_number())
            out[std::size_t(i)] = it->get<double>();
    }
    return out;
}

const std::vector<double>& DevRuleData::column(DevRuleValue value) const
{
    auto& slot = m_columns[std::size_t(value)];
    if (slot)
        return *slot;
    const std::size_t n = std::size_t(m_bars.size());
    std::vector<double> c(n), h(n), l(n);
    for (std::size_t i = 0; i < n; ++i) {
        c[i] = m_bars[qsizetype(i)].close;
        h[i] = m_bars[qsizetype(i)].high;
        l[i] = m_bars[qsizetype(i)].low;
    }
    const auto fromBars = [&](auto get) {
        std::vector<double> out(n);
        for (std::size_t i = 0; i < n; ++i)
            out[i] = get(m_bars[qsizetype(i)], i);
        return out;
    };
    // Yesterday's value against today's of two columns: 1 where `above` fell below `line`.
    const auto fellBelow = [&](const std::vector<double>& line) {
        std::vector<double> out(n, 0.0);
        for (std::size_t i = 1; i < n; ++i)
            out[i] = c[i - 1] > line[i - 1] && c[i] < line[i] ? 1 : 0;
        return out;
    };
    const auto turned = [&](const std::vector<double>& x, bool up) {
        std::vector<double> out(n, 0.0);
        for (std::size_t i = 1; i < n; ++i)
            out[i] = (up ? x[i] > x[i - 1] : x[i] < x[i - 1]) ? 1 : 0;
        return out;
    };
    const auto rounded = [](std::vector<double> x, double scale) {
        for (double& v : x)
            v = ruleRound(v, scale);
        return x;
    };

    std::vector<double> out;
    switch (value) {
    case DevRuleValue::Close: out = c; break;
    case DevRuleValue::Open: out = fromBars([](const DevBar& b, std::size_t) { return b.open; }); break;
    case DevRuleValue::High: out = h; break;
    case DevRuleValue::Low: out = l; break;
    case DevRuleValue::PrevClose: out = fromBars([](const DevBar& b, std::size_t) { return b.prevClose; }); break;
    case DevRuleValue::Tun: out = fromBars([](const DevBar& b, std::size_t) { return ruleRound(b.turnover, 100); }); break;
    case DevRuleValue::Volume: out = fromBars([](const DevBar& b, std::size_t) { return double(qint64(b.volume)); }); break;
    case DevRuleValue::VolumeR: out = fromBars([](const DevBar& b, std::size_t) { return b.amount; }); break;
    case DevRuleValue::VolInc:
        out = fromBars([this](const DevBar& b, std::size_t i) {
            const double prev = i > 0 ? m_bars[qsizetype(i) - 1].volume : 0;
            return prev > 0 ? ruleRound((b.volume / prev - 1) * 100, 100) : 0.0;
        });
        break;
    case DevRuleValue::IsLimitUp: out = fromBars([](const DevBar& b, std::size_t) { return b.limitUp ? 1.0 : 0.0; }); break;
    case DevRuleValue::IsLimitDown: out = fromBars([](const DevBar& b, std::size_t) { return b.limitDown ? 1.0 : 0.0; }); break;
    case DevRuleValue::Inc: out = blockColumn("inc"); break;
    case DevRuleValue::Ampl: out = blockColumn("amp"); break;
    case DevRuleValue::VolMA5: out = blockColumn("vm5"); break;
    case DevRuleValue::VolMA10: out = blockColumn("v10"); break;
    case DevRuleValue::MA5: out = blockColumn("m5"); break;
    case DevRuleValue::MA10: out = blockColumn("m10"); break;
    case DevRuleValue::MA20: out = blockColumn("m20"); break;
    case DevRuleValue::MA30: out = blockColumn("m30"); break;
    case DevRuleValue::MA60: out = blockColumn("m60"); break;
    case DevRuleValue::MA90: out = blockColumn("m90"); break;
    case DevRuleValue::MA120: out = blockColumn("m120"); break;
    case DevRuleValue::MA250: out = blockColumn("m250"); break;
    case DevRuleValue::BBI: {
        const auto a = movingAverage(c, 3), b = movingAverage(c, 6), d = movingAverage(c, 12), e = movingAverage(c, 24);
        out.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            out[i] = ruleRound((a[i] + b[i] + d[i] + e[i]) / 4, 1000);
        break;
    }
    case DevRuleValue::EMA10: out = rounded(exponentialAverage(c, 10), 1000); break;
    case DevRuleValue::EMA20: out = rounded(exponentialAverage(c, 20), 1000); break;
    case DevRuleValue::ZxShort: out = blockColumn("zxs"); break;
    case DevRuleValue::ZxLong: out = blockColumn("zxl"); break;
    case DevRuleValue::ZxShortP: out = blockColumn("zsp"); break;
    case DevRuleValue::ZxLongP: out = blockColumn("zlp"); break;
    case DevRuleValue::BreakWhiteLine: out = fellBelow(column(DevRuleValue::ZxShort)); break;
    case DevRuleValue::BreakYellowLine: out = fellBelow(column(DevRuleValue::ZxLong)); break;
    case DevRuleValue::ZxShortHit: out = blockColumn("zsh"); break;
    case DevRuleValue::ZxLongHit: out = blockColumn("zlh"); break;
    case DevRuleValue::ZxSAngle: out = blockColumn("zsa"); break;
    case DevRuleValue::ZxLAngle: out = blockColumn("zla"); break;
    case DevRuleValue::ZxtHit: out = blockColumn("zxh"); break;
    case DevRuleValue::ZxtHeight: out = blockColumn("zxt"); break;
    case DevRuleValue::ZxtPrevWave: out = blockColumn("zth"); break;
    case DevRuleValue::RSI1: out = blockColumn("r1"); break;
    case DevRuleValue::RSI2: out = rounded(relativeStrength(c, 12), 100); break;
    case DevRuleValue::RSI3: out = rounded(relativeStrength(c, 24), 100); break;
    case DevRuleValue::K: out = blockColumn("k"); break;
    case DevRuleValue::D: out = blockColumn("d"); break;
    case DevRuleValue::J: out = blockColumn("j"); break;
    case DevRuleValue::JUp: out = turned(column(DevRuleValue::J), true); break;
    case DevRuleValue::JDown: out = turned(column(DevRuleValue::J), false); break;
    case DevRuleValue::ZLong: {
        // The 21-day line of the washout pair (the block carries the 3-day one as "zl").
        out.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            double lo = l[i], hi = c[i];
            for (std::size_t k = i >= 20 ? i - 20 : 0; k <= i; ++k) {
                lo = std::min(lo, l[k]);
                hi = std::max(hi, c[k]);
            }
            out[i] = ruleRound(hi > lo ? (c[i] - lo) / (hi - lo) * 100 : 50, 100);
        }
        break;
    }
    case DevRuleValue::ZShort: out = blockColumn("zl"); break;
    case DevRuleValue::DzHit: out = blockColumn("dzh"); break;
    case DevRuleValue::DIFF: out = blockColumn("dif"); break;
    case DevRuleValue::DEA: out = blockColumn("dea"); break;
    case DevRuleValue::MACD: out = blockColumn("mcd"); break;
    case DevRuleValue::DvHistory: out = blockColumn("dvc"); break;
    case DevRuleValue::YdTags: out = blockColumn("tag"); break;
    case DevRuleValue::YdScore: out = blockColumn("yds"); break;
    case DevRuleValue::YdVolRatio: out = blockColumn("yvr"); break;
    case DevRuleValue::AmvPct: out = blockColumn("amvp"); break;
    case DevRuleValue::AmvPct2d: out = blockColumn("amvp2"); break;
    case DevRuleValue::AmvHit: out = blockColumn("amvh"); break;
    case DevRuleValue::FvgDir: out = blockColumn("fvd"); break;
    case DevRuleValue::FvgTouchCe:
    case DevRuleValue::FvgFillBear:
    case DevRuleValue::FvgBullCe:
    case DevRuleValue::FvgBullBot:
    case DevRuleValue::FvgBearCe:
    case DevRuleValue::FvgBearTop: {
        // The latest open gap of each side: a bullish one until a low reaches its bottom, a
        // bearish one until a high reaches its top.
        std::vector<double> touch(n, 0), fill(n, 0), bullCe(n, 0), bullBot(n, 0), bearCe(n, 0), bearTop(n, 0);
        double bullLo = 0, bullHi = 0, bearLo = 0, bearHi = 0;
        bool bull = false, bear = false;
        for (std::size_t i = 0; i < n; ++i) {
            if (bull) {
                const double ce = (bullLo + bullHi) / 2;
                touch[i] = l[i] <= ce && ce <= h[i] ? 1 : 0;
                if (l[i] <= bullLo)
                    bull = false;
            }
            if (bear && h[i] >= bearHi) {
                fill[i] = 1;
                bear = false;
            }
            if (i >= 2 && l[i] > h[i - 2]) {
                bull = true;
                bullLo = h[i - 2];
                bullHi = l[i];
            } else if (i >= 2 && h[i] < l[i - 2]) {
                bear = true;
                bearLo = h[i];
                bearHi = l[i - 2];
            }
            bullCe[i] = bull ? ruleRound((bullLo + bullHi) / 2, 1000) : 0;
            bullBot[i] = bull ? bullLo : 0;
            bearCe[i] = bear ? ruleRound((bearLo + bearHi) / 2, 1000) : 0;
            bearTop[i] = bear ? bearHi : 0;
        }
        m_columns[std::size_t(DevRuleValue::FvgTouchCe)] = std::move(touch);
        m_columns[std::size_t(DevRuleValue::FvgFillBear)] = std::move(fill);
        m_columns[std::size_t(DevRuleValue::FvgBullCe)] = std::move(bullCe);
        m_columns[std::size_t(DevRuleValue::FvgBullBot)] = std::move(bullBot);
        m_columns[std::size_t(DevRuleValue::FvgBearCe)] = std::move(bearCe);
        m_columns[std::size_t(DevRuleValue::FvgBearTop)] = std::move(bearTop);
        return *m_columns[std::size_t(value)];
    }
    case DevRuleValue::RuntimeProfitRatio:
    case DevRuleValue::RuntimeCostPrice:
    case DevRuleValue::RuntimeHoldQty:
    case DevRuleValue::RuntimeHoldDays:
    case DevRuleValue::Count:
        out.assign(n, kMissing); // position values come from the simulation
        break;
    }
    slot = std::move(out);
    return *slot;
}

double DevRuleData::at(DevRuleValue value, int index) const
{
    if (index < 0 || index >= size())
        return kMissing;
    return column(value)[std::size_t(index)];
}

double DevRuleData::dvCount(int index, int days, int offset) const
{
    if (!m_doubleVolumeDays) {
        // Bit 0 of a bar's dvh is that bar itself being a double-volume day.
        std::vector<int> running(std::size_t(m_blocks.size()) + 1, 0);
        for (qsizetype i = 0; i < m_blocks.size(); ++i) {
            const auto it = m_blocks[i].find("dvh");
            const bool day = it != m_blocks[i].end() && it->is_number_unsigned() && (it->get<std::uint64_t>() & 1u);
            running[std::size_t(i) + 1] = running[std::size_t(i)] + (day ? 1 : 0);
        }
        m_doubleVolumeDays = std::move(running);
    }
    const int last = index - offset;
    if (index < 0 || index >= size() || last < 0 || days < 1)
        return kMissing;
    const int first = std::max(0, last - days + 1);
    return double((*m_doubleVolumeDays)[std::size_t(last) + 1] - (*m_doubleVolumeDays)[std::size_t(first)]);
}

// --- Parser -------------------------------------------------------------------------------------

class DevRule::Parser {
public:
    Parser(const QString& text, DevRule& rule) : m_text(text), m_rule(rule) {}

    bool parse(QString* error)
    {
        advance();
        if (orExpr(0) && m_token.kind != Tok::End)
            fail(unreadable(m_token.pos));
        if (!m_error.isEmpty()) {
            if (error)
                *error = m_error;
            return false;
        }
        return true;
    }

private:
    enum class Tok { End, Number, Ident, LParen, RParen, Comma, Not, Plus, Minus, Star, Slash, Gt, Ge, Lt, Le, Eq, Ne, BitAnd, And, Or, Bad };
    struct Token {
        Tok kind = Tok::End;
        QString text;
        double number = 0;
        int pos = 0;
    };

    static QString unreadable(int pos)
    {
        return QStringLiteral("表达式无法解析: 第 %1 个字符").arg(pos + 1);
    }

    bool fail(const QString& message)
    {
        if (m_error.isEmpty())
            m_error = message;
        return false;
    }

    static bool isIdentStart(QChar c)
    {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || c == QLatin1Char('_');
    }
    static bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
    static bool isIdentChar(QChar c) { return isIdentStart(c) || isDigit(c); }

    void advance()
    {
        const int n = int(m_text.size());
        while (m_pos < n && m_text.at(m_pos).isSpace())
            ++m_pos;
        m_token = Token{};
        m_token.pos = m_pos;
        if (m_pos >= n)
            return;
        const QChar c = m_text.at(m_pos);
        const QChar next = m_pos + 1 < n ? m_text.at(m_pos + 1) : QChar();
        const auto two = [&](Tok kind) { m_token.kind = kind; m_pos += 2; };
        const auto one = [&](Tok kind) { m_token.kind = kind; m_pos += 1; };
        if (isDigit(c) || (c == QLatin1Char('.') && isDigit(next))) {
            int end = m_pos;
            while (end < n && isDigit(m_text.at(end)))
                ++end;
            if (end < n && m_text.at(end) == QLatin1Char('.')) {
                ++end;
                while (end < n && isDigit(m_text.at(end)))
                    ++end;
            }
            if (end < n && isIdentChar(m_text.at(end))) {
                m_token.kind = Tok::Bad;
                return;
            }
            bool ok = false;
            m_token.number = m_text.mid(m_pos, end - m_pos).toDouble(&ok);
            m_token.kind = ok && std::isfinite(m_token.number) ? Tok::Number : Tok::Bad;
            m_pos = end;
            return;
        }
        if (isIdentStart(c)) {
            int end = m_pos;
            while (end < n && isIdentChar(m_text.at(end)))
                ++end;
            m_token.kind = Tok::Ident;
            m_token.text = m_text.mid(m_pos, end - m_pos);
            m_pos = end;
            return;
        }
        switch (c.unicode()) {
        case '(': return one(Tok::LParen);
        case ')': return one(Tok::RParen);
        case ',': return one(Tok::Comma);
        case '+': return one(Tok::Plus);
        case '-': return one(Tok::Minus);
        case '*': return one(Tok::Star);
        case '/': return one(Tok::Slash);
        case '!': return next == QLatin1Char('=') ? two(Tok::Ne) : one(Tok::Not);
        case '>': return next == QLatin1Char('=') ? two(Tok::Ge) : one(Tok::Gt);
        case '<': return next == QLatin1Char('=') ? two(Tok::Le) : one(Tok::Lt);
        case '=':
            if (next == QLatin1Char('='))
                return two(Tok::Eq);
            break;
        case '&': return next == QLatin1Char('&') ? two(Tok::And) : one(Tok::BitAnd);
        case '|':
            if (next == QLatin1Char('|'))
                return two(Tok::Or);
            break;
        default: break;
        }
        m_token.kind = Tok::Bad;
    }

    void push(Op op, double number = 0, int a = 0, int b = 0)
    {
        m_rule.m_program.push_back(Instr{op, number, a, b});
        switch (op) {
        case Op::Number:
        case Op::Name:
        case Op::DvCount: ++m_depth; break;
        case Op::Not:
        case Op::Negate: break;
        default: --m_depth; break;
        }
        m_rule.m_stackSize = std::max(m_rule.m_stackSize, m_depth);
    }

    // One level of binary operators, left to right: operand (op operand)*.
    template <class Next, class Map>
    bool binary(int depth, Next operand, Map opOf)
    {
        if (!(this->*operand)(depth))
            return false;
        while (true) {
            const std::optional<Op> op = opOf(m_token.kind);
            if (!op)
                return true;
            advance();
            if (!(this->*operand)(depth))
                return false;
            push(*op);
        }
    }

    bool orExpr(int depth)
    {
        return binary(depth, &Parser::andExpr, [](Tok t) { return t == Tok::Or ? std::optional(Op::Or) : std::nullopt; });
    }
    bool andExpr(int depth)
    {
        return binary(depth, &Parser::bitAndExpr, [](Tok t) { return t == Tok::And ? std::optional(Op::And) : std::nullopt; });
    }
    bool bitAndExpr(int depth)
    {
        return binary(depth, &Parser::equality, [](Tok t) { return t == Tok::BitAnd ? std::optional(Op::BitAnd) : std::nullopt; });
    }
    bool equality(int depth)
    {
        return binary(depth, &Parser::relational, [](Tok t) -> std::optional<Op> {
            if (t == Tok::Eq)
                return Op::Eq;
            if (t == Tok::Ne)
                return Op::Ne;
            return std::nullopt;
        });
    }
    bool relational(int depth)
    {
        return binary(depth, &Parser::additive, [](Tok t) -> std::optional<Op> {
            switch (t) {
            case Tok::Gt: return Op::Gt;
            case Tok::Ge: return Op::Ge;
            case Tok::Lt: return Op::Lt;
            case Tok::Le: return Op::Le;
            default: return std::nullopt;
            }
        });
    }
    bool additive(int depth)
    {
        return binary(depth, &Parser::term, [](Tok t) -> std::optional<Op> {
            if (t == Tok::Plus)
                return Op::Add;
            if (t == Tok::Minus)
                return Op::Sub;
            return std::nullopt;
        });
    }
    bool term(int depth)
    {
        return binary(depth, &Parser::unary, [](Tok t) -> std::optional<Op> {
            if (t == Tok::Star)
                return Op::Mul;
            if (t == Tok::Slash)
                return Op::Div;
            return std::nullopt;
        });
    }

    bool unary(int depth)
    {
        if (depth > kMaxNesting)
            return fail(QStringLiteral("表达式嵌套过深"));
        const Tok kind = m_token.kind;
        if (kind == Tok::Not || kind == Tok::Minus || kind == Tok::Plus) {
            advance();
            if (!unary(depth + 1))
                return false;
            if (kind == Tok::Not)
                push(Op::Not);
            else if (kind == Tok::Minus)
                push(Op::Negate);
            return true;
        }
        return primary(depth);
    }

    bool primary(int depth)
    {
        const Token t = m_token;
        switch (t.kind) {
        case Tok::Number:
            advance();
            push(Op::Number, t.number);
            return true;
        case Tok::LParen:
            advance();
            if (!orExpr(depth + 1))
                return false;
            if (m_token.kind != Tok::RParen)
                return fail(unreadable(m_token.pos));
            advance();
            return true;
        case Tok::Ident:
            advance();
            if (m_token.kind == Tok::LParen)
                return call(t);
            return name(t);
        default:
            return fail(unreadable(t.pos));
        }
    }

    // dvCount(days) or dvCount(days, offset), with whole-number literals.
    bool call(const Token& fn)
    {
        if (fn.text != QLatin1String("dvCount"))
            return fail(QStringLiteral("未知指标: ") + fn.text);
        advance();
        int args[2] = {0, 0};
        int count = 0;
        while (true) {
            if (m_token.kind != Tok::Number || count == 2 || m_token.number != std::floor(m_token.number))
                return fail(QStringLiteral("dvCount 参数无效"));
            args[count++] = m_token.number > 1e6 ? 1000000 : int(m_token.number);
            advance();
            if (m_token.kind == Tok::Comma) {
                advance();
                continue;
            }
            if (m_token.kind != Tok::RParen)
                return fail(QStringLiteral("dvCount 参数无效"));
            advance();
            break;
        }
        if (args[0] < 1 || args[0] > kMaxDvDays || args[1] < 0 || args[1] > kMaxShift)
            return fail(QStringLiteral("dvCount 参数无效"));
        push(Op::DvCount, 0, args[0], args[1]);
        return true;
    }

    bool name(const Token& t)
    {
        QString base = t.text;
        int shift = 0;
        // prevN_Name: the value N bars back.
        if (base.startsWith(QLatin1String("prev")) && base.size() > 4 && isDigit(base.at(4))) {
            int end = 4;
            while (end < base.size() && isDigit(base.at(end)) && end < 8)
                ++end;
            if (end < base.size() && base.at(end) == QLatin1Char('_') && end + 1 < base.size()) {
                shift = base.mid(4, end - 4).toInt();
                base = base.mid(end + 1);
                if (shift > kMaxShift)
                    return fail(QStringLiteral("日期偏移过大: ") + t.text);
            }
        }
        const std::optional<DevRuleValue> value = DevRule::valueOf(base);
        if (!value)
            return fail(QStringLiteral("未知指标: ") + t.text);
        qsizetype index = -1;
        for (qsizetype i = 0; i < m_rule.m_names.size(); ++i)
            if (m_rule.m_names[i].text == t.text)
                index = i;
        if (index < 0) {
            m_rule.m_names.append(Name{t.text, *value, shift});
            index = m_rule.m_names.size() - 1;
        }
        push(Op::Name, 0, int(index));
        return true;
    }

    const QString& m_text;
    DevRule& m_rule;
    int m_pos = 0;
    Token m_token;
    QString m_error;
    int m_depth = 0; // values on the stack after the program so far
};

// --- Rule ---------------------------------------------------------------------------------------

std::optional<DevRuleValue> DevRule::valueOf(const QString& name)
{
    const auto& names = ruleNames();
    const auto it = names.constFind(name);
    if (it == names.cend())
        return std::nullopt;
    return *it;
}

std::optional<DevRule> DevRule::compile(const QString& text, QString* error)
{
    DevRule rule;
    rule.m_text = text.trimmed();
    if (rule.m_text.isEmpty())
        return rule;
    if (rule.m_text.size() > kMaxLength) {
        if (error)
            *error = QStringLiteral("表达式过长");
        return std::nullopt;
    }
    Parser parser(rule.m_text, rule);
    if (!parser.parse(error))
        return std::nullopt;
    return rule;
}

double DevRule::nameValue(const Name& name, const DevRuleData& data, int index, const DevPosition& p) const
{
    // A position has no history: an offset reads today's.
    switch (name.value) {
    case DevRuleValue::RuntimeProfitRatio: return p.profitRatio;
    case DevRuleValue::RuntimeCostPrice: return p.costPrice;
    case DevRuleValue::RuntimeHoldQty: return p.quantity;
    case DevRuleValue::RuntimeHoldDays: return p.holdDays;
    default: return data.at(name.value, index - name.shift);
    }
}

double DevRule::run(const DevRuleData& data, int index, const DevPosition& position, DevRuleTrigger* trigger) const
{
    std::vector<double> stack;
    stack.reserve(std::size_t(m_stackSize));
    const std::size_t last = m_program.size() - 1;
    for (std::size_t pc = 0; pc < m_program.size(); ++pc) {
        const Instr& in = m_program[pc];
        switch (in.op) {
        case Op::Number: stack.push_back(in.number); continue;
        case Op::Name: stack.push_back(nameValue(m_names.at(in.a), data, index, position)); continue;
        case Op::DvCount: stack.push_back(data.dvCount(index, in.a, in.b)); continue;
        case Op::Not: stack.back() = std::isnan(stack.back()) ? 0 : (stack.back() == 0 ? 1 : 0); continue;
        case Op::Negate: stack.back() = -stack.back(); continue;
        default: break;
        }
        const double b = stack.back();
        stack.pop_back();
        const double a = stack.back();
        const bool known = !std::isnan(a) && !std::isnan(b);
        double r = 0;
        const char* symbol = nullptr;
        switch (in.op) {
        case Op::Add: r = a + b; break;
        case Op::Sub: r = a - b; break;
        case Op::Mul: r = a * b; break;
        case Op::Div: r = a / b; break;
        case Op::Gt: r = a > b; symbol = ">"; break;
        case Op::Ge: r = a >= b; symbol = ">="; break;
        case Op::Lt: r = a < b; symbol = "<"; break;
        case Op::Le: r = a <= b; symbol = "<="; break;
        case Op::Eq: r = a == b; symbol = "=="; break;
        case Op::Ne: r = known && a != b; symbol = "!="; break;
        case Op::BitAnd: {
            constexpr double kLimit = 9007199254740992.0; // 2^53
            r = known && std::fabs(a) < kLimit && std::fabs(b) < kLimit ? double(qint64(a) & qint64(b)) : kMissing;
            break;
        }
        case Op::And: r = truthy(a) && truthy(b); break;
        case Op::Or: r = truthy(a) || truthy(b); break;
        default: break;
        }
        if (pc == last && symbol && trigger) {
            trigger->result = a;
            trigger->op = QString::fromLatin1(symbol);
            trigger->executeValue = b;
        }
        stack.back() = r;
    }
    return stack.empty() ? kMissing : stack.back();
}

bool DevRule::holds(const DevRuleData& data, int index, const DevPosition& position, DevRuleTrigger* trigger) const
{
    if (isEmpty())
        return false;
    DevRuleTrigger found;
    const bool yes = truthy(run(data, index, position, &found));
    if (yes && trigger)
        *trigger = found;
    return yes;
}

QString DevRule::valuesText(const DevRuleData& data, int index, const DevPosition& position) const
{
    QStringList parts;
    for (const Name& n : m_names)
        parts << n.text + QLatin1Char(':') + devRuleNumberText(nameValue(n, data, index, position));
    return parts.join(QStringLiteral(", "));
}

} // namespace tavo::dev
