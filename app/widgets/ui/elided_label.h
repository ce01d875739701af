#pragma once
// A text of at most a few lines, wrapped at the widget's width; what does not fit ends the last
// line with an ellipsis. The text is shown as given (callers localise it).
#include <QColor>
#include <QFont>
#include <QWidget>

namespace tavo {

class ElidedLabel : public QWidget {
    Q_OBJECT
public:
    explicit ElidedLabel(int maxLines = 1, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return m_text; }
    void setTextFont(const QFont& font);
    void setColor(const QColor& color);
    void setAlignment(Qt::Alignment alignment);
    int maxLines() const { return m_maxLines; }
    // The lines as drawn at the current width (the last one elided when the text is cut).
    QStringList visibleLines() const { return linesFor(width()); }
    // The lines of a text at a width, at most maxLines; the last one takes the rest, elided.
    static QStringList wrapLines(const QString& text, const QFont& font, int width, int maxLines);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const QStringList& linesFor(int width) const;

    QString m_text;
    // The lines of the last few widths asked for: layouts ask the height for the same widths
    // again and again. Emptied when the text or the font changes.
    struct WrappedAt {
        int width;
        QStringList lines;
    };
    mutable QList<WrappedAt> m_wrapped;
    QFont m_font;
    QColor m_color;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
    int m_maxLines;
};

} // namespace tavo
