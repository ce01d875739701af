#pragma once
// Stands in for the main shell until it is built: shows who is signed in and runs the settings
// reload and the once-per-run update check the shell runs when it starts.
#include "base/refresh_hub.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace tavo {

class MainShellPlaceholder : public QWidget, public Refreshable {
    Q_OBJECT
public:
    explicit MainShellPlaceholder(QWidget* parent = nullptr);
    void refresh() override;

private:
    QLabel* m_title;
    QLabel* m_text;
    QLabel* m_user;
    QPushButton* m_settings;
};

} // namespace tavo
