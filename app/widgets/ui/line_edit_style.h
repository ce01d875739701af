#pragma once
// Line edits whose box is painted by their owner: no frame, no fill of their own, whatever the
// application style sheet says about line edits, and the given text and placeholder colours.
class QColor;
class QLineEdit;

namespace tavo {

void styleBareLineEdit(QLineEdit* edit, const QColor& text, const QColor& placeholder, const QColor& selection);

} // namespace tavo
