/*
 * Lays out and draws the strip at the top of a picker sheet. The title and the close button are
 * child widgets in a layout, while the handle and the hairline are painted straight onto the
 * widget, in room that the layout margins keep free. The options given at construction decide both
 * the margins and what paintEvent() draws, so the two must change together.
 */
#include "strategy/conditions/ui/sheet_header.h"

#include "strategy/conditions/ui/picker_sheet.h"
#include "text/localization.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/elided_label.h"
#include "widgets/ui/icon_button.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace tavo {

namespace {
constexpr int kHandleGap = 10;  // under the handle
constexpr int kDividerGap = 8; // above the divider
} // namespace

SheetHeader::SheetHeader(const QString& title, bool isDark, QWidget* parent)
    : SheetHeader(title, isDark, Options{}, parent)
{
}

SheetHeader::SheetHeader(const QString& title, bool isDark, Options options, QWidget* parent)
    : QWidget(parent), m_title(title), m_dark(isDark), m_options(options)
{
    setObjectName(QStringLiteral("SheetHeader"));
    auto* col = new QVBoxLayout(this);
    // With the default options the top margin is 4 + 10 = 14 px and the bottom one 8 + 1 = 9 px;
    // the extra 1 is the hairline's own pixel row.
    col->setContentsMargins(0, options.handle ? kHandleSize.height() + kHandleGap : 0, 0,
                            options.divider ? kDividerGap + 1 : 0);
    col->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(4, 0, 0, 0);
    row->setSpacing(8);
    m_titleLabel = new ElidedLabel(options.titleLines, this);
    m_titleLabel->setObjectName(QStringLiteral("sheetTitle"));
    row->addWidget(m_titleLabel, 1, Qt::AlignVCenter);
    auto* close = new IconButton("close", 32, 18, this);
    close->setObjectName(QStringLiteral("sheetClose"));
    const QColor ink = PickerPalette::of(isDark).muted;
    close->setInk([ink] { return ink; });
    m_close = close;
    row->addWidget(m_close, 0, Qt::AlignTop);
    col->addLayout(row);
    connect(m_close, &QAbstractButton::clicked, this, &SheetHeader::closeRequested);
    RefreshHub::instance().add(this, this);
    // Runs last because it uses both m_titleLabel and m_close.
    refresh();
}

QString SheetHeader::displayedTitle() const
{
    return m_titleLabel->text();
}

QRect SheetHeader::handleRect() const
{
    if (!m_options.handle)
        return {};
    // In a 360 px wide header the handle starts at x = (360 - 36) / 2 = 162.
    return QRect((width() - kHandleSize.width()) / 2, 0, kHandleSize.width(), kHandleSize.height());
}

void SheetHeader::refresh()
{
    const PickerPalette colors = PickerPalette::of(m_dark);
    m_titleLabel->setTextFont(ThemeTokens::current().titleFont(16, 700));
    m_titleLabel->setColor(colors.text);
    // m_title keeps the source text, so each refresh converts from that and not from text already
    // converted.
    m_titleLabel->setText(localizeText(m_title));
    m_close->setToolTip(localizeText(QStringLiteral("关闭")));
    update();
}

void SheetHeader::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const PickerPalette colors = PickerPalette::of(m_dark);
    if (m_options.handle) {
        QColor handle = colors.muted;
        handle.setAlphaF(0.45);
        p.setPen(Qt::NoPen);
        p.setBrush(handle);
        p.drawRoundedRect(QRectF(handleRect()), 2, 2);
    }
    if (m_options.divider)
        p.fillRect(QRect(0, height() - 1, width(), 1), colors.divider);
}

} // namespace tavo
