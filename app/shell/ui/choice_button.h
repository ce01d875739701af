#pragma once
// The settings page's compact choice button: a 30-high box with the current choice and an
// up-down arrow; a click opens a menu 36 px below it with one 36-high item per choice, the
// current one first in focus (and, where asked, drawn bold in the accent colour).
#include "base/refresh_hub.h"
#include "widgets/ui/material_icon.h"

#include <QAbstractButton>
#include <QPointer>
#include <QVariant>
#include <functional>
#include <optional>

#include <QMenu>

namespace tavo {

struct ChoiceItem {
    QVariant value;
    QString text; // simplified; shown through localizeText
    std::optional<QColor> dot;
    std::optional<MaterialIconName> icon;
    std::optional<QColor> iconColor;
};

class ChoiceButton : public QAbstractButton, public Refreshable {
    Q_OBJECT
public:
    explicit ChoiceButton(bool highlightCurrent, QWidget* parent = nullptr);

    // The items, the current value and what the closed button shows.
    void setState(QList<ChoiceItem> items, const QVariant& current, const QString& buttonText, std::optional<QColor> buttonDot);
    std::function<void(const QVariant&)> onChosen;

    const QList<ChoiceItem>& items() const { return m_items; }
    QVariant current() const { return m_current; }
    QString buttonText() const;
    // Opens the menu (the click's action); the open menu, or nullptr.
    QMenu* openMenu();
    QMenu* menu() const { return m_menu; }
    // As picking the item of that value in the menu.
    void choose(const QVariant& value);

    void refresh() override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_highlight;
    QList<ChoiceItem> m_items;
    QVariant m_current;
    QString m_text;
    std::optional<QColor> m_dot;
    QPointer<QMenu> m_menu;
};

} // namespace tavo
