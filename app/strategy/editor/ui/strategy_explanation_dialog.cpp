/*
 * Puts the four rule sets into words once, when the dialog is built, and keeps the result: the
 * cards and the clipboard text both come from that one copy, so they agree even if the rules
 * change behind an open dialog. The constructor creates the widgets without title, copy label or
 * icons, and refresh() supplies these at its end and again on later refreshes. show() builds,
 * presents and then sets the focus. The height comes from the layout at a fixed width, capped by
 * the host window.
 */
#include "strategy/editor/ui/strategy_explanation_dialog.h"

#include "base/toast.h"
#include "platform/haptics.h"
#include "strategy/editor/ui/editor_theme_tokens.h"
#include "strategy/editor/ui/explanation_card.h"
#include "text/localization.h"
#include "theme/ui/app_theme.h"
#include "widgets/ui/gradient_button.h"
#include "widgets/ui/icon_button.h"
#include "widgets/ui/material_icon.h"
#include "widgets/ui/surface_card.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace tavo {

namespace {

// The window is larger than the visible card by this much on each side, so the shadow has room
// inside it. Both the card's margins and targetGeometry() count it in.
constexpr int kExplanationDialogShadowRoom = 24;
constexpr int kExplanationDialogPadding = 22;
constexpr double kMaxHeightFactor = 0.85;

// Paired by position with the texts handed to the card list: buy, sell, take-profit, stop-loss.
// Reordering one list without the other puts sentences under the wrong title.
const std::array<QString, 4> kDialogRuleTitles = {QStringLiteral("买入规则 (Buy)"), QStringLiteral("卖出规则 (Sell)"),
                                                  QStringLiteral("止盈规则 (Take-Profit)"), QStringLiteral("止损规则 (Stop-Loss)")};

BarrierOptions dialogBarrier()
{
    BarrierOptions o;
    o.label = QStringLiteral("StrategyExplanationDialog");
    o.transitionMs = 200;
    o.dismissible = true;
    return o;
}

} // namespace

