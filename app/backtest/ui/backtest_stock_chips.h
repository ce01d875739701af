#pragma once
// The chips of the stocks under test, in list order: the name (the code when none is known) and
// a small close button that removes that stock; the rest of a chip does not react. When they do
// not fit they scroll sideways behind an arrow at each end, and a stock just added is scrolled
// into view.
#include "widgets/ui/arrow_scroll_strip.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <functional>

namespace tavo {

class SetupPill;

class BacktestStockChips : public ArrowScrollStrip {
    Q_OBJECT
public:
    explicit BacktestStockChips(std::function<void(int index)> onRemove, QWidget* parent = nullptr);

    // The stocks' names as stored, shown in the script in effect (the code where a name is missing).
    void setStocks(const QStringList& codes, const QHash<QString, QString>& names);
    QList<SetupPill*> chips() const { return m_chips; }
    QList<SetupPill*> closeButtons() const { return m_closes; }
    void refresh() override;

private:
    std::function<void(int)> m_onRemove;
    QStringList m_codes;
    QStringList m_texts;
    QList<SetupPill*> m_chips;
    QList<SetupPill*> m_closes;
};

} // namespace tavo
