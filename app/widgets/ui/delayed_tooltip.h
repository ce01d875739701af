#pragma once
// A tooltip that appears after its own wait while the pointer rests on a widget (Qt's own
// wake-up delay is global). The text is asked for when it is due, so it follows the state.
// A widget that paints its own buttons can instead name areas, each with its text and wait.
// Texts are shown as plain text (server names may hold markup); a tooltip of the app's own rich
// text says so with Qt::RichText.
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <functional>
#include <optional>

class QTimer;
class QWidget;

namespace tavo {

class DelayedToolTip : public QObject {
    Q_OBJECT
public:
    using Text = std::function<QString()>;
    struct Area {
        QRect rect; // in the widget's coordinates; the tooltip goes when the pointer leaves it
        QString text;
        int waitMs = 0;
        Qt::TextFormat format = Qt::PlainText;
    };
    // The area under a point of the widget, if any.
    using AreaAt = std::function<std::optional<Area>(const QPoint& pos)>;

    // Owned by the widget; an empty text shows nothing.
    static DelayedToolTip* install(QWidget* widget, int waitMs, Text text, Qt::TextFormat format = Qt::PlainText);
    // Owned by the widget, which needs mouse tracking; the wait starts again in every new area.
    static DelayedToolTip* installForAreas(QWidget* widget, AreaAt areaAt);

    void setWait(int waitMs);
    // The text the tooltip would show now.
    QString currentText() const;
    bool isPending() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DelayedToolTip(QWidget* widget, int waitMs, Text text, Qt::TextFormat format);
    void showNow();
    void pointerAt(const QPoint& pos);
    void stop();

    QPointer<QWidget> m_widget;
    Text m_text;
    Qt::TextFormat m_format;
    AreaAt m_areaAt;
    std::optional<Area> m_area; // the area under the pointer (areas only)
    QTimer* m_timer;
};

// The form of a plain text that QToolTip (and any label that guesses the format) shows exactly as
// written: markup escaped, blanks and line breaks kept. QWidget::setToolTip of a text that may
// come from the server or the user goes through it.
QString plainToolTipText(const QString& text);

} // namespace tavo
