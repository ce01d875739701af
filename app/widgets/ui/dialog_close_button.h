#pragma once
// The 30 × 30 round close button of a dialog's header: a cross in the muted text colour, a round
// fill under the pointer and a ring while it has the keyboard focus.
#include <QAbstractButton>

namespace tavo {

class DialogCloseButton : public QAbstractButton {
public:
    // The fill under the pointer: the text colour at 6 %, or the muted text colour at 12 %.
    enum class Hover { FaintText, Muted };
    explicit DialogCloseButton(QWidget* parent, Hover hover = Hover::FaintText);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Hover m_hover;
};

} // namespace tavo
