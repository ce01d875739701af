/*
 * Lays out a row of square picture thumbnails, each with a round remove button, and ends it in an
 * add tile while there is room. Each change of the path list deletes the child widgets and builds
 * them anew, so the index held by a remove button matches the list it was built from. The strip
 * decides nothing itself: clicks leave through the callbacks in the options, and the owner answers
 * by passing a new list to setPaths. A thumbnail asks the shared cache for its image and repaints
 * when the answer comes.
 */
#include "support/ui/staged_screenshot_strip.h"

#include "support/ticket_image_cache.h"
#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/material_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace tavo {

namespace {
constexpr int kRemoveSize = 18;
// 18 / 3 = 6 px: how far the dot sticks out past the thumbnail's top and right edges.
constexpr int kOverhang = kRemoveSize / 3;
constexpr int kGap = 10;

// The small red round "×" that takes a screenshot off the list.
class RemoveDot : public QAbstractButton {
public:
    explicit RemoveDot(QWidget* parent) : QAbstractButton(parent)
    {
        setFixedSize(kRemoveSize, kRemoveSize);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 1.5));
        p.setBrush(isDown() ? QColor(0xD3, 0x2F, 0x2F) : QColor(0xEF, 0x44, 0x44));
        // The inset of 0.75 is half the 1.5 pen, so the white ring lies wholly inside the widget
        // and is not cut at its edge.
        p.drawEllipse(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75));
        paintMaterialIcon(p, QRectF(rect()).adjusted(3, 3, -3, -3), "close", Qt::white);
    }
};

// The dashed "上传截图" tile.
class AddTile : public QAbstractButton, public Refreshable {
public:
    AddTile(int size, QWidget* parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("screenshotAddTile"));
        setFixedSize(size, size);
        setCursor(Qt::PointingHandCursor);
        RefreshHub::instance().add(this, this);
        refresh();
    }
    void refresh() override
    {
        setAccessibleName(localizeText(QStringLiteral("上传截图")));
        update();
    }

protected:
    // paintEvent reads underMouse() itself, so entering and leaving have no state to keep and just
    // ask for a repaint.
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        QPen pen(withOpacity(t.primary, underMouse() ? 0.8 : 0.45), 1.2, Qt::DashLine);
        p.setPen(pen);
        p.setBrush(withOpacity(t.primary, underMouse() ? 0.10 : 0.05));
        p.drawRoundedRect(box, 10, 10);
        const QColor ink = t.primary;
        // The offsets keep icon and label apart: at a size of 68 the box is 66 high, the icon runs
        // from 14.2 to 36.2 and the label starts at about 39.3.
        paintMaterialIcon(p, QRectF(box.center().x() - 11, box.top() + box.height() * 0.2, 22, 22), "add_photo_alternate", ink);
        p.setPen(ink);
        p.setFont(t.bodyFont(11, 500));
        p.drawText(QRectF(box.left(), box.top() + box.height() * 0.58, box.width(), box.height() * 0.3), Qt::AlignCenter,
                   localizeText(QStringLiteral("上传截图")));
    }
};
} // namespace

ScreenshotThumb::ScreenshotThumb(QString source, int size, QWidget* parent)
    : QAbstractButton(parent), m_source(std::move(source)), m_size(size)
{
    setFixedSize(size, size);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // At least two image pixels per logical pixel: a 68 px thumbnail asks for 136 × 136 on a plain
    // screen and for 204 × 204 at a ratio of 3.
    const qreal dpr = std::max<qreal>(2.0, devicePixelRatioF());
    const QSize pixels(int(size * dpr), int(size * dpr));
    QPointer<ScreenshotThumb> self(this);
    // A rebuild of the strip may delete the thumbnail before the answer comes, hence the guarded
    // pointer. A null image counts as failure; until the answer, m_image is null and m_failed
    // false, and paintEvent shows just the tinted ground.
    TicketImageCache::instance().load(m_source, pixels, TicketImageCache::Mode::Fill, this, [self](const QImage& image) {
        if (!self)
            return;
        self->m_image = image;
        self->m_failed = image.isNull();
        self->update();
    });
}

void ScreenshotThumb::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = m_size >= 60 ? 10 : 8;
    QPainterPath clip;
    clip.addRoundedRect(box, radius, radius);
    p.fillPath(clip, t.dark ? QColor(255, 255, 255, 16) : QColor(0, 0, 0, 10));
    if (!m_image.isNull()) {
        // The clip applies to the image alone. If it stayed on, the outline drawn along the same
        // path at the end would lose its outer half.
        p.save();
        p.setClipPath(clip);
        p.drawImage(box, m_image);
        p.restore();
    } else if (m_failed) {
        paintMaterialIcon(p, box.adjusted(box.width() * 0.3, box.height() * 0.3, -box.width() * 0.3, -box.height() * 0.3),
                          "broken_image", t.textMuted);
    }
    // Keyboard focus gets the same outline as hovering, since the thumbnail can be reached with
    // Tab.
    p.setPen(QPen(underMouse() || hasFocus() ? withOpacity(t.primary, 0.7) : t.border, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(clip);
}

StagedScreenshotStrip::StagedScreenshotStrip(Options options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options))
{
    // Room above for the "×" that overhangs each thumbnail's corner.
    setFixedHeight(m_options.thumbSize + kOverhang);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    RefreshHub::instance().add(this, this);
    // Runs with an empty list too, so that the add tile is there before the first setPaths.
    rebuild();
}

