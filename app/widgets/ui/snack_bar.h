#pragma once
// A floating snack bar: a short notice in a dark rounded bar near the bottom of the window, a
// fixed width with the text centred, shown for a while and then gone. Lives in the window (a
// child widget), above the page.
#include "base/refresh_hub.h"

#include <QPointer>
#include <QWidget>

namespace tavo {

class SnackBar : public QWidget, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kDefaultWidth = 280;
    static constexpr int kDefaultMs = 4000;
    static constexpr int kBottomMargin = 24;

    // Shows text (already localised) over the window of context (the main window when null).
    // A bar already up there is replaced. Returns the bar, or null without a window.
    static SnackBar* showOver(QWidget* context, const QString& text, int width = kDefaultWidth, int durationMs = kDefaultMs);
    static SnackBar* current();

    QString text() const { return m_text; }
    void refresh() override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SnackBar(QWidget* host, const QString& text, int width);
    void place();

    QString m_text;
    int m_width;
};

} // namespace tavo
