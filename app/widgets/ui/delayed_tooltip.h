#pragma once
// A tooltip that appears after its own wait while the pointer rests on a widget (Qt's own
// wake-up delay is global). The text is asked for when it is due, so it follows the state.
#include <QObject>
#include <QPointer>
#include <functional>

class QTimer;
class QWidget;

namespace tavo {

class DelayedToolTip : public QObject {
    Q_OBJECT
public:
    using Text = std::function<QString()>;
    // Owned by the widget; an empty text shows nothing.
    static DelayedToolTip* install(QWidget* widget, int waitMs, Text text);

    void setWait(int waitMs);
    // The text the tooltip would show now.
    QString currentText() const { return m_text ? m_text() : QString(); }
    bool isPending() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DelayedToolTip(QWidget* widget, int waitMs, Text text);
    void showNow();

    QPointer<QWidget> m_widget;
    Text m_text;
    QTimer* m_timer;
};

} // namespace tavo
