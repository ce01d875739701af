#pragma once
// The pictures of the support screens (staged screenshots, attachment thumbnails, the preview),
// fetched and decoded off the UI thread and kept in a small cache. A source is a local file or an
// http(s) address; addresses are fetched without the user's token. Requests for the same picture
// at the same size while one is under way share it.
#include <QCache>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <functional>

class QNetworkAccessManager;

namespace tavo {

class TicketImageCache : public QObject {
    Q_OBJECT
public:
    // Fill: covers the size, cut to it from the middle (thumbnails). Fit: inside the size.
    enum class Mode { Fill, Fit };

    static constexpr qint64 kMaxDownloadBytes = 10 * 1024 * 1024;
    static constexpr int kTimeoutMs = 20000;

    static TicketImageCache& instance();

    // done gets the picture in device pixels (null when it cannot be had); it runs later, on the
    // UI thread, unless receiver is gone. A picture in the cache comes at once, before this returns.
    void load(const QString& source, QSize pixelSize, Mode mode, QObject* receiver, std::function<void(const QImage&)> done);
    // What the cache holds now; null when nothing.
    QImage cached(const QString& source, QSize pixelSize, Mode mode) const;

    // Forgets every picture (tests).
    void clear();

private:
    explicit TicketImageCache(QObject* parent = nullptr);
    struct Waiter {
        QPointer<QObject> receiver;
        std::function<void(const QImage&)> done;
    };
    static QString keyOf(const QString& source, QSize size, Mode mode);
    void decode(const QString& key, QByteArray bytes, const QString& file, QSize size, Mode mode);
    void deliver(const QString& key, const QImage& image);

    QCache<QString, QImage> m_images;
    QHash<QString, QList<Waiter>> m_waiting;
    QNetworkAccessManager* m_network = nullptr;
};

// Decodes image bytes (or the file, when bytes are empty) scaled for the mode: never larger than
// it needs to be, never enlarged. Null when unreadable. Safe on any thread.
QImage decodeTicketImage(const QByteArray& bytes, const QString& file, QSize size, TicketImageCache::Mode mode);

} // namespace tavo
