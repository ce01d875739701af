/*
 * Draws a compact button and builds a popup menu from the choices it was last given. setState
 * stores the choices, the current value and the closed text; a click runs openMenu, which makes a
 * fresh menu with one self-painted widget per choice. Releasing the mouse on such a widget goes
 * through choose, which closes the menu and then calls onChosen. The button does not change its
 * own current value, so the owner must call setState again to show the new choice.
 */
#include "shell/ui/choice_button.h"
#include "widgets/ui/material_icon.h"

#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"

#include <QMenu>
#include <QPainter>
#include <QWidgetAction>

namespace tavo {

namespace {
constexpr int kChoiceHeight = 30;
constexpr int kItemHeight = 36;
constexpr int kMenuOffset = 36;

// One menu item: optional dot or icon, then the text.
class ChoiceItemWidget : public QWidget {
public:
    ChoiceItemWidget(ChoiceItem item, bool current, bool highlight, std::function<void()> pick)
        : m_item(std::move(item)), m_current(current), m_highlight(highlight), m_pick(std::move(pick))
    {
        setFixedHeight(kItemHeight);
        setMinimumWidth(180);
        setMouseTracking(true);
        setCursor(Qt::PointingHandCursor);
        // Hover makes Qt repaint on enter and leave, which the underMouse() tint in paintEvent
        // relies on.
        setAttribute(Qt::WA_Hover);
    }

protected:
    void mouseReleaseEvent(QMouseEvent*) override { m_pick(); }
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse())
            p.fillRect(rect(), withOpacity(t.primary, 0.08));
        qreal x = 14;
        // A dot wins over an icon if both are set. Text starts at x = 14 with neither, 30 after a
        // dot and 38 after an icon.
        if (m_item.dot) {
            p.setPen(Qt::NoPen);
            p.setBrush(*m_item.dot);
            p.drawEllipse(QPointF(x + 4, height() / 2.0), 4, 4);
            x += 16;
        } else if (m_item.icon) {
            paintMaterialIcon(p, QRectF(x, (height() - 16) / 2.0, 16, 16), *m_item.icon, m_item.iconColor.value_or(t.text));
            x += 24;
        }
        const bool strong = m_current && m_highlight;
        p.setPen(strong ? t.primary : t.text);
        p.setFont(t.bodyFont(13, strong ? 700 : 400));
        p.drawText(QRectF(x, 0, width() - x - 12, height()), Qt::AlignLeft | Qt::AlignVCenter, localizeText(m_item.text));
    }

private:
    ChoiceItem m_item;
    bool m_current;
    bool m_highlight;
    std::function<void()> m_pick;
};
} // namespace

ChoiceButton::ChoiceButton(bool highlightCurrent, QWidget* parent)
    : QAbstractButton(parent), m_highlight(highlightCurrent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedHeight(kChoiceHeight);
    connect(this, &QAbstractButton::clicked, this, [this] { openMenu(); });
    RefreshHub::instance().add(this, this);
}

void ChoiceButton::setState(QList<ChoiceItem> items, const QVariant& current, const QString& buttonText, std::optional<QColor> dot)
{
    m_items = std::move(items);
    m_current = current;
    m_text = buttonText;
    m_dot = dot;
    refresh();
}

// Localized on each read, so m_text keeps its source form and a language change needs only
// refresh().
QString ChoiceButton::buttonText() const { return localizeText(m_text); }

void ChoiceButton::choose(const QVariant& value)
{
    if (m_menu)
        m_menu->close();
    if (onChosen)
        onChosen(value);
}

QMenu* ChoiceButton::openMenu()
{
    if (m_menu)
        m_menu->close();
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName(QStringLiteral("choiceMenu"));
    QWidget* initial = nullptr;
    for (const ChoiceItem& item : m_items) {
        // With no equal value nothing gets the focus below; with duplicates the last match does.
        const bool current = item.value == m_current;
        auto* action = new QWidgetAction(menu);
        // Copied into the callback, so a setState that replaces m_items while the menu is open
        // leaves the pick valid.
        const QVariant value = item.value;
        auto* w = new ChoiceItemWidget(item, current, m_highlight, [this, value] { choose(value); });
        action->setDefaultWidget(w);
        menu->addAction(action);
        if (current) {
            menu->setActiveAction(action);
            initial = w;
        }
    }
    m_menu = menu;
    // popup() returns at once, unlike exec(). Measured from the button's top, 36 leaves 6 px below
    // the 30 px box.
    menu->popup(mapToGlobal(QPoint(0, kMenuOffset)));
    if (initial)
        initial->setFocus();
    return menu;
}

void ChoiceButton::refresh()
{
    // The spoken name and the width both depend on the localized text, so they are renewed along
    // with the picture.
    setAccessibleName(buttonText());
    updateGeometry();
    update();
}

QSize ChoiceButton::sizeHint() const
{
    const QFontMetricsF fm(ThemeTokens::current().bodyFont(12.5, 500));
    // Must stay in step with paintEvent, which takes 10 px on the left, 14 more for a dot and 20
    // for the arrow. A 60.3 px text gives 96.3, rounded up to 97.
    const qreal w = fm.horizontalAdvance(buttonText()) + 20 + 16 + (m_dot ? 14 : 0);
    return QSize(int(std::ceil(w)), kChoiceHeight);
}

void ChoiceButton::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(hasFocus() ? t.primary : t.border, hasFocus() ? 1.4 : 1));
    p.setBrush(underMouse() ? withOpacity(t.primary, 0.08) : withOpacity(t.textMuted, 0.08));
    p.drawRoundedRect(r, 8, 8);
    qreal x = 10;
    if (m_dot) {
        p.setPen(Qt::NoPen);
        p.setBrush(*m_dot);
        p.drawEllipse(QPointF(x + 4, r.center().y()), 4, 4);
        x += 14;
    }
    p.setPen(t.text);
    p.setFont(t.bodyFont(12.5, 500));
    p.drawText(QRectF(x, 0, width() - x - 20, height()), Qt::AlignLeft | Qt::AlignVCenter, buttonText());
    // The up-down arrow.
    paintMaterialIcon(p, QRectF(width() - 20, r.center().y() - 7, 14, 14), "unfold_more", t.textMuted);
}

} // namespace tavo
