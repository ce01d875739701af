#include "stocks/ui/stock_info_header.h"

#include "config/signal_tags.h"
#include "text/formatters.h"
#include "text/localization.h"
#include "theme/colors.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "store/user_data.h"
#include "widgets/ui/privacy_text.h"

#include <QLocale>
#include <QPainter>
#include <QPainterPath>

namespace tavo {

namespace {

// The shortest text that reads back to the value, with at least one decimal (10 -> "10.0").
QString realText(double v)
{
    QString s = QString::number(v, 'g', QLocale::FloatingPointShortest);
    if (!s.contains(QLatin1Char('.')) && !s.contains(QLatin1Char('e')) && !s.contains(QLatin1String("nan"))
        && !s.contains(QLatin1String("inf")))
        s += QStringLiteral(".0");
    return s;
}

QList<int> setBits(int mask)
{
    QList<int> out;
    for (int bit = 0; bit < 31; ++bit)
        if (mask & (1 << bit))
            out << (1 << bit);
    return out;
}

const QColor kBlue(0xFF2196F3);
const QColor kOrange(0xFFFF9800);
const QColor kPink(0xFFE91E63);
const QColor kIndigo(0xFF536DFE);

} // namespace

StockInfoHeader::StockInfoHeader(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("StockInfoHeader"));
    setAttribute(Qt::WA_TranslucentBackground);
    RefreshHub::instance().add(this, this);
}

void StockInfoHeader::setStock(const QString& name, const QString& code, const std::optional<KlineBar>& bar,
                               std::optional<double> marketCap)
{
    if (m_name == name && m_code == code && m_bar == bar && m_marketCap == marketCap)
        return;
    m_name = name;
    m_code = code;
    m_bar = bar;
    m_marketCap = marketCap;
    update();
}

void StockInfoHeader::setTwoRows(bool twoRows)
{
    if (m_twoRows == twoRows)
        return;
    m_twoRows = twoRows;
    update();
}

QList<StockInfoHeader::Chip> StockInfoHeader::chips() const
{
    const bool dark = ThemeTokens::current().dark;
    const QString code = m_code.isEmpty() && m_bar ? m_bar->code : m_code;
    QList<Chip> out;
    if (m_marketCap && *m_marketCap > 0)
        out << Chip{localizeText(QStringLiteral("市值")), formatFixed(*m_marketCap, 1) + localizeText(QStringLiteral("亿")),
                    ThemeTokens::current().primary};
    if (!m_bar) {
        const QColor grey = colorBySign(dark, 0);
        const QString none = QStringLiteral("--");
        out << Chip{localizeText(QStringLiteral("涨幅")), none, grey, 0.45}
            << Chip{localizeText(QStringLiteral("收")), none, grey, 0.45}
            << Chip{localizeText(QStringLiteral("量")), none, grey, 0.45};
        if (UserData::showZhixingShort)
            out << Chip{localizeText(QStringLiteral("知行短")), none, kBlue, 0.55};
        if (UserData::showZhixingLong)
            out << Chip{localizeText(QStringLiteral("知行长")), none, kOrange, 0.55, 1};
        out << Chip{QStringLiteral("J"), none, kPink, 0.55, 1}
            << Chip{localizeText(QStringLiteral("异动")), none, kIndigo, 0.55, 1}
            << Chip{localizeText(QStringLiteral("倍量")), none, kIndigo, 0.55, 1};
        return out;
    }
    const BarIndicators& ti = m_bar->indicators;
    const QColor sign = colorBySign(dark, ti.change);
    out << Chip{localizeText(QStringLiteral("涨幅")), realText(ti.change) + QStringLiteral("%"), sign}
        << Chip{localizeText(QStringLiteral("收")), formatPrice(m_bar->close, priceDecimals(code)), sign}
        << Chip{localizeText(QStringLiteral("量")),
                realText(ti.volumePercent) + QStringLiteral("%[") + QString::number(ti.volumeLevel) + QStringLiteral("]"),
                sign};
    if (UserData::showZhixingShort)
        out << Chip{localizeText(QStringLiteral("知行短")),
                    realText(ti.zxShort) + QStringLiteral("[") + realText(ti.zxShortAux) + QStringLiteral("][")
                        + realText(ti.zxShortPercent) + QStringLiteral("%]"),
                    kBlue};
    if (UserData::showZhixingLong)
        out << Chip{localizeText(QStringLiteral("知行长")),
                    realText(ti.zxLong) + QStringLiteral("[") + realText(ti.zxLongAux) + QStringLiteral("][")
                        + realText(ti.zxLongPercent) + QStringLiteral("%]"),
                    kOrange, 1, 1};
    out << Chip{QStringLiteral("J"),
                realText(ti.j) + QStringLiteral("[") + QString::number(ti.jsd) + QStringLiteral("][") + realText(ti.jl)
                    + QStringLiteral("]"),
                kPink, 1, 1}
        << Chip{localizeText(QStringLiteral("异动")),
                QString::number(ti.yd) + QStringLiteral("[") + realText(ti.ydRatio) + QStringLiteral("]"), kIndigo, 1, 1}
        << Chip{localizeText(QStringLiteral("倍量")), QString::number(ti.doubleVolumeCount), kIndigo, 1, 1};
    for (int bit : setBits(ti.tagMask))
        out << Chip{QString(), signalTagName(bit), signalTagColor(bit), 1, 1};
    return out;
}

