/*
 * Draws a popup of six preset rows and the chip that opens it. The popup keeps no values of its
 * own: a click writes to the shared BacktestViewState, persists it, and refresh() then reads
 * everything back to restyle the rows. Labels, names, value texts and preset chips are all indexed
 * by the Row number, so their order has to agree. The chip holds the popup weakly and passes its
 * own refresh on while one is open.
 */
#include "backtest/ui/position_risk_menu.h"

#include "backtest/backtest_view_state.h"
#include "backtest/position_risk_settings.h"
#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "theme/ui/window_shape.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavo {

namespace {

// Both tables are indexed by Row, so they need one entry per enumerator in the enum's order. A new
// row has to be added to the enum and to both tables at the same position.
const char16_t* const kRowLabels[] = {u"买入仓位比例", u"卖出平仓比例", u"止盈平仓比例", u"止损平仓比例", u"买入手续费", u"卖出手续费"};
const char* const kRowNames[] = {"buyPercent", "sellPercent", "tpPercent", "slPercent", "buyFee", "sellFee"};

bool isFee(PositionRiskPanel::Row row)
{
    return row == PositionRiskPanel::BuyFee || row == PositionRiskPanel::SellFee;
}

// Ratio presets are cut to whole numbers for display: 50.0 reads "50%", and 12.5 would read "12%".
QString presetText(PositionRiskPanel::Row row, double value)
{
    return isFee(row) ? feePresetLabel(value) : QString::number(qint64(value)) + QLatin1Char('%');
}

} // namespace

PositionRiskPanel::PositionRiskPanel(BacktestViewState* state, QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint), m_state(state)
{
    setObjectName(QStringLiteral("PositionRiskPanel"));
    // Closing destroys the popup, which clears the chip's QPointer and lets the next click build a
    // new one.
    setAttribute(Qt::WA_DeleteOnClose);
    // Its rounded corners: see-through where the display composites, else cut by a mask.
    prepareShapedWindow(this, roundedWindowShape(0, 12));
    setFixedWidth(kWidth);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(12, 14, 12, 14);
    col->setSpacing(10);
    auto* header = new QHBoxLayout;
    m_title = new QLabel(this);
    header->addWidget(m_title, 1);
    auto* reset = new QPushButton(this);
    reset->setObjectName(QStringLiteral("positionRiskReset"));
    reset->setCursor(Qt::PointingHandCursor);
    reset->setFlat(true);
    reset->setFocusPolicy(Qt::NoFocus);
    // Both groups are set before the single persistConfig() call, so the stored configuration gets
    // ratios and fees together. refresh() then moves the highlights to the defaults.
    connect(reset, &QAbstractButton::clicked, this, [this] {
        if (!m_state)
            return;
        m_state->setRatios(PositionRiskDefaults::percent, PositionRiskDefaults::percent, PositionRiskDefaults::percent,
                           PositionRiskDefaults::percent);
        m_state->setFees(PositionRiskDefaults::buyFee, PositionRiskDefaults::sellFee);
        m_state->persistConfig();
        refresh();
    });
    m_reset = reset;
    header->addWidget(reset);
    col->addLayout(header);
    m_divider = new QWidget(this);
    m_divider->setFixedHeight(1);
    col->addWidget(m_divider);

    // Row values run from 0 without gaps and each pass appends one entry to every list, so index r
    // in m_labels, m_values and m_presets is Row r. The accessors and refresh() rely on this.
    for (int r = BuyPercent; r <= SellFee; ++r) {
        const Row row = Row(r);
        auto* line = new QHBoxLayout;
        auto* label = new QLabel(this);
        auto* value = new QLabel(this);
        value->setObjectName(QStringLiteral("%1Value").arg(QLatin1String(kRowNames[r])));
        line->addWidget(label, 1);
        line->addWidget(value);
        col->addLayout(line);
        m_labels << label;
        m_values << value;
        auto* chips = new QHBoxLayout;
        chips->setSpacing(4);
        QList<SetupPill*> pills;
        for (const double v : presetsOf(row)) {
            auto* pill = new SetupPill(this);
            // The number is formatted in its short form, so a buyPercent preset of 50.0 is named
            // "buyPercentPreset_50".
            pill->setObjectName(QStringLiteral("%1Preset_%2").arg(QLatin1String(kRowNames[r])).arg(v));
            // Row and value are captured by copy, since the loop variables are gone when the click
            // comes.
            connect(pill, &QAbstractButton::clicked, this, [this, row, v] { choose(row, v); });
            chips->addWidget(pill);
            pills << pill;
        }
        chips->addStretch(1);
        col->addLayout(chips);
        m_presets << pills;
    }
    // Texts, fonts and colours are set only here, so the widgets built above stay blank until this
    // call.
    refresh();
}

