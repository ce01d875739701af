/*
 * Turns a picture source and a size into a ready image and answers repeated requests from memory.
 * On a cache miss load queues the caller under the picture's key, and the first caller starts the
 * work: a fetch for a web address, decoding at once for a file. decode runs decodeTicketImage on a
 * pool thread, and every such path ends in deliver, which fills the cache and calls the waiters.
 * m_images and m_waiting have no lock, so the object is to be used from its own thread.
 */
#include "support/ticket_image_cache.h"

#include "net/api_client.h"
#include "platform/clock.h"

#include <QBuffer>
#include <QFile>
#include <QFutureWatcher>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <QtConcurrent>

namespace tavo {

namespace {
bool isWebAddress(const QString& source)
{
    return source.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || source.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}
} // namespace

// Shrinks in up to two steps, while reading and afterwards, then cuts for Fill. An upright
// 4000x3000 picture for Fill at 200x100 is read at 200x150, and the middle 200x100 is cut out
// starting at (0, 25). Fit reads it at 133x100 and cuts nothing.
QImage decodeTicketImage(const QByteArray& bytes, const QString& file, QSize size, TicketImageCache::Mode mode)
{
    QBuffer buffer;
    QImageReader reader;
    if (bytes.isEmpty()) {
        reader.setFileName(file);
    } else {
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        reader.setDevice(&buffer);
    }
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    if (full.isValid() && !full.isEmpty() && size.isValid() && !size.isEmpty()) {
        // Decode no larger than needed (a JPEG reader skips the detail at once).
        const QSize target = full.scaled(size, mode == TicketImageCache::Mode::Fill ? Qt::KeepAspectRatioByExpanding
                                                                                    : Qt::KeepAspectRatio);
        // A target that is not smaller both ways would enlarge the picture or gain nothing, so it
        // is then read at full size.
        if (target.width() < full.width() && target.height() < full.height())
            reader.setScaledSize(target);
    }
    QImage image = reader.read();
    if (image.isNull())
        return {};
    if (mode == TicketImageCache::Mode::Fill && size.isValid() && !size.isEmpty()) {
        const QSize cover = image.size().scaled(size, Qt::KeepAspectRatioByExpanding);
        if (cover.width() < image.width())
            image = image.scaled(cover, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // The cut never exceeds the picture, as copying beyond its edge would add empty pixels:
        // 150x80 for Fill at 200x100 stays 150x80.
        const QSize cut(std::min(image.width(), size.width()), std::min(image.height(), size.height()));
        image = image.copy((image.width() - cut.width()) / 2, (image.height() - cut.height()) / 2, cut.width(), cut.height());
    } else if (size.isValid() && !size.isEmpty() && (image.width() > size.width() || image.height() > size.height())) {
        image = image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    // QPainter draws this format fast, and its four bytes per pixel make the cache cost follow
    // from the size alone.
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

TicketImageCache& TicketImageCache::instance()
{
    // Lives until the process ends.
    static TicketImageCache* cache = new TicketImageCache();
    return *cache;
}

TicketImageCache::TicketImageCache(QObject* parent) : QObject(parent)
{
    m_images.setMaxCost(48 * 1024); // in KiB
}

// Size and mode belong to the key because the stored picture is already scaled and cut:
// "a.png|200x100|f" and "a.png|200x100|i" are two entries.
QString TicketImageCache::keyOf(const QString& source, QSize size, Mode mode)
{
    return QStringLiteral("%1|%2x%3|%4").arg(source).arg(size.width()).arg(size.height()).arg(mode == Mode::Fill ? 'f' : 'i');
}

QImage TicketImageCache::cached(const QString& source, QSize pixelSize, Mode mode) const
{
    const QImage* image = m_images.object(keyOf(source, pixelSize, mode));
    return image ? *image : QImage();
}

void TicketImageCache::clear()
{
    m_images.clear();
}

void TicketImageCache::load(const QString& source, QSize pixelSize, Mode mode, QObject* receiver,
                            std::function<void(const QImage&)> done)
{
    const QString key = keyOf(source, pixelSize, mode);
    if (const QImage* image = m_images.object(key)) {
        if (done)
            done(*image);
        return;
    }
    // Asked before the append, since operator[] creates the entry. A key that is already waiting
    // has its work under way, so the caller just joins it.
    const bool running = m_waiting.contains(key);
    m_waiting[key].append({receiver, std::move(done)});
    if (running)
        return;
    if (source.trimmed().isEmpty()) {
        // Goes through the event loop so that done does not run before load has returned.
        Clock::instance().singleShot(0, this, [this, key] { deliver(key, QImage()); });
        return;
    }
    if (!isWebAddress(source)) {
        decode(key, QByteArray(), source, pixelSize, mode);
        return;
    }
    const QUrl url(source);
    if (!url.isValid()) {
        Clock::instance().singleShot(0, this, [this, key] { deliver(key, QImage()); });
        return;
    }
    if (!m_network)
        m_network = ApiClient::createNetworkManager(this);
    QNetworkRequest request(url);
    request.setTransferTimeout(kTimeoutMs);
    QNetworkReply* reply = m_network->get(request);
    // The transfer time-out restarts with every byte: the whole fetch ends after the same time.
    Clock::instance().singleShot(kTimeoutMs, reply, [reply] {
        if (!reply->isFinished())
            reply->abort();
    });
    // Aborting makes the reply emit finished with an error, so the handler below still answers the
    // waiters, with a null image.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > kMaxDownloadBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, key, pixelSize, mode] {
        reply->deleteLater();
        // A reply without an HTTP status gives 0 and is refused like any status outside 200 to
        // 299.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299) {
            deliver(key, QImage());
            return;
        }
        decode(key, reply->read(kMaxDownloadBytes), QString(), pixelSize, mode);
    });
}

void TicketImageCache::decode(const QString& key, QByteArray bytes, const QString& file, QSize size, Mode mode)
{
    // An empty download ends here; decodeTicketImage would take empty bytes as a request to open
    // the file.
    if (bytes.isEmpty() && file.isEmpty()) {
        deliver(key, QImage());
        return;
    }
    auto* watcher = new QFutureWatcher<QImage>(this);
    // Connected before setFuture, so a decode that finishes quickly is not missed. The slot runs
    // on this object's thread, where the cache may be changed.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, key] {
        watcher->deleteLater();
        deliver(key, watcher->result());
    });
    watcher->setFuture(QtConcurrent::run([bytes = std::move(bytes), file, size, mode] {
        return decodeTicketImage(bytes, file, size, mode);
    }));
}

void TicketImageCache::deliver(const QString& key, const QImage& image)
{
    // Counted in KiB like the maximum: 200x100 pixels take 80000 bytes and cost 78, and the
    // smallest picture costs 1. The cache owns this copy and may drop it at once; the waiters get
    // image itself. A null image is not stored, so a later load tries again.
    if (!image.isNull())
        m_images.insert(key, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes() / 1024));
    // Taken out before the callbacks run, so one that calls load for the same key starts a new
    // list instead of changing this one.
    const QList<Waiter> waiters = m_waiting.take(key);
    for (const Waiter& w : waiters)
        if (w.receiver && w.done)
            w.done(image);
}

} // namespace tavo
