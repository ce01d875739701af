/*
 * Turns SIGTERM and SIGINT into a Qt signal by way of a non-blocking pipe. install() makes the
 * pipe, builds the object whose notifier watches the read end, and only then points the handlers
 * at it. onSignal() writes one byte, and readPipe() picks it up from the event loop. The pipe
 * belongs to the process and stays open when the object is destroyed, so a later install() uses it
 * again.
 */
#include "platform/termination_signals.h"

#include "platform/logger.h"

#include <QSocketNotifier>
#include <cerrno>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace tavo {

namespace {

constexpr int kHandled[] = {SIGTERM, SIGINT};
int g_pipe[2] = {-1, -1};
TerminationSignals* g_installed = nullptr;

void onSignal(int signal)
{
    // write() may change errno, which the interrupted code could be about to read.
    const int saved = errno;
    const char byte = char(signal);
    // Async-signal-safe; a full pipe already holds a signal to handle.
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

void setHandler(int signal, void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, nullptr);
}

} // namespace

TerminationSignals* TerminationSignals::install(QObject* parent)
{
    if (g_installed)
        return nullptr;
    if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        Log::warning(QStringLiteral("Signals"), QStringLiteral("pipe2 failed: ") + QString::fromLocal8Bit(strerror(errno)));
        g_pipe[0] = g_pipe[1] = -1;
        return nullptr;
    }
    auto* installed = new TerminationSignals(parent);
    for (int s : kHandled)
        setHandler(s, onSignal);
    return installed;
}

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent)
{
    g_installed = this;
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPipe);
}

TerminationSignals::~TerminationSignals()
{
    for (int s : kHandled)
        setHandler(s, SIG_DFL);
    g_installed = nullptr;
}

void TerminationSignals::readPipe()
{
    char bytes[16];
    // Takes up to 16 queued signals at once but reports the first: bytes 2 and 15 give
    // received(2).
    const ssize_t n = ::read(g_pipe[0], bytes, sizeof bytes);
    if (n <= 0)
        return;
    // The quit may wait on the event loop (a dialog, a save); a second signal ends the program.
    for (int s : kHandled)
        setHandler(s, SIG_DFL);
    Q_EMIT received(int(bytes[0]));
}

} // namespace tavo
