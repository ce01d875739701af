/*
 * Saves a chart widget as a PNG with a header strip above it that shows the name and code.
 * exportChartPng drives the run: it asks for a target path with a cleaned, length-limited file
 * name, has renderChartExportImage paint header and chart into one image, encodes that in memory
 * and writes it out. Failures end in a toast, as there is no return value. The widget is held
 * through a QPointer and tested again after the save dialog.
 */
#include "charts/ui/chart_export.h"

#include "base/toast.h"
#include "charts/ui/chart_drawing.h"
#include "platform/file_selector.h"
#include "text/localization.h"
#include "theme/theme_tokens.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QSaveFile>
#include <QWidget>
#include <cmath>

namespace tavo {

namespace {

// Height of the header strip in pixels of the exported image, which has a device pixel ratio of 1.
constexpr int kHeader = 128;

// Linearises one sRGB channel given as 0 to 255; the result runs from 0 to 1.
double channel(double c)
{
    c /= 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The weights add up to 1, so black gives 0 and white 1. Alpha is ignored, so a translucent colour
// has to be flattened first.
double relativeLuminance(const QColor& c)
{
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

// Longest file name the file systems take, in bytes of its UTF-8 form.
constexpr qsizetype kMaxFileNameBytes = 255;

// The text in whole characters, with every character that could steer the save panel or misread
// the name replaced: path separators, controls, invisible format characters (a right-to-left
// override turns "gnp.exe" into a name that reads "exe.png"), line and paragraph separators and
// halves of broken surrogate pairs.
QList<uint> safePart(const QString& s)
{
    QList<uint> out;
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = s.at(i);
        uint c = ch.unicode();
        if (ch.isHighSurrogate() && i + 1 < n && s.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(ch, s.at(i + 1));
            ++i;
        } else if (ch.isSurrogate()) {
            out.append(u'_');
            continue;
        }
        // Looked up by whole code point, so format characters beyond the 16-bit range are caught
        // too.
        switch (QChar::category(char32_t(c))) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Other_Surrogate:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            c = u'_';
            break;
        default:
            if (c == u'/' || c == u'\\')
                c = u'_';
        }
        // One entry per code point, so cutting entries off the end can't split a surrogate pair.
        out.append(c);
    }
    return out;
}

qsizetype utf8Bytes(uint c)
{
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

qsizetype utf8Bytes(const QList<uint>& chars)
{
    qsizetype n = 0;
    for (uint c : chars)
        n += utf8Bytes(c);
    return n;
}

// Drops whole characters from the end until the text takes at most `budget` bytes.
void cutToBytes(QList<uint>& chars, qsizetype budget)
{
    // A budget of zero or less empties the list.
    qsizetype n = utf8Bytes(chars);
    while (!chars.isEmpty() && n > budget) {
        n -= utf8Bytes(chars.last());
        chars.removeLast();
    }
}

} // namespace

QString chartExportFileName(const QString& name, const QString& code, const QDate& date)
{
    QList<uint> namePart = safePart(name);
    QList<uint> codePart = safePart(code);
    // With a four-digit year the tail takes 15 bytes, which leaves 255 - 1 - 15 = 239 for name and
    // code; the 1 is the underscore between them.
    const QString tail = QLatin1Char('_') + date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".png");
    // The name gives way first, then the code, so the date and the extension always stay.
    const qsizetype room = kMaxFileNameBytes - 1 - tail.toUtf8().size();
    // A 6-byte code leaves the name 233 bytes, or 77 characters of three bytes. A code above 239
    // bytes brings the name's budget to 0, and only then does the next line shorten the code.
    cutToBytes(namePart, std::max<qsizetype>(0, room - utf8Bytes(codePart)));
    cutToBytes(codePart, room - utf8Bytes(namePart));
    const auto text = [](const QList<uint>& chars) {
        return QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()), chars.size());
    };
    QString file = text(namePart) + QLatin1Char('_') + text(codePart) + tail;
    // A name of dots alone would read as a folder.
    if (file.startsWith(QLatin1Char('.')))
        file.replace(0, 1, QLatin1Char('_'));
    return file;
}

