/*
 * Creates a watchlist group, optionally with stocks moved into it in the same request. The button
 * and Enter in the name field both end in create, which checks the name and passes it with the
 * checked codes to FavoritesService through the base class's save. The pick list and its two
 * labels exist only when entries were given, so updateCount and refreshContent allow for their
 * being null.
 */
#include "watchlist/ui/new_group_dialog.h"

#include "base/toast.h"
#include "text/localization.h"
#include "theme/theme_tokens.h"
#include "watchlist/favorites_service.h"
#include "watchlist/ui/group_rows.h"
#include "widgets/ui/compact_text_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavo {

NewGroupDialog::NewGroupDialog(QWidget* context, const QList<WatchItem>& entries, Created created)
    : GroupDialog(context, QStringLiteral("NewGroupDialog"), kContentWidth), m_created(std::move(created))
{
    setTitle(MaterialIconName("create_new_folder"), QStringLiteral("新建自选分组"));
    CompactTextField::Options options;
    options.hint = QStringLiteral("如：短线观察、长线底仓");
    options.height = 38;
    options.onSubmitted = [this](const QString&) { create(); };
    m_field = new CompactTextField(options, this);
    m_field->setObjectName(QStringLiteral("newGroupField"));
    body()->addWidget(m_field);

    if (!entries.isEmpty()) {
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        m_pickHint = new QLabel(this);
        m_pickHint->setObjectName(QStringLiteral("newGroupPickHint"));
        m_picked = new QLabel(this);
        m_picked->setObjectName(QStringLiteral("newGroupPicked"));
        line->addWidget(m_pickHint);
        line->addStretch(1);
        line->addWidget(m_picked);
        body()->addSpacing(4);
        body()->addLayout(line);
        m_list = new StockCheckList(entries);
        body()->addWidget(new CappedScrollArea(m_list, kListMaxHeight, this));
        connect(m_list, &StockCheckList::checkedChanged, this, &NewGroupDialog::updateCount);
    }
    // The button and the field's onSubmitted share create(), whose isSaving() test keeps a second
    // Enter or click from sending another request.
    connect(primaryButton(), &QPushButton::clicked, this, &NewGroupDialog::create);
    // Follows the building of the widgets, since refreshContent uses m_field without a null test.
    refresh();
    m_field->setFocus(Qt::OtherFocusReason);
}

void NewGroupDialog::create()
{
    if (isSaving())
        return;
    const QString name = m_field->text().trimmed();
    if (name.isEmpty()) {
        showInfoToast(QStringLiteral("分组名称不能为空"));
        return;
    }
    if (isReservedGroupName(name)) {
        showInfoToast(QStringLiteral("不能使用系统保留分组名称"));
        return;
    }
    // No list, or nothing checked, gives empty codes: the group is then requested without stocks.
    const QStringList codes = m_list ? m_list->checkedCodes() : QStringList();
    // name and codes are copied into both lambdas, so m_created gets the trimmed name and the
    // codes that were sent, whatever the field and checks hold by then.
    save([codes, name](auto done) { FavoritesService::instance().createGroup(codes, name, std::move(done)); },
         [this, name, codes] {
             if (m_created)
                 m_created(name, codes);
         });
}

// Keeps the label and the button in step: with 2 checked they read "已选 2" and "创建并移入(2)"; with
// none the label is hidden and the button reads "创建". A missing list counts as 0.
void NewGroupDialog::updateCount()
{
    const int n = m_list ? m_list->checkedCount() : 0;
    if (m_picked) {
        m_picked->setText(localizeText(QStringLiteral("已选")) + QLatin1Char(' ') + QString::number(n));
        m_picked->setVisible(n > 0);
    }
    setPrimaryText(n > 0 ? QStringLiteral("创建并移入") + QStringLiteral("(%1)").arg(n) : QStringLiteral("创建"));
}

void NewGroupDialog::refreshContent()
{
    const ThemeTokens& t = ThemeTokens::current();
    m_field->refresh();
    // m_pickHint and m_picked are created together, so this one test covers both.
    if (m_pickHint) {
        m_pickHint->setFont(t.bodyFont(12, 500));
        m_pickHint->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.textMuted.name()));
        m_pickHint->setText(localizeText(QStringLiteral("勾选移入自选股（可选）")));
        m_picked->setFont(t.bodyFont(12, 600));
        m_picked->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.primary.name()));
    }
    // Also renews the count label's localized text, which is set only there.
    updateCount();
}

NewGroupDialog* showNewGroupDialog(QWidget* context, const QList<WatchItem>& entries, NewGroupDialog::Created created)
{
    auto* dialog = new NewGroupDialog(context, entries, std::move(created));
    dialog->present();
    return dialog;
}

} // namespace tavo
