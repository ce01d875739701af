/*
 * Turns a strategy's rule tree into JSON and back, and hands out the ids its nodes carry. Reading
 * recurses from the root: a node first settles its id, then becomes either a leaf with tokens or a
 * group whose children are read the same way. New ids draw on one process-wide counter driven by
 * the clock, shared by the reader and newConditionId. Writing walks the same tree and uses the key
 * names the reader looks up, so the two have to change together.
 */
#include "strategy/model/condition_node.h"

#include "base/json_reader.h"
#include "platform/clock.h"

#include <nlohmann/json.hpp>
#include <string_view>

namespace tavo {

namespace {

QList<ConditionToken> defaultLeafTokens()
{
    return {ConditionToken::make(TokenType::Indicator, QStringLiteral("收盘价"), QStringLiteral("Close")),
            ConditionToken::make(TokenType::Operator, QStringLiteral(">="), QStringLiteral(">=")),
            ConditionToken::make(TokenType::Constant, QStringLiteral("0.0"), QStringLiteral("0.0"))};
}

} // namespace

std::int64_t nextNodeIdMicros()
{
    static std::int64_t last = 0;
    std::int64_t now = Clock::instance().nowMs() * 1000;
    // The clock steps in whole milliseconds, so calls within one would give equal ids, and a clock
    // set back would give older ones. Counting on from last covers both: three calls at 7 ms give
    // 7000, 7001 and 7002.
    if (now <= last)
        now = last + 1;
    last = now;
    return now;
}

QString newConditionId()
{
    return QStringLiteral("cond_") + QString::number(nextNodeIdMicros());
}

ConditionLeafPtr ConditionLeaf::create(QString nodeId, QList<ConditionToken> rowTokens)
{
    return std::make_shared<ConditionLeaf>(std::move(nodeId), std::move(rowTokens));
}

LogicGroupPtr LogicGroup::init(QString nodeId, QString type, QList<ConditionNodePtr> nodes)
{
    return std::make_shared<LogicGroup>(std::move(nodeId), std::move(type), std::move(nodes));
}

Json ConditionLeaf::toJson() const
{
    Json j = Json::object();
    j["type"] = "condition";
    j["id"] = json::ss(id);
    Json list = Json::array();
    for (const ConditionToken& t : tokens)
        list.push_back(t.toJson());
    j["tokens"] = std::move(list);
    return j;
}

Json LogicGroup::toJson() const
{
    Json j = Json::object();
    j["type"] = "logical";
    j["id"] = json::ss(id);
    j["logicType"] = json::ss(logicType);
    Json list = Json::array();
    // Null children are dropped, so the stored list can be shorter than children.
    for (const ConditionNodePtr& c : children)
        if (c)
            list.push_back(c->toJson());
    j["children"] = std::move(list);
    return j;
}

namespace {

// A node's id prefix, written out only for a node that needs a new id: stored trees mostly have
// all of theirs, and a list reads a tree for every summary it shows.
struct IdPrefix {
    // Only the outermost prefix sets root; nested ones set parent and index. The pointers refer to
    // objects held by callers further up the stack, so a prefix must not outlive the readNode call
    // it was made for.
    const QString* root = nullptr;
    const IdPrefix* parent = nullptr;
    int index = 0;

    // Walks up to the root first: under the root "buy", child 0 of child 2 gives "buy_2_0".
    QString text() const { return parent ? parent->text() + QLatin1Char('_') + QString::number(index) : *root; }
};

ConditionNodePtr readNode(const Json& object, const IdPrefix& prefix, bool regenerateIds)
{
    if (!object.is_object())
        throw StrategyFormatError("策略数据格式不正确：条件节点应为对象");
    const JsonReader r(object);
    // A missing type reads as a group, and so does a text other than "condition".
    const bool isLeafType = strategy_json::bytes(r.find("type"), "type").value_or("logical") == "condition";
    std::optional<QString> storedId = strategy_json::text(r, "id");
    QString nodeId = (regenerateIds || !storedId)
        ? prefix.text() + (isLeafType ? QStringLiteral("_cond_") : QStringLiteral("_logic_")) + QString::number(nextNodeIdMicros())
        : std::move(*storedId);

    if (isLeafType) {
        const Json* list = strategy_json::list(r, "tokens");
        if (!list)
            return ConditionLeaf::create(std::move(nodeId), defaultLeafTokens());
        QList<ConditionToken> tokens;
        tokens.reserve(qsizetype(list->size()));
        for (const Json& e : *list)
            tokens.append(ConditionToken::fromJson(e));
        return ConditionLeaf::create(std::move(nodeId), std::move(tokens));
    }

    // The two usual kinds share one text each instead of one per group.
    static const QString andType = QStringLiteral("AND");
    static const QString orType = QStringLiteral("OR");
    const std::optional<std::string_view> kind = strategy_json::bytes(r.find("logicType"), "logicType");
    // An unknown kind is kept as text, so toJson writes it back unchanged.
    const QString logicType = !kind || *kind == "AND" ? andType
        : *kind == "OR"                                 ? orType
                                                        : QString::fromUtf8(kind->data(), qsizetype(kind->size()));
    QList<ConditionNodePtr> children;
    if (const Json* list = strategy_json::list(r, "children")) {
        children.reserve(qsizetype(list->size()));
        int i = 0;
        for (const Json& e : *list)
            children.append(readNode(e, IdPrefix{nullptr, &prefix, i++}, regenerateIds));
    }
    return LogicGroup::init(std::move(nodeId), logicType, std::move(children));
}

} // namespace

ConditionNodePtr ConditionNode::fromJson(const Json& object, const QString& prefix, bool regenerateIds)
{
    return readNode(object, IdPrefix{&prefix}, regenerateIds);
}

// The new id takes nothing from the counter: "cond_5" with prefix "x" becomes "x_cond_5", and a
// second copy with the same prefix gets the same id.
ConditionLeafPtr copyLeafWithPrefix(const ConditionLeaf& leaf, const QString& prefix)
{
    QList<ConditionToken> tokens;
    tokens.reserve(leaf.tokens.size());
    for (const ConditionToken& t : leaf.tokens)
        tokens.append(copyToken(t));
    return ConditionLeaf::create(prefix + QLatin1Char('_') + leaf.id, std::move(tokens));
}

} // namespace tavo
