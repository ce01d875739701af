#include "shell/ui/placeholder_page.h"

#include "shell/ui/glyph_tile.h"
#include "text/localization.h"
#include "theme/colors.h"
#include "theme/theme_tokens.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace tavo {

PlaceholderPage::PlaceholderPage(const QString& objectName, QString title, QString description, MaterialIconName glyph,
                                 QWidget* parent)
    : QWidget(parent), m_title(std::move(title)), m_description(std::move(description)), m_glyph(glyph)
{
    setObjectName(objectName);
    auto* col = new QVBoxLayout(this);
    col->setAlignment(Qt::AlignCenter);
    col->setSpacing(0);
    m_icon = new GlyphTile(glyph, 72, this);
    col->addWidget(m_icon, 0, Qt::AlignHCenter);
    col->addSpacing(18);
    m_titleLabel = new QLabel(this);
    m_titleLabel->setObjectName(QStringLiteral("placeholderTitle"));
    m_titleLabel->setAlignment(Qt::AlignCenter);
    col->addWidget(m_titleLabel);
    col->addSpacing(8);
    m_textLabel = new QLabel(this);
    m_textLabel->setAlignment(Qt::AlignCenter);
    m_textLabel->setWordWrap(true);
    m_textLabel->setMaximumWidth(360);
    col->addWidget(m_textLabel, 0, Qt::AlignHCenter);
    col->addSpacing(16);
    m_badge = new QLabel(this);
    m_badge->setAlignment(Qt::AlignCenter);
    col->addWidget(m_badge, 0, Qt::AlignHCenter);
    RefreshHub::instance().add(this, this);
    refresh();
}

QString PlaceholderPage::title() const
{
    return localizeText(m_title);
}

void PlaceholderPage::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    m_titleLabel->setFont(t.titleFont(20, 700));
    m_titleLabel->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.text.name()));
    m_titleLabel->setText(title());
    m_textLabel->setFont(t.bodyFont(13));
    m_textLabel->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.textMuted.name()));
    m_textLabel->setText(localizeText(m_description));
    m_badge->setFont(t.bodyFont(12, 600));
    const QColor accent = t.primary;
    m_badge->setStyleSheet(QStringLiteral("color: %1; background: rgba(%2, %3, %4, %5); border-radius: 11px; padding: 3px 12px;")
                               .arg(accent.name())
                               .arg(accent.red())
                               .arg(accent.green())
                               .arg(accent.blue())
                               .arg(t.dark ? 40 : 26));
    m_badge->setText(localizeText(QStringLiteral("即将推出")));
    update();
}

void PlaceholderPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), ThemeTokens::current().pageBackground);
}

} // namespace tavo
