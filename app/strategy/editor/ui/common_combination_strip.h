#pragma once
// The chips of the common combinations that fit one rule set: a plus, the name as stored and,
// for an entry the user saved, a close mark. A click on the mark deletes the entry, a click
// anywhere else adds it. The strip scrolls sideways and is rebuilt only when its chips change.
#include "strategy/editor/common_combinations.h"

#include <QAbstractButton>
#include <QColor>
#include <QScrollArea>
#include <functional>

class QHBoxLayout;

namespace tavo {

class CombinationChip : public QAbstractButton {
    Q_OBJECT
public:
    // name as stored, shownText as drawn; closable: the user's own entry, which the mark deletes.
    CombinationChip(const QString& name, const QString& shownText, bool closable, QWidget* parent = nullptr);
    bool isClosable() const { return m_closable; }
    QString name() const { return m_name; }
    QString shownText() const { return m_text; }
    // Where the close mark sits (empty without one).
    QRect closeRect() const;
    void setAccent(const QColor& accent, bool dark);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void addClicked();
    void closeClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_name;
    QString m_text;
    bool m_closable;
    QColor m_accent;
    bool m_dark = false;
};

class CommonCombinationStrip : public QScrollArea {
    Q_OBJECT
public:
    // The form strip is a line of its own, 28 high; the canvas one ends a card's header.
    explicit CommonCombinationStrip(bool canvas, QWidget* parent = nullptr);

    // The visible entries of the list for the set, in list order; shown again only when changed.
    void showEntries(const QList<CommonCombination>& list, const QString& ruleSetKey, const QColor& accent, bool dark);
    bool isEmpty() const { return m_chips.isEmpty(); }
    QList<CombinationChip*> chips() const { return m_chips; }
    std::function<void(QWidget* chip, std::function<QString()> text)> installTip;
    std::function<QString()> tipText;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void wheelEvent(QWheelEvent* event) override;

Q_SIGNALS:
    // The place of the entry in the whole list.
    void addRequested(int index);
    void deleteRequested(int index);

private:
    struct Shown {
        int index;
        QString name;
        bool closable;
        QString text; // as shown: a change of script makes the chips anew
        bool operator==(const Shown&) const = default;
    };
    bool m_canvas;
    QWidget* m_content;
    QHBoxLayout* m_row;
    QList<Shown> m_shown;
    QList<CombinationChip*> m_chips;
    QColor m_accent;
    bool m_dark = false;
};

} // namespace tavo
