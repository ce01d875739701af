#pragma once
// The form's full-width submit button, filled with the scheme's gradient: a send icon and its
// label when idle, a small white spinner and the progress text while busy (then disabled). An
// incomplete form shows it at 55 % without its shadow; it stays pressable, the checks run on press.
#include "base/refresh_hub.h"
#include "widgets/ui/material_icon.h"

#include <QAbstractButton>

class QTimer;

namespace tavo {

class TicketSubmitButton : public QAbstractButton, public Refreshable {
    Q_OBJECT
public:
    TicketSubmitButton(MaterialIconName icon, QString label, int height, QWidget* parent = nullptr);

    void setDimmed(bool dimmed);
    bool isDimmed() const { return m_dimmed; }
    // Busy: the spinner and this text (already localised by the caller) in place of the label.
    void setBusy(bool busy, const QString& text = QString());
    bool isBusy() const { return m_busy; }
    QString shownText() const;
    double drawnOpacity() const { return m_dimmed ? 0.55 : 1.0; }

    void refresh() override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    MaterialIconName m_icon;
    QString m_label;
    QString m_busyText;
    int m_height;
    bool m_dimmed = false;
    bool m_busy = false;
    bool m_hovered = false;
    int m_angle = 0;
    QTimer* m_spin;
};

} // namespace tavo
