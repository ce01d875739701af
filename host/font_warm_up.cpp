#include "host/font_warm_up.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <fontconfig/fontconfig.h>

namespace tavo {

FontWarmUp::FontWarmUp() : m_thread([this] { run(); }) {}

FontWarmUp::~FontWarmUp()
{
    {
        std::lock_guard lock(m_mutex);
        m_cancelled = true;
    }
    m_changed.notify_all();
    wait();
}

void FontWarmUp::applicationCreated()
{
    {
        std::lock_guard lock(m_mutex);
        m_application = true;
    }
    m_changed.notify_all();
}

void FontWarmUp::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

void FontWarmUp::waitForConfiguration()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_configured; });
}

bool FontWarmUp::configurationRead() const
{
    std::lock_guard lock(m_mutex);
    return m_configured;
}

bool FontWarmUp::databaseFilled() const
{
    std::lock_guard lock(m_mutex);
    return m_filled;
}

void FontWarmUp::run()
{
    // Fontconfig builds its configuration once per process, safely from any thread.
    FcInit();
    std::unique_lock lock(m_mutex);
    m_configured = true;
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return m_application || m_cancelled; });
    if (!m_application || !QGuiApplication::instance())
        return;
    lock.unlock();
    // QFontDatabase is thread-safe: the GUI thread waits on the same lock if it needs fonts first.
    QFontDatabase::families();
    lock.lock();
    m_filled = true;
}

} // namespace tavo
