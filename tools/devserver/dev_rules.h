#pragma once
// The strategy rules of strategy/test: the expression texts the client writes from its rule
// trees (catalogue names and their aliases, "prevN_" offsets, "!", arithmetic, comparisons, "&&",
// "||", "&", dvCount and the position values), compiled once into a postfix program and
// evaluated per bar without recursion. The text comes from a request body: compiling never
// recurses deeper than a fixed nesting limit and refuses anything it cannot read.
#include "tools/devserver/dev_kline.h"

#include <QList>
#include <QString>
#include <array>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavo::dev {

// The values a rule can name. The position values come from the simulation, the others from
// the bars and their indicator blocks.
enum class DevRuleValue {
    Close, Open, High, Low, PrevClose, Inc, Ampl, Tun, Volume, VolumeR, VolInc, VolMA5, VolMA10,
    IsLimitUp, IsLimitDown,
    MA5, MA10, MA20, MA30, MA60, MA90, MA120, MA250, BBI, EMA10, EMA20,
    ZxShort, ZxLong, ZxShortP, ZxLongP, BreakWhiteLine, BreakYellowLine,
    ZxShortHit, ZxLongHit, ZxSAngle, ZxLAngle, ZxtHit, ZxtHeight, ZxtPrevWave,
    RSI1, RSI2, RSI3, K, D, J, JUp, JDown, ZLong, ZShort, DzHit,
    DIFF, DEA, MACD, DvHistory, YdTags, YdScore, YdVolRatio, AmvPct, AmvPct2d, AmvHit,
    FvgTouchCe, FvgFillBear, FvgDir, FvgBullCe, FvgBullBot, FvgBearCe, FvgBearTop,
    RuntimeProfitRatio, RuntimeCostPrice, RuntimeHoldQty, RuntimeHoldDays,
    Count
};

// The position a rule sees on a bar (all 0 while flat).
struct DevPosition {
    double profitRatio = 0; // percent over the cost price
    double costPrice = 0;
    double quantity = 0;
    double holdDays = 0;    // trading days since the buy
};

// The columns of one series that rules read, at full precision, computed on first use. Values
// before the first bar are not a number, so a comparison with them is false.
class DevRuleData {
public:
    explicit DevRuleData(std::shared_ptr<const DevIndicatedBars> bars);
    explicit DevRuleData(DevIndicatedBars bars);

    int size() const { return m_size; }
    const DevBar& bar(int i) const { return m_source->bars[i]; }
    const DevIndicatedBars& source() const { return *m_source; }
    // Not a number outside the series.
    double at(DevRuleValue value, int index) const
    {
        if (index < 0 || index >= m_size)
            return std::numeric_limits<double>::quiet_NaN();
        return column(value)[index];
    }
    // The double-volume days among the `days` bars that end `offset` bars before `index`.
    double dvCount(int index, int days, int offset) const;
    // The values of bars first .. first + count - 1 into out; not a number outside the series.
    void copy(DevRuleValue value, int first, int count, double* out) const;
    // A value's whole column, one entry a bar.
    const double* values(DevRuleValue value) const { return column(value); }

private:
    const double* column(DevRuleValue value) const
    {
        const double* p = m_pointers[std::size_t(value)];
        return p ? p : compute(value);
    }
    const double* compute(DevRuleValue value) const;
    const double* fromTable(DevBlockField field) const;
    const double* keep(DevRuleValue value, std::vector<double> values) const;

    std::shared_ptr<const DevIndicatedBars> m_source;
    int m_size = 0;
    mutable std::array<const double*, std::size_t(DevRuleValue::Count)> m_pointers{};
    mutable std::array<std::vector<double>, std::size_t(DevRuleValue::Count)> m_owned;
    mutable std::vector<double> m_missing; // a column of nothing, for a table without the value
    mutable std::optional<std::vector<int>> m_doubleVolumeDays; // running count, one more entry
};

// What made a rule true on a bar: its last comparison's operands, when it ends in one.
struct DevRuleTrigger {
    double result = 1;
    QString op;
    double executeValue = 0;
    const char* symbol = ""; // op as text
};

class DevRule {
public:
    static constexpr int kMaxLength = 20000;
    static constexpr int kMaxNesting = 64;
    static constexpr int kMaxShift = 250;
    static constexpr int kMaxDvDays = 1000;

    // A blank text compiles to the empty rule (never true). Nothing, with the message in *error,
    // for a text that is not an expression or names something unknown ("未知指标: " + name).
    static std::optional<DevRule> compile(const QString& text, QString* error);

    bool isEmpty() const { return m_program.empty(); }
    const QString& text() const { return m_text; }
    // True when the rule holds on bar `index`.
    bool holds(const DevRuleData& data, int index, const DevPosition& position, DevRuleTrigger* trigger = nullptr) const;
    // Whether a rule that reads no position value holds, for each bar from `from` to `to` (one
    // past the last): the same answers as holds, a whole column at a time.
    std::vector<char> holdsOver(const DevRuleData& data, int from, int to) const;
    bool readsPosition() const { return m_readsPosition; }
    // "name:value" of every named value on that bar, in order of first appearance, joined by ", ".
    QString valuesText(const DevRuleData& data, int index, const DevPosition& position) const;
    // The same in UTF-8, appended (names are plain identifiers: nothing in it needs a JSON escape).
    void appendValuesText(std::string& out, const DevRuleData& data, int index, const DevPosition& position) const;
    const std::string& textUtf8() const { return m_textUtf8; }
    bool namesAny() const { return !m_names.isEmpty(); }

    // The catalogue value a name stands for, after its alias; nothing when unknown.
    static std::optional<DevRuleValue> valueOf(const QString& name);
    // The four values of the simulated position.
    static bool isPositionValue(DevRuleValue value);

private:
    // Column: a value of the bars, Position: one of the simulation's.
    enum class Op { Number, Column, Position, DvCount, Not, Negate, Add, Sub, Mul, Div, Gt, Ge, Lt, Le, Eq, Ne, BitAnd, And, Or };
    struct Instr {
        Op op = Op::Number;
        double number = 0;
        int a = 0; // Column, Position: the DevRuleValue; DvCount: days
        int b = 0; // Column: bars back; DvCount: offset
    };
    struct Name {
        QString text;
        DevRuleValue value = DevRuleValue::Close;
        int shift = 0;
        std::string utf8;
    };
    class Parser;
    // The program's last operation when it is a comparison.
    struct Comparison {
        double left = 0, right = 0;
        const char* symbol = nullptr;
    };

    double run(const DevRuleData& data, int index, const DevPosition& position, Comparison* trigger) const;
    static double binary(Op op, double a, double b);
    double nameValue(const Name& name, const DevRuleData& data, int index, const DevPosition& position) const;
    static double positionValue(DevRuleValue value, const DevPosition& position);

    QString m_text;
    std::string m_textUtf8;
    std::vector<Instr> m_program;
    QList<Name> m_names;
    int m_stackSize = 0;
    bool m_readsPosition = false;
};

// A value as the trade reasons show it: whole numbers without a point, others with up to four
// decimals; "NaN" for a missing value.
QString devRuleNumberText(double value);
void appendDevRuleNumber(std::string& out, double value);

} // namespace tavo::dev
