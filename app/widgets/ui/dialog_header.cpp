/*
 * Lays out a dialog's header row and restyles it from the current theme and language. The setters
 * store the untranslated value and call refresh(), which writes icon, colours, fonts and texts
 * into the child widgets again. A click on the close button only emits closeRequested, so closing
 * is left to whoever connects to it.
 */
#include "widgets/ui/dialog_header.h"

#include "widgets/ui/icon_button.h"
#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tavo {

DialogHeader::DialogHeader(MaterialIconName icon, std::function<QColor()> accent, const QString& title,
                                       const QString& closeTip, QWidget* parent, int closeSize)
    : QWidget(parent), m_icon(icon), m_accent(std::move(accent)), m_titleText(title), m_closeTip(closeTip),
      m_badge(new QLabel(this)), m_title(new QLabel(this)), m_subtitle(new QLabel(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    m_badge->setFixedSize(34, 34);
    m_badge->setAlignment(Qt::AlignCenter);
    // Keeps markup in a title from being interpreted, as QLabel would otherwise guess the format.
    m_title->setTextFormat(Qt::PlainText);
    m_subtitle->setTextFormat(Qt::PlainText);
    m_subtitle->hide();
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    // The glyph grows with the button: 18 px from a size of 36 up, else 16, as for the default 30.
    auto* close = new IconButton("close", closeSize, closeSize >= 36 ? 18 : 16, this);
    close->setObjectName(QStringLiteral("closeButton"));
    m_close = close;
    connect(close, &QAbstractButton::clicked, this, &DialogHeader::closeRequested);
    row->addWidget(m_badge);
    row->addLayout(texts, 1);
    row->addWidget(close);
    RefreshHub::instance().add(this, this);
    // Must come last: refresh() uses m_close, which the initialiser list does not set.
    refresh();
}

void DialogHeader::setTitle(const QString& title)
{
    m_titleText = title;
    refresh();
}

void DialogHeader::setSubtitle(const QString& subtitle)
{
    m_subtitleText = subtitle;
    m_subtitle->setVisible(!subtitle.isEmpty());
    refresh();
}

void DialogHeader::setIcon(MaterialIconName icon)
{
    m_icon = icon;
    refresh();
}

void DialogHeader::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    // The accent is asked for at each refresh, so it can follow the theme; without a function the
    // primary colour is used.
    const QColor accent = m_accent ? m_accent() : t.primary;
    m_badge->setPixmap(materialIcon(m_icon, accent).pixmap(20, 20));
    const QColor tint = withOpacity(accent, 0.12);
    m_badge->setStyleSheet(QStringLiteral("background: rgba(%1,%2,%3,%4); border-radius: 10px;")
                               .arg(tint.red()).arg(tint.green()).arg(tint.blue()).arg(tint.alphaF(), 0, 'f', 2));
    m_title->setFont(t.titleFont(17, 700));
    // name() yields only red, green and blue, so an alpha in the theme colour is lost here.
    m_title->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.text.name()));
    m_title->setText(localizeText(m_titleText));
    m_subtitle->setFont(t.bodyFont(12));
    m_subtitle->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.textMuted.name()));
    m_subtitle->setText(localizeText(m_subtitleText));
    m_close->setToolTip(localizeText(m_closeTip));
}

} // namespace tavo
