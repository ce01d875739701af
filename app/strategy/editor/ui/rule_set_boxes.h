#pragma once
// What the views of both editor layouts are made of alike: the connector between two children of
// a group, a group's box with its body, a rule set's box with its header controls and root view,
// and the box of the buy-rule status. Each layout arranges and paints its own kind; the editor
// core (strategy_editor_core.h) fills them from the state.
#include "strategy/editor/rule_tree_editing.h"
#include "strategy/editor/ui/editor_chip.h"

#include <QColor>
#include <QList>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace tavo {

class CommonCombinationStrip;
class EditorIconWidget;
class ElidedLabel;

// The chip between two children of a group, on a thin line; a click on it switches the group's
// logic.
class RuleConnector : public QWidget {
    Q_OBJECT
public:
    EditorChip* chip() const { return m_chip; }
    // The group's logic and accent (the form colours its connectors by the logic alone).
    virtual void setLogic(bool isOr, const QColor& accent, bool dark) = 0;

protected:
    // The line starts `inset` from the left, stops `gap` before the chip and, when `bothSides`,
    // goes on `gap` after it to `inset` before the right edge.
    struct Line {
        int inset = 8;
        int gap = 8;
        double width = 1;
        bool bothSides = true;
    };
    RuleConnector(Line line, QWidget* parent);
    // Repaints only for another colour.
    void setLineColor(const QColor& line);
    void paintEvent(QPaintEvent* event) override;

private:
    EditorChip* m_chip;
    Line m_shape;
    QColor m_line;
};

// A group's box: the logic chip, the bookmark and delete buttons, and a body of the children's
// views with connectors between them (or the layout's placeholder while it has none).
class RuleGroupBox : public QWidget {
    Q_OBJECT
public:
    EditorChip* logicChip() const { return m_logic; }
    EditorChip* deleteButton() const { return m_delete; }
    EditorChip* bookmarkButton() const { return m_bookmark; }
    // The body's widgets in order (children and connectors).
    QList<QWidget*> bodyWidgets() const { return m_body; }
    const QColor& accent() const { return m_accent; }
    // Repaints only for another colour.
    void setAccent(const QColor& accent);
    // The view's connector at that place of the body, made on first use.
    RuleConnector* connector(int index);
    // Shows these widgets as the body; what leaves it (and still belongs here) is hidden.
    void setBody(const QList<QWidget*>& widgets);
    // What the body shows while the group has no child.
    virtual QWidget* emptyBody() const = 0;

protected:
    explicit RuleGroupBox(QWidget* parent) : QWidget(parent) {}
    // Makes the logic chip and the bookmark and delete buttons on that parent; the layout places them.
    void makeButtons(QWidget* parent);
    // The body goes next in the layout's column.
    void addBody(QVBoxLayout* column, int spacing);
    template <class C>
    QList<C*> connectorsOf() const
    {
        QList<C*> out;
        for (QWidget* w : m_body)
            if (auto* c = qobject_cast<C*>(w))
                out << c;
        return out;
    }
    virtual RuleConnector* makeConnector() = 0;

    EditorChip* m_logic = nullptr;
    EditorChip* m_delete = nullptr;
    EditorChip* m_bookmark = nullptr;

private:
    QVBoxLayout* m_bodyLayout = nullptr;
    QColor m_accent;
    QList<QWidget*> m_body;
    QList<RuleConnector*> m_connectors;
};

// A rule set's box: a column that starts with the layout's header (title, count pill, clear
// button, common combinations) and ends with the view of the set's root group.
class RuleSetBox : public QWidget {
    Q_OBJECT
public:
    RuleSet ruleSet() const { return m_set; }
    QLabel* titleLabel() const { return m_title; }
    EditorChip* countPill() const { return m_pill; }
    EditorChip* clearButton() const { return m_clear; }
    CommonCombinationStrip* combinationStrip() const { return m_strip; }
    QWidget* rootBox() const { return m_root; }
    // The root group's view goes at the column's end, in place of the one shown before.
    void setRootBox(QWidget* root);

protected:
    // The controls are made here; the layout's constructor arranges its header.
    RuleSetBox(RuleSet set, bool stripInHeader, QWidget* parent);
    QVBoxLayout* column() const { return m_column; }

    RuleSet m_set;
    QLabel* m_title;
    EditorChip* m_pill;
    EditorChip* m_clear;
    CommonCombinationStrip* m_strip;

private:
    QVBoxLayout* m_column;
    QWidget* m_root = nullptr;
};

// The box of the buy-rule status: tinted and outlined in the status colour, the status icon and
// text in that colour, and the trial chip.
class RuleStatusBox : public QWidget {
    Q_OBJECT
public:
    EditorChip* trialChip() const { return m_trial; }
    QColor statusColor() const { return m_color; }
    MaterialIconName statusIcon() const { return m_icon; }
    // The box is repainted only for another colour or theme; its parts repaint themselves.
    void showState(const QColor& color, MaterialIconName icon, bool dark, const QString& text);

protected:
    // The icon and the text (at most two lines) are made here; the layout places them.
    RuleStatusBox(double borderAlpha, QWidget* parent);
    void paintEvent(QPaintEvent* event) override;

    EditorChip* m_trial;
    EditorIconWidget* m_iconView;
    ElidedLabel* m_message;

private:
    double m_borderAlpha;
    QColor m_color;
    MaterialIconName m_icon = "info";
    bool m_dark = false;
};

} // namespace tavo
