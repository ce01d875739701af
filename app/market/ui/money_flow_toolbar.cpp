/*
 * Fills the scrolling strip with an icon, a title and the directory chip, then colours the first
 * two from the current theme. The constructor lays out the row and calls refresh(), so the texts
 * and fonts are set in one place and can be set again later. Controls added afterwards go in ahead
 * of the chip.
 */
#include "market/ui/money_flow_toolbar.h"

#include "market/ui/theme_directory_chip.h"
#include "text/localization.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>

namespace tavo {

MoneyFlowToolbar::MoneyFlowToolbar(std::function<QString()> level, QWidget* parent)
    : ArrowScrollStrip(parent), m_icon(new QLabel(content())), m_title(new QLabel(content())),
      m_directory(new ThemeDirectoryChip(std::move(level), content()))
{
    setObjectName(QStringLiteral("moneyFlowToolbar"));
    m_title->setTextFormat(Qt::PlainText);
    row()->setSpacing(8);
    insertItem(row()->count() - 1, m_icon);
    insertItem(row()->count() - 1, m_title);
    row()->insertSpacing(row()->count() - 1, 8);
    insertItem(row()->count() - 1, m_directory);
    refresh();
}

void MoneyFlowToolbar::insertControl(QWidget* control)
{
    // The chip's index is looked up on each call, so controls keep their call order: adding A,
    // then B gives title, A, B, chip.
    insertItem(row()->indexOf(m_directory), control);
}

void MoneyFlowToolbar::refresh()
{
    ArrowScrollStrip::refresh();
    const ThemeTokens& t = ThemeTokens::current();
    m_icon->setPixmap(materialIconPixmap("waterfall_chart", 20, t.primary, devicePixelRatioF()));
    m_title->setText(localizeText(QStringLiteral("资金多空分时追踪")));
    m_title->setFont(t.titleFont(15, 700));
    m_title->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.text.name()));
}

} // namespace tavo
