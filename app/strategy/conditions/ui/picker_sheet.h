#pragma once
// How the pickers of a condition row are shown and closed. Every picker is a sheet content on a
// modal adaptive sheet: the opener plays the light haptic and shows it; the sheet's confirm
// closes it with a value; the header's close button, a click on the barrier and Escape close it
// without one. The caller's done callback runs once, after the sheet has closed.
#include "base/refresh_hub.h"
#include "widgets/ui/adaptive_sheet_frame.h"

#include <QColor>
#include <QDialog>
#include <QObject>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

namespace tavo {

// Where a picker opens and how it looks: the condition card's appearance, handed on.
struct PickerContext {
    QWidget* widget = nullptr; // the sheet opens over this widget's window
    QColor accentColor = QColor::fromRgb(0xFF448AFF);
    bool isDark = false;
};

// The neutral colours of the picker sheets, by appearance.
struct PickerPalette {
    QColor surface;    // the sheet's background
    QColor text;
    QColor muted;      // descriptions, secondary labels
    QColor divider;
    QColor subtleFill; // idle chips, the offset bar, the value chip
    QColor outline;    // idle chip and field borders
    static PickerPalette of(bool dark);
};

// The sheet's frame on a large window: its width and its share of the window height.
struct PickerSheetSize {
    double maxWidth = 520;
    double heightFactor = 0.8;
};

// The content of a picker sheet. It asks for the sheet's full width; a content with a list in it
// asks for the full height as well.
class PickerSheetContent : public QWidget, public Refreshable {
    Q_OBJECT
public:
    PickerSheetContent(const PickerContext& context, PickerSheetSize size, bool fillsHeight, QWidget* parent = nullptr);

    bool isDark() const { return m_dark; }
    QColor accent() const { return m_accent; }
    const PickerPalette& colors() const { return m_colors; }
    PickerSheetSize sheetSize() const { return m_size; }

    QSize sizeHint() const override;
    // A content with a list takes the frame's full height whatever its width.
    bool hasHeightForWidth() const override;

Q_SIGNALS:
    // The header's close button: close without a value.
    void dismissRequested();

protected:
    // The widget that takes the keyboard when the sheet first shows; the content itself by
    // default (so no button wears a focus ring it was not tabbed to).
    virtual QWidget* initialFocus() const { return const_cast<PickerSheetContent*>(this); }
    void showEvent(QShowEvent* event) override;

private:
    bool m_focused = false;
    bool m_dark;
    QColor m_accent;
    PickerPalette m_colors;
    PickerSheetSize m_size;
    bool m_fillsHeight;
};

// Plays the light haptic and shows the content on a new sheet over the context's window.
AdaptiveSheetDialog* presentPickerSheet(const PickerContext& context, PickerSheetContent* content);

// Shows the sheet and connects its close routes: the content's chosen(T) closes it with the value,
// anything else without one; done receives that value (or nothing) once the sheet has gone.
template <class Sheet, class T>
AdaptiveSheetDialog* openPickerSheet(const PickerContext& context, Sheet* sheet, void (Sheet::*chosen)(const T&),
                                     std::function<void(std::optional<T>)> done);

template <class Sheet, class T>
AdaptiveSheetDialog* openPickerSheet(const PickerContext& context, Sheet* sheet, void (Sheet::*chosen)(const T&),
                                     std::function<void(std::optional<T>)> done)
{
    auto answer = std::make_shared<std::optional<T>>();
    AdaptiveSheetDialog* dialog = presentPickerSheet(context, sheet);
    QObject::connect(sheet, chosen, dialog, [dialog, answer](const T& value) {
        if (dialog->isClosing())
            return;
        *answer = value;
        dialog->closeWithResult(QDialog::Accepted);
    });
    // Also when the window goes away under the sheet: a value already chosen is not lost.
    QObject::connect(dialog, &BarrierDialog::closed, [answer, done = std::move(done)](std::optional<int>) {
        if (done)
            done(*answer);
    });
    return dialog;
}

} // namespace tavo