const QList<double>& PositionRiskPanel::presetsOf(Row row)
{
    if (row == BuyFee)
        return buyFeePresets();
    if (row == SellFee)
        return sellFeePresets();
    return ratioPresets();
}

// The state is held by a QPointer and may be destroyed while the popup is open; the row then reads
// as 0 instead of touching a dead object.
double PositionRiskPanel::valueOf(Row row) const
{
    if (!m_state)
        return 0;
    switch (row) {
    case BuyPercent: return m_state->buyPercent();
    case SellPercent: return m_state->sellPercent();
    case TpPercent: return m_state->tpPercent();
    case SlPercent: return m_state->slPercent();
    case BuyFee: return m_state->buyFee();
    case SellFee: return m_state->sellFee();
    }
    return 0;
}

// The state's setters take a whole group at once, so the untouched values are read back and passed
// along. With ratios 100, 100, 100, 100, picking 50 for TpPercent calls setRatios(100, 100, 50,
// 100). The fees work the same way as a pair.
void PositionRiskPanel::choose(Row row, double value)
{
    if (!m_state)
        return;
    BacktestViewState& s = *m_state;
    switch (row) {
    case BuyPercent: s.setRatios(value, s.sellPercent(), s.tpPercent(), s.slPercent()); break;
    case SellPercent: s.setRatios(s.buyPercent(), value, s.tpPercent(), s.slPercent()); break;
    case TpPercent: s.setRatios(s.buyPercent(), s.sellPercent(), value, s.slPercent()); break;
    case SlPercent: s.setRatios(s.buyPercent(), s.sellPercent(), s.tpPercent(), value); break;
    case BuyFee: s.setFees(value, s.sellFee()); break;
    case SellFee: s.setFees(s.buyFee(), value); break;
    }
    s.persistConfig();
    refresh();
}

QList<int> PositionRiskPanel::highlighted(Row row) const
{
    QList<int> out;
    const QList<double>& values = presetsOf(row);
    // The comparison is exact, so a stored value that equals none of the presets gives an empty
    // list and no chip in that row is highlighted.
    for (int i = 0; i < values.size(); ++i)
        if (values.at(i) == valueOf(row))
            out << i;
    return out;
}

