#pragma once
// The card the alerts dialogs are built in: a rounded surface with the theme's shadows over a
// dimming barrier, and the dialog's own content inside its padding, with the flat icon-and-text
// button the dialogs share.
#include "base/refresh_hub.h"
#include "widgets/material_icon_name.h"
#include "widgets/ui/barrier_dialog.h"
#include "widgets/ui/material_icon_label.h"
#include "widgets/ui/surface_card.h"

#include <QColor>
#include <functional>

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tavo {

class AlertsCardDialog : public BarrierDialog, public Refreshable {
    Q_OBJECT
public:
    struct Frame {
        QString objectName;
        BarrierOptions barrier;
        int width = 360;        // the card's box, shadows aside
        int height = 0;         // 0: as high as its content
        QMargins padding{20, 18, 20, 18};
    };

    AlertsCardDialog(QWidget* context, Frame frame);

    QWidget* card() const;
    QVBoxLayout* body() const { return m_body; }
    int cardWidth() const { return m_frame.width; }
    // A fixed height for the card's box (0: its content's).
    void setCardHeight(int height);

    // Restyles the frame and calls refreshContent().
    void refresh() final;

protected:
    virtual void refreshContent() {}
    void resizeEvent(QResizeEvent* event) override;

private:
    Frame m_frame;
    SurfaceCard* m_card = nullptr;
    QVBoxLayout* m_body = nullptr;
};

// A flat button with a Material icon before its text.
QAbstractButton* makeIconTextButton(MaterialIconName icon, QWidget* parent = nullptr);

// A dialog's footer button of the given variant ("text", "outlined", "filled", "danger"), 36
// high; to be styled again from refresh (styleFooterButton).
QPushButton* makeFooterButton(const char* variant, const QString& objectName, QWidget* parent);
void styleFooterButton(QPushButton* button);

} // namespace tavo
