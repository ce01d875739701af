// The yardstick of the start-up benchmark: a plain Qt program that opens one main window showing
// one line of Chinese text (so that it loads the CJK font as TavoDesk does) and reports its first
// painted frame with TavoDesk's own probe (which needs Qt only).
#include "host/first_paint_probe.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(1440, 900);
    auto* line = new QLabel(QString::fromUtf8("\xe8\xa1\x8c\xe6\x83\x85\xe5\x8a\xa0\xe8\xbd\xbd\xe4\xb8\xad")); // 行情加载中
    line->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(line);
    new tavo::FirstPaintProbe(&window, true); // owned by the window
    window.show();
    return app.exec();
}