QImage renderChartExportImage(QWidget* boundary, const QString& code, const QString& name)
{
    // If the widget is gone, the chart stays null and the output has zero width, hence is a null
    // image that encodes to no bytes; exportChartPng reports that.
    QPointer<QWidget> guard(boundary);
    QImage chart;
    if (guard) {
        QPixmap pm(guard->size() * 4);
        // The ratio makes the widget paint at four times its logical size; without it, it would
        // fill only a quarter of each side.
        pm.setDevicePixelRatio(4);
        pm.fill(Qt::transparent);
        guard->render(&pm, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
        chart = pm.toImage();
    }
    // The export is twice the logical size, half the rendered one: an 800 × 500 widget is rendered
    // at 3200 × 2000 and gives a 1600 × 1128 image, header included.
    const int wc = chart.width() * 2 / 4;
    const int hc = chart.height() * 2 / 4;
    QImage out(wc, hc + kHeader, QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(1);
    QColor fill = Qt::black;
    if (guard) {
        const ThemeTokens& t = ThemeTokens::current();
        fill = t.cardColor;
        // A translucent card colour is flattened over the page, so the file has no see-through header.
        if (fill.alpha() < 255) {
            QImage one(1, 1, QImage::Format_ARGB32_Premultiplied);
            one.fill(t.pageBackground);
            QPainter mix(&one);
            mix.fillRect(0, 0, 1, 1, fill);
            mix.end();
            fill = one.pixelColor(0, 0);
        }
    }
    out.fill(fill);
    // Luminance is linear, so a middle grey of 128 comes to about 0.22 and still counts as dark.
    const bool light = relativeLuminance(fill) >= 0.5;
    // The literals are AARRGGBB; fromRgba keeps their alpha, which the plain QRgb constructor
    // would drop.
    const QColor title = QColor::fromRgba(light ? 0xDD000000 : 0xFFFFFFFF);
    const QColor codeColor = QColor::fromRgba(light ? 0x73000000 : 0x8AFFFFFF);
    const QColor separator = QColor::fromRgba(light ? 0x1F000000 : 0x1AFFFFFF);

    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The clip holds for the hatching only; left in place, it would cut off everything below the
    // header.
    p.save();
    p.setClipRect(QRect(0, 0, wc, kHeader));
    QColor hatch = title;
    hatch.setAlphaF(title.alphaF() * 0.05f);
    p.setPen(QPen(hatch, 1));
    // Starts one header height left of the image, as the lines slope at 45 degrees and the bottom
    // left corner would otherwise stay bare.
    for (int g = -kHeader; g < wc; g += 24)
        p.drawLine(QPointF(g, 0), QPointF(g + kHeader, kHeader));
    p.restore();

    const QFont titleFont = chartUiFont(48, 700);
    const QFontMetricsF tm(titleFont);
    const QString shownName = localizeName(name);
    // Also positions the code, which starts 24 px after the title.
    const double titleWidth = shownName.isEmpty() ? 0 : tm.horizontalAdvance(shownName);
    p.setFont(titleFont);
    p.setPen(title);
    if (!shownName.isEmpty())
        p.drawText(QPointF(40, (kHeader - tm.height()) / 2 + tm.ascent()), shownName);
    QFont codeFont(QStringLiteral("monospace"));
    codeFont.setStyleHint(QFont::Monospace);
    codeFont.setPixelSize(36);
    codeFont.setWeight(QFont::Medium);
    const QFontMetricsF cm(codeFont);
    p.setFont(codeFont);
    p.setPen(codeColor);
    p.drawText(QPointF(40 + titleWidth + 24, (kHeader - cm.height()) / 2 + 4 + cm.ascent()), code);
    p.setPen(QPen(separator, 1));
    // The half pixel centres the pen on one row; at a whole coordinate antialiasing would spread
    // it over two.
    p.drawLine(QPointF(0, kHeader + 0.5), QPointF(wc, kHeader + 0.5));
    if (!chart.isNull()) {
        // The chart is scaled down 2:1 here, and smoothing blends the pixels instead of dropping
        // some.
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        chart.setDevicePixelRatio(1);
        p.drawImage(QRectF(0, kHeader, wc, hc), chart);
    }
    p.end();
    return out;
}

void exportChartPng(QWidget* boundary, const QDate& date, const QString& code, const QString& name)
{
    QPointer<QWidget> guard(boundary);
    if (!guard || !guard->isVisible()) {
        showErrorToast(localizeText(QStringLiteral("导出失败：无法获取图表")));
        return;
    }
    SaveFileRequest request;
    request.suggestedName = chartExportFileName(name, code, date);
    request.filters = {FileTypeFilter{localizeText(QStringLiteral("PNG图片")), {QStringLiteral("*.png")}}};
    const std::optional<QString> path = FileSelector::current().saveFileLocation(request, guard ? guard->window() : nullptr);
    // No path or an empty one ends the export silently, before anything is rendered.
    if (!path || path->isEmpty())
        return;
    showInfoToast(localizeText(QStringLiteral("正在生成图片...")));
    QImage image = renderChartExportImage(guard, code, name);
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    // Frees the pixels, four bytes each, before the file is written.
    image = QImage();
    if (bytes.isEmpty()) {
        showErrorToast(localizeText(QStringLiteral("导出失败：无法生成图片")));
        return;
    }
    QSaveFile file(*path);
    // QSaveFile replaces the target only on commit, so a failed open or short write leaves an
    // existing file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        showErrorToast(localizeText(QStringLiteral("导出失败：") + file.errorString()));
        return;
    }
    showInfoToast(localizeText(QStringLiteral("已保存到: ") + *path));
}

} // namespace tavo