void StockInfoHeader::refresh()
{
    update();
}

void StockInfoHeader::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool compact = window()->width() < 600 || window()->height() < 600;
    const double fontSize = compact ? 8.5 : 10;
    const double gap = compact ? 4.5 : 6;
    const QFont labelFont = t.bodyFont(fontSize, 500);
    const QFont valueFont = t.bodyFont(fontSize, 700);
    const QFontMetricsF lm(labelFont);
    const QFontMetricsF vm(valueFont);
    const double chipH = std::max(lm.height(), vm.height()) + 6;
    const int rows = m_twoRows ? 2 : 1;
    const double rowGap = 4;
    const double top = (height() - (rows * chipH + (rows - 1) * rowGap)) / 2;

    // The title chip: a small chart mark and the name, then the code.
    double x = 0;
    {
        const QFont titleFont = t.bodyFont(fontSize + 1, 700);
        const QFontMetricsF tm(titleFont);
        const QString title = m_name + (m_code.isEmpty() ? QString() : QStringLiteral("  ") + m_code);
        const double w = 14 + 4 + tm.horizontalAdvance(title) + 16;
        const QRectF box(x, top, w, chipH);
        QLinearGradient g(box.topLeft(), box.topRight());
        g.setColorAt(0, withOpacity(t.primary, t.dark ? 0.28 : 0.16));
        g.setColorAt(1, withOpacity(t.primary, t.dark ? 0.10 : 0.05));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(box, 8, 8);
        // Three rising bars.
        p.setBrush(t.primary);
        const double base = box.center().y() + 5;
        for (int i = 0; i < 3; ++i)
            p.drawRoundedRect(QRectF(box.left() + 8 + i * 4, base - 4 - i * 3, 2.6, 4 + i * 3), 1, 1);
        p.setFont(titleFont);
        p.setPen(t.text);
        drawPrivacyText(p, QRectF(box.left() + 22, box.top(), w - 22, chipH), Qt::AlignVCenter | Qt::AlignLeft, title);
        x = box.right() + gap;
    }
    const double rowStart[2] = {x, m_twoRows ? 0.0 : x};
    double cursor[2] = {rowStart[0], rowStart[1]};
    double* oneRow = &cursor[0];
    for (const Chip& chip : chips()) {
        const int row = m_twoRows ? chip.row : 0;
        double& cx = m_twoRows ? cursor[row] : *oneRow;
        const double labelW = chip.label.isEmpty() ? 0 : lm.horizontalAdvance(chip.label) + 3;
        const double w = 6 + 5 + labelW + vm.horizontalAdvance(chip.value) + 7;
        const QRectF box(cx, top + row * (chipH + rowGap), w, chipH);
        // A chip that does not fit whole is left out, with the rest of its row.
        if (box.right() > width()) {
            cx = width() + 1;
            continue;
        }
        const QColor c = withOpacity(chip.color, chip.opacity);
        p.setPen(QPen(withOpacity(chip.color, (t.dark ? 0.25 : 0.18) * chip.opacity), 0.8));
        p.setBrush(withOpacity(chip.color, (t.dark ? 0.08 : 0.05) * chip.opacity));
        p.drawRoundedRect(box.adjusted(0.4, 0.4, -0.4, -0.4), 8, 8);
        const double dot = compact ? 3.5 : 4.5;
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(chip.color, 0.25 * chip.opacity));
        p.drawEllipse(QPointF(box.left() + 6 + dot / 2, box.center().y()), dot, dot);
        p.setBrush(c);
        p.drawEllipse(QPointF(box.left() + 6 + dot / 2, box.center().y()), dot / 2, dot / 2);
        double tx = box.left() + 6 + dot + 4;
        if (!chip.label.isEmpty()) {
            p.setFont(labelFont);
            p.setPen(withOpacity(t.textMuted, chip.opacity < 1 ? 0.6 : 1));
            p.drawText(QRectF(tx, box.top(), labelW, chipH), Qt::AlignVCenter | Qt::AlignLeft, chip.label);
            tx += labelW;
        }
        p.setFont(valueFont);
        p.setPen(c);
        p.drawText(QRectF(tx, box.top(), box.right() - tx, chipH), Qt::AlignVCenter | Qt::AlignLeft, chip.value);
        cx = box.right() + gap;
    }
}

} // namespace tavo