// Re-reads theme, language and state in one go, so it serves after a choice, a reset or a theme
// change alike. It must not run before the constructor has filled the lists.
void PositionRiskPanel::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    m_title->setFont(t.bodyFont(14, 700));
    m_title->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.text.name()));
    m_title->setText(localizeText(QStringLiteral("仓位与风控设置")));
    m_reset->setFont(t.bodyFont(12.5, 500));
    m_reset->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none; padding: 0; }"
                                          "QPushButton:hover { text-decoration: underline; }")
                               .arg(t.primary.name()));
    m_reset->setText(localizeText(QStringLiteral("重置默认")));
    m_divider->setStyleSheet(QStringLiteral("background: %1;").arg(t.divider.name(QColor::HexArgb)));
    for (int r = BuyPercent; r <= SellFee; ++r) {
        const Row row = Row(r);
        const double v = valueOf(row);
        m_labels.at(r)->setFont(t.bodyFont(12.5, 500));
        m_labels.at(r)->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.textMuted.name()));
        m_labels.at(r)->setText(localizeText(QString::fromUtf16(kRowLabels[r])));
        m_values.at(r)->setFont(t.numberFont(12.5, 700));
        m_values.at(r)->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.primary.name()));
        m_values.at(r)->setText(isFee(row) ? feeValueText(v) : ratioValueText(v));
        const QList<double>& values = presetsOf(row);
        // Indexes the chips by the preset list they were built from, so that list must keep its
        // length and order while the popup lives; a longer one would run past m_presets.
        for (int i = 0; i < values.size(); ++i) {
            const bool on = values.at(i) == v;
            SetupPill::Look look;
            look.text = on ? t.primary : t.text;
            look.fill = on ? withOpacity(t.primary, t.dark ? 0.22 : 0.12) : withOpacity(t.text, t.dark ? 0.06 : 0.04);
            look.border = on ? withOpacity(t.primary, 0.6) : t.border;
            // A highlighted chip keeps its fill under the pointer, so hovering does not make it
            // look unselected.
            look.hoverFill = on ? look.fill : withOpacity(t.primary, 0.08);
            look.fontSize = 11;
            look.weight = on ? 700 : 400;
            look.radius = 6;
            look.height = 24;
            look.padding = 4;
            SetupPill* pill = m_presets.at(r).at(i);
            pill->setLook(look);
            pill->setText(presetText(row, values.at(i)));
            // Published as a dynamic property, so the state can be read from outside without
            // comparing colours; it follows the same test as highlighted().
            pill->setProperty("highlighted", on);
        }
    }
    update();
}

void PositionRiskPanel::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(t.muted, 1));
    p.setBrush(t.surface);
    // The half-pixel inset keeps the 1 px outline inside the widget, where it would otherwise be
    // half cut off. The radius 12 matches the window shape set in the constructor.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

PositionRiskChip::PositionRiskChip(BacktestViewState* state, QWidget* parent) : SetupPill(parent), m_state(state)
{
    setObjectName(QStringLiteral("positionRiskChip"));
    setLeadingIcon(MaterialIconName("tune"));
    setTrailingIcon(MaterialIconName("arrow_drop_down"));
    connect(this, &QAbstractButton::clicked, this, &PositionRiskChip::openPanel);
    refresh();
}

// Opens at most one popup: m_panel stays set until the popup is destroyed. Without a state there
// is nothing to edit, so nothing opens.
void PositionRiskChip::openPanel()
{
    if (m_panel || !m_state)
        return;
    // The chip is the parent, so a popup still open is destroyed with it.
    auto* panel = new PositionRiskPanel(m_state, this);
    m_panel = panel;
    panel->adjustSize();
    // A popup is a top-level window and is placed in screen coordinates. The chip is 32 high and
    // the offset is 38, which leaves a gap of 6 below it.
    panel->move(mapToGlobal(QPoint(0, PositionRiskPanel::kOffsetBelowTop)));
    panel->show();
}

void PositionRiskChip::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    Look look;
    look.text = t.text;
    look.fill = withOpacity(t.text, t.dark ? 0.06 : 0.04);
    look.border = t.border;
    look.hoverFill = withOpacity(t.primary, 0.08);
    look.fontSize = 12.5;
    look.height = 32;
    setLook(look);
    setLeadingIcon(MaterialIconName("tune"), t.primary);
    setText(localizeText(QStringLiteral("仓位与风控设置")));
    setToolTip(localizeText(QStringLiteral("仓位与风控设置")));
    // The popup is restyled along with the chip, so an open one does not keep the old theme or
    // language.
    if (m_panel)
        m_panel->refresh();
}

} // namespace tavo
