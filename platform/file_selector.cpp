/*
 * Shows Qt's file dialogs for saving and opening, after turning a request into a start path and a
 * filter string. current() falls back to a selector that cancels everything, so callers need no
 * null check when none is registered.
 */
#include "platform/file_selector.h"

#include "platform/facilities.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

namespace tavo {

namespace {
class CancellingFileSelector : public FileSelector {
public:
    std::optional<QString> saveFileLocation(const SaveFileRequest&, QWidget*) override { return std::nullopt; }
    QStringList openFiles(const OpenFilesRequest&, QWidget*) override { return {}; }
};

// Builds Qt's filter syntax: patterns are separated by spaces and filters by ";;", as in "PNG
// (*.png);;JPEG (*.jpg *.jpeg)".
QString filterText(const QList<FileTypeFilter>& filters)
{
    QStringList parts;
    for (const auto& f : filters)
        parts << QStringLiteral("%1 (%2)").arg(f.label, f.patterns.join(QLatin1Char(' ')));
    return parts.join(QStringLiteral(";;"));
}

QString startDirectory(const QString& wanted)
{
    // A folder that no longer exists is passed over for the pictures folder, then for home.
    if (!wanted.isEmpty() && QDir(wanted).exists())
        return wanted;
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return QDir(pictures).exists() ? pictures : QDir::homePath();
}
} // namespace

FileSelector& FileSelector::current()
{
    if (auto* s = Facilities::get<FileSelector>())
        return *s;
    static CancellingFileSelector none;
    return none;
}

std::optional<QString> QtFileSelector::saveFileLocation(const SaveFileRequest& request, QWidget* parent)
{
    // Folder and suggested name are joined, so the dialog opens there with the name filled in.
    const QString start = QDir(startDirectory(request.initialDirectory)).filePath(request.suggestedName);
    const QString path = QFileDialog::getSaveFileName(parent, request.title, start, filterText(request.filters));
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

QStringList QtFileSelector::openFiles(const OpenFilesRequest& request, QWidget* parent)
{
    const QString start = startDirectory(request.initialDirectory);
    const QString filter = filterText(request.filters);
    if (request.multiple) {
        QStringList chosen = QFileDialog::getOpenFileNames(parent, request.title, start, filter);
        // The dialog itself cannot limit the count, so the surplus is cut afterwards: 5 chosen
        // with maxCount 3 keeps the first 3.
        if (request.maxCount > 0 && chosen.size() > request.maxCount)
            chosen.erase(chosen.begin() + request.maxCount, chosen.end());
        return chosen;
    }
    const QString one = QFileDialog::getOpenFileName(parent, request.title, start, filter);
    return one.isEmpty() ? QStringList() : QStringList{one};
}

} // namespace tavo
