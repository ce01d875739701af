#pragma once
#include <QMainWindow>

namespace tavo {

// The application's one window. Creating it registers the platform facilities over it and
// opens the push channel; the application library then fills and shows it.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

    const QStringList& registeredPlugins() const { return m_plugins; }

private:
    QStringList m_plugins;
};

} // namespace tavo
