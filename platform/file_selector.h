#pragma once
// Save panels and file pickers.
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace tavo {

struct FileTypeFilter {
    QString label;          // shown in the panel, e.g. "PNG 图片"
    QStringList patterns;   // e.g. {"*.png"}
};

struct SaveFileRequest {
    QString title;
    QString suggestedName;
    QString initialDirectory;   // empty: the pictures or home folder
    QList<FileTypeFilter> filters;
};

struct OpenFilesRequest {
    QString title;
    QString initialDirectory;
    QList<FileTypeFilter> filters;
    bool multiple = false;
    // With multiple: at most this many files come back (the first ones chosen); 0: no limit.
    int maxCount = 0;
};

class FileSelector {
public:
    virtual ~FileSelector() = default;
    // The chosen path, or nothing when the user cancelled. Modal to parent.
    virtual std::optional<QString> saveFileLocation(const SaveFileRequest& request, QWidget* parent = nullptr) = 0;
    // The chosen files; empty when cancelled.
    virtual QStringList openFiles(const OpenFilesRequest& request, QWidget* parent = nullptr) = 0;

    // The registered selector, or one that always cancels.
    static FileSelector& current();
};

class QtFileSelector : public FileSelector {
public:
    std::optional<QString> saveFileLocation(const SaveFileRequest& request, QWidget* parent = nullptr) override;
    QStringList openFiles(const OpenFilesRequest& request, QWidget* parent = nullptr) override;
};

} // namespace tavo
