/*
 * Starts a helper program for a web page and reports through done whether the page came up. The
 * marker on standard output, a failed start, an early exit and the time limit compete to answer,
 * and a shared flag lets the first one win. The process has no parent: it deletes itself after a
 * failed start or when it finishes, and takes its timer with it.
 */
#include "platform/web_page_window.h"

#include "platform/facilities.h"
#include "platform/logger.h"

#include <QProcess>
#include <QTimer>
#include <memory>

namespace tavo {

WebPageWindow* WebPageWindow::current()
{
    return Facilities::get<WebPageWindow>();
}

HelperProcessWebPageWindow::HelperProcessWebPageWindow(QString program, QStringList arguments)
    : m_program(std::move(program)), m_arguments(std::move(arguments))
{
}

void HelperProcessWebPageWindow::open(const QUrl& url, const QString& title, bool dark, std::function<void(bool)> done)
{
    // The process lives on its own once the page is up; it is not a child of any widget.
    auto* process = new QProcess;
    // Shared because the handlers below hold copies of the lambda and must see one flag.
    auto answered = std::make_shared<bool>(false);
    auto answer = [done, answered](bool shown) {
        if (std::exchange(*answered, true))
            return;
        if (done)
            done(shown);
    };
    auto* limit = new QTimer(process);
    limit->setSingleShot(true);
    QObject::connect(limit, &QTimer::timeout, process, [process, answer] {
        answer(false);
        // The kill leads to finished, which releases the process.
        process->kill();
    });
    QObject::connect(process, &QProcess::readyReadStandardOutput, process, [process, limit, answer] {
        if (process->readAllStandardOutput().contains(kShownLine)) {
            limit->stop();
            answer(true);
        }
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, answer](QProcess::ProcessError error) {
        // A process that never started emits no finished, so it is released here; after a crash
        // the finished handler does that.
        if (error == QProcess::FailedToStart) {
            Log::error(QStringLiteral("WebView"), QStringLiteral("web page window did not start: ") + process->errorString());
            answer(false);
            process->deleteLater();
        }
    });
    QObject::connect(process, &QProcess::finished, process, [process, answer](int code, QProcess::ExitStatus status) {
        if (status != QProcess::NormalExit || code != 0)
            Log::error(QStringLiteral("WebView"), QStringLiteral("web page window ended early (exit %1)").arg(code));
        answer(false); // no effect once the page was shown
        process->deleteLater();
    });
    process->setProcessChannelMode(QProcess::SeparateChannels);
    // Nothing here reads standard error, so it is discarded rather than buffered.
    process->setStandardErrorFile(QProcess::nullDevice());
    QStringList args = m_arguments;
    args << QStringLiteral("--web-page") << url.toString(QUrl::FullyEncoded) << QStringLiteral("--title") << title;
    if (dark)
        args << QStringLiteral("--dark");
    limit->start(kStartLimitMs);
    process->start(m_program, args);
}

} // namespace tavo