// The trees are read here and not kept, so the dialog does not depend on them afterwards.
StrategyExplanationDialog::StrategyExplanationDialog(QWidget* context, const RuleTrees& trees, const QString& name, bool dark)
    : BarrierDialog(context, dialogBarrier()), m_texts(StrategyExplanation::of(trees)), m_name(name), m_dark(dark)
{
    setObjectName(QStringLiteral("StrategyExplanationDialog"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new SurfaceCard(18, kExplanationDialogShadowRoom, this);
    m_card = card;
    outer->addWidget(card);
    setAnimatedWidget(card);
    auto* col = new QVBoxLayout(card);
    // The margins start at the window's edge, so they hold the shadow as well: 24 + 22 = 46 at the
    // sides and 24 + 18 = 42 above and below. targetGeometry() repeats the side sum, so the two
    // must change together.
    col->setContentsMargins(kExplanationDialogShadowRoom + kExplanationDialogPadding, kExplanationDialogShadowRoom + 18, kExplanationDialogShadowRoom + kExplanationDialogPadding, kExplanationDialogShadowRoom + 18);
    col->setSpacing(14);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    m_badge = new QLabel(card);
    m_badge->setFixedSize(34, 34);
    header->addWidget(m_badge);
    m_title = new QLabel(card);
    m_title->setObjectName(QStringLiteral("explanationTitle"));
    m_title->setTextFormat(Qt::PlainText);
    header->addWidget(m_title, 1);
    auto* close = new IconButton("close", 30, 16, card);
    close->setObjectName(QStringLiteral("explanationClose"));
    // The cross ends with Rejected and the filled button below with Accepted, which lets a caller
    // tell them apart.
    connect(close, &QAbstractButton::clicked, this, [this] { closeWithResult(QDialog::Rejected); });
    m_close = close;
    header->addWidget(close);
    col->addLayout(header);

    auto* list = new ExplanationCardList(kDialogRuleTitles, {m_texts.buy, m_texts.sell, m_texts.takeProfit, m_texts.stopLoss}, dark,
                                         kContentWidth, card);
    // With the width pinned, the wrapped sentences have one height for a given text, which
    // targetGeometry() relies on when it asks the layout for its height.
    list->setFixedWidth(kContentWidth);
    m_content = list;
    m_cards = list->cards();
    col->addWidget(list, 1);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(10);
    actions->addStretch(1);
    m_copy = new QPushButton(card);
    m_copy->setObjectName(QStringLiteral("explanationCopy"));
    m_copy->setProperty(kButtonVariantProperty, QStringLiteral("text"));
    m_copy->setCursor(Qt::PointingHandCursor);
    m_copy->setIconSize(QSize(16, 16));
    m_copy->setAutoDefault(false); // Return never copies by accident
    connect(m_copy, &QPushButton::clicked, this, [this] { copyToClipboard(); });
    actions->addWidget(m_copy);
    GradientButton::Options done;
    done.onPressed = [this] { closeWithResult(QDialog::Accepted); };
    done.label = QStringLiteral("我知道了");
    done.height = 38.0;
    m_done = new GradientButton(std::move(done), card);
    m_done->setObjectName(QStringLiteral("explanationDone"));
    m_done->setMinimumWidth(112);
    actions->addWidget(m_done);
    col->addLayout(actions);

    // BarrierDialog and Refreshable are joined in this class, so it registers itself with the hub.
    RefreshHub::instance().add(this, this);
    // Has to follow the creation of the badge, title, copy and close widgets, which refresh() uses
    // without null checks.
    refresh();
}

StrategyExplanationDialog* StrategyExplanationDialog::show(QWidget* context, const RuleTrees& trees, const QString& name, bool dark)
{
    hapticLightImpact();
    auto* dialog = new StrategyExplanationDialog(context, trees, name, dark);
    dialog->present();
    // The keyboard starts on the filled button: Space closes the dialog.
    dialog->m_done->setFocus(Qt::OtherFocusReason);
    return dialog;
}

QString StrategyExplanationDialog::copyText() const
{
    return canvasExplanationCopyText(m_name, m_texts);
}

// The haptic belongs to this method and not to the click handler, so a call from code plays it
// too. In the sheet it is the other way round.
void StrategyExplanationDialog::copyToClipboard()
{
    hapticLightImpact();
    QGuiApplication::clipboard()->setText(copyText());
    showSuccessToast(localizeText(QStringLiteral("策略解读已复制到剪贴板")));
}

QRect StrategyExplanationDialog::targetGeometry(const QRect& hostGlobal) const
{
    // 480 + 2 * (24 + 22) = 572, the content plus padding and shadow room on both sides.
    const int w = kContentWidth + 2 * (kExplanationDialogShadowRoom + kExplanationDialogPadding);
    // Everything at this width, at most 0.85 of the window high: the cards scroll beyond.
    const int wanted = layout()->hasHeightForWidth() ? layout()->heightForWidth(w) : layout()->sizeHint().height();
    // The factor limits the visible card, so the shadow room is added after it: a host 800 high
    // allows 680 + 48 = 728.
    const int cap = int(hostGlobal.height() * kMaxHeightFactor) + 2 * kExplanationDialogShadowRoom;
    // The minimum is applied last and wins over the cap, so in a very low window the dialog may
    // exceed 0.85 of the height but its layout is not squeezed below its minimum.
    const int h = std::max(layout()->minimumSize().height(), std::min(wanted, cap));
    // The shadow room is the same on opposite sides, so centring the window centres the visible
    // card as well.
    return QRect(hostGlobal.center() - QPoint(w / 2, h / 2), QSize(w, h));
}

// Sets the header and the copy button again for the current language and tokens. The dark flag
// stays the one given at construction, and neither m_texts nor the cards are touched here.
void StrategyExplanationDialog::refresh()
{
    const ThemeTokens t = editorTokensFor(m_dark);
    m_badge->setPixmap(explanationBadgePixmap("menu_book", t.primary, 34));
    m_title->setFont(t.titleFont(17, 700));
    m_title->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.text.name()));
    m_title->setText(localizeText(QStringLiteral("策略自然语言解读")));
    m_copy->setIcon(materialIcon("content_copy", t.primary));
    m_copy->setText(localizeText(QStringLiteral("复制解读")));
    m_close->setToolTip(localizeText(QStringLiteral("关闭")));
}

} // namespace tavo
