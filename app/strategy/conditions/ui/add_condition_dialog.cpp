/*
 * Builds the two-page dialog that yields one new condition leaf. The tab bar drives a stack
 * holding the assembly page and a scrolling list of template cards. Both pages end in the same
 * chosen signal, one by forwarding the assembly's confirmed, the other by running the tapped
 * template's builder. The opening function hands that signal and the caller's callback to the
 * shared picker sheet code.
 */
#include "strategy/conditions/ui/add_condition_dialog.h"

#include "platform/haptics.h"
#include "strategy/conditions/condition_template_list.h"
#include "strategy/conditions/ui/block_assembly_tab.h"
#include "strategy/conditions/ui/condition_tab_bar.h"
#include "strategy/conditions/ui/condition_template_card.h"
#include "strategy/conditions/ui/sheet_header.h"

#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tavo {

AddConditionDialog::AddConditionDialog(const PickerContext& context, QWidget* parent)
    : PickerSheetContent(context, kSize, true, parent)
{
    setObjectName(QStringLiteral("AddConditionDialog"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    m_header = new SheetHeader(QStringLiteral("添加量化条件"), context.isDark, this);
    connect(m_header, &SheetHeader::closeRequested, this, &PickerSheetContent::dismissRequested);
    col->addWidget(m_header);

    m_tabs = new ConditionTabBar(context, {QStringLiteral("自由选择与拖拽拼装"), QStringLiteral("常用条件模板")}, this);
    // The bar reports the tab and showTab() follows it; activeTab() reads the bar, not the stack.
    connect(m_tabs, &ConditionTabBar::activeChanged, this, &AddConditionDialog::showTab);
    col->addWidget(m_tabs);

    m_stack = new QStackedWidget(this);
    m_assembly = new BlockAssemblyTab(context, m_stack);
    // Signal to signal: the assembled leaf leaves the dialog unchanged.
    connect(m_assembly, &BlockAssemblyTab::confirmed, this, &AddConditionDialog::chosen);
    connect(m_assembly, &BlockAssemblyTab::contentChanged, this, &AddConditionDialog::contentChanged);
    // The page order matters: showTab() expects the assembly at 0 and the templates at 1.
    m_stack->addWidget(m_assembly);

    m_templates = new QScrollArea(m_stack);
    m_templates->setObjectName(QStringLiteral("conditionTemplates"));
    m_templates->setFrameShape(QFrame::NoFrame);
    m_templates->setWidgetResizable(true);
    m_templates->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("conditionTemplateList"));
    auto* cards = new QVBoxLayout(list);
    cards->setContentsMargins(0, 0, 4, 4);
    cards->setSpacing(10);
    const QList<ConditionTemplate>& entries = conditionTemplates();
    for (int i = 0; i < entries.size(); ++i) {
        auto* card = new ConditionTemplateCard(context, entries.at(i), list);
        card->setObjectName(QStringLiteral("conditionTemplate%1").arg(i));
        // Captures the position, not the entry; tapTemplate() looks it up again in the same static
        // list.
        connect(card, &QAbstractButton::clicked, this, [this, i] { tapTemplate(i); });
        cards->addWidget(card);
        m_cards << card;
    }
    // Takes up the spare height, so a short list stays at the top instead of spreading out.
    cards->addStretch(1);
    m_templates->setWidget(list);
    // The list is selected by object name, so this background rule does not match the plain
    // widgets inside the cards.
    m_templates->setStyleSheet(QStringLiteral("QScrollArea, QWidget#conditionTemplateList { background: transparent; }"));
    m_templates->viewport()->setAutoFillBackground(false);
    m_stack->addWidget(m_templates);
    col->addWidget(m_stack, 1);

    showTab(AssemblyTab);
}

int AddConditionDialog::activeTab() const
{
    return m_tabs->activeIndex();
}

QWidget* AddConditionDialog::templatesPage() const
{
    return m_templates;
}

void AddConditionDialog::showTab(int index)
{
    // An index other than TemplatesTab falls back to the assembly page. Both pages stay alive in
    // the stack, which is why assembled blocks survive a switch.
    m_stack->setCurrentIndex(index == TemplatesTab ? 1 : 0);
    Q_EMIT contentChanged();
}

void AddConditionDialog::tapTemplate(int index)
{
    const QList<ConditionTemplate>& entries = conditionTemplates();
    // The method is public, so the index may come from elsewhere than a card; a bad one gives
    // neither haptic nor signal.
    if (index < 0 || index >= entries.size())
        return;
    hapticLightImpact();
    // The builder runs here, at the tap, so each tap emits a leaf of its own.
    Q_EMIT chosen(entries.at(index).builder());
}

void AddConditionDialog::refresh()
{
    // The parts refresh themselves; nothing of the dialog's own depends on the script or theme.
}

AdaptiveSheetDialog* showAddConditionDialog(const PickerContext& context, std::function<void(std::optional<ConditionLeafPtr>)> done)
{
    auto* sheet = new AddConditionDialog(context);
    return openPickerSheet(context, sheet, &AddConditionDialog::chosen, std::move(done));
}

} // namespace tavo
