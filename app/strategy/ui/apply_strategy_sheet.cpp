/*
 * Builds the sheet that lists strategies for one stock and opens the backtest of the one chosen.
 * Each row works out its language-independent text once, at construction; refresh() then applies
 * fonts, colours and translations, first from the constructor and again whenever it is called. A
 * click on a row becomes chosen(i), the position in the sheet's own list, and
 * showApplyStrategySheet turns that into closing the dialog and opening the page. The sheet never
 * closes itself: it only emits signals that the dialog acts on.
 */
#include "strategy/ui/apply_strategy_sheet.h"

#include "platform/haptics.h"
#include "strategy/model/rule_trees.h"
#include "strategy/model/strategy_summary.h"
#include "strategy/ui/backtest_stock_with_strategy.h"
#include "widgets/ui/material_icon.h"
#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/adaptive_sheet_frame.h"
#include "widgets/ui/elided_label.h"
#include "widgets/ui/icon_button.h"
#include "widgets/ui/thin_divider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

namespace tavo {

namespace {

// A small rounded badge: an optional icon and a short text on a tint of its colour.
class SheetBadge : public QWidget {
public:
    SheetBadge(std::optional<MaterialIconName> icon, QWidget* parent) : QWidget(parent), m_icon(icon)
    {
        // Clicks fall through to the row underneath, which is the button.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    void set(const QString& text, const QColor& color, const QFont& font)
    {
        m_text = text;
        m_color = color;
        m_font = font;
        // sizeHint() depends on the text and font, so the layout must ask for it again.
        updateGeometry();
        update();
    }
    QString text() const { return m_text; }
    // Must agree with the offsets in paintEvent. A text 30 wide needs 30 + 12 = 42, six on each
    // side; with an icon 11 + 3 more, so 56. Painting then starts the text at 20 and leaves 56 -
    // 20 - 6 = 30 for it. Rounding up keeps fractional widths from cutting the last letter.
    QSize sizeHint() const override
    {
        const QFontMetricsF fm(m_font);
        const double icon = m_icon ? kIcon + 3 : 0;
        return QSize(int(std::ceil(fm.horizontalAdvance(m_text) + icon + 12)), int(std::ceil(fm.height() + 4)));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half a pixel in on each side, so the one-pixel outline lies wholly inside the widget.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(withOpacity(m_color, 0.35), 1));
        p.setBrush(withOpacity(m_color, 0.12));
        p.drawRoundedRect(r, 4, 4);
        double x = 6;
        if (m_icon) {
            paintMaterialIcon(p, QRectF(x, (height() - kIcon) / 2.0, kIcon, kIcon), *m_icon, m_color);
            x += kIcon + 3;
        }
        p.setPen(m_color);
        p.setFont(m_font);
        p.drawText(QRectF(x, 0, width() - x - 6, height()), Qt::AlignVCenter | Qt::AlignLeft, m_text);
    }

private:
    static constexpr double kIcon = 11;
    std::optional<MaterialIconName> m_icon;
    QString m_text;
    QColor m_color;
    QFont m_font;
};

// The header knows the badges only as QWidget because their class is local here. The cast is
// unchecked: pass only m_official or m_radar, which the row's constructor creates as SheetBadge.
SheetBadge* asBadge(QWidget* w)
{
    return static_cast<SheetBadge*>(w);
}

} // namespace

ApplyStrategyRowText applyStrategyRowText(const StrategyRecord& strategy)
{
    ApplyStrategyRowText t;
    t.unnamed = strategy.name.isEmpty();
    t.name = t.unnamed ? QStringLiteral("未命名策略") : strategy.name;
    t.official = strategy.userId < 1;
    // Left empty when the radar is off; the row hides its radar badge by that.
    if (strategy.radarOn)
        t.radarMinutes = radarIntervalOf(strategy);
    t.rule = strategyBuyRuleText(strategy);
    return t;
}

ApplyStrategyRow::ApplyStrategyRow(const StrategyRecord& strategy, QColor primary, QWidget* parent)
    : QAbstractButton(parent), m_text(applyStrategyRowText(strategy)), m_primary(std::move(primary))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 12, 10);
    row->setSpacing(10);
    auto* col = new QVBoxLayout;
    col->setSpacing(4);
    auto* first = new QHBoxLayout;
    first->setSpacing(6);
    m_name = new ElidedLabel(1, this);
    m_name->setObjectName(QStringLiteral("applyRowName"));
    m_name->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_name->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // No stretch for the name: the badges follow right after it, and the stretch at the end of the
    // line takes the spare width.
    first->addWidget(m_name, 0);
    m_official = new SheetBadge(std::nullopt, this);
    m_official->setObjectName(QStringLiteral("applyRowOfficial"));
    // The visibility of badges and rule line is settled here once, as m_text does not change
    // afterwards; refresh() only renews what they show.
    m_official->setVisible(m_text.official);
    first->addWidget(m_official, 0, Qt::AlignVCenter);
    m_radar = new SheetBadge(MaterialIconName("radar"), this);
    m_radar->setObjectName(QStringLiteral("applyRowRadar"));
    m_radar->setVisible(m_text.radarMinutes.has_value());
    first->addWidget(m_radar, 0, Qt::AlignVCenter);
    first->addStretch(1);
    col->addLayout(first);
    m_rule = new ElidedLabel(2, this);
    m_rule->setObjectName(QStringLiteral("applyRowRule"));
    m_rule->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_rule->setVisible(!m_text.rule.isEmpty());
    col->addWidget(m_rule);
    row->addLayout(col, 1);
    m_play = new QLabel(this);
    m_play->setObjectName(QStringLiteral("applyRowPlay"));
    m_play->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_play->setFixedSize(22, 22);
    row->addWidget(m_play, 0, Qt::AlignVCenter);
    RefreshHub::instance().add(this, this);
    // Comes last because refresh() writes to every label and badge made above.
    refresh();
}

