/*
 * Encodes a text into a square grid of modules and paints the dark ones as filled cells. setText
 * rebuilds the grid and asks for a repaint; paintEvent goes through isDark for each module and
 * works out the cell size anew from the widget's size.
 */
#include "widgets/ui/qr_code_view.h"

#include <QPainter>
#include <qrencode.h>

namespace tavo {

namespace {
constexpr int kQuietModules = 2;
} // namespace

QrCodeView::QrCodeView(int side, QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(side, side);
}

void QrCodeView::setText(const QString& text)
{
    m_text = text;
    // The old grid goes first, so a text that cannot be encoded leaves none and only the white
    // square is drawn.
    m_size = 0;
    m_modules.clear();
    const QByteArray utf8 = text.toUtf8();
    if (QRcode* code = QRcode_encodeString(utf8.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1)) {
        m_size = code->width;
        m_modules.resize(std::size_t(m_size) * std::size_t(m_size));
        // In a libqrencode module only the lowest bit says dark; the others carry other flags.
        for (int i = 0; i < m_size * m_size; ++i)
            m_modules[std::size_t(i)] = (code->data[i] & 1) != 0;
        QRcode_free(code);
    }
    update();
}

bool QrCodeView::isDark(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_size || y >= m_size)
        return false;
    return m_modules[std::size_t(y) * std::size_t(m_size) + std::size_t(x)];
}

void QrCodeView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(rect()), 8, 8);
    if (m_size <= 0)
        return;
    // Whole pixels per module, so the code stays sharp; centred in the square.
    const int modules = m_size + 2 * kQuietModules;
    // In a 200 px square, 25 modules give 200 / 29 = 6 px cells: 150 px of code, 25 px left on
    // each side.
    const int cell = std::max(1, std::min(width(), height()) / modules);
    const int side = cell * m_size;
    const int x0 = (width() - side) / 2;
    const int y0 = (height() - side) / 2;
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setBrush(QColor(0x11, 0x11, 0x11));
    for (int y = 0; y < m_size; ++y)
        for (int x = 0; x < m_size; ++x)
            if (isDark(x, y))
                p.drawRect(x0 + x * cell, y0 + y * cell, cell, cell);
}

} // namespace tavo
