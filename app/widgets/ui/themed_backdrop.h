#pragma once
// Fills its space with the empty-chart backdrop of the theme in effect; pages show it behind a
// chart area while no bars are loaded.
#include "base/refresh_hub.h"

#include <QWidget>

namespace tavo {

class ThemedBackdrop : public QWidget, public Refreshable {
    Q_OBJECT
public:
    explicit ThemedBackdrop(QWidget* parent = nullptr);
    bool isDarkStyle() const { return m_dark; }
    void refresh() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_dark = false;
};

} // namespace tavo
