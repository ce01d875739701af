#pragma once
// Reading the font configuration and listing the installed fonts takes several milliseconds
// before the first text can be measured. A helper thread does it while the application object
// and the first window are made, so the first page finds the font database ready.
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tavo {

class FontWarmUp {
public:
    // Starts reading the font configuration at once (it needs no application object).
    FontWarmUp();
    // Waits for the helper; when no application was announced it only finishes the configuration.
    ~FontWarmUp();
    FontWarmUp(const FontWarmUp&) = delete;
    FontWarmUp& operator=(const FontWarmUp&) = delete;

    // The GUI application exists: the helper may now fill Qt's font database.
    void applicationCreated();
    // Blocks until the font configuration is read: text measured before that would have the GUI
    // thread read the whole configuration a second time, beside the helper.
    void waitForConfiguration();
    bool configurationRead() const;
    // Blocks until the helper has finished (used by tests and on the way out).
    void wait();
    bool databaseFilled() const;

private:
    void run();

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_application = false;
    bool m_cancelled = false;
    bool m_configured = false;
    bool m_filled = false;
    std::thread m_thread;
};

} // namespace tavo
