#pragma once
// The custom screening page's editor dialog: the strategy editor in screening mode on a card 0.9
// of the window wide (760..1320) and 0.86 of it high (540..860), under a header with the title,
// a hint about "保存并选股" and a close button. A click beside the card does not close it: an
// edit is not thrown away by a stray click.
#include "base/refresh_hub.h"
#include "strategy/ui/strategy_screen_hooks.h"
#include "widgets/ui/barrier_dialog.h"

#include <QSize>

class QAbstractButton;
class QLabel;

namespace tavo {

class SurfaceCard;

class CustomStrategyEditorDialog : public BarrierDialog, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kShadowRoom = 24;
    // The card's size for a window of this size.
    static QSize panelSizeFor(const QSize& window);
    // "新建自定义选股策略" for a record never saved, else "编辑选股策略条件 · " and its name.
    static QString titleFor(const StrategyRecord& strategy);

    // config: the editor's record and its three save callbacks (screening mode is set here).
    CustomStrategyEditorDialog(QWidget* context, StrategyEditorViewConfig config);

    const StrategyEditorViewConfig& editorConfig() const { return m_config; }
    QWidget* editor() const { return m_editor; }
    SurfaceCard* card() const { return m_card; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* hintLabel() const { return m_hint; }
    QAbstractButton* closeButton() const { return m_close; }
    QSize panelSize() const;

    void refresh() override;

protected:
    QRect targetGeometry(const QRect& hostGlobal) const override;

private:
    StrategyEditorViewConfig m_config;
    SurfaceCard* m_card = nullptr;
    QLabel* m_badge = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_hint = nullptr;
    QAbstractButton* m_close = nullptr;
    QWidget* m_editor = nullptr;
};

} // namespace tavo
