#pragma once
// Moves stocks to a group: the user's groups with their counts (loaded when it opens), one chosen
// with a radio mark, or a new name typed after "新建分组并移入". "确定" moves; a refused or failed
// move keeps the dialog open with its input.
#include "watchlist/favorite_group.h"
#include "watchlist/ui/group_dialog.h"

#include <QList>
#include <QStringList>
#include <functional>

class QAbstractButton;

namespace tavo {

class CompactTextField;
class GroupChoiceRow;
class ProgressSpinner;

class MoveToGroupDialog : public GroupDialog {
    Q_OBJECT
public:
    static constexpr int kContentWidth = 320;
    static constexpr int kListMaxHeight = 200;
    static constexpr int kLoadingHeight = 120;

    MoveToGroupDialog(QWidget* context, const QStringList& codes, const QString& currentGroup, std::function<void()> done);

    bool isLoading() const { return m_loading; }
    const QList<FavoriteGroup>& groups() const { return m_groups; }
    const QString& chosenGroup() const { return m_chosen; }
    bool isCreateMode() const { return m_createMode; }
    bool isMoving() const { return m_moving; }
    QList<GroupChoiceRow*> rows() const { return m_rows; }
    GroupChoiceRow* row(const QString& name) const;
    QWidget* loadingArea() const { return m_loadingArea; }
    QPushButton* createModeButton() const { return m_enterCreate; }
    CompactTextField* newNameField() const { return m_field; }
    QAbstractButton* leaveCreateModeButton() const { return m_leaveCreate; }
    QPushButton* confirmButton() const { return primaryButton(); }

    // A row's tap: that group, out of create mode.
    void choose(const QString& group);
    void setCreateMode(bool on);
    // "确定".
    void confirm();

protected:
    void refreshContent() override;

private:
    void showGroups(const QList<FavoriteGroup>& groups);
    void updateChoice();

    QStringList m_codes;
    std::function<void()> m_done;
    QList<FavoriteGroup> m_groups;
    bool m_loading = true;
    bool m_moving = false; // one move at a time: the loading overlay lies under the dialog
    QString m_chosen;
    bool m_createMode = false;
    QWidget* m_loadingArea = nullptr;
    ProgressSpinner* m_spinner = nullptr;
    QWidget* m_listBox = nullptr;
    QList<GroupChoiceRow*> m_rows;
    QPushButton* m_enterCreate = nullptr;
    QWidget* m_createRow = nullptr;
    CompactTextField* m_field = nullptr;
    QAbstractButton* m_leaveCreate = nullptr;
};

// Shows the dialog and returns at once; done runs after a successful move, as it closes.
MoveToGroupDialog* showMoveToGroupDialog(QWidget* context, const QStringList& codes, const QString& currentGroup,
                                         std::function<void()> done);

} // namespace tavo
