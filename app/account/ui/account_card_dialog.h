#pragma once
// The frame of the account dialogs (account centre, security e-mail, password, password recovery,
// support verification): a frosted card over the dimmed window with a header (an icon on a tinted
// tile, the title, a close button) and a body that scrolls when the window is too low for it.
// They open and close with the pop-in transition; a click outside the card closes them.
#include "base/refresh_hub.h"
#include "widgets/material_icon_name.h"
#include "widgets/ui/barrier_dialog.h"

#include <QColor>
#include <functional>

class QAbstractButton;
class QScrollArea;
class QVBoxLayout;

namespace tavo {

class DialogHeader;
class FrostedCard;

class AccountCardDialog : public BarrierDialog, public Refreshable {
    Q_OBJECT
public:
    struct Frame {
        QString objectName;
        QString barrierLabel = QStringLiteral("Dismiss");
        double barrierOpacity = 0.6;
        int width = 420;                  // the card
        double maxHeightFactor = 0.9;     // of the window, for the whole card
        MaterialIconName icon;
        std::function<QColor()> accent;   // the header icon's colour; none: the scheme colour
        QString title;                    // simplified Chinese
        int closeSize = 30;
        bool hapticOnOutsideTap = false;  // the light tap when a click outside closes it
    };

    AccountCardDialog(QWidget* context, Frame frame);

    FrostedCard* card() const { return m_card; }
    DialogHeader* header() const { return m_header; }
    QAbstractButton* closeButton() const;
    // Where the dialog's content goes.
    QVBoxLayout* body() const { return m_body; }
    QScrollArea* bodyScroll() const { return m_scroll; }

    // Restyles the frame, then refreshContent().
    void refresh() final;

protected:
    virtual void refreshContent() {}
    // Where the keyboard focus goes when the dialog shows (the form's first field); the card by default.
    virtual QWidget* initialFocus() const;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The height the window leaves for the body.
    int bodyRoom() const;

    Frame m_frame;
    FrostedCard* m_card;
    DialogHeader* m_header;
    QScrollArea* m_scroll;
    QWidget* m_content;
    QVBoxLayout* m_body;
    bool m_barrierTaps = false;
};

} // namespace tavo
