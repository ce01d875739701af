#pragma once
// Lays its items out left to right and starts a new line when the next one does not fit, with
// fixed gaps between items and between lines (chips, tags, presets); each line starts at the left,
// or sits in the middle of the width when the lines are centred. Optionally the last item keeps to
// the right end of its line (a row of fields with its buttons at the end) and items of different
// heights are centred in their line.
#include <QLayout>
#include <QList>

namespace tavo {

class WrapLayout : public QLayout {
public:
    explicit WrapLayout(QWidget* parent = nullptr, int spacing = 8, int lineSpacing = 8);
    ~WrapLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    // Removes every item and deletes the widgets they hold.
    void clearWidgets();
    void setCentredLines(bool centred);
    bool centredLines() const { return m_centred; }
    void setLastItemAtEnd(bool atEnd);
    void setItemsCentredInLine(bool centred);

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Places the items (when apply) and returns the height the lines take.
    int arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> m_items;
    int m_spacing;
    int m_lineSpacing;
    bool m_centred = false;
    bool m_lastAtEnd = false;
    bool m_centredInLine = false;
};

} // namespace tavo
