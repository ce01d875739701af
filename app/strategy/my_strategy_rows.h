#pragma once
// The rows of the my-strategies list: each strategy with what its row shows worked out once per
// load (the summary parses the stored tree), so painting and filtering only read.
#include "strategy/model/strategy_record.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

namespace tavo {

struct MyStrategyRow {
    StrategyRecord strategy;
    QString summary;     // strategySummaryText, simplified
    QString lowerName;   // the name lower-cased, for the filter
    bool hasBuyRule = false; // buyExpr not blank: the strategy can be pinned and screened
    bool pinned = false;     // pinned to home; only meaningful with a buy rule
    int radarInterval = 15;  // minutes, shown while radarOn
    // The display forms, made again when the language changes.
    QString shownName;
    QString shownSummary;

    static MyStrategyRow from(StrategyRecord strategy);
    // The pin badge, the pin toggle and the screening entry show only for a pinnable strategy.
    bool showsPinned() const { return hasBuyRule && pinned; }
    void localize();
};

class MyStrategyRows : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    // Replaces every row (a model reset).
    void setStrategies(const QList<StrategyRecord>& strategies);
    // The display texts again, in the language now in effect.
    void localize();

    const QList<MyStrategyRow>& rows() const { return m_rows; }
    const MyStrategyRow* row(int index) const;
    // The first row holding that sid, or -1.
    int indexOfSid(std::int64_t sid) const;
    // The name, lower-cased, contains the query lower-cased.
    bool matches(int index, const QString& query) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // Display: the shown name; tooltip: the shown summary.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QList<MyStrategyRow> m_rows;
    mutable QString m_query;      // the last query and its lower case: one folding per keystroke
    mutable QString m_lowerQuery;
};

} // namespace tavo
