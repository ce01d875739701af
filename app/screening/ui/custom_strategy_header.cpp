/*
 * Draws the strategy chip and runs the row of buttons around it. Data flows one way: setState()
 * stores the state, look() reduces it to one of three looks, and apply() shows or hides the
 * widgets to match. Clicks go out through the callbacks and change nothing here, so a new look
 * needs another setState(). Colours, fonts and button labels are set apart from that in refresh(),
 * which leaves visibility alone.
 */
#include "screening/ui/custom_strategy_header.h"

#include "strategy/model/rule_trees.h"
#include "strategy/model/strategy_summary.h"
#include "text/localization.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/delayed_tooltip.h"
#include "widgets/ui/material_icon.h"
#include "widgets/ui/progress_spinner.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>

namespace tavo {

namespace {

// Shared by sizeHint() and paintEvent(); the chip's width fits its drawing because both add up the
// same parts.
constexpr int kChipIcon = 14;
constexpr int kChipPad = 10;
constexpr int kHeaderBadgeGap = 6;

// Used to elide, to measure and to paint the name. A different font in one of these places would
// make the text miss its box.
QFont chipFont()
{
    return ThemeTokens::current().bodyFont(13, 600);
}

QFont badgeFont()
{
    return ThemeTokens::current().numberFont(10, 700);
}

QColor withAlpha(QColor c, qreal a)
{
    c.setAlphaF(a);
    return c;
}

// Gives the parts that never change with theme or language. The button has no label, icon or
// colours until styleButton() runs from refresh().
QToolButton* headerButton(const QString& objectName, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(objectName);
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setCursor(Qt::PointingHandCursor);
    b->setFixedHeight(30);
    return b;
}

// Replaces the whole style sheet on each call, so repeated refreshes do not pile up rules. The
// radius of 15 is half the button's fixed height of 30, which makes the ends round. The hover fill
// is a thin wash of the ink colour, a little stronger in the dark theme.
void styleButton(QToolButton* b, MaterialIconName icon, const QString& label, const QColor& ink, const QColor& fill,
                 const QColor& border, bool strong)
{
    const ThemeTokens& t = ThemeTokens::current();
    b->setText(localizeText(label));
    b->setIcon(materialIcon(icon, ink));
    b->setIconSize(QSize(14, 14));
    b->setFont(t.bodyFont(12.5, strong ? 700 : 500));
    b->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid %1; border-radius: 15px; background: %2; color: %3; "
                                    "padding: 0 10px; } QToolButton:hover { background: %4; }")
                         .arg(border.name(QColor::HexArgb), fill.name(QColor::HexArgb), ink.name(QColor::HexArgb),
                              withAlpha(ink, t.dark ? 0.2 : 0.12).name(QColor::HexArgb)));
}

} // namespace

// --- Chip -----------------------------------------------------------------------------------------

CustomStrategyChip::CustomStrategyChip(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CustomStrategyChip"));
    setFixedHeight(kHeight);
    // A strategy's name is the user's own text: shown as a name (characters, never wording).
    DelayedToolTip::install(this, 300, [this] { return toolTipFor(m_strategy); });
    RefreshHub::instance().add(this, this);
}

// An equal record is ignored, which spares a relayout when the header passes the same strategy
// again. Otherwise the layout is told too, since name and badge decide the width.
void CustomStrategyChip::setStrategy(const std::optional<StrategyRecord>& strategy)
{
    if (strategy == m_strategy)
        return;
    m_strategy = strategy;
    updateGeometry();
    update();
}

QString CustomStrategyChip::nameText() const
{
    return m_strategy ? m_strategy->name : QStringLiteral("未命名策略");
}

// The empty string doubles as the sign for sizeHint() and paintEvent() to leave the badge out.
QString CustomStrategyChip::radarBadgeText() const
{
    return m_strategy && m_strategy->radarOn ? QStringLiteral("%1m").arg(radarIntervalOf(*m_strategy)) : QString();
}

// The text comes back already localised, unlike CustomStrategyHeader::editToolTipFor(). A name A
// with a summary B gives "A：B".
QString CustomStrategyChip::toolTipFor(const std::optional<StrategyRecord>& strategy)
{
    if (!strategy)
        return localizeText(QStringLiteral("当前选股策略"));
    const QString summary = strategySummaryText(*strategy);
    const QString name = localizeName(strategy->name);
    return summary.isEmpty() ? name : name + localizeText(QStringLiteral("：") + summary);
}

