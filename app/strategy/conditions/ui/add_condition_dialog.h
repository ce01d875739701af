#pragma once
// The add-condition dialog "添加量化条件": one new condition, either assembled freely from blocks
// (the opening tab, every time) or taken from one of eight templates. It closes with the new leaf
// after a template tap or the assembly's confirm, and with nothing by its close button, a click
// outside or Escape. Switching tabs keeps the blocks assembled so far.
#include "strategy/conditions/ui/picker_sheet.h"
#include "strategy/model/condition_node.h"

#include <functional>
#include <optional>

class QScrollArea;
class QStackedWidget;

namespace tavo {

class AdaptiveSheetDialog;
class BlockAssemblyTab;
class ConditionTabBar;
class ConditionTemplateCard;
class SheetHeader;

class AddConditionDialog : public PickerSheetContent {
    Q_OBJECT
public:
    static constexpr PickerSheetSize kSize{600, 0.85};
    enum Tab { AssemblyTab = 0, TemplatesTab = 1 };

    explicit AddConditionDialog(const PickerContext& context, QWidget* parent = nullptr);

    int activeTab() const;
    SheetHeader* header() const { return m_header; }
    ConditionTabBar* tabBar() const { return m_tabs; }
    BlockAssemblyTab* assembly() const { return m_assembly; }
    const QList<ConditionTemplateCard*>& templateCards() const { return m_cards; }
    QWidget* templatesPage() const;

    // A template card's tap: the light haptic, a fresh leaf from its builder, close with it.
    void tapTemplate(int index);

    void refresh() override;

Q_SIGNALS:
    void chosen(const ConditionLeafPtr& leaf);
    // What the dialog shows moved (another tab, category or blocks).
    void contentChanged();

private:
    void showTab(int index);

    SheetHeader* m_header;
    ConditionTabBar* m_tabs;
    QStackedWidget* m_stack;
    BlockAssemblyTab* m_assembly;
    QScrollArea* m_templates;
    QList<ConditionTemplateCard*> m_cards;
};

// Plays the light haptic and opens the dialog over the context's window; done runs once when it
// has closed, with the new leaf or nothing.
AdaptiveSheetDialog* showAddConditionDialog(const PickerContext& context, std::function<void(std::optional<ConditionLeafPtr>)> done);

} // namespace tavo
