#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TavoDesk"));
    QApplication::setOrganizationName(QStringLiteral("Tavo"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Tavo量化"));
    window.resize(1440, 900);
    window.show();
    return app.exec();
}
