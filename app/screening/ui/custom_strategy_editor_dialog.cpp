/*
 * Builds a modal card around the strategy editor and keeps its size and header texts right. The
 * constructor lays out header and body, gets the editor widget from the factory in
 * StrategyScreenHooks, registers with RefreshHub and then calls refresh(), which sets the texts,
 * fonts and colours. The sizes come from one static rule, used for the first resize and again when
 * targetGeometry() places the dialog over its host window. Outer sizes include kShadowRoom on each
 * side of the panel.
 */
#include "screening/ui/custom_strategy_editor_dialog.h"

#include "text/localization.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/delayed_tooltip.h"
#include "widgets/ui/dialog_close_button.h"
#include "widgets/ui/material_icon.h"
#include "widgets/ui/surface_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace tavo {

// Each side is a rounded share of the window, then held to its range. A 1440x900 window gives
// 1296x774; at 1600 wide the 1440 is cut to 1320, and at 800 wide the 720 is raised to 760, so the
// result can be larger than the window itself.
QSize CustomStrategyEditorDialog::panelSizeFor(const QSize& window)
{
    const int w = std::clamp(int(std::lround(window.width() * 0.9)), 760, 1320);
    const int h = std::clamp(int(std::lround(window.height() * 0.86)), 540, 860);
    return {w, h};
}

QString CustomStrategyEditorDialog::titleFor(const StrategyRecord& strategy)
{
    if (strategy.sid == 0)
        return localizeText(QStringLiteral("新建自定义选股策略"));
    return localizeText(QStringLiteral("编辑选股策略条件")) + QStringLiteral(" · ") + localizeName(strategy.name);
}

CustomStrategyEditorDialog::CustomStrategyEditorDialog(QWidget* context, StrategyEditorViewConfig config)
    : BarrierDialog(context, BarrierOptions{QColor(0, 0, 0, 138), QStringLiteral("Dismiss"), 200, false, std::nullopt}),
      m_config(std::move(config))
{
    setObjectName(QStringLiteral("CustomStrategyEditorDialog"));
    // Must be set before the factory below receives the config, whatever value the caller passed
    // in.
    m_config.openedFromScreening = true;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_card = new SurfaceCard(16, kShadowRoom, this);
    outer->addWidget(m_card);
    auto* col = new QVBoxLayout(m_card);
    col->setContentsMargins(kShadowRoom, kShadowRoom, kShadowRoom, kShadowRoom);
    col->setSpacing(0);

    auto* header = new QWidget(m_card);
    header->setObjectName(QStringLiteral("CustomStrategyEditorHeader"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(18, 12, 12, 12);
    row->setSpacing(12);
    m_badge = new QLabel(header);
    m_badge->setFixedSize(34, 34);
    m_badge->setAlignment(Qt::AlignCenter);
    row->addWidget(m_badge);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = new QLabel(header);
    m_title->setObjectName(QStringLiteral("CustomStrategyEditorTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_hint = new QLabel(header);
    m_hint->setObjectName(QStringLiteral("CustomStrategyEditorHint"));
    m_hint->setTextFormat(Qt::PlainText);
    texts->addWidget(m_title);
    texts->addWidget(m_hint);
    row->addLayout(texts, 1);
    auto* close = new DialogCloseButton(header, DialogCloseButton::Hover::Muted);
    close->setObjectName(QStringLiteral("CustomStrategyEditorClose"));
    DelayedToolTip::install(close, 300, [] { return localizeText(QStringLiteral("关闭编辑器")); });
    // Not the first focus of the dialog: Escape closes it from the keyboard.
    close->setFocusPolicy(Qt::NoFocus);
    connect(close, &QAbstractButton::clicked, this, [this] { dismiss(); });
    m_close = close;
    row->addWidget(close, 0, Qt::AlignTop);
    col->addWidget(header);

    // Without an installed factory an empty widget stands in, so the layout and editor() still
    // have a widget to work with.
    const auto& make = StrategyScreenHooks::instance().editorView;
    m_editor = make ? make(m_config) : new QWidget;
    // From here the card owns the editor and deletes it with itself.
    m_editor->setParent(m_card);
    // Inset from the card's rounded edges, which the editor's square panes would cover.
    auto* body = new QVBoxLayout;
    body->setContentsMargins(14, 0, 14, 14);
    body->addWidget(m_editor);
    col->addLayout(body, 1);

    setAnimatedWidget(m_card);
    // The dialog is larger than the panel by the shadow's room: 1296x774 becomes 1344x822.
    resize(panelSize() + QSize(2 * kShadowRoom, 2 * kShadowRoom));
    RefreshHub::instance().add(this, this);
    // The labels are still blank here; this first call fills them, so it has to follow their
    // creation.
    refresh();
}

QSize CustomStrategyEditorDialog::panelSize() const
{
    const QWidget* host = hostWindow();
    return panelSizeFor(host ? host->size() : QSize(1440, 900));
}

// Grows the panel by the shadow room, caps it at the host's size and centres it. A 780x560 host
// gives a 760x540 panel, 808x588 with the shadow, cut back to 780x560.
QRect CustomStrategyEditorDialog::targetGeometry(const QRect& hostGlobal) const
{
    // The card keeps its size; only on a window smaller than the card does it shrink to fit.
    const QSize s = (panelSizeFor(hostGlobal.size()) + QSize(2 * kShadowRoom, 2 * kShadowRoom)).boundedTo(hostGlobal.size());
    return QRect(hostGlobal.center() - QPoint(s.width() / 2, s.height() / 2), s);
}

void CustomStrategyEditorDialog::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    m_badge->setPixmap(materialIcon("tune", t.primary).pixmap(20, 20));
    QColor tint = t.primary;
    tint.setAlphaF(0.12);
    // The ARGB form carries the 0.12 alpha into the style sheet; the plain colour name would drop
    // it.
    m_badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;").arg(tint.name(QColor::HexArgb)));
    m_title->setFont(t.titleFont(17, 700));
    m_title->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.text.name()));
    m_title->setText(titleFor(m_config.strategy));
    m_hint->setFont(t.bodyFont(12));
    m_hint->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.textMuted.name()));
    m_hint->setText(localizeText(QStringLiteral("修改后点击“保存并选股”即可立即刷新当前选股结果")));
}

} // namespace tavo
