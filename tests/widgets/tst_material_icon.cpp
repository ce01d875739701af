/*
 * Checks icons that are looked up by name in a sorted table of code points, drawn as glyphs of a
 * font built into the app, and handed out as pixmaps and QIcons. Most drawing tests paint on a
 * transparent image and judge the ink by its alpha: the box around it, its strongest value, or the
 * whole picture against another. The tests build on each other, from the font and the table
 * through single glyphs to pixmaps, icons and a button. Pixmaps are kept in the process-wide
 * QPixmapCache, which is emptied before each test so that none sees another's drawings.
 */
#include "widgets/ui/material_icon.h"
#include "theme/theme_palette.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QPushButton>
#include <QtTest>

using namespace tavo;

namespace {

// A new QImage holds undefined pixels. Filling it with transparent makes every alpha above 0 the
// work of the test's own painting.
QImage blankImage(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// The box around every pixel with some ink.
QRect inkBounds(const QImage& image)
{
    // Starts as a null rectangle, and uniting that with a pixel gives the pixel alone. Without ink
    // it stays null, which callers test with isEmpty(). The limit of 40 keeps faint antialiased
    // edges from widening the box.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 40)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

int maxAlpha(const QImage& image)
{
    int most = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            most = qMax(most, qAlpha(image.pixel(x, y)));
    return most;
}

// Draws a code point straight from the font, without the name table, so it also works for codes
// that have no name. Size, image format and colour match those in everyNameDrawsItsGlyph(), which
// compares the images pixel by pixel.
QImage glyphImage(char16_t code, int side)
{
    QImage image = blankImage({side, side});
    QPainter painter(&image);
    painter.setFont(materialIconFont(side));
    painter.setPen(Qt::black);
    painter.drawText(QRectF(0, 0, side, side), Qt::AlignCenter, QString(QChar(code)));
    return image;
}

} // namespace

class TstMaterialIcon : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { QPixmapCache::clear(); }
    void fontComesFromTheApp();
    void namesAreFoundByHalves();
    void everyNameDrawsItsGlyph();
    void iconIsCentredInTheBox_data();
    void iconIsCentredInTheBox();
    void pixmapsAreCachedPerKey();
    void iconFollowsSizeScaleAndMode();
    void noIconDrawsNothing();
    void buttonShowsTheIcon();
};

void TstMaterialIcon::fontComesFromTheApp()
{
    // Compiled in, so the app does not depend on where the package put the file; the family it
    // registers, never a fallback font drawing boxes.
    QVERIFY(QFile::exists(QStringLiteral(":/tavo/fonts/MaterialIcons-Regular.ttf")));
    const QFont font = materialIconFont(24);
    // QFontInfo names the family really in use, where the QFont would only repeat the one asked
    // for.
    QCOMPARE(QFontInfo(font).family(), QStringLiteral("Material Icons"));
    QVERIFY(QFontDatabase::families().contains(QStringLiteral("Material Icons")));
}

void TstMaterialIcon::namesAreFoundByHalves()
{
    // The look-up halves the list: it must be sorted and free of repeats.
    const auto& table = material_icons::kCodepoints;
    QVERIFY(std::size(table) > 2000);
    // A strict less-than between neighbours proves both at once: equal names fail as well as
    // misplaced ones.
    for (std::size_t i = 1; i < std::size(table); ++i)
        QVERIFY2(table[i - 1].name < table[i].name, table[i].name.data());
    // Looks up every entry, the first and the last included, where a halving search most easily
    // misses by one.
    for (const auto& entry : table) {
        const auto found = MaterialIconName::find(entry.name);
        QVERIFY2(found && found->codepoint() == entry.code, entry.name.data());
    }
    QVERIFY(!MaterialIconName::find("no_such_icon"));
    // Names kept as text below the widgets: the theme schemes' icons.
    for (ThemeScheme scheme : allThemeSchemes())
        QVERIFY2(MaterialIconName::find(themeSchemeIconName(scheme).toStdString()), qPrintable(themeSchemeIconName(scheme)));
    QVERIFY(!MaterialIconName::find(""));
    QCOMPARE(MaterialIconName("add").codepoint(), u'\xe145');
}

void TstMaterialIcon::everyNameDrawsItsGlyph()
{
    // A code point the font has no icon for: what a missing glyph looks like in this font.
    char16_t unknown = 0xe000;
    // Goes through the whole table, as the entries are sorted by name and not by code.
    auto known = [](char16_t code) {
        for (const auto& entry : material_icons::kCodepoints)
            if (entry.code == code)
                return true;
        return false;
    };
    // Climbs from the start of the private use area to the first code that the table does not
    // list.
    while (known(unknown))
        ++unknown;
    const QImage missing = glyphImage(unknown, 24);

    // Every name of the table, so every name the app writes (each is checked against it while
    // compiling): drawn, not blank, not the missing-glyph shape.
    QStringList blank;
    QStringList boxes;
    for (const auto& entry : material_icons::kCodepoints) {
        QImage image = blankImage({24, 24});
        QPainter painter(&image);
        paintMaterialIcon(painter, QRectF(0, 0, 24, 24), *MaterialIconName::find(entry.name), Qt::black);
        // The painter has to be finished before the image is read and compared.
        painter.end();
        const QString name = QString::fromLatin1(entry.name.data(), qsizetype(entry.name.size()));
        if (inkBounds(image).isEmpty())
            blank << name;
        else if (image == missing)
            boxes << name;
    }
    QVERIFY2(blank.isEmpty(), qPrintable(blank.join(u' ')));
    QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(u' ')));
}

