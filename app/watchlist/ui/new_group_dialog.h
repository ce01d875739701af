#pragma once
// Makes a watchlist group: a name field (Enter creates) and, when the watchlist has entries, a list
// of them to check and move into the new group at once. The button reads "创建", or "创建并移入(N)"
// with N checked. The service checks the length; a refused or failed creation keeps the dialog
// open with its input.
#include "watchlist/ui/group_dialog.h"
#include "watchlist/watch_item.h"

#include <QList>
#include <functional>

class QLabel;

namespace tavo {

class CompactTextField;
class StockCheckList;

class NewGroupDialog : public GroupDialog {
    Q_OBJECT
public:
    static constexpr int kContentWidth = 320;
    static constexpr int kListMaxHeight = 200;
    using Created = std::function<void(const QString& name, const QStringList& codes)>;

    NewGroupDialog(QWidget* context, const QList<WatchItem>& entries, Created created);

    CompactTextField* field() const { return m_field; }
    // None without entries.
    StockCheckList* stockList() const { return m_list; }
    QLabel* pickHint() const { return m_pickHint; }
    QLabel* pickedCount() const { return m_picked; }
    QPushButton* createButton() const { return primaryButton(); }
    // "创建" or Enter; ignored while saving.
    void create();

protected:
    void refreshContent() override;

private:
    void updateCount();

    Created m_created;
    CompactTextField* m_field = nullptr;
    QLabel* m_pickHint = nullptr;
    QLabel* m_picked = nullptr;
    StockCheckList* m_list = nullptr;
};

// Shows the dialog and returns at once; created runs after a successful creation, as it closes.
NewGroupDialog* showNewGroupDialog(QWidget* context, const QList<WatchItem>& entries, NewGroupDialog::Created created);

} // namespace tavo
