/*
 * Makes a chip that is drawn as selected and opens the sector directory on a click. The level
 * callback is asked at the click, not at construction, so the dialog starts at the filter in force
 * then. refresh() supplies the label, which the constructor leaves empty.
 */
#include "market/ui/theme_directory_chip.h"

#include "market/ui/theme_directory_dialog.h"
#include "text/localization.h"
#include "theme/theme_tokens.h"

namespace tavo {

ThemeDirectoryChip::ThemeDirectoryChip(std::function<QString()> level, QWidget* parent)
    : BoardChoiceChip(QString(), [] { return ThemeTokens::current().primary; }, parent), m_level(std::move(level))
{
    setObjectName(QStringLiteral("themeDirectoryChip"));
    setIcon("dashboard");
    setSelected(true);
    setChipHeight(30);
    connect(this, &QAbstractButton::clicked, this, [this] {
        showThemeDirectoryDialog(this, m_level ? m_level() : QStringLiteral("all"));
    });
    refresh();
}

void ThemeDirectoryChip::refresh()
{
    setLabel(localizeText(QStringLiteral("全部板块目录")));
    BoardChoiceChip::refresh();
}

} // namespace tavo
