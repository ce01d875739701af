#pragma once
// The horizontally scrolling chips of the stocks under test, in list order: the name (the code
// when none is known) and a small close button that removes that stock; the rest of a chip
// does not react.
#include <QHash>
#include <QList>
#include <QScrollArea>
#include <QStringList>
#include <functional>

class QHBoxLayout;

namespace tavo {

class SetupPill;

class BacktestStockChips : public QScrollArea {
    Q_OBJECT
public:
    explicit BacktestStockChips(std::function<void(int index)> onRemove, QWidget* parent = nullptr);

    // The stocks' names as stored, shown in the script in effect (the code where a name is missing).
    void setStocks(const QStringList& codes, const QHash<QString, QString>& names);
    QList<SetupPill*> chips() const { return m_chips; }
    QList<SetupPill*> closeButtons() const { return m_closes; }
    void refresh();

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    std::function<void(int)> m_onRemove;
    QWidget* m_row = nullptr;
    QHBoxLayout* m_layout = nullptr;
    QStringList m_texts;
    QList<SetupPill*> m_chips;
    QList<SetupPill*> m_closes;
};

} // namespace tavo