void TstMaterialIcon::iconIsCentredInTheBox_data()
{
    QTest::addColumn<QRectF>("box");
    QTest::addColumn<qreal>("scale");
    QTest::newRow("square") << QRectF(4, 4, 24, 24) << 1.0;
    QTest::newRow("wide box") << QRectF(2, 6, 40, 20) << 1.0;
    QTest::newRow("tall box") << QRectF(8, 0, 18, 36) << 1.0;
    // The painter's scale turns this box into 4, 4, 32, 32 in image pixels, which still fits the
    // 48 × 48 image.
    QTest::newRow("scaled painter") << QRectF(2, 2, 16, 16) << 2.0;
}

void TstMaterialIcon::iconIsCentredInTheBox()
{
    QFETCH(QRectF, box);
    QFETCH(qreal, scale);
    // "stop" is a filled square centred on the icon grid, 12 of its 24 units wide.
    QImage image = blankImage({48, 48});
    QPainter painter(&image);
    painter.scale(scale, scale);
    paintMaterialIcon(painter, box, "stop", Qt::black);
    painter.end();
    const QRectF device(box.topLeft() * scale, box.size() * scale);
    // The icon is a square as large as the shorter side allows: in the 40 × 20 box the side is 20,
    // so the "stop" square should be 10 wide, around the point 22, 16.
    const qreal side = qMin(device.width(), device.height());
    const QRect ink = inkBounds(image);
    QVERIFY(!ink.isEmpty());
    // Antialiasing and whole-pixel bounds can shift the centre by a fraction, hence the margin of
    // one pixel.
    QVERIFY2(qAbs(QRectF(ink).center().x() - device.center().x()) <= 1.0, qPrintable(QString::number(ink.x())));
    QVERIFY2(qAbs(QRectF(ink).center().y() - device.center().y()) <= 1.0, qPrintable(QString::number(ink.y())));
    QVERIFY(qAbs(ink.width() - side / 2) <= 1.5);
    QVERIFY(qAbs(ink.height() - side / 2) <= 1.5);
}

