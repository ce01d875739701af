#pragma once
// An ordered list of (phrase, replacement) pairs applied one after the other: each phrase that
// the text holds at its turn is replaced everywhere, and later pairs see the earlier output.
// An index by first code unit lets a text skip every pair whose phrase cannot occur in it.
#include <QList>
#include <QString>
#include <utility>
#include <vector>

namespace tavo {

class PhraseReplacer {
public:
    using Pair = std::pair<QString, QString>;

    PhraseReplacer() = default;
    // Pairs in the order they are applied; empty phrases are left out.
    explicit PhraseReplacer(QList<Pair> orderedPairs);

    bool isEmpty() const { return m_pairs.isEmpty(); }
    const QList<Pair>& pairs() const { return m_pairs; }

    QString apply(const QString& text) const;

private:
    void addCandidates(QStringView units, int after, std::vector<int>& out) const;

    QList<Pair> m_pairs;
    // For every code unit that begins a phrase: the indexes of those phrases, ascending.
    std::vector<std::pair<char16_t, std::vector<int>>> m_byFirstUnit;
    std::vector<quint64> m_firstUnitBits; // 65536 bits: does any phrase begin with this unit
};

} // namespace tavo
