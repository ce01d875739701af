/*
 * Lays out an icon beside a column of title, text and an extra layout for the caller, and paints a
 * tinted frame behind them while boxed. The accent is kept as a function, not a colour: refresh()
 * evaluates it for the icon and paintEvent() for the frame, so both follow a theme change. The
 * constructor registers with RefreshHub and then refreshes once itself to get its first fonts and
 * colours.
 */
#include "account/ui/account_notice_box.h"

#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/frosted_card.h"
#include "widgets/ui/material_icon_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace tavo {

AccountNoticeBox::AccountNoticeBox(MaterialIconName icon, std::function<QColor()> accent, QWidget* parent)
    : QWidget(parent), m_accent(std::move(accent)), m_icon(new MaterialIconLabel(icon, 18, this)),
      m_title(new QLabel(this)), m_text(new QLabel(this)), m_extra(new QVBoxLayout)
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    auto* iconCol = new QVBoxLayout;
    iconCol->setContentsMargins(0, 1, 0, 0);
    iconCol->addWidget(m_icon);
    // The stretch holds the icon at the top, beside the first line, when the text wraps over
    // several lines.
    iconCol->addStretch(1);
    row->addLayout(iconCol);
    auto* col = new QVBoxLayout;
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    for (QLabel* l : {m_title, m_text}) {
        l->setTextFormat(Qt::PlainText);
        l->setWordWrap(true);
        col->addWidget(l);
    }
    // Without text the title would still take a line and its spacing, so it stays hidden until
    // setTitle() gets a non-empty string.
    m_title->hide();
    m_extra->setContentsMargins(0, 0, 0, 0);
    m_extra->setSpacing(2);
    col->addLayout(m_extra);
    row->addLayout(col, 1);
    RefreshHub::instance().add(this, this);
    refresh();
}

void AccountNoticeBox::setIcon(MaterialIconName icon)
{
    m_icon->setIcon(icon);
}

void AccountNoticeBox::setAccent(std::function<QColor()> accent)
{
    m_accent = std::move(accent);
    refresh();
}

void AccountNoticeBox::setTitle(const QString& title)
{
    m_title->setText(title);
    m_title->setVisible(!title.isEmpty());
}

void AccountNoticeBox::setText(const QString& text)
{
    m_text->setText(text);
    m_text->setVisible(!text.isEmpty());
}

QString AccountNoticeBox::text() const
{
    return m_text->text();
}

void AccountNoticeBox::setBoxed(bool boxed)
{
    m_boxed = boxed;
    // Without the frame the insets drop from 12 and 10 to 2 and 0, which lines the notice up with
    // its surroundings.
    layout()->setContentsMargins(boxed ? 12 : 2, boxed ? 10 : 0, boxed ? 12 : 2, boxed ? 10 : 0);
    update();
}

void AccountNoticeBox::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    // An empty accent function falls back to the scheme's primary colour, here and in
    // paintEvent().
    m_icon->setColor(m_accent ? m_accent() : t.primary);
    m_title->setFont(t.bodyFont(13.5, 700));
    setInk(m_title, t.text);
    m_text->setFont(t.bodyFont(13));
    setInk(m_text, m_boxed ? t.textMuted : t.text);
    update();
}

void AccountNoticeBox::paintEvent(QPaintEvent*)
{
    if (!m_boxed)
        return;
    const QColor accent = m_accent ? m_accent() : ThemeTokens::current().primary;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(withOpacity(accent, 0.22), 1));
    p.setBrush(withOpacity(accent, 0.08));
    // The half-pixel inset centres the 1 px pen inside the widget; on the bare rect half of the
    // stroke would be cut off.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

} // namespace tavo
