#pragma once
// The rule trees of a strategy: AND/OR groups whose leaves are condition rows. Nodes are shared
// so an editor that outlives a card still edits the live leaf.
#include "base/json_fwd.h"
#include "strategy/model/condition_token.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <memory>

namespace tavo {

class ConditionNode;
class ConditionLeaf;
class LogicGroup;
using ConditionNodePtr = std::shared_ptr<ConditionNode>;
using ConditionLeafPtr = std::shared_ptr<ConditionLeaf>;
using LogicGroupPtr = std::shared_ptr<LogicGroup>;

class ConditionNode {
public:
    virtual ~ConditionNode() = default;

    virtual Json toJson() const = 0;
    // The expression text the server executes (see formula_text.h); throws FormulaTextError for a
    // token that cannot be written safely.
    virtual QString toFormulaText() const = 0;
    virtual bool isLeaf() const = 0;

    // Reads a node object; a node without "id" (or every node when regenerateIds) gets
    // prefix_cond_<µs> or prefix_logic_<µs>; child i of a group is read with prefix_i.
    // Throws StrategyFormatError on a key of the wrong type; nothing partial is returned.
    static ConditionNodePtr fromJson(const Json& object, const QString& prefix, bool regenerateIds = false);

    QString id;

protected:
    ConditionNode() = default;
    explicit ConditionNode(QString nodeId) : id(std::move(nodeId)) {}
};

class ConditionLeaf final : public ConditionNode {
public:
    ConditionLeaf() = default;
    ConditionLeaf(QString nodeId, QList<ConditionToken> rowTokens)
        : ConditionNode(std::move(nodeId)), tokens(std::move(rowTokens)) {}
    static ConditionLeafPtr create(QString nodeId, QList<ConditionToken> rowTokens);

    Json toJson() const override;
    QString toFormulaText() const override;
    bool isLeaf() const override { return true; }

    QList<ConditionToken> tokens;
};

class LogicGroup final : public ConditionNode {
public:
    LogicGroup(QString nodeId, QString type, QList<ConditionNodePtr> nodes = {})
        : ConditionNode(std::move(nodeId)), logicType(std::move(type)), children(std::move(nodes)) {}
    static LogicGroupPtr init(QString nodeId, QString type, QList<ConditionNodePtr> nodes = {});

    Json toJson() const override;
    QString toFormulaText() const override;
    bool isLeaf() const override { return false; }
    // Any logicType other than "OR" evaluates as AND.
    bool isOr() const { return logicType == QLatin1String("OR"); }

    QString logicType;
    QList<ConditionNodePtr> children;
};

// Microseconds since the epoch for a new node id; strictly increasing within a run, so two ids
// made in the same microsecond still differ.
std::int64_t nextNodeIdMicros();
// "cond_<µs>": the id of a row built by the templates and the row editors.
QString newConditionId();

// A new leaf with id prefix_<old id> and copies of the tokens.
ConditionLeafPtr copyLeafWithPrefix(const ConditionLeaf& leaf, const QString& prefix);

} // namespace tavo
