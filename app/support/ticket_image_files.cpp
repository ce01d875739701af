/*
 * Makes the reduced copies of picked pictures and the temporary folder that can hold them.
 * prepareTicketImage decodes, shrinks and flattens the picture, then names the copy by a hash of
 * what went into it, so a copy that already exists is returned unwritten. ticketImageFolder
 * creates its folder on the first call; when that fails it returns an empty path, for which
 * prepareTicketImage gives nothing.
 */
#include "support/ticket_image_files.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QSaveFile>
#include <QTemporaryDir>
#include <algorithm>
#include <limits>

namespace tavo {

std::optional<QString> prepareTicketImage(const QString& source, const TicketImageLimits& limits, const QString& folder)
{
    if (folder.isEmpty())
        return std::nullopt;
    const QFileInfo info(source);
    if (!info.isFile())
        return std::nullopt;
    QImageReader reader(source);
    reader.setAutoTransform(true);
    const QByteArray format = reader.format().toLower();
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    const int maxW = std::max(1, limits.maxWidth);
    // Without a height limit the width alone decides: 4000x3000 at a maximum width of 1920 becomes
    // 1920x1440.
    const int maxH = limits.maxHeight ? std::max(1, *limits.maxHeight) : std::numeric_limits<int>::max();
    if (image.width() > maxW || image.height() > maxH)
        image = image.scaled(QSize(maxW, maxH), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const bool png = format == "png";
    if (!png && image.hasAlphaChannel()) {
        // JPEG has no transparency: what was see-through becomes white, not black.
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
        painter.end();
        image = flat;
    }
    // The limits are hashed too, so the same picture under another quality or size gets a file of
    // its own.
    const QByteArray stamp = info.absoluteFilePath().toUtf8() + '|' + QByteArray::number(info.size()) + '|'
        + QByteArray::number(info.lastModified().toMSecsSinceEpoch()) + '|' + QByteArray::number(limits.quality) + '|'
        + QByteArray::number(maxW) + '|' + QByteArray::number(limits.maxHeight.value_or(0));
    const QString name = QString::fromLatin1(QCryptographicHash::hash(stamp, QCryptographicHash::Sha256).toHex().left(32))
        + (png ? QStringLiteral(".png") : QStringLiteral(".jpg"));
    const QString target = QDir(folder).filePath(name);
    if (QFileInfo::exists(target))
        return target;
    // QSaveFile puts the file under its name only at commit. A failed write thus leaves no partial
    // copy for the exists check above to return next time.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return std::nullopt;
    if (!image.save(&out, png ? "PNG" : "JPG", png ? -1 : std::clamp(limits.quality, 0, 100)) || !out.commit())
        return std::nullopt;
    return target;
}

QString ticketImageFolder()
{
    // Lives until the process ends; QTemporaryDir removes it then.
    static QTemporaryDir* dir = [] {
        auto* d = new QTemporaryDir(QDir(QDir::tempPath()).filePath(QStringLiteral("tavo-screenshots-XXXXXX")));
        if (d->isValid())
            QFile::setPermissions(d->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return d;
    }();
    // dir is a plain pointer, so nothing would delete it at exit; this object's destructor does,
    // and that removes the folder.
    static struct Remover {
        ~Remover() { delete dir; }
    } remover;
    return dir->isValid() ? dir->path() : QString();
}

} // namespace tavo
