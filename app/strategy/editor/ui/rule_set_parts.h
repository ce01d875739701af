#pragma once
// What both editor layouts draw the same way: the rule sets' titles and accents, the bar that
// opens the exit sets, and the count pills.
#include "strategy/editor/expression_validation.h"
#include "strategy/editor/rule_tree_editing.h"
#include "strategy/editor/ui/editor_chip.h"

#include <QColor>
#include <QWidget>
#include <optional>
#include <vector>

class QLabel;

namespace tavo {

class ElidedLabel;

QString ruleSetTitle(RuleSet set);
MaterialIconName editorRuleSetIcon(RuleSet set);
// Form: red, green, orange, blue. Canvas: the theme's success colour, red, the scheme's amber, purple.
QColor ruleSetAccent(EditorLayout layout, RuleSet set);
// The form connectors: AND blue, OR amber.
QColor formConnectorColor(bool isOr, bool dark);
// The status colours: green, red, amber (the canvas takes the theme's success and warning colours).
QColor buyStatusColor(EditorLayout layout, BuyRuleState state);
MaterialIconName buyStatusIcon(BuyRuleState state);
// A label's font and colour; style sheets are costly to apply, so only a changed one is set.
void styleEditorLabel(QLabel* label, const QFont& font, const QColor& color);
// A translucent version of a colour.
QColor withAlpha(const QColor& color, double alpha);

// What a rule set's views show of its tree, in pre-order: every node by address and depth, the
// groups' logic, the rows' ids, tokens (shared, so taking this copies nothing) and errors. While it
// stays the same the set's views need no re-sync; an edit in place detaches the tokens it changes.
struct RuleTreeSnapshotEntry {
    const ConditionNode* node = nullptr;
    int depth = 0;
    QString id;
    QString logic;
    QList<ConditionToken> tokens;
    std::optional<QString> error;
    bool operator==(const RuleTreeSnapshotEntry&) const = default;
};
using RuleTreeSnapshot = std::vector<RuleTreeSnapshotEntry>;
RuleTreeSnapshot ruleTreeSnapshot(const ConditionNode& root, const RowErrors& errors);

// "未配置" or "N 条规则" in the set's accent.
void styleCountPill(EditorChip* pill, int count, const QColor& accent, bool dark);

// The bar above the sell, take-profit and stop-loss sets: an arrow, the caption, the pill "可选" or
// "已设 N 条" and, in the canvas layout, the hint to open or close. A click anywhere toggles it.
class ExitRulesBar : public QWidget {
    Q_OBJECT
public:
    ExitRulesBar(EditorLayout layout, QWidget* parent = nullptr);
    void setState(bool open, int count);
    bool isOpen() const { return m_open; }
    QString caption() const;
    QString pillText() const;
    QString hintText() const;
    // A tap on the bar (also the keyboard's space and enter).
    void tap();

Q_SIGNALS:
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void restyle();
    EditorLayout m_layout;
    bool m_open = false;
    int m_count = -1;
    QWidget* m_arrow;
    ElidedLabel* m_caption;
    EditorChip* m_pill;
    QLabel* m_hint = nullptr;
    QColor m_frame;
};

} // namespace tavo
