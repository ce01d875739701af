#include "strategy/model/condition_node.h"

#include "base/json_reader.h"
#include "platform/clock.h"

#include <nlohmann/json.hpp>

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
    for (const ConditionNodePtr& c : children)
        if (c)
            list.push_back(c->toJson());
    j["children"] = std::move(list);
    return j;
}

ConditionNodePtr ConditionNode::fromJson(const Json& object, const QString& prefix, bool regenerateIds)
{
    if (!object.is_object())
        throw StrategyFormatError("策略数据格式不正确：条件节点应为对象");
    const JsonReader r(object);
    const QString type = strategy_json::text(r, "type").value_or(QStringLiteral("logical"));
    const bool isLeafType = type == QLatin1String("condition");
    const std::optional<QString> storedId = strategy_json::text(r, "id");
    const QString nodeId = (regenerateIds || !storedId)
        ? prefix + (isLeafType ? QStringLiteral("_cond_") : QStringLiteral("_logic_")) + QString::number(nextNodeIdMicros())
        : *storedId;

    if (isLeafType) {
        const Json* list = strategy_json::list(r, "tokens");
        if (!list)
            return ConditionLeaf::create(nodeId, defaultLeafTokens());
        QList<ConditionToken> tokens;
        tokens.reserve(qsizetype(list->size()));
        for (const Json& e : *list)
            tokens.append(ConditionToken::fromJson(e));
        return ConditionLeaf::create(nodeId, std::move(tokens));
    }

    const QString logicType = strategy_json::text(r, "logicType").value_or(QStringLiteral("AND"));
    QList<ConditionNodePtr> children;
    if (const Json* list = strategy_json::list(r, "children")) {
        int i = 0;
        for (const Json& e : *list)
            children.append(fromJson(e, prefix + QLatin1Char('_') + QString::number(i++), regenerateIds));
    }
    return LogicGroup::init(nodeId, logicType, std::move(children));
}

ConditionLeafPtr copyLeafWithPrefix(const ConditionLeaf& leaf, const QString& prefix)
{
    QList<ConditionToken> tokens;
    tokens.reserve(leaf.tokens.size());
    for (const ConditionToken& t : leaf.tokens)
        tokens.append(copyToken(t));
    return ConditionLeaf::create(prefix + QLatin1Char('_') + leaf.id, std::move(tokens));
}

} // namespace tavo