// The comparison matters because the form passes its list on each update, even after a keystroke.
// Without it, each letter typed would destroy the thumbnails and load them again.
void StagedScreenshotStrip::setPaths(const QStringList& paths)
{
    if (paths == m_paths)
        return;
    m_paths = paths;
    rebuild();
}

QAbstractButton* StagedScreenshotStrip::removeButton(int index) const
{
    return index >= 0 && index < m_removes.size() ? m_removes[index] : nullptr;
}

QAbstractButton* StagedScreenshotStrip::addTile() const
{
    return m_add;
}

void StagedScreenshotStrip::rebuild()
{
    for (QAbstractButton* b : std::as_const(m_removes))
        delete b;
    m_removes.clear();
    for (ScreenshotThumb* th : std::as_const(m_thumbs))
        delete th;
    m_thumbs.clear();
    delete m_add;
    // placeChildren, sizeHint and addTile read this pointer. It has to be null when the row is
    // full and no new tile follows.
    m_add = nullptr;
    for (int i = 0; i < m_paths.size(); ++i) {
        auto* thumb = new ScreenshotThumb(m_paths[i], m_options.thumbSize, this);
        thumb->setObjectName(QStringLiteral("stagedThumb%1").arg(i));
        // Opening works by path, copied into the handler, while removing works by index, which
        // tells two equal paths apart.
        const QString path = m_paths[i];
        connect(thumb, &QAbstractButton::clicked, this, [this, path] {
            if (m_options.onOpen)
                m_options.onOpen(path);
        });
        // A child added to a parent that is already visible stays hidden until it is shown
        // explicitly.
        thumb->show();
        m_thumbs.append(thumb);
        auto* remove = new RemoveDot(this);
        remove->setObjectName(QStringLiteral("stagedRemove%1").arg(i));
        connect(remove, &QAbstractButton::clicked, this, [this, i] {
            if (m_options.onRemove)
                m_options.onRemove(i);
        });
        m_removes.append(remove);
    }
    // With a maxCount of 4, three paths still get the tile and four do not.
    if (m_options.addTile && m_paths.size() < m_options.maxCount) {
        auto* tile = new AddTile(m_options.thumbSize, this);
        connect(tile, &QAbstractButton::clicked, this, [this] {
            if (m_options.onAdd)
                m_options.onAdd();
        });
        tile->show();
        m_add = tile;
    }
    placeChildren();
    refresh();
}

// At size 68 the step is 78: thumbnail 1 sits at x = 78 and ends at 146, its dot starts at 78 + 68
// - 18 + 6 = 134 and ends at 152, 4 px before the next thumbnail. Raising the dot keeps it above
// the picture it overlaps.
void StagedScreenshotStrip::placeChildren()
{
    const int size = m_options.thumbSize;
    for (int i = 0; i < m_thumbs.size(); ++i) {
        m_thumbs[i]->move(i * (size + kGap), kOverhang);
        m_removes[i]->move(i * (size + kGap) + size - kRemoveSize + kOverhang, 0);
        m_removes[i]->raise();
        m_removes[i]->show();
    }
    if (m_add)
        m_add->move(int(m_thumbs.size()) * (size + kGap), kOverhang);
}

// n items have n - 1 gaps, and the last dot needs its overhang: three items of 68 give 3 * 78 - 10
// + 6 = 230. An empty row would come to -4, hence the max with 0.
QSize StagedScreenshotStrip::sizeHint() const
{
    const int n = int(m_thumbs.size()) + (m_add ? 1 : 0);
    return {std::max(0, n * (m_options.thumbSize + kGap) - kGap + kOverhang), m_options.thumbSize + kOverhang};
}

// One index serves both lists, so rebuild must fill m_thumbs and m_removes in step. The add tile
// is left out because it registers with the hub on its own.
void StagedScreenshotStrip::refresh()
{
    for (int i = 0; i < m_removes.size(); ++i) {
        m_removes[i]->setToolTip(localizeText(QStringLiteral("移除")));
        m_removes[i]->setAccessibleName(m_removes[i]->toolTip());
        m_thumbs[i]->setAccessibleName(localizeText(QStringLiteral("查看截图")));
    }
    update();
}

} // namespace tavo
