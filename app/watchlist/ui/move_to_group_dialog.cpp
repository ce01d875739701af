/*
 * Lets the user pick a target group for m_codes and asks FavoritesService to move them there. The
 * constructor builds the loading area, the list, the create button and the name row at once, with
 * only the loading area visible, then fetches the groups; showGroups fills the list and swaps it
 * in. Two pieces of state decide the target: m_createMode selects between the typed name and
 * m_chosen, and updateChoice derives the radio marks from both. Answers from the service arrive
 * through a QPointer, since the dialog may be gone by then.
 */
#include "watchlist/ui/move_to_group_dialog.h"

#include "base/toast.h"
#include "text/localization.h"
#include "theme/theme_tokens.h"
#include "theme/ui/app_theme.h"
#include "watchlist/favorites_service.h"
#include "watchlist/ui/group_rows.h"
#include "widgets/ui/compact_text_field.h"
#include "widgets/ui/icon_button.h"
#include "widgets/ui/progress_spinner.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavo {

// m_chosen starts as the stocks' present group, trimmed, or as the default group when that is
// blank: " 短线 " gives "短线" and "  " gives the default. The matching row is therefore marked as
// soon as the groups are shown.
MoveToGroupDialog::MoveToGroupDialog(QWidget* context, const QStringList& codes, const QString& currentGroup,
                                     std::function<void()> done)
    : GroupDialog(context, QStringLiteral("MoveToGroupDialog"), kContentWidth), m_codes(codes), m_done(std::move(done)),
      m_chosen(currentGroup.trimmed().isEmpty() ? kDefaultFavoriteGroup : currentGroup.trimmed())
{
    setTitle(MaterialIconName("folder_shared"), QStringLiteral("移动到分组"));
    setPrimaryText(QStringLiteral("确定"));

    m_loadingArea = new QWidget(this);
    m_loadingArea->setObjectName(QStringLiteral("moveToGroupLoading"));
    m_loadingArea->setFixedHeight(kLoadingHeight);
    auto* loadingCol = new QVBoxLayout(m_loadingArea);
    m_spinner = new ProgressSpinner(24, m_loadingArea);
    loadingCol->addWidget(m_spinner, 0, Qt::AlignCenter);
    body()->addWidget(m_loadingArea);

    m_listBox = new QWidget;
    m_listBox->setObjectName(QStringLiteral("moveToGroupList"));
    auto* listCol = new QVBoxLayout(m_listBox);
    listCol->setContentsMargins(0, 0, 0, 0);
    listCol->setSpacing(0);
    auto* scroll = new CappedScrollArea(m_listBox, kListMaxHeight, this);
    // showGroups finds the scroll area by this name and uses the result without a null test, so
    // the two strings must stay the same.
    scroll->setObjectName(QStringLiteral("moveToGroupScroll"));
    scroll->hide();
    body()->addWidget(scroll);

    m_enterCreate = new QPushButton(this);
    m_enterCreate->setObjectName(QStringLiteral("moveToGroupCreateMode"));
    m_enterCreate->setProperty(kButtonVariantProperty, QStringLiteral("text"));
    // Qt makes push buttons in a QDialog auto-default; turning that off keeps Enter from entering
    // create mode by way of this button.
    m_enterCreate->setAutoDefault(false);
    m_enterCreate->setCursor(Qt::PointingHandCursor);
    m_enterCreate->setIconSize(QSize(16, 16));
    m_enterCreate->hide();
    body()->addWidget(m_enterCreate, 0, Qt::AlignLeft);
    connect(m_enterCreate, &QPushButton::clicked, this, [this] { setCreateMode(true); });

    m_createRow = new QWidget(this);
    auto* createLine = new QHBoxLayout(m_createRow);
    createLine->setContentsMargins(0, 0, 0, 0);
    createLine->setSpacing(6);
    CompactTextField::Options options;
    options.hint = QStringLiteral("输入新分组名称");
    options.height = 36;
    m_field = new CompactTextField(options, m_createRow);
    m_field->setObjectName(QStringLiteral("moveToGroupNewName"));
    createLine->addWidget(m_field, 1);
    auto* leave = new IconButton("close", 28, 14, m_createRow);
    leave->setObjectName(QStringLiteral("moveToGroupLeaveCreate"));
    m_leaveCreate = leave;
    createLine->addWidget(leave);
    m_createRow->hide();
    body()->addWidget(m_createRow);
    connect(leave, &QAbstractButton::clicked, this, [this] { setCreateMode(false); });
    connect(m_field, &QLineEdit::returnPressed, this, &MoveToGroupDialog::confirm);
    connect(primaryButton(), &QPushButton::clicked, this, &MoveToGroupDialog::confirm);
    refresh();

    // The fetch comes after all widgets are built, because showGroups fills and shows them. The
    // pointer turns null if the dialog is destroyed first, and isClosing() covers one that still
    // exists but is on its way out.
    QPointer<MoveToGroupDialog> self(this);
    FavoritesService::instance().fetchGroups([self](const QList<FavoriteGroup>& groups) {
        if (self && !self->isClosing())
            self->showGroups(groups);
    }, this);
}

