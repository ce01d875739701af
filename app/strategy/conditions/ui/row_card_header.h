#pragma once
// The header of a condition row card, drawn in one piece: the row number on a tint of the accent,
// the badge of the row type, the compare-target and view switches where the row has them, and at
// the right end the action buttons (duplicate, save as a common combination, delete). On a narrow
// card the whole row is drawn smaller rather than wrapped. The keyboard reaches every control:
// Tab focuses the header, the arrow keys move between its controls, Space or Enter presses one.
#include "base/refresh_hub.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QWidget>
#include <optional>

namespace tavo {

enum class HeaderPart { Number, Badge, CompareSwitch, ViewSwitch, Duplicate, SaveAsCombination, Delete };

struct RowCardHeaderState {
    int index = 1;
    QString badgeText; // simplified Chinese
    QColor badgeColor;
    std::optional<QString> compareSwitch; // its text, on rows that have it
    bool viewSwitch = false;
    bool blockView = false;
    bool duplicate = false;
    QColor accent;
    bool dark = false;
    bool operator==(const RowCardHeaderState&) const = default;
};

class RowCardHeader : public QWidget, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kHeight = 30;

    explicit RowCardHeader(QWidget* parent = nullptr);

    // Lays out and repaints only when something shown changed.
    void setState(const RowCardHeaderState& state);
    const RowCardHeaderState& state() const { return m_state; }

    // The parts shown, in order, and where each is in the widget (after any scaling).
    QList<HeaderPart> parts() const;
    QRectF partRect(HeaderPart part) const;
    bool hasPart(HeaderPart part) const;
    // A part's text as shown (the switches, the number, the badge); its tooltip (the buttons).
    QString partText(HeaderPart part) const;
    QString partToolTip(HeaderPart part) const;
    // Below 1 when the natural row is wider than the header.
    double scale() const;
    // The natural width of the row.
    double naturalWidth() const { return m_natural; }
    // The view switch is drawn in the accent while the blocks show.
    QColor viewSwitchInk() const;

    void refresh() override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void activated(tavo::HeaderPart part);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    struct Item {
        HeaderPart part;
        QRectF rect; // natural coordinates
        QString text;
    };
    void layoutItems();
    // Natural coordinates to the widget's and back.
    QRectF toWidget(const QRectF& natural) const;
    QPointF toNatural(const QPointF& widget) const;
    std::optional<HeaderPart> partAt(const QPointF& widgetPos) const;
    static bool isControl(HeaderPart part);
    QList<HeaderPart> controls() const;

    RowCardHeaderState m_state;
    QList<Item> m_items;
    double m_natural = 0;
    double m_rightGroupStart = 0; // natural x where the action buttons begin
    std::optional<HeaderPart> m_hovered;
    std::optional<HeaderPart> m_pressed;
    std::optional<HeaderPart> m_focused;
};

} // namespace tavo
