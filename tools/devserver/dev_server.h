#pragma once
#include <QObject>

namespace tavo::dev {

// The local development server that speaks the API with generated sample data.
class DevServer : public QObject {
    Q_OBJECT
public:
    explicit DevServer(QObject* parent = nullptr);
};

} // namespace tavo::dev
