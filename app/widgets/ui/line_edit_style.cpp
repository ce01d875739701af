/*
 * Strips a line edit of its frame and fill through its own style sheet and sets its colours
 * through both the sheet and the palette.
 */
#include "widgets/ui/line_edit_style.h"

#include <QColor>
#include <QLineEdit>

namespace tavo {

namespace {
QString css(const QColor& c)
{
    // Opaque red becomes rgba(255,0,0,1.000).
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF(), 0, 'f', 3);
}
} // namespace

void styleBareLineEdit(QLineEdit* edit, const QColor& text, const QColor& placeholder, const QColor& selection)
{
    if (!edit)
        return;
    // A widget's own sheet wins over the application's for the same widget.
    const QString sheet = QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0px; margin: 0px;"
                                         " color: %1; selection-background-color: %2; selection-color: %1; }")
                              .arg(css(text), css(selection));
    // Setting a sheet makes Qt style the widget again, so an unchanged one is skipped on repeated
    // calls.
    if (edit->styleSheet() != sheet)
        edit->setStyleSheet(sheet);
    // The placeholder colour has no entry in the sheet, so the palette carries it.
    QPalette pal = edit->palette();
    pal.setColor(QPalette::PlaceholderText, placeholder);
    pal.setColor(QPalette::Text, text);
    edit->setPalette(pal);
}

} // namespace tavo
