/*
 * Fetches the user's picture over HTTP and paints it as a rounded square, with a gradient and a
 * person icon while there is none. refresh() hands the current address to the loader; the loader
 * drops the old image, starts a fetch and signals when an image came or went, and the widget
 * repaints from what the loader then holds. m_url is the address wanted now, and a reply for
 * another one is thrown away.
 */
#include "account/ui/user_avatar.h"

#include "platform/clock.h"
#include "store/user_data.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/material_icon.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>

namespace tavo {

AvatarImageLoader::AvatarImageLoader(QObject* parent) : QObject(parent) {}

void AvatarImageLoader::load(const QString& url)
{
    // Makes repeated refreshes cheap. An address that failed is not tried again either, until a
    // different one has been passed in between.
    if (url == m_url)
        return;
    // Set before the abort below, which emits finished at once: the old reply's handler must
    // already find its address outdated.
    m_url = url;
    const bool hadImage = !m_image.isNull();
    m_image = QImage();
    if (m_reply)
        m_reply->abort();
    if (hadImage)
        Q_EMIT imageChanged();
    const QUrl address(url);
    const QString scheme = address.scheme().toLower();
    if (url.isEmpty() || !address.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        return;
    if (!m_net)
        m_net = new QNetworkAccessManager(this);
    QNetworkRequest request(address);
    request.setTransferTimeout(kTimeoutMs);
    QNetworkReply* reply = m_net->get(request);
    m_reply = reply;
    // The transfer time-out restarts with every byte, so a server trickling one now and then
    // would hold the fetch open for good: the whole fetch ends after the same time.
    Clock::instance().singleShot(kTimeoutMs, reply, [reply] {
        if (!reply->isFinished())
            reply->abort();
    });
    connect(reply, &QNetworkReply::downloadProgress, this, [reply](qint64 received, qint64) {
        if (received > kMaxBytes)
            reply->abort(); // a picture this large is not an avatar
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, url] {
        // An abort() also ends in finished, so the reply is released here however the fetch went.
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError || url != m_url)
            return;
        QImage image;
        // Reads at most kMaxBytes, whatever arrived; data that is no picture leaves the
        // placeholder.
        if (!image.loadFromData(reply->read(kMaxBytes)))
            return;
        m_image = image;
        Q_EMIT imageChanged();
    });
}

UserAvatar::UserAvatar(int size, QWidget* parent)
    : QWidget(parent), m_size(size), m_loader(new AvatarImageLoader(this))
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TranslucentBackground);
    connect(m_loader, &AvatarImageLoader::imageChanged, this, [this] { update(); });
    RefreshHub::instance().add(this, this);
    refresh();
}

void UserAvatar::refresh()
{
    const auto& user = UserData::currentUser();
    // With no current user the address is empty, which clears the previous user's picture.
    m_loader->load(user ? user->avatarUrl.trimmed() : QString());
    update();
}

bool paintAvatarGround(QPainter& p, const QRectF& box, const QPainterPath& outline, const QImage& picture)
{
    if (picture.isNull()) {
        const ThemeTokens& t = ThemeTokens::current();
        QLinearGradient g(box.topLeft(), box.bottomRight());
        g.setColorAt(0, withOpacity(t.primary, 0.85));
        g.setColorAt(1, t.primary.darker(125));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawPath(outline);
        return false;
    }
    // The largest centred square is used: a 300 by 200 picture gives side 200 and a source
    // starting at (50, 0).
    const int side = std::min(picture.width(), picture.height());
    const QRectF source((picture.width() - side) / 2.0, (picture.height() - side) / 2.0, side, side);
    p.save();
    p.setClipPath(outline);
    p.drawImage(box, picture, source);
    // Removes the clip, so the border painted afterwards along the same outline is not cut by it.
    p.restore();
    return true;
}

void UserAvatar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = m_size * 0.3;
    QPainterPath clip;
    clip.addRoundedRect(box, radius, radius);
    if (!paintAvatarGround(p, box, clip, m_loader->image())) {
        const qreal pad = m_size * 0.2;
        paintMaterialIcon(p, box.adjusted(pad, pad, -pad, -pad), "person", Qt::white);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 51), 1));
    p.drawPath(clip);
}

} // namespace tavo
