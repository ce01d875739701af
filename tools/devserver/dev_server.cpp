#include "tools/devserver/dev_server.h"

namespace tavo::dev {
DevServer::DevServer(QObject* parent) : QObject(parent) {}
} // namespace tavo::dev
