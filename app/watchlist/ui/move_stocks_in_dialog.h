#pragma once
// Moves watchlist entries of other groups into one group: the candidates (entries whose group,
// an empty one counted as "默认", is another) with a checkbox each and "全选" / "取消全选";
// "移入(N)" moves the checked ones. Without candidates it says so and offers only "取消".
#include "watchlist/ui/group_dialog.h"
#include "watchlist/watch_item.h"

#include <QList>
#include <functional>

class QLabel;

namespace tavo {

class StockCheckList;

class MoveStocksInDialog : public GroupDialog {
    Q_OBJECT
public:
    static constexpr int kContentWidth = 320;
    static constexpr int kListMaxHeight = 240;
    using Moved = std::function<void(const QStringList& codes)>;

    MoveStocksInDialog(QWidget* context, const QList<WatchItem>& entries, Moved moved, const QString& group);

    // The entries of other groups, in the watchlist's order.
    static QList<WatchItem> candidatesFor(const QList<WatchItem>& entries, const QString& group);

    const QString& group() const { return m_group; }
    // None without candidates.
    StockCheckList* stockList() const { return m_list; }
    QPushButton* selectAllButton() const { return m_selectAll; }
    QLabel* emptyLabel() const { return m_empty; }
    QPushButton* moveButton() const { return primaryButton(); }
    // "全选": every candidate checked (earlier checks replaced); "取消全选" when all were.
    void toggleAll();
    // "移入"; ignored while saving.
    void moveIn();

protected:
    void refreshContent() override;

private:
    void updateTexts();

    QString m_group;
    Moved m_moved;
    StockCheckList* m_list = nullptr;
    QLabel* m_pickHint = nullptr;
    QPushButton* m_selectAll = nullptr;
    QLabel* m_empty = nullptr;
};

// Shows the dialog and returns at once; moved runs after a successful move, as it closes.
MoveStocksInDialog* showMoveStocksInDialog(QWidget* context, const QList<WatchItem>& entries,
                                           MoveStocksInDialog::Moved moved, const QString& group);

} // namespace tavo