QString ApplyStrategyRow::nameShown() const
{
    return m_name->text();
}

QString ApplyStrategyRow::officialBadgeText() const
{
    // The flag is asked, not the badge, because refresh() gives the badge its text even when it is
    // hidden.
    return m_text.official ? asBadge(m_official)->text() : QString();
}

QString ApplyStrategyRow::radarBadgeText() const
{
    return m_text.radarMinutes ? asBadge(m_radar)->text() : QString();
}

QString ApplyStrategyRow::ruleShown() const
{
    return m_text.rule.isEmpty() ? QString() : m_rule->text();
}

bool ApplyStrategyRow::ruleLineShown() const
{
    // isHidden() reports only an explicit hide, so the answer is right even before the sheet is on
    // screen, when isVisible() would still be false.
    return !m_rule->isHidden();
}

void ApplyStrategyRow::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    m_name->setTextFont(t.bodyFont(14.5, 700));
    m_name->setColor(t.text);
    // A strategy's own name is shown as a name; only the stand-in for none is a text of ours.
    m_name->setText(m_text.unnamed ? localizeText(m_text.name) : localizeName(m_text.name));
    const QFont badgeFont = t.bodyFont(10.5, 600);
    asBadge(m_official)->set(localizeText(QStringLiteral("官方")), m_primary, badgeFont);
    // The interval may only be read when it is there. An interval of 15 gives "雷达·15m" before
    // translation.
    if (m_text.radarMinutes)
        asBadge(m_radar)->set(localizeText(QStringLiteral("雷达")) + QStringLiteral("·%1m").arg(*m_text.radarMinutes),
                            QColor::fromRgb(0xFF9800), badgeFont);
    m_rule->setTextFont(t.bodyFont(12));
    m_rule->setColor(t.textMuted);
    m_rule->setText(localizeText(m_text.rule));
    m_play->setPixmap(materialIcon("play_arrow", m_primary).pixmap(22, 22));
    // New fonts or a longer translation can change the row's height, and the frame is painted from
    // the theme's colours, so both layout and painting are renewed.
    updateGeometry();
    update();
}

