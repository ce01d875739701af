#pragma once
// The openers of a condition row's pickers. Each plays the light haptic, shows its sheet over the
// context's window and returns at once; done runs once when the sheet has closed, with the value
// the user confirmed or nothing (close button, a click outside, Escape), in which case the caller
// changes nothing. The returned sheet is for callers that drive it (tests, the screen host).
#include "strategy/conditions/condition_picker_results.h"
#include "strategy/conditions/ui/number_input.h"
#include "strategy/conditions/ui/picker_sheet.h"
#include "strategy/model/condition_token.h"

#include <functional>
#include <optional>

namespace tavo {

class AdaptiveSheetDialog;

class ConditionPickers {
public:
    template <class T>
    using Done = std::function<void(std::optional<T>)>;

    // The signal tag picker on the row's mask (0 or less opens on the first tag) and offset.
    static AdaptiveSheetDialog* pickSignalTags(const PickerContext& context, int mask, int shift, Done<SignalTagChoice> done);

    // The number input; done gets the trimmed, non-empty text as the user left it.
    static AdaptiveSheetDialog* inputNumber(const PickerContext& context, NumberInputRequest request, Done<QString> done);

    // The indicator picker on the slot's code and offset; excludeStandalone leaves out the
    // pattern signals (a slot that is one side of a comparison).
    static AdaptiveSheetDialog* showIndicatorPicker(const PickerContext& context, const QString& code, int shift,
                                                    bool excludeStandalone, Done<IndicatorChoice> done);

    // The relation sheet on the row's operator code; excludeCross leaves out the crosses (rows
    // compared with a constant, a scaled side or a count).
    static AdaptiveSheetDialog* pickOperator(const PickerContext& context, const QString& code, bool excludeCross,
                                             Done<QString> done);

    // The component sheet: one block to append to the row.
    static AdaptiveSheetDialog* pickComponent(const PickerContext& context, Done<ConditionToken> done);
};

} // namespace tavo
