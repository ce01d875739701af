#pragma once
// The strip that holds a list's search row: 40 px high (48 when the text scale enlarges text)
// with a border line along its bottom edge only.
#include "base/refresh_hub.h"

#include <QMargins>
#include <QWidget>

namespace tavo {

class SearchField : public QWidget, public Refreshable {
    Q_OBJECT
public:
    // Takes the row (the owner's search input and buttons) as its child.
    explicit SearchField(QWidget* row, QMargins padding = QMargins(8, 0, 8, 0), QWidget* parent = nullptr);

    QWidget* row() const { return m_row; }
    static int stripHeight();

    void refresh() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_row;
};

} // namespace tavo
