#pragma once
// The small tinted labels of the ticket screens (type and status), the status colours, and the
// outlined pill buttons of a ticket card.
#include "base/refresh_hub.h"
#include "support/ticket_records.h"
#include "widgets/material_icon_name.h"

#include <QAbstractButton>
#include <QColor>
#include <QWidget>
#include <functional>

namespace tavo {

// The shade of a status colour family on the current theme.
QColor ticketStatusColor(TicketStatusFamily family, bool dark);
// The conversation header's own shades: in progress a bright blue, every other status a bright orange.
QColor ticketHeaderStatusColor(const QString& status);

// An optional icon and a label in one colour on a 15 % tint of it.
class TicketChip : public QWidget, public Refreshable {
    Q_OBJECT
public:
    // The label passes through localizeText at every refresh.
    TicketChip(MaterialIconName icon, QString label, std::function<QColor()> color, QWidget* parent = nullptr);
    QString text() const;
    QColor color() const { return m_color(); }
    void refresh() override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MaterialIconName m_icon;
    QString m_label;
    std::function<QColor()> m_color;
};

// A small outlined pill: an icon and a label in the given colour; the action runs on a click.
class TicketActionButton : public QAbstractButton, public Refreshable {
    Q_OBJECT
public:
    TicketActionButton(std::function<QColor()> color, MaterialIconName icon, QString label, std::function<void()> action,
                       QWidget* parent = nullptr);
    QColor color() const { return m_color(); }
    void refresh() override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<QColor()> m_color;
    MaterialIconName m_icon;
    QString m_label;
};

} // namespace tavo
