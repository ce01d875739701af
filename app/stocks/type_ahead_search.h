#pragma once
// The type-ahead rule every stock search view follows: typing is debounced by 100 ms, a text
// equal to the last one searched is not searched again, and every search carries a generation,
// so an answer whose generation is no longer current is dropped.
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QTimer;

namespace tavo {

class TypeAheadSearch : public QObject {
    Q_OBJECT
public:
    static constexpr int kDebounceMs = 100;
    // Runs one search (now, or when the debounce ends).
    using Run = std::function<void(const QString& query, int generation)>;

    explicit TypeAheadSearch(Run run, QObject* parent = nullptr);

    enum class Change { Cleared, Unchanged, Debouncing, Searched };
    // The field's normalised text changed: empty clears (a new generation, no last query); an
    // unchanged text is skipped unless immediate; else it becomes the last query and is searched
    // at once (immediate) or after the debounce.
    Change onText(const QString& text, bool immediate = false);
    // Enter: a text still debouncing, or one not searched yet, becomes the last query and the
    // generation to search it with now is returned; nothing otherwise.
    std::optional<int> searchNowIfNew(const QString& text);
    // No pending search, a new generation (answers in flight are dropped) and this last query.
    void restart(const QString& lastQuery);
    void cancel();

    const QString& lastQuery() const { return m_lastQuery; }
    int generation() const { return m_generation; }
    bool isCurrent(int generation) const { return generation == m_generation; }
    bool isDebouncing() const;

private:
    Run m_run;
    QTimer* m_debounce;
    QString m_lastQuery;
    int m_generation = 0;
};

} // namespace tavo
