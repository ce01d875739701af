/*
 * Paints a strip with a top border, a name at the left and a centred note. Text and colours are
 * looked up in each paint, so a refresh needs only a repaint.
 */
#include "shell/ui/status_bar_placeholder.h"

#include "text/localization.h"
#include "theme/colors.h"
#include "theme/theme_tokens.h"

#include <QPainter>

namespace tavo {

StatusBarPlaceholder::StatusBarPlaceholder(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("AppStatusBar"));
    setFixedHeight(kHeight);
    RefreshHub::instance().add(this, this);
}

void StatusBarPlaceholder::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.fillRect(rect(), t.subtleSurface);
    p.setPen(QPen(borderColor(t.dark), 1));
    p.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
    p.setFont(t.bodyFont(11.5, 600));
    p.setPen(t.textMuted);
    p.drawText(QRectF(14, 0, 200, height()), Qt::AlignLeft | Qt::AlignVCenter, localizeText(QStringLiteral("Tavo量化")));
    // The note is centred on the whole bar, so on a narrow one it could run into the name.
    if (width() >= 820) {
        p.setFont(t.bodyFont(11));
        p.drawText(QRectF(rect()), Qt::AlignCenter,
                   localizeText(QStringLiteral("风险提示：系统策略及数据仅供参考，不构成投资建议，入市需谨慎")));
    }
}

} // namespace tavo
