/*
 * The chooser call hands back its list on the calling thread; a pool thread then makes the staged
 * copies, and a future watcher carries the outcome to done.
 */
#include "support/ui/ticket_image_picker.h"

#include "platform/file_selector.h"
#include "text/localization.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QtConcurrent>

namespace tavo {

void pickTicketImages(QWidget* parent, const TicketImagePick& pick, QObject* receiver,
                      std::function<void(std::optional<QStringList>)> done)
{
    OpenFilesRequest request;
    request.title = localizeText(QStringLiteral("选择截图"));
    request.filters = {{localizeText(QStringLiteral("图片")),
                        {QStringLiteral("*.png"), QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"), QStringLiteral("*.webp"),
                         QStringLiteral("*.gif"), QStringLiteral("*.bmp")}}};
    request.multiple = pick.multiple;
    // A single pick is capped at one; a multiple pick with maxCount 0 still asks for one.
    request.maxCount = pick.multiple ? std::max(1, pick.maxCount) : 1;
    QStringList chosen = FileSelector::current().openFiles(request, parent);
    // The cap is applied again to the answer: six files against a maxCount of 4 keep the first
    // four.
    if (chosen.size() > request.maxCount)
        chosen.erase(chosen.begin() + request.maxCount, chosen.end());
    QPointer<QObject> guard(receiver);
    if (chosen.isEmpty()) {
        if (guard && done)
            done(QStringList());
        return;
    }
    // The watcher has no parent, so its finished handler frees it; the handler is connected before
    // the future is set so that no quick finish is missed.
    auto* watcher = new QFutureWatcher<std::optional<QStringList>>();
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, guard, done] {
        watcher->deleteLater();
        if (guard && done)
            done(watcher->result());
    });
    const TicketImageLimits limits = pick.limits;
    const QString folder = ticketImageFolder();
    watcher->setFuture(QtConcurrent::run([chosen, limits, folder]() -> std::optional<QStringList> {
        QStringList staged;
        // Failed files are skipped: three chosen with one unreadable give two copies.
        for (const QString& source : chosen)
            if (const auto copy = prepareTicketImage(source, limits, folder))
                staged << *copy;
        if (staged.isEmpty())
            return std::nullopt;
        return staged;
    }));
}

} // namespace tavo
