#pragma once
// The component library of the canvas editor: the catalogue sorted into its categories (as
// shown, in order of first appearance), the search over every category, the texts of the hover
// description, and what a double-click adds to the buy rules.
#include "strategy/editor/expression_validation.h"
#include "strategy/model/condition_node.h"
#include "strategy/model/strategy_component.h"

#include <QList>
#include <QString>
#include <optional>

namespace tavo {

struct LibraryCategory {
    QString name;         // through localizeText
    QList<int> entries;   // places in the catalogue, in catalogue order
};
QList<LibraryCategory> libraryCategories(const QList<StrategyComponent>& catalogue);

// q is the query in lower case: the lower-cased localised label, value, localised category or
// localised description holds it.
bool componentMatchesQuery(const StrategyComponent& component, const QString& lowerQuery);
std::optional<QString> componentDescriptionText(const StrategyComponent& component);
std::optional<QString> componentExampleText(const StrategyComponent& component);

// The search texts of a catalogue, lower-cased and localised once, so a keystroke only compares.
class LibrarySearchIndex {
public:
    // Reads the catalogue unless this revision was read already; the language changing
    // invalidates it.
    void prepare(const QList<StrategyComponent>& catalogue, quint64 revision);
    void invalidate() { m_revision.reset(); }
    // The matching places, in catalogue order; the same rule as componentMatchesQuery.
    QList<int> matches(const QString& lowerQuery) const;

private:
    QList<QStringList> m_texts;
    std::optional<quint64> m_revision;
};

// The double-click: on the buy root, a logic component becomes an empty group, a cross a
// three-token row; any other token joins the last row when that row is empty, or when the
// component is not boolean and the token is no indicator or the row ends in an operator, an
// arithmetic operator or "("; otherwise it starts a row. A joined row loses its error.
enum class LibraryAddKind { Group, Row };
LibraryAddKind addComponentToBuyRoot(const StrategyComponent& component, LogicGroup& buyRoot, RowErrors& rowErrors);

} // namespace tavo
