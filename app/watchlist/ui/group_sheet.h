#pragma once
// The sheet of one watchlist group, raised from the bottom of the window: the title "分组管理: "
// with the group's name, then one line per action ("从现有自选移入股票" only when the watchlist has
// entries, "重命名", and "删除分组" in red with what becomes of its stocks). A line closes the sheet;
// chosen() then tells the owner which action to run.
#include "base/refresh_hub.h"
#include "widgets/ui/barrier_dialog.h"
#include "widgets/ui/card_outline.h"

#include <QAbstractButton>
#include <QList>

class QLabel;

namespace tavo {

class GroupSheetLine;

class GroupSheet : public BarrierDialog, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 480;
    static constexpr int kCornerRadius = 20;

    GroupSheet(QWidget* context, const QString& group, bool hasEntries);

    QLabel* titleLabel() const { return m_title; }
    // In order; each has the action's value as its object name's end ("groupSheetLine_rename").
    QList<QAbstractButton*> lines() const;
    QAbstractButton* line(const QString& value) const;
    // The value of the line that closed the sheet ("add_stocks", "rename", "delete"), else empty.
    const QString& chosen() const { return m_chosen; }
    void choose(const QString& value);

    void refresh() override;

protected:
    QRect targetGeometry(const QRect& hostGlobal) const override;

private:
    QString m_group;
    QString m_chosen;
    QLabel* m_title = nullptr;
    QList<GroupSheetLine*> m_lines;
};

} // namespace tavo
