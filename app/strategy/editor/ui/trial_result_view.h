#pragma once
// The result of a trial run: the hit count, the buy rule as a sentence and the hits with their
// change. The form layout shows it as a sheet (540 wide, 78 % of the window high, the first 30
// hits, each opening the K-line page, and a button on to the screening page); the canvas layout as
// a dialog (560 wide, at most 620 high, the first 50 hits, and after a new run a footer that
// applies the strategy to the screening list).
#include "base/json_fwd.h"
#include "strategy/editor/strategy_editor_state.h"
#include "strategy/editor/strategy_save.h"
#include "strategy/editor/ui/editor_chip.h"
#include "widgets/ui/barrier_dialog.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

class QLabel;

namespace tavo {

class ElidedLabel;
class GradientButton;

inline constexpr int kFormTrialRows = 30;
inline constexpr int kCanvasTrialRows = 50;
inline constexpr int kFormTrialWidth = 540;
inline constexpr double kFormTrialHeightFactor = 0.78;
inline constexpr int kCanvasTrialWidth = 560;
inline constexpr int kCanvasTrialMaxHeight = 620;

// One hit: name, code, industry chip, change chip; in the form a chevron and a tap.
class TrialHitRow : public QAbstractButton {
    Q_OBJECT
public:
    TrialHitRow(const TrialHit& hit, bool canvas, QWidget* parent = nullptr);
    const TrialHit& hit() const { return m_hit; }
    QString changeText() const { return trialChangeText(m_hit.inc); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TrialHit m_hit;
    bool m_canvas;
};

class TrialResultView : public QWidget {
    Q_OBJECT
public:
    TrialResultView(const QList<TrialHit>& hits, const QString& rule, bool canvas, bool footer, QWidget* parent = nullptr);
    EditorChip* countChip() const { return m_count; }
    ElidedLabel* ruleLabel() const { return m_rule; }
    QAbstractButton* rerunButton() const { return m_rerun; }
    QAbstractButton* closeButton() const { return m_close; }
    QList<TrialHitRow*> rows() const { return m_rows; }
    QWidget* emptyState() const { return m_empty; }
    // Form: "进入选股页查看全量与行业分布". Canvas footer: "继续调优条件" and "应用并载入选股列表".
    GradientButton* screenButton() const { return m_screen; }
    QAbstractButton* tuneButton() const { return m_tune; }
    GradientButton* applyButton() const { return m_apply; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void rerunRequested();
    void closeRequested();
    void hitTapped(int index);
    void screenRequested();
    void applyRequested();

private:
    EditorChip* m_count;
    ElidedLabel* m_rule;
    QAbstractButton* m_rerun;
    QAbstractButton* m_close;
    QWidget* m_list;
    QWidget* m_empty = nullptr;
    QList<TrialHitRow*> m_rows;
    GradientButton* m_screen = nullptr;
    QAbstractButton* m_tune = nullptr;
    GradientButton* m_apply = nullptr;
};

// The canvas layout's dialog.
class TrialResultDialog : public BarrierDialog {
    Q_OBJECT
public:
    TrialResultDialog(QWidget* context, TrialResultView* view);
    TrialResultView* view() const { return m_view; }

protected:
    QRect targetGeometry(const QRect& hostGlobal) const override;

private:
    TrialResultView* m_view;
};

// Opens the layout's result view over host for the state's buy rules; a saved record (after a
// new run) gives the canvas view its footer. Returns the dialog shown.
BarrierDialog* showTrialResult(QWidget* host, EditorStateBase* state, const Json& result, const std::optional<StrategyRecord>& saved);

} // namespace tavo
