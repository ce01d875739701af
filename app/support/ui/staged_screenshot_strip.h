#pragma once
// A row of staged screenshots (local files) as square thumbnails, each with a small red round
// "×" on its top-right corner that removes it; a tap on a thumbnail opens it. The form's strip
// ends in an "add" tile while there is room for more.
#include "base/refresh_hub.h"

#include <QAbstractButton>
#include <QImage>
#include <QList>
#include <QStringList>
#include <QWidget>
#include <functional>

namespace tavo {

// One thumbnail of a local file or an address, cut square from the middle; a broken-image icon
// when it cannot be loaded. A click opens it.
class ScreenshotThumb : public QAbstractButton {
    Q_OBJECT
public:
    ScreenshotThumb(QString source, int size, QWidget* parent = nullptr);
    const QString& source() const { return m_source; }
    bool isLoaded() const { return !m_image.isNull(); }
    bool hasFailed() const { return m_failed; }
    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_source;
    int m_size;
    QImage m_image;
    bool m_failed = false;
};

class StagedScreenshotStrip : public QWidget, public Refreshable {
    Q_OBJECT
public:
    struct Options {
        int thumbSize = 68;
        int maxCount = 4;
        // The "add" tile after the thumbnails while fewer than maxCount are staged.
        bool addTile = false;
        std::function<void()> onAdd;
        std::function<void(int index)> onRemove;
        std::function<void(const QString& path)> onOpen;
    };
    explicit StagedScreenshotStrip(Options options, QWidget* parent = nullptr);

    void setPaths(const QStringList& paths);
    const QStringList& paths() const { return m_paths; }
    QList<ScreenshotThumb*> thumbs() const { return m_thumbs; }
    QAbstractButton* removeButton(int index) const;
    // Null while the tile is not shown.
    QAbstractButton* addTile() const;

    void refresh() override;
    QSize sizeHint() const override;

private:
    void rebuild();
    void placeChildren();

    Options m_options;
    QStringList m_paths;
    QList<ScreenshotThumb*> m_thumbs;
    QList<QAbstractButton*> m_removes;
    QAbstractButton* m_add = nullptr;
};

} // namespace tavo