QSize ApplyStrategyRow::sizeHint() const
{
    // The vertical size policy is fixed, so this height is what the row gets; it has to follow the
    // layout, which grows with the rule line.
    return layout() ? layout()->sizeHint() : QAbstractButton::sizeHint();
}

void ApplyStrategyRow::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Keyboard focus lights the row as hovering does, so a user moving with Tab sees which one
    // would be chosen.
    const bool lit = m_hovered || isDown() || hasFocus();
    p.setPen(QPen(lit ? withOpacity(m_primary, 0.45) : t.border, 1));
    p.setBrush(lit ? withOpacity(m_primary, t.dark ? 0.14 : 0.08) : t.subtleSurface);
    p.drawRoundedRect(r, 10, 10);
}

void ApplyStrategyRow::enterEvent(QEnterEvent* event)
{
    // paintEvent reads this flag, so each change of it asks for a repaint.
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ApplyStrategyRow::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

ApplyStrategySheet::ApplyStrategySheet(QString code, QString name, QList<StrategyRecord> strategies, bool dark,
                                       QColor primary, QWidget* parent)
    : QWidget(parent), m_code(std::move(code)), m_name(std::move(name)), m_strategies(std::move(strategies)),
      m_dark(dark), m_primary(std::move(primary))
{
    setObjectName(QStringLiteral("ApplyStrategySheet"));
    // Wide enough for a name, its badges and the stock line.
    setMinimumWidth(440);
    auto* col = new QVBoxLayout(this);
    // paintEvent draws the handle in the top 4 of these 14 pixels; a smaller margin would bring
    // the header up against it.
    col->setContentsMargins(0, 14, 0, 0); // room for the drag handle
    col->setSpacing(10);
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    m_icon = new QLabel(this);
    m_icon->setObjectName(QStringLiteral("applySheetIcon"));
    m_icon->setFixedSize(36, 36);
    m_icon->setAlignment(Qt::AlignCenter);
    header->addWidget(m_icon, 0, Qt::AlignVCenter);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("applySheetTitle"));
    titles->addWidget(m_title);
    m_stock = new QLabel(this);
    m_stock->setObjectName(QStringLiteral("applySheetStock"));
    // Name and code are data: with the label's automatic format, a name that looks like HTML would
    // be rendered as markup.
    m_stock->setTextFormat(Qt::PlainText);
    titles->addWidget(m_stock);
    header->addLayout(titles, 1);
    auto* close = new IconButton("close", 32, 18, this);
    close->setObjectName(QStringLiteral("applySheetClose"));
    connect(close, &QAbstractButton::clicked, this, &ApplyStrategySheet::dismissRequested);
    m_close = close;
    header->addWidget(close, 0, Qt::AlignTop);
    col->addLayout(header);
    col->addWidget(new ThinDivider(this));

    // Made without a parent; the scroll area takes ownership in setWidget() below.
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("applySheetList"));
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    for (int i = 0; i < m_strategies.size(); ++i) {
        auto* row = new ApplyStrategyRow(m_strategies.at(i), m_primary, list);
        row->setObjectName(QStringLiteral("applyStrategyRow%1").arg(i));
        // The index is captured by value and stands for the position in m_strategies, so rows and
        // list must keep the same order.
        connect(row, &QAbstractButton::clicked, this, [this, i] {
            hapticLightImpact();
            Q_EMIT chosen(i);
        });
        rows->addWidget(row);
        m_rows << row;
    }
    // The scroll area stretches the list to its own height; this takes the spare space, so a few
    // rows stay together at the top.
    rows->addStretch(1);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("applySheetScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The list follows the width of the view. With the horizontal bar off, long names have to be
    // shortened in the row instead of scrolled.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(list);
    // Has to follow setWidget(), which turns the background filling of its widget on.
    list->setAutoFillBackground(false);
    col->addWidget(scroll, 1);

    RefreshHub::instance().add(this, this);
    // Only now do all the labels exist that refresh() fills.
    refresh();
}

