#pragma once
// What the ticket screens' suites share: the start and end of each test, a fixed app version, a
// file chooser that answers as told, small pictures to pick, and a shot of a window with the
// dialogs open over it.
#include "net/api_client.h"
#include "platform/app_version.h"
#include "platform/file_selector.h"
#include "recording_presenter.h"
#include "store/session.h"
#include "support/ticket_image_cache.h"
#include "tickets/ticket_server_fixture.h"
#include "ui_test_helpers.h"
#include "widgets/ui/barrier_dialog.h"
#include "widgets/ui/overlay_host.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <memory>

namespace tavo::test {

// Each test's start: a fresh client and a recording presenter, the server with the demo account
// signed in (with `phone` when given), a 1440 × 900 host window for the dialogs, the light theme
// and an empty image cache. False when the server cannot listen.
inline bool startTicketScreens(QObject* context, TicketServerFixture& server, std::shared_ptr<RecordingPresenter>& presenter,
                               std::unique_ptr<QWidget>& host, const QString& phone = {})
{
    ApiClient::instance().resetForTests();
    presenter = RecordingPresenter::install();
    if (!server.start(context))
        return false;
    UserInfo user;
    user.id = server.demoId;
    if (!phone.isEmpty())
        user.phone = phone;
    Session::setCurrentUser(user);
    host = std::make_unique<QWidget>();
    host->resize(1440, 900);
    host->show();
    setOverlayHostWindow(host.get());
    setTestTheme(false);
    TicketImageCache::instance().clear();
    return true;
}

// Each test's end: the dialogs, the host window, the server and the session gone.
inline void endTicketScreens(TicketServerFixture& server, std::unique_ptr<QWidget>& host)
{
    deleteTopLevel<BarrierDialog>();
    setOverlayHostWindow(nullptr);
    host.reset();
    server.dev.reset();
    Session::setToken(QString());
    Session::setCurrentUser(std::nullopt);
    RecordingPresenter::uninstall();
}

class FixedAppVersion : public AppVersion {
public:
    QString version() const override { return QStringLiteral("1.2.0"); }
    QString buildNumber() const override { return QStringLiteral("34"); }
};

// The file chooser: answers with the files set for the next call and records what it was asked.
class ScriptedFileSelector : public FileSelector {
public:
    QList<OpenFilesRequest> asked;
    QList<QStringList> answers;
    std::optional<QString> saveFileLocation(const SaveFileRequest&, QWidget*) override { return std::nullopt; }
    QStringList openFiles(const OpenFilesRequest& r, QWidget*) override
    {
        asked << r;
        return answers.isEmpty() ? QStringList() : answers.takeFirst();
    }
};

// A picture of one colour with a white bar, written as the path's format; the path, or empty.
inline QString writePicture(const QString& path, const QColor& color, QSize size = QSize(640, 400))
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(color);
    QPainter p(&img);
    p.fillRect(QRect(20, 20, size.width() / 2, 40), Qt::white);
    p.end();
    return img.save(path) ? path : QString();
}

// The host window with the dialogs shown over it, as a user sees them, saved as a screenshot.
inline QString saveComposed(QWidget* host, const QString& name)
{
    QImage img = host->grab().toImage();
    QPainter p(&img);
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* d = qobject_cast<BarrierDialog*>(w);
        if (!d || !d->isVisible())
            continue;
        p.drawPixmap(host->mapFromGlobal(d->mapToGlobal(QPoint(0, 0))), d->grab());
    }
    p.end();
    const QString path = screenshotPath(name);
    img.save(path);
    return path;
}

} // namespace tavo::test
