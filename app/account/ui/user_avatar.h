#pragma once
// The signed-in user's picture: the loader every screen that shows it shares, and the avatar of
// the account centre (the picture in a rounded square, or an emblem while there is none).
#include "base/refresh_hub.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

class QNetworkAccessManager;
class QNetworkReply;
class QPainter;
class QPainterPath;

namespace tavo {

// Fetches the picture at a user's avatar address: a plain GET without the session token (the
// picture may live on any host), over http or https only, at most 2 MB and 15 s for the whole
// fetch. The address asked for last wins; a failed fetch leaves no image.
class AvatarImageLoader : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxBytes = 2 * 1024 * 1024;
    // For the whole fetch, not only between bytes.
    static constexpr int kTimeoutMs = 15000;

    explicit AvatarImageLoader(QObject* parent = nullptr);

    // Nothing happens for the address asked for last; another drops the image and fetches anew.
    void load(const QString& url);
    QString url() const { return m_url; }
    const QImage& image() const { return m_image; }

Q_SIGNALS:
    void imageChanged();

private:
    QString m_url;
    QImage m_image;
    QNetworkAccessManager* m_net = nullptr;
    QPointer<QNetworkReply> m_reply;
};

// The ground of an avatar inside its outline: the picture scaled to cover the box (its centred
// square), or the scheme's gradient when there is none (then false, and the caller draws its
// emblem or letter on it).
bool paintAvatarGround(QPainter& p, const QRectF& box, const QPainterPath& outline, const QImage& picture);

// The avatar at a given size: the current record's picture scaled to cover a square whose corners
// are rounded by 30 % of its size, with a thin white edge; the person emblem on the scheme's
// gradient while there is no picture (no address, or the fetch failed).
class UserAvatar : public QWidget, public Refreshable {
    Q_OBJECT
public:
    explicit UserAvatar(int size, QWidget* parent = nullptr);

    bool showsPicture() const { return !m_loader->image().isNull(); }
    QString avatarUrl() const { return m_loader->url(); }

    void refresh() override;
    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_size;
    AvatarImageLoader* m_loader;
};

} // namespace tavo
