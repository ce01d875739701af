/*
 * Sends a tap on one part of a canvas block to the dialog that edits that part. The installed
 * function checks the tapped index against the row, makes one context for the block and chooses
 * the editor by part and token.
 */
#include "strategy/editor/ui/block_editor_opener.h"

#include "strategy/editor/ui/block_attribute_editors.h"
#include "strategy/editor/ui/expression_row_editor.h"
#include "strategy/editor/ui/volume_multiple_editors.h"

#include <QPointer>

namespace tavo {

namespace {
// These two indicator codes get no editor from a tap on their body, and their day label opens the
// day offset dialog.
bool isStandalone(const ConditionToken& t)
{
    return t.type == TokenType::Indicator && (t.value == QLatin1String("YdTags") || t.value == QLatin1String("DvHistory"));
}

void openFor(ExpressionRowEditor& editor, int index, BlockPart part)
{
    const ConditionLeafPtr row = editor.row();
    if (!row || index < 0 || index >= row->tokens.size())
        return;
    // The dialog may outlive the row editor, so its callback checks a guarded pointer and does
    // nothing once the editor is gone.
    const QPointer<ExpressionRowEditor> guard(&editor);
    const BlockEditorContext context{&editor, row, index, [guard] {
                                         if (guard)
                                             guard->notifyRowChanged();
                                     }};
    const ConditionToken& token = row->tokens.at(index);
    switch (part) {
    case BlockPart::Body:
        // A tag or volume-multiple block opens its editors from its parts only.
        if (!isStandalone(token))
            BlockAttributeEditors::openBlockEditor(context);
        break;
    case BlockPart::Tags:
        BlockAttributeEditors::showTagAttributeDialog(context);
        break;
    case BlockPart::DayLabel:
        // On other blocks the day label acts like the body and opens the block's own editor.
        if (isStandalone(token))
            BlockAttributeEditors::showTimeOffsetDialog(context);
        else
            BlockAttributeEditors::openBlockEditor(context);
        break;
    case BlockPart::Window:
        VolumeMultipleEditors::showCountEditor(context, VolumeField::Window);
        break;
    case BlockPart::Count:
        VolumeMultipleEditors::showCountEditor(context, VolumeField::Count);
        break;
    case BlockPart::Comparator:
        VolumeMultipleEditors::showCountRelationPicker(context);
        break;
    // No dialog belongs to this part.
    case BlockPart::Close:
        break;
    }
}
} // namespace

void installBlockEditorOpener()
{
    ExpressionRowEditor::setBlockEditorOpener(openFor);
}

} // namespace tavo
