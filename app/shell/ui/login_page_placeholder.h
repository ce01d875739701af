#pragma once
// Stands in for the login page until the sign-in screens are built: says where sign-in will be,
// shows the version with its "new version" mark and runs the update checks the login page runs.
#include "base/refresh_hub.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace tavo {

class LoginPagePlaceholder : public QWidget, public Refreshable {
    Q_OBJECT
public:
    explicit LoginPagePlaceholder(QWidget* parent = nullptr);
    void refresh() override;

private:
    QLabel* m_title;
    QLabel* m_text;
    QLabel* m_version;
    QPushButton* m_check;
};

} // namespace tavo