// Localises first and elides afterwards, so the limit applies to the characters that are really
// drawn.
QString CustomStrategyChip::shownName() const
{
    const QString name = m_strategy ? localizeName(m_strategy->name) : localizeText(nameText());
    return QFontMetrics(chipFont()).elidedText(name, Qt::ElideRight, kMaxNameWidth);
}

// Padding, icon, gap, name and padding come to 40 plus the name's width; a badge adds 16 plus its
// text. A name 100 wide with a badge text 20 wide gives 140 + 36 = 176.
QSize CustomStrategyChip::sizeHint() const
{
    int w = kChipPad + kChipIcon + 6 + QFontMetrics(chipFont()).horizontalAdvance(shownName()) + kChipPad;
    const QString badge = radarBadgeText();
    if (!badge.isEmpty())
        w += kHeaderBadgeGap + QFontMetrics(badgeFont()).horizontalAdvance(badge) + 10;
    return {w, kHeight};
}

void CustomStrategyChip::refresh()
{
    // A new font or language can change the name's width, so a repaint alone would not do.
    updateGeometry();
    update();
}

void CustomStrategyChip::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the one-pixel outline on pixel centres and keeps it inside the
    // widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(withAlpha(t.primary, t.dark ? 0.45 : 0.3), 1));
    p.setBrush(withAlpha(t.primary, t.dark ? 0.16 : 0.08));
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    const QRectF icon(kChipPad, (height() - kChipIcon) / 2.0, kChipIcon, kChipIcon);
    paintMaterialIcon(p, icon, "auto_awesome", t.primary);
    const QString name = shownName();
    const int nameWidth = QFontMetrics(chipFont()).horizontalAdvance(name);
    p.setFont(chipFont());
    p.setPen(m_strategy ? t.text : t.textMuted);
    // Has one spare pixel beyond the measured name. With a name 100 wide it runs from 30 to 131,
    // and the badge then starts at 137.
    const QRectF nameBox(icon.right() + 6, 0, nameWidth + 1, height());
    p.drawText(nameBox, Qt::AlignVCenter | Qt::AlignLeft, name);
    const QString badge = radarBadgeText();
    if (badge.isEmpty())
        return;
    const QFont bf = badgeFont();
    // Adds 5 on each side of the badge text, and its height of 16 matches the corner radius of 8.
    // A text 20 wide ends at 167 in a chip 176 wide.
    const QRectF badgeBox(nameBox.right() + kHeaderBadgeGap, height() / 2.0 - 8, QFontMetrics(bf).horizontalAdvance(badge) + 10, 16);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(t.accent, t.dark ? 0.3 : 0.16));
    p.drawRoundedRect(badgeBox, 8, 8);
    p.setFont(bf);
    p.setPen(t.accent);
    p.drawText(badgeBox, Qt::AlignCenter, badge);
}

// --- Header ---------------------------------------------------------------------------------------

