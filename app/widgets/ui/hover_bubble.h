#pragma once
// The dark rounded bubble that explains a control under the pointer: white text at 11.5 px with
// line height 1.35, a soft shadow, wrapped at 260 px. It never takes the focus or the pointer.
#include <QFont>
#include <QStringList>
#include <QWidget>

namespace tavo {

class HoverBubble : public QWidget {
    Q_OBJECT
public:
    explicit HoverBubble(const QString& text);

    const QString& text() const { return m_text; }
    // Shows a bubble centred under the anchor; it closes itself after durationMs (0: stays) and
    // deletes itself when closed.
    static HoverBubble* showBelow(QWidget* anchor, const QString& text, int durationMs = 0);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void layoutText();

    QString m_text;
    QFont m_font;
    QStringList m_lines;
    qreal m_lineHeight = 15;
};

} // namespace tavo
