/*
 * Builds a dialog whose shape is settled once, in the constructor: entries of other groups become
 * a checkable list, and when there are none a label takes its place and m_list stays null. The
 * methods that work on the list test m_list for that reason. A change of the checks runs
 * updateTexts, which rewrites both button texts. moveIn hands the checked codes to
 * FavoritesService through the base class's save, and after success the same codes go to m_moved.
 */
#include "watchlist/ui/move_stocks_in_dialog.h"

#include "base/toast.h"
#include "text/localization.h"
#include "theme/theme_tokens.h"
#include "theme/ui/app_theme.h"
#include "watchlist/favorites_service.h"
#include "watchlist/ui/group_rows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavo {

// An empty group stands for the default one: for group "" an entry whose effectiveGroup() is the
// default is left out, while one in "短线" is kept.
QList<WatchItem> MoveStocksInDialog::candidatesFor(const QList<WatchItem>& entries, const QString& group)
{
    const QString target = group.isEmpty() ? kDefaultFavoriteGroup : group;
    QList<WatchItem> out;
    for (const WatchItem& item : entries)
        if (item.effectiveGroup() != target)
            out.append(item);
    return out;
}

MoveStocksInDialog::MoveStocksInDialog(QWidget* context, const QList<WatchItem>& entries, Moved moved, const QString& group)
    : GroupDialog(context, QStringLiteral("MoveStocksInDialog"), kContentWidth), m_group(group), m_moved(std::move(moved))
{
    // group is captured by value, so the title function does not depend on the constructor's
    // reference parameter.
    setTitle(MaterialIconName("playlist_add_check"), [group] {
        return localizeText(QStringLiteral("移入分组")) + QStringLiteral("【") + groupDisplayName(group) + QStringLiteral("】");
    });
    const QList<WatchItem> candidates = candidatesFor(entries, group);
    if (candidates.isEmpty()) {
        m_empty = new QLabel(this);
        m_empty->setObjectName(QStringLiteral("moveInEmpty"));
        m_empty->setAlignment(Qt::AlignCenter);
        m_empty->setMinimumHeight(72);
        body()->addWidget(m_empty);
        // With nothing to move the button is hidden and also left unconnected to moveIn.
        primaryButton()->hide();
    } else {
        auto* line = new QHBoxLayout;
        m_pickHint = new QLabel(this);
        m_pickHint->setObjectName(QStringLiteral("moveInPickHint"));
        m_selectAll = new QPushButton(this);
        m_selectAll->setObjectName(QStringLiteral("moveInSelectAll"));
        m_selectAll->setProperty(kButtonVariantProperty, QStringLiteral("text"));
        m_selectAll->setAutoDefault(false);
        m_selectAll->setCursor(Qt::PointingHandCursor);
        line->addWidget(m_pickHint);
        line->addStretch(1);
        line->addWidget(m_selectAll);
        body()->addLayout(line);
        m_list = new StockCheckList(candidates);
        body()->addWidget(new CappedScrollArea(m_list, kListMaxHeight, this));
        connect(m_list, &StockCheckList::checkedChanged, this, &MoveStocksInDialog::updateTexts);
        connect(m_selectAll, &QPushButton::clicked, this, &MoveStocksInDialog::toggleAll);
        connect(primaryButton(), &QPushButton::clicked, this, &MoveStocksInDialog::moveIn);
    }
    // Comes last because refreshContent needs either m_empty or the hint, button and list to
    // exist.
    refresh();
}

void MoveStocksInDialog::toggleAll()
{
    if (!m_list)
        return;
    // With 2 of 5 rows checked this test fails and all 5 codes are set below; the next call finds
    // them all checked and clears them.
    if (m_list->allChecked()) {
        m_list->setCheckedCodes({});
        return;
    }
    QStringList all;
    for (const StockCheckRow* row : m_list->rows())
        all.append(row->item().code);
    m_list->setCheckedCodes(all);
}

void MoveStocksInDialog::moveIn()
{
    if (isSaving() || !m_list)
        return;
    const QStringList codes = m_list->checkedCodes();
    if (codes.isEmpty()) {
        showInfoToast(QStringLiteral("请至少勾选一只自选股"));
        return;
    }
    // Both lambdas hold their own copy of codes, so m_moved is told exactly what was requested
    // even if the checks change meanwhile. The second one uses this and must run only while the
    // dialog exists.
    save([codes, group = m_group](auto done) { FavoritesService::instance().moveToGroup(codes, group, std::move(done)); },
         [this, codes] {
             if (m_moved)
                 m_moved(codes);
         });
}

void MoveStocksInDialog::updateTexts()
{
    if (!m_list)
        return;
    const int n = m_list->checkedCount();
    setPrimaryText(n > 0 ? QStringLiteral("移入(%1)").arg(n) : QStringLiteral("移入"));
    // The label names what the next toggleAll will do, so both must go by the same allChecked()
    // test.
    m_selectAll->setText(localizeText(m_list->allChecked() ? QStringLiteral("取消全选") : QStringLiteral("全选")));
}

void MoveStocksInDialog::refreshContent()
{
    const ThemeTokens& t = ThemeTokens::current();
    // Without candidates the other widgets were not created, hence the early return.
    if (m_empty) {
        m_empty->setFont(t.bodyFont(13));
        m_empty->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.textMuted.name()));
        m_empty->setText(localizeText(QStringLiteral("暂无其他分组的自选股可移入")));
        return;
    }
    m_pickHint->setFont(t.bodyFont(12, 500));
    m_pickHint->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.textMuted.name()));
    m_pickHint->setText(localizeText(QStringLiteral("选择要移入的自选股")));
    updateTexts();
}

MoveStocksInDialog* showMoveStocksInDialog(QWidget* context, const QList<WatchItem>& entries,
                                           MoveStocksInDialog::Moved moved, const QString& group)
{
    auto* dialog = new MoveStocksInDialog(context, entries, std::move(moved), group);
    dialog->present();
    return dialog;
}

} // namespace tavo
