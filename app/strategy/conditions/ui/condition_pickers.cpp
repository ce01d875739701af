/*
 * Opens the pickers for the parts of a condition, each in the same two steps: build the content
 * from the caller's settings, then give it to openPickerSheet with the signal that carries the
 * result. The choice goes to done, while the return value is only the dialog. The contents are
 * created without a parent here, so openPickerSheet has to take them over.
 */
#include "strategy/conditions/ui/condition_pickers.h"

#include "strategy/conditions/ui/component_sheet.h"
#include "strategy/conditions/ui/indicator_picker.h"
#include "strategy/conditions/ui/relation_picker.h"
#include "strategy/conditions/ui/signal_tag_picker.h"

namespace tavo {

AdaptiveSheetDialog* ConditionPickers::pickSignalTags(const PickerContext& context, int mask, int shift,
                                                      Done<SignalTagChoice> done)
{
    // A mask of 0 or below opens as 1, while 6 stays 6.
    auto* sheet = new SignalTagPicker(context, mask > 0 ? mask : 1, shift);
    return openPickerSheet(context, sheet, &SignalTagPicker::chosen, std::move(done));
}

// The result reaches done as text, so the caller converts it where a number is needed.
AdaptiveSheetDialog* ConditionPickers::inputNumber(const PickerContext& context, NumberInputRequest request, Done<QString> done)
{
    auto* sheet = new NumberInput(context, std::move(request));
    return openPickerSheet(context, sheet, &NumberInput::chosen, std::move(done));
}

AdaptiveSheetDialog* ConditionPickers::showIndicatorPicker(const PickerContext& context, const QString& code, int shift,
                                                           bool excludeStandalone, Done<IndicatorChoice> done)
{
    auto* sheet = new IndicatorPicker(context, code, shift, excludeStandalone);
    return openPickerSheet(context, sheet, &IndicatorPicker::chosen, std::move(done));
}

AdaptiveSheetDialog* ConditionPickers::pickOperator(const PickerContext& context, const QString& code, bool excludeCross,
                                                    Done<QString> done)
{
    auto* sheet = new RelationPicker(context, code, excludeCross);
    return openPickerSheet(context, sheet, &RelationPicker::chosen, std::move(done));
}

AdaptiveSheetDialog* ConditionPickers::pickComponent(const PickerContext& context, Done<ConditionToken> done)
{
    // One signal is enough here, as the sheet sends both components and typed constants through
    // chosen.
    auto* sheet = new ComponentSheet(context);
    return openPickerSheet(context, sheet, &ComponentSheet::chosen, std::move(done));
}

} // namespace tavo