void TstMaterialIcon::pixmapsAreCachedPerKey()
{
    const QPixmap first = materialIconPixmap("psychology", 20, Qt::red, 1.0);
    // Copies of a pixmap share its cacheKey, while a newly drawn one gets another. Equal keys
    // therefore mean that the second call was answered from the cache, and size, colour, name and
    // scale each have to lead to a different entry.
    QCOMPARE(materialIconPixmap("psychology", 20, Qt::red, 1.0).cacheKey(), first.cacheKey());
    QVERIFY(materialIconPixmap("psychology", 20, Qt::blue, 1.0).cacheKey() != first.cacheKey());
    QVERIFY(materialIconPixmap("psychology", 21, Qt::red, 1.0).cacheKey() != first.cacheKey());
    QVERIFY(materialIconPixmap("hub", 20, Qt::red, 1.0).cacheKey() != first.cacheKey());
    const QPixmap sharp = materialIconPixmap("psychology", 20, Qt::red, 2.0);
    QVERIFY(sharp.cacheKey() != first.cacheKey());
    // At a ratio of 2, 20 units take 40 pixels, and the ratio stored in the pixmap brings it back
    // to 20 when it is laid out.
    QCOMPARE(sharp.size(), QSize(40, 40));
    QCOMPARE(sharp.devicePixelRatio(), 2.0);
    QCOMPARE(sharp.deviceIndependentSize(), QSizeF(20, 20));
    // The colour is the ink's: a pure red glyph.
    const QImage image = first.toImage();
    const QRect ink = inkBounds(image);
    const QRgb centre = image.pixel(ink.center());
    // In premultiplied pixels a pure red has as much red as alpha, whatever the coverage, so this
    // holds on an antialiased pixel too.
    QCOMPARE(qRed(centre), qAlpha(centre));
    QCOMPARE(qGreen(centre), 0);
}

void TstMaterialIcon::iconFollowsSizeScaleAndMode()
{
    const QIcon icon = materialIcon("gavel", QColor(20, 20, 20));
    // The icon is drawn for the size and ratio asked for: 18 at a ratio of 2 gives 36 pixels, and
    // the request for 12 below gives exactly 12.
    const QPixmap normal = icon.pixmap(QSize(18, 18), 2.0);
    QCOMPARE(normal.size(), QSize(36, 36));
    QCOMPARE(normal.devicePixelRatio(), 2.0);
    QVERIFY(!inkBounds(normal.toImage()).isEmpty());
    const QPixmap small = icon.pixmap(QSize(12, 12), 1.0);
    QCOMPARE(small.size(), QSize(12, 12));
    const QPixmap disabled = icon.pixmap(QSize(18, 18), 2.0, QIcon::Disabled);
    // Compares the strongest alpha of each, as that comes from the best covered pixels and shows
    // the strength of the colour rather than the shape of the edges.
    QVERIFY(maxAlpha(disabled.toImage()) < maxAlpha(normal.toImage()) / 2);
}

void TstMaterialIcon::noIconDrawsNothing()
{
    QImage image = blankImage({24, 24});
    QPainter painter(&image);
    // A default-made name stands for no icon. Painting it has to leave the image untouched, and an
    // icon made from it has to be null.
    paintMaterialIcon(painter, QRectF(0, 0, 24, 24), MaterialIconName(), Qt::black);
    painter.end();
    QVERIFY(inkBounds(image).isEmpty());
    QVERIFY(materialIcon(MaterialIconName(), Qt::black).isNull());
    QVERIFY(MaterialIconName().isNull());
    QVERIFY(!MaterialIconName("add").isNull());
}

void TstMaterialIcon::buttonShowsTheIcon()
{
    QPushButton button;
    button.setIcon(materialIcon("add", QColor(200, 0, 0)));
    button.setIconSize(QSize(20, 20));
    button.resize(60, 36);
    // grab() renders the button without showing it, so no window has to appear.
    const QImage shown = button.grab().toImage();
    int red = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QColor c = shown.pixelColor(x, y);
            // The limits accept clear red only and leave out the greys of the button and the paler
            // edge pixels. Each hit adds 1.
            red += c.red() > 150 && c.green() < 80 && c.blue() < 80;
        }
    // The plus: two bars of about 2 × 14 pixels.
    QVERIFY2(red > 20, qPrintable(QString::number(red)));
}

// The macro creates the QApplication, without which the fonts, pixmaps and the button could not be
// used.
QTEST_MAIN(TstMaterialIcon)
#include "tst_material_icon.moc"