QString ApplyStrategySheet::titleText() const
{
    return m_title->text();
}

QString ApplyStrategySheet::stockLineText() const
{
    return m_stock->text();
}

void ApplyStrategySheet::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    QPixmap icon(64, 64);
    // 64 pixels at ratio 2 make 32 logical units, so the icon stays sharp on dense screens and the
    // drawing below counts in 0 to 32. The symbol is centred: 7 + 18 + 7 = 32.
    icon.setDevicePixelRatio(2);
    // A new pixmap has undefined content, and the corners outside the rounded square are never
    // painted.
    icon.fill(Qt::transparent);
    {
        // The block ends the painter before the pixmap is handed to the label.
        QPainter p(&icon);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(m_primary, m_dark ? 0.2 : 0.12));
        p.drawRoundedRect(QRectF(0, 0, 32, 32), 8, 8);
        paintMaterialIcon(p, QRectF(7, 7, 18, 18), "psychology", m_primary);
    }
    m_icon->setPixmap(icon);
    m_title->setFont(t.titleFont(17, 700));
    m_title->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.text.name()));
    m_title->setText(localizeText(QStringLiteral("选择套用策略")));
    m_stock->setFont(t.bodyFont(12.5));
    m_stock->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.textMuted.name()));
    // Only the caption and the stock's name are localised; the code is shown as given. Name "ABC"
    // with code "123" gives "回测标的: ABC (123)" before translation.
    m_stock->setText(localizeText(QStringLiteral("回测标的")) + QStringLiteral(": ") + localizeName(m_name) + QStringLiteral(" (") + m_code
                     + QLatin1Char(')'));
    m_close->setToolTip(localizeText(QStringLiteral("关闭")));
    update();
}

void ApplyStrategySheet::paintEvent(QPaintEvent*)
{
    // The drag handle, centred above the header.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(ThemeTokens::current().textMuted, 0.35));
    // For a sheet 440 wide the handle runs from 220 - 18 = 202 to 238.
    p.drawRoundedRect(QRectF(width() / 2.0 - 18, 0, 36, 4), 2, 2);
}

AdaptiveSheetDialog* showApplyStrategySheet(QWidget* context, const QString& code, const QString& name,
                                            const QList<StrategyRecord>& strategies)
{
    const ThemeTokens& t = ThemeTokens::current();
    auto* content = new ApplyStrategySheet(code, name, strategies, t.dark, t.primary);
    AdaptiveSheetParams params;
    // Leaves room above the content's own minimum width of 440.
    params.maxWidth = 520;
    params.maxHeightFactor = 0.65;
    params.dark = t.dark;
    BarrierOptions options;
    options.label = QStringLiteral("ApplyStrategySheet");
    auto* dialog = new AdaptiveSheetDialog(context, content, params, options);
    dialog->setObjectName(QStringLiteral("ApplyStrategySheetDialog"));
    QObject::connect(content, &ApplyStrategySheet::dismissRequested, dialog, &BarrierDialog::dismiss);
    // Lets the handler below notice that the dialog has been destroyed. With the dialog as its
    // context, the connection also ends with it.
    QPointer<AdaptiveSheetDialog> guard(dialog);
    QObject::connect(content, &ApplyStrategySheet::chosen, dialog, [guard, content, code, name](int index) {
        // One choice: a second tap while the sheet closes opens nothing more.
        if (!guard || guard->isClosing())
            return;
        // Copied before closing, so the record no longer depends on the sheet's list. The index is
        // valid because the rows were made from that same list.
        const StrategyRecord strategy = content->strategies().at(index);
        // The sheet closes first, then the page opens over the screen that asked.
        guard->closeWithResult(QDialog::Accepted);
        openStrategyBacktestForStock(strategy, code, name);
    });
    // Shown only after both signals are connected. The choice arrives later through them, not
    // through the return value.
    dialog->present();
    return dialog;
}

} // namespace tavo
