/*
 * Collects the text widgets paint by rendering them into a device whose engine keeps strings and
 * drops the drawing. collect() walks the visible widget tree and renders each widget alone, so a
 * text is filed under the widget that painted it. textsWithSimplifiedOnlyUnits() then filters that
 * list through a character set built once from the conversion tables.
 */
#include "visible_text.h"

#include "platform/chinese_tables.h"

#include <QLineEdit>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace tavo::test {

namespace {

// Records the text of every text item drawn and draws nothing.
class TextRecordingEngine : public QPaintEngine {
public:
    // Claims every feature, so that QPainter need not emulate missing ones, which could turn text
    // into other drawing.
    TextRecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    QStringList texts;

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    Type type() const override { return QPaintEngine::User; }
    void drawTextItem(const QPointF&, const QTextItem& item) override
    {
        // Blank items are dropped, but the others are kept untrimmed.
        if (!item.text().trimmed().isEmpty())
            texts << item.text();
    }
    // This and the overrides below are empty on purpose: shapes and images hold no text to record.
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    void drawLines(const QLineF*, int) override {}
    void drawLines(const QLine*, int) override {}
    void drawRects(const QRectF*, int) override {}
    void drawRects(const QRect*, int) override {}
    void drawPoints(const QPointF*, int) override {}
    void drawPoints(const QPoint*, int) override {}
    void drawEllipse(const QRectF&) override {}
    void drawEllipse(const QRect&) override {}
};

// A large page at 96 dpi that paints through the recording engine.
class TextRecordingDevice : public QPaintDevice {
public:
    TextRecordingEngine engine;

    // paintEngine() is const, yet painting must add to the engine's list, hence the cast.
    QPaintEngine* paintEngine() const override { return const_cast<TextRecordingEngine*>(&engine); }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
        case PdmHeight:
            return 8000;
        case PdmWidthMM:
        case PdmHeightMM:
            // Keeps millimetres in step with 96 dpi: 8000 pixels * 25.4 / 96, in whole numbers
            // 2116.
            return 8000 * 254 / 960;
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // The ratio 1 in the fixed-point form Qt expects for this metric.
            return int(devicePixelRatioFScale());
        }
        return 0;
    }
};

QString widgetName(const QWidget* w)
{
    QString name = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        name += QLatin1Char('#') + w->objectName();
    return name;
}

// A field the user types into, while it holds what was typed.
bool holdsTypedText(const QWidget* w)
{
    // A read-only field counts as painted text, since the user did not type it.
    if (auto* line = qobject_cast<const QLineEdit*>(w))
        return !line->isReadOnly() && !line->text().isEmpty();
    // A multi-line edit paints its text on its viewport, a child widget, so the parents must be
    // searched for the edit itself.
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        if (auto* edit = qobject_cast<const QTextEdit*>(p))
            return !edit->isReadOnly() && !edit->toPlainText().isEmpty();
        if (auto* plain = qobject_cast<const QPlainTextEdit*>(p))
            return !plain->isReadOnly() && !plain->toPlainText().isEmpty();
    }
    return false;
}

void collect(QWidget* w, QList<PaintedText>& out)
{
    // Ends the walk for the whole subtree; children of a hidden widget are not visible either.
    if (!w->isVisible())
        return;
    if (!holdsTypedText(w) && w->width() > 0 && w->height() > 0) {
        TextRecordingDevice device;
        // Empty flags leave out DrawChildren. With it, a child's text would be recorded once for
        // each ancestor as well as for the child.
        w->render(&device, QPoint(), QRegion(), QWidget::RenderFlags());
        for (const QString& t : std::as_const(device.engine.texts))
            out.append({widgetName(w), t});
    }
    // Also reached for a skipped text field, whose children are judged on their own. Child dialogs
    // and popups are windows and stay out.
    for (QObject* child : w->children())
        if (auto* cw = qobject_cast<QWidget*>(child); cw && !cw->isWindow())
            collect(cw, out);
}

} // namespace

QList<PaintedText> paintedTexts(QWidget* root)
{
    QList<PaintedText> out;
    if (root)
        collect(root, out);
    return out;
}

const QSet<char16_t>& simplifiedOnlyUnits()
{
    static const QSet<char16_t> units = [] {
        const ChineseTables& tables = ChineseTables::get();
        const std::vector<bool> used = tables.traditionalUnits();
        QSet<char16_t> out;
        // A unit goes in when the table changes it and no traditional form uses it. One that fails
        // the second test may rightly appear in traditional text, so finding it would prove
        // nothing.
        for (int u = ChineseTables::kFirstUnit; u <= ChineseTables::kLastUnit; ++u)
            if (tables.traditionalOf(char16_t(u)) != u && !used[size_t(u)])
                out.insert(char16_t(u));
        return out;
    }();
    return units;
}

QStringList textsWithSimplifiedOnlyUnits(QWidget* root)
{
    const QSet<char16_t>& units = simplifiedOnlyUnits();
    QStringList out;
    for (const PaintedText& p : paintedTexts(root)) {
        const bool simplified = std::any_of(p.text.cbegin(), p.text.cend(), [&](QChar c) { return units.contains(c.unicode()); });
        // The same text from the same widget name is listed once, in the order first painted.
        if (simplified && !out.contains(p.widget + QStringLiteral(": ") + p.text))
            out << p.widget + QStringLiteral(": ") + p.text;
    }
    return out;
}

} // namespace tavo::test
