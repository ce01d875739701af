#pragma once
// What a chosen group without stocks shows, centred: a folder in a tinted circle, "【name】分组暂无
//股票" and either how to add stocks, or (when other groups hold entries) a button that moves some
// of them in and a link back to the whole watchlist.
#include "base/refresh_hub.h"
#include "watchlist/watch_item.h"

#include <QList>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

namespace tavo {

class EmptyGroupView : public QWidget, public Refreshable {
    Q_OBJECT
public:
    EmptyGroupView(const QString& group, const QList<WatchItem>& entries, std::function<void(const QStringList& codes)> movedIn,
                   std::function<void()> showAll, QWidget* parent = nullptr);

    const QString& group() const { return m_group; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* hintLabel() const { return m_hint; }
    // None when no entry lies outside the group.
    QPushButton* moveInButton() const { return m_moveIn; }
    QPushButton* showAllButton() const { return m_showAll; }

    void refresh() override;

private:
    QString m_group;
    QList<WatchItem> m_entries;
    std::function<void(const QStringList&)> m_movedIn;
    std::function<void()> m_showAllCallback;
    QLabel* m_badge = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_hint = nullptr;
    QPushButton* m_moveIn = nullptr;
    QPushButton* m_showAll = nullptr;
};

} // namespace tavo
