// The yardstick of the start-up benchmark: a plain Qt program that opens one main window showing
// one line of Chinese text (so that it loads the CJK font as TavoDesk does) and reports its first
// painted frame the way TavoDesk does.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>
#include <QWindow>
#include <cstdio>

namespace {
class FirstPaint : public QObject {
public:
    explicit FirstPaint(QWidget* window) : m_window(window) { qApp->installEventFilter(this); }

protected:
    // Reports as TavoDesk's probe does: at the window's own paint event, which follows the flush of
    // the pass that painted its widgets, or else at the next turn of the event loop.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_done || event->type() != QEvent::Paint)
            return false;
        if (!m_painting && watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == m_window) {
            m_painting = true;
            QTimer::singleShot(0, this, [this] { report(); });
        } else if (m_painting && watched == m_window->windowHandle()) {
            report();
        }
        return false;
    }

private:
    void report()
    {
        if (m_done)
            return;
        m_done = true;
        std::fputs("first-paint\n", stdout);
        std::fflush(stdout);
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    }

    QWidget* m_window;
    bool m_painting = false;
    bool m_done = false;
};
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(1440, 900);
    auto* line = new QLabel(QString::fromUtf8("\xe8\xa1\x8c\xe6\x83\x85\xe5\x8a\xa0\xe8\xbd\xbd\xe4\xb8\xad")); // 行情加载中
    line->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(line);
    FirstPaint probe(&window);
    window.show();
    return app.exec();
}