GroupChoiceRow* MoveToGroupDialog::row(const QString& name) const
{
    for (GroupChoiceRow* r : m_rows)
        if (r->name() == name)
            return r;
    return nullptr;
}

// Meant to run once per dialog: rows are appended to m_rows and the layout without removing
// earlier ones.
void MoveToGroupDialog::showGroups(const QList<FavoriteGroup>& groups)
{
    m_groups = groups;
    m_loading = false;
    auto* col = static_cast<QVBoxLayout*>(m_listBox->layout());
    for (const FavoriteGroup& g : groups) {
        auto* r = new GroupChoiceRow(g.name, g.count, m_listBox);
        col->addWidget(r);
        m_rows.append(r);
        // The name is copied into the lambda because g refers to an element of the caller's list,
        // which need not live until the tap.
        connect(r, &QAbstractButton::clicked, this, [this, name = g.name] { choose(name); });
    }
    // last() may not be called on an empty list, so the test covers a user without groups.
    if (!m_rows.isEmpty())
        m_rows.last()->setDividerBelow(false);
    m_loadingArea->hide();
    findChild<CappedScrollArea*>(QStringLiteral("moveToGroupScroll"))->show();
    m_enterCreate->setVisible(!m_createMode);
    updateChoice();
}

// m_chosen is set before create mode is left, because setCreateMode already redraws the marks from
// it.
void MoveToGroupDialog::choose(const QString& group)
{
    m_chosen = group;
    setCreateMode(false);
    updateChoice();
}

// Neither the typed text nor m_chosen is cleared, so going into create mode and back marks the
// earlier pick again, and a half-typed name is still there on return. While the groups load, the
// create button stays hidden in either mode.
void MoveToGroupDialog::setCreateMode(bool on)
{
    m_createMode = on;
    m_createRow->setVisible(on);
    m_enterCreate->setVisible(!on && !m_loading);
    updateChoice();
    if (on)
        m_field->setFocus(Qt::OtherFocusReason);
}

void MoveToGroupDialog::updateChoice()
{
    // While a new name is typed no listed group is the target.
    for (GroupChoiceRow* r : m_rows)
        r->setChosen(!m_createMode && r->name() == m_chosen);
}

void MoveToGroupDialog::confirm()
{
    // Enter in the name field also leads here and is not stopped by the disabled button, so the
    // flag is what prevents a second move.
    if (m_moving)
        return;
    // Trimming comes before the checks, so a name of spaces counts as empty and " 长线 " is moved to
    // as "长线".
    const QString target = (m_createMode ? m_field->text() : m_chosen).trimmed();
    if (target.isEmpty()) {
        showInfoToast(QStringLiteral("分组名称不能为空"));
        return;
    }
    // Only typed names are checked; a listed group, or the default one m_chosen can start with, is
    // a valid target.
    if (m_createMode && isReservedGroupName(target)) {
        showInfoToast(QStringLiteral("不能使用系统保留分组名称"));
        return;
    }
    m_moving = true;
    primaryButton()->setEnabled(false);
    QPointer<MoveToGroupDialog> self(this);
    // If the dialog is gone or closing when the answer comes, m_done is not called, even after a
    // successful move. Otherwise the flag and the button are restored before ok is looked at, so a
    // failed move can be tried again with the same input.
    FavoritesService::instance().moveToGroup(m_codes, target, [self](bool ok) {
        if (!self || self->isClosing())
            return;
        self->m_moving = false;
        self->primaryButton()->setEnabled(true);
        if (!ok)
            return;
        self->closeWithResult(QDialog::Accepted);
        if (self->m_done)
            self->m_done();
    });
}

void MoveToGroupDialog::refreshContent()
{
    const ThemeTokens& t = ThemeTokens::current();
    // The icon is made with a fixed colour, so it has to be made anew for the current theme.
    m_enterCreate->setIcon(materialIcon("add", t.primary));
    m_enterCreate->setText(localizeText(QStringLiteral("新建分组并移入")));
    m_leaveCreate->setToolTip(localizeText(QStringLiteral("关闭")));
    m_field->refresh();
    for (GroupChoiceRow* r : m_rows)
        r->update();
}

MoveToGroupDialog* showMoveToGroupDialog(QWidget* context, const QStringList& codes, const QString& currentGroup,
                                         std::function<void()> done)
{
    auto* dialog = new MoveToGroupDialog(context, codes, currentGroup, std::move(done));
    dialog->present();
    return dialog;
}

} // namespace tavo
