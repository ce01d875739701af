#include "tools/devserver/dev_server.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    tavo::dev::DevServer server;
    return app.exec();
}
