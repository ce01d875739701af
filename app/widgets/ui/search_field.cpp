/*
 * Lays a search row into a strip of fixed height and paints a line at its foot; the constructor
 * runs refresh once itself, so the height is set before the first layout.
 */
#include "widgets/ui/search_field.h"

#include "theme/colors.h"
#include "theme/theme_tokens.h"

#include <QHBoxLayout>
#include <QPainter>

namespace tavo {

int SearchField::stripHeight()
{
    // Scaling 10 serves as the test: a result above 10 means enlarged text.
    return ThemeTokens::current().scaled(10) > 10 ? 48 : 40;
}

SearchField::SearchField(QWidget* row, QMargins padding, QWidget* parent) : QWidget(parent), m_row(row)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(padding);
    layout->setSpacing(0);
    if (row)
        layout->addWidget(row, 1, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    RefreshHub::instance().add(this, this);
    refresh();
}

void SearchField::refresh()
{
    setFixedHeight(stripHeight());
    update();
}

void SearchField::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(QPen(borderColor(ThemeTokens::current().dark), 1));
    // Half a pixel up, the 1 px line runs through the middle of the last pixel row.
    p.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
}

} // namespace tavo
