/*
 * Groups and searches the component catalogue and adds a picked component to the buy tree.
 * Categories and search hits are lists of catalogue indexes, so they fit only the catalogue they
 * were made from. LibrarySearchIndex keeps the lower-case texts between keystrokes; prepare() has
 * to run before matches() whenever the catalogue changes.
 */
#include "strategy/editor/component_library.h"

#include "platform/clock.h"
#include "strategy/editor/rule_tree_editing.h"
#include "text/localization.h"

namespace tavo {

namespace {

// Texts are lowered here but the query is not, so callers must pass it in lower case.
QStringList searchTexts(const StrategyComponent& c)
{
    QStringList texts{localizeText(c.label).toLower(), c.value.toLower(), localizeText(c.category).toLower()};
    if (c.desc)
        texts << localizeText(*c.desc).toLower();
    return texts;
}

bool anyContains(const QStringList& texts, const QString& q)
{
    // An empty query is contained in every text, so it matches each component.
    for (const QString& t : texts)
        if (t.contains(q))
            return true;
    return false;
}

// The row's last token leaves it open for whatever comes next.
bool endsOpen(const ConditionLeaf& row)
{
    if (row.tokens.isEmpty())
        return false;
    const ConditionToken& last = row.tokens.last();
    return last.type == TokenType::Operator || last.type == TokenType::MathOp
           || (last.type == TokenType::Bracket && last.value == QLatin1String("("));
}

} // namespace

QList<LibraryCategory> libraryCategories(const QList<StrategyComponent>& catalogue)
{
    QList<LibraryCategory> out;
    for (int i = 0; i < catalogue.size(); ++i) {
        const QString name = localizeText(catalogue.at(i).category);
        // Groups by the localised name, in order of first appearance: categories A, B, A give A
        // with entries 0 and 2, and B with entry 1.
        auto it = std::find_if(out.begin(), out.end(), [&name](const LibraryCategory& c) { return c.name == name; });
        if (it == out.end()) {
            out.append(LibraryCategory{name, {}});
            // Appending may move the list's storage, so the iterator is taken anew.
            it = out.end() - 1;
        }
        it->entries.append(i);
    }
    return out;
}

bool componentMatchesQuery(const StrategyComponent& component, const QString& lowerQuery)
{
    return anyContains(searchTexts(component), lowerQuery);
}

std::optional<QString> componentDescriptionText(const StrategyComponent& component)
{
    if (!component.desc)
        return std::nullopt;
    return localizeText(*component.desc);
}

std::optional<QString> componentExampleText(const StrategyComponent& component)
{
    if (!component.example)
        return std::nullopt;
    return localizeText(*component.example);
}

void LibrarySearchIndex::prepare(const QList<StrategyComponent>& catalogue, quint64 revision)
{
    // The size is compared too, so an index that is still empty gets filled even if the revisions
    // happen to agree.
    if (m_revision == revision && m_texts.size() == catalogue.size())
        return;
    m_texts.clear();
    m_texts.reserve(catalogue.size());
    for (const StrategyComponent& c : catalogue)
        m_texts.append(searchTexts(c));
    m_revision = revision;
}

QList<int> LibrarySearchIndex::matches(const QString& lowerQuery) const
{
    QList<int> out;
    // prepare() stores one text list per component in order, so i is also the catalogue index.
    for (int i = 0; i < m_texts.size(); ++i)
        if (anyContains(m_texts.at(i), lowerQuery))
            out.append(i);
    return out;
}

LibraryAddKind addComponentToBuyRoot(const StrategyComponent& component, LogicGroup& buyRoot, RowErrors& rowErrors)
{
    if (component.type == ComponentType::Logic || component.type == ComponentType::LogicGroup) {
        addComponentToGroup(component, buyRoot);
        return LibraryAddKind::Group;
    }
    const QString value = normalizedComponentValue(component.value);
    // These two values skip the joining test below and never extend the last row.
    if (value == QLatin1String("OverUp") || value == QLatin1String("OverDown")) {
        addComponentToGroup(component, buyRoot);
        return LibraryAddKind::Row;
    }
    const TokenType kind = componentTokenKind(component);
    // Only the last child can be extended; if it is a group, the cast gives null and the component
    // goes to the group instead.
    auto last = buyRoot.children.isEmpty() ? nullptr : std::dynamic_pointer_cast<ConditionLeaf>(buyRoot.children.last());
    if (last) {
        // An empty row takes anything. After [A] an operator joins but an indicator does not;
        // after [A, >] the indicator joins too. A boolean component never joins a row that has
        // tokens.
        const bool joins = last->tokens.isEmpty()
                           || (!component.isBoolean() && (kind != TokenType::Indicator || endsOpen(*last)));
        if (joins) {
            last->tokens.append(makeStandaloneToken(component, value, kind));
            // The row's content has just changed, so an error recorded for it no longer applies.
            rowErrors.remove(last->id);
            return LibraryAddKind::Row;
        }
    }
    addComponentToGroup(component, buyRoot);
    return LibraryAddKind::Row;
}

} // namespace tavo
