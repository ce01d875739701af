/*
 * Wraps a text to the widget's width and draws it line by line, ending the last permitted line
 * with an ellipsis when the text runs on. Height queries, the visible lines and painting all take
 * their lines from linesFor, so the height a layout reserves matches what is drawn. New text or a
 * new font empties that cache and asks the layout to measure again, while colour and alignment
 * only repaint.
 */
#include "widgets/ui/elided_label.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>

namespace tavo {

ElidedLabel::ElidedLabel(int maxLines, QWidget* parent)
    : QWidget(parent), m_font(font()), m_color(palette().color(QPalette::WindowText)), m_maxLines(std::max(1, maxLines))
{
    setAttribute(Qt::WA_TranslucentBackground);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ElidedLabel::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    m_wrapped.clear();
    setAccessibleName(text);
    updateGeometry();
    update();
}

void ElidedLabel::setTextFont(const QFont& font)
{
    // Setting the same font again must not invalidate the layouts above.
    if (font == m_font)
        return;
    m_font = font;
    m_wrapped.clear();
    updateGeometry();
    update();
}

void ElidedLabel::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void ElidedLabel::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

QStringList ElidedLabel::wrapLines(const QString& source, const QFont& font, int width, int maxLines)
{
    QStringList lines;
    if (source.isEmpty() || width <= 0 || maxLines <= 0)
        return lines;
    const QFontMetrics fm(font);
    QString text = source;
    // QTextLayout breaks at a line separator, not at a plain newline. The swap is one character
    // for one, so the positions used below stay right.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // The size is the index of the line being laid out: with maxLines 3 the third line comes
        // here at size 2, and with maxLines 1 the first does. simplified() turns remaining forced
        // breaks into spaces, so the rest stays on one line.
        if (lines.size() == maxLines - 1) {
            // The last line takes the rest of the text, cut with an ellipsis.
            const QString rest = text.mid(line.textStart()).simplified();
            lines.append(fm.elidedText(rest, Qt::ElideRight, width));
            break;
        }
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

// Keeps the most recently used width in front. The returned reference points into the cache, so it
// holds only until the next call or until the text or font changes.
const QStringList& ElidedLabel::linesFor(int width) const
{
    for (qsizetype i = 0; i < m_wrapped.size(); ++i) {
        if (m_wrapped.at(i).width == width) {
            if (i > 0)
                m_wrapped.move(i, 0);
            return m_wrapped.first().lines;
        }
    }
    constexpr qsizetype kWidthsKept = 4;
    // The last entry is the one unused for longest, because each hit moves its entry to the front.
    if (m_wrapped.size() >= kWidthsKept)
        m_wrapped.removeLast();
    m_wrapped.prepend({width, wrapLines(m_text, m_font, width, m_maxLines)});
    return m_wrapped.first().lines;
}

int ElidedLabel::heightForWidth(int width) const
{
    const QFontMetrics fm(m_font);
    // An empty text wraps to no lines but still takes the height of one.
    const int n = std::max<int>(1, int(linesFor(width).size()));
    return n * fm.lineSpacing();
}

QSize ElidedLabel::sizeHint() const
{
    const QFontMetrics fm(m_font);
    int widest = 0;
    for (const QString& part : m_text.split(QLatin1Char('\n')))
        widest = std::max(widest, fm.horizontalAdvance(part));
    // One line high however long the text is; the wrapped height comes from heightForWidth.
    return QSize(widest + 1, fm.lineSpacing());
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QFontMetrics fm(m_font);
    return QSize(fm.horizontalAdvance(QStringLiteral("…")) * 3, fm.lineSpacing());
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setFont(m_font);
    p.setPen(m_color);
    const QFontMetrics fm(m_font);
    const QStringList lines = linesFor(width());
    const int total = int(lines.size()) * fm.lineSpacing();
    int y = 0;
    // Without a vertical flag the lines start at the top. If they are taller than the widget, y
    // goes negative: 32 px of lines in 20 px start at -6 and lose as much above as below.
    if (m_alignment & Qt::AlignVCenter)
        y = (height() - total) / 2;
    else if (m_alignment & Qt::AlignBottom)
        y = height() - total;
    const Qt::Alignment horizontal = m_alignment & Qt::AlignHorizontal_Mask;
    for (const QString& line : lines) {
        p.drawText(QRect(0, y, width(), fm.lineSpacing()), int(horizontal | Qt::AlignVCenter), line);
        y += fm.lineSpacing();
    }
}

} // namespace tavo
