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

constexpr int kHeader = 128;

double channel(double c)
{
    c /= 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double relativeLuminance(const QColor& c)
{
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

QString safePart(QString s)
{
    for (QChar& ch : s)
        if (ch == QLatin1Char('/') || ch == QLatin1Char('\\') || ch.category() == QChar::Other_Control)
            ch = QLatin1Char('_');
    return s;
}

} // namespace

QString chartExportFileName(const QString& name, const QString& code, const QDate& date)
{
    QString file = safePart(name) + QLatin1Char('_') + safePart(code) + QLatin1Char('_')
        + date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".png");
    // A name of dots alone would read as a folder.
    if (file.startsWith(QLatin1Char('.')))
        file.replace(0, 1, QLatin1Char('_'));
    return file;
}

QImage renderChartExportImage(QWidget* boundary, const QString& code, const QString& name)
{
    QPointer<QWidget> guard(boundary);
    QImage chart;
    if (guard) {
        QPixmap pm(guard->size() * 4);
        pm.setDevicePixelRatio(4);
        pm.fill(Qt::transparent);
        guard->render(&pm, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
        chart = pm.toImage();
    }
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
    const bool light = relativeLuminance(fill) >= 0.5;
    const QColor title = QColor::fromRgba(light ? 0xDD000000 : 0xFFFFFFFF);
    const QColor codeColor = QColor::fromRgba(light ? 0x73000000 : 0x8AFFFFFF);
    const QColor separator = QColor::fromRgba(light ? 0x1F000000 : 0x1AFFFFFF);

    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.save();
    p.setClipRect(QRect(0, 0, wc, kHeader));
    QColor hatch = title;
    hatch.setAlphaF(title.alphaF() * 0.05f);
    p.setPen(QPen(hatch, 1));
    for (int g = -kHeader; g < wc; g += 24)
        p.drawLine(QPointF(g, 0), QPointF(g + kHeader, kHeader));
    p.restore();

    const QFont titleFont = chartUiFont(48, 700);
    const QFontMetricsF tm(titleFont);
    const double titleWidth = name.isEmpty() ? 0 : tm.horizontalAdvance(name);
    p.setFont(titleFont);
    p.setPen(title);
    if (!name.isEmpty())
        p.drawText(QPointF(40, (kHeader - tm.height()) / 2 + tm.ascent()), name);
    QFont codeFont(QStringLiteral("monospace"));
    codeFont.setStyleHint(QFont::Monospace);
    codeFont.setPixelSize(36);
    codeFont.setWeight(QFont::Medium);
    const QFontMetricsF cm(codeFont);
    p.setFont(codeFont);
    p.setPen(codeColor);
    p.drawText(QPointF(40 + titleWidth + 24, (kHeader - cm.height()) / 2 + 4 + cm.ascent()), code);
    p.setPen(QPen(separator, 1));
    p.drawLine(QPointF(0, kHeader + 0.5), QPointF(wc, kHeader + 0.5));
    if (!chart.isNull()) {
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
    image = QImage();
    if (bytes.isEmpty()) {
        showErrorToast(localizeText(QStringLiteral("导出失败：无法生成图片")));
        return;
    }
    QSaveFile file(*path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        showErrorToast(localizeText(QStringLiteral("导出失败：") + file.errorString()));
        return;
    }
    showInfoToast(localizeText(QStringLiteral("已保存到: ") + *path));
}

} // namespace tavo