CustomStrategyHeader::CustomStrategyHeader(Callbacks callbacks, QWidget* parent)
    : QWidget(parent), m_callbacks(std::move(callbacks))
{
    setObjectName(QStringLiteral("CustomStrategyHeader"));
    setFixedHeight(kHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_spinner = new ProgressSpinner(14, this);
    m_spinner->setObjectName(QStringLiteral("CustomStrategyLoading"));
    m_spinner->setFixedSize(14, 14);
    row->addWidget(m_spinner, 0, Qt::AlignVCenter);
    m_chip = new CustomStrategyChip(this);
    row->addWidget(m_chip, 0, Qt::AlignVCenter);
    m_edit = headerButton(QStringLiteral("CustomStrategyEdit"), this);
    m_pin = headerButton(QStringLiteral("CustomStrategyPin"), this);
    m_backtest = headerButton(QStringLiteral("CustomStrategyBacktest"), this);
    m_notice = headerButton(QStringLiteral("CustomStrategyNotice"), this);
    // The notice is a button for its looks alone: it takes no focus, and mouse events pass through
    // it.
    m_notice->setCursor(Qt::ArrowCursor);
    m_notice->setFocusPolicy(Qt::NoFocus);
    m_notice->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_create = headerButton(QStringLiteral("CustomStrategyCreate"), this);
    for (QToolButton* b : {m_edit, m_pin, m_backtest, m_notice, m_create})
        row->addWidget(b, 0, Qt::AlignVCenter);
    // A callback may be left unset; calling an empty std::function would throw.
    const auto relay = [](const std::function<void()>& f) {
        if (f)
            f();
    };
    connect(m_edit, &QToolButton::clicked, this, [this, relay] { relay(m_callbacks.edit); });
    connect(m_pin, &QToolButton::clicked, this, [this, relay] { relay(m_callbacks.pin); });
    connect(m_backtest, &QToolButton::clicked, this, [this, relay] { relay(m_callbacks.backtest); });
    connect(m_create, &QToolButton::clicked, this, [this, relay] { relay(m_callbacks.create); });
    // The text is worked out when the tooltip asks for it, so it follows the current state without
    // being installed again.
    DelayedToolTip::install(m_edit, 300, [this] { return localizeText(editToolTipFor(m_state.current)); });
    DelayedToolTip::install(m_pin, 300, [] {
        return localizeText(QStringLiteral("将此选股策略固定到左侧导航栏【自定义选股】分组，随时一键直达"));
    });
    DelayedToolTip::install(m_backtest, 300, [] {
        return localizeText(QStringLiteral("携带当前策略与当前股票跳转至【策略】工作台验证历史收益与最大回撤"));
    });
    DelayedToolTip::install(m_create, 300, [] { return localizeText(QStringLiteral("就地新建自定义选股策略")); });
    RefreshHub::instance().add(this, this);
    // Styles need the buttons and the chip to exist. apply() then shows the default state, which
    // is loading, so the ring alone is visible until the first setState().
    refresh();
    apply();
}

// Returns the source wording; the caller localises it.
QString CustomStrategyHeader::editToolTipFor(const std::optional<StrategyRecord>& strategy)
{
    const QString summary = strategy ? strategySummaryText(*strategy) : QString();
    if (summary.isEmpty())
        return QStringLiteral("就地调整当前选股策略的条件参数并重新选股");
    return QStringLiteral("就地调整当前选股策略条件: ") + summary;
}

// Loading wins over the list: strategies already known stay hidden while the flag is set.
CustomStrategyHeader::Look CustomStrategyHeader::look() const
{
    if (m_state.loading)
        return Look::Loading;
    return m_state.hasStrategies ? Look::Listed : Look::Empty;
}

void CustomStrategyHeader::setState(const State& state)
{
    m_state = state;
    apply();
}

// The chip gets its strategy in every look, even while hidden. Listed without a current strategy
// shows the chip's placeholder and the edit button, but neither pin nor backtest, which need a
// record.
void CustomStrategyHeader::apply()
{
    const Look l = look();
    const bool listed = l == Look::Listed;
    m_spinner->setVisible(l == Look::Loading);
    m_chip->setStrategy(m_state.current);
    m_chip->setVisible(listed);
    m_edit->setVisible(listed);
    m_pin->setVisible(listed && m_state.current && !m_state.current->isPinnedToHome());
    m_backtest->setVisible(listed && m_state.current.has_value());
    m_notice->setVisible(l == Look::Empty);
    m_create->setVisible(l == Look::Empty);
}

void CustomStrategyHeader::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    const QColor clear(Qt::transparent);
    styleButton(m_edit, "tune", QStringLiteral("改条件"), t.primary, clear, withAlpha(t.primary, 0.45), false);
    styleButton(m_pin, "star_outline", QStringLiteral("加到首页"), t.textMuted, clear, t.border, false);
    styleButton(m_backtest, "bar_chart", QStringLiteral("去回测"), t.textMuted, clear, t.border, false);
    styleButton(m_notice, "info_outline", QStringLiteral("暂无自定义选股策略"), t.warning, withAlpha(t.warning, t.dark ? 0.18 : 0.1),
                withAlpha(t.warning, 0.4), false);
    styleButton(m_create, "auto_awesome", QStringLiteral("新建"), t.onPrimary, t.primary, t.primary, true);
    // Appended after the shared rule so that it wins on hover. The ink wash would otherwise
    // replace the solid fill and leave the light-on-primary label on an almost clear button.
    m_create->setStyleSheet(m_create->styleSheet() +
                            QStringLiteral(" QToolButton:hover { background: %1; }").arg(t.primaryDeep.name(QColor::HexArgb)));
    m_chip->refresh();
}

} // namespace tavo
