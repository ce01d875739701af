#pragma once
// The app's on/off switch: a rounded track in the scheme's accent colour when on, drawn at 0.8 of
// the usual 52 × 32 size. It follows the theme through the app-wide refresh.
#include "base/refresh_hub.h"

#include <QAbstractButton>

namespace tavo {

class ToggleSwitch : public QAbstractButton, public Refreshable {
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget* parent = nullptr);

    void setDark(bool dark);
    // Sets the value without a toggled() signal (a value from outside is not the user's).
    void setValueQuietly(bool on);
    void refresh() override;
    QSize sizeHint() const override { return minimumSize(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_dark = false;
};

} // namespace tavo
