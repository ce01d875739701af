/*
 * Presents the stocks hit by a trial run of the buy rule. showTrialResult() turns the result into
 * hits, builds one view for either layout and puts it in a canvas dialog or a form sheet. The view
 * holds no editor state: its buttons and rows emit signals, and showTrialResult() connects these
 * to the editor state, the host and the dialog. The rows have a fixed height, from which the view
 * works out the height it would like, and the frame around it sets the limit.
 */
#include "strategy/editor/ui/trial_result_view.h"

#include "platform/haptics.h"
#include "stocks/ui/kline_browser_page.h"
#include "strategy/editor/condition_text.h"
#include "strategy/editor/ui/rule_set_parts.h"
#include "text/localization.h"
#include "theme/colors.h"
#include "theme/theme_tokens.h"
#include "theme/ui/app_theme.h"
#include "widgets/ui/adaptive_sheet_frame.h"
#include "widgets/ui/elided_label.h"
#include "widgets/ui/gradient_button.h"
#include "widgets/ui/icon_button.h"
#include "widgets/ui/material_icon.h"
#include "widgets/ui/surface_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <nlohmann/json.hpp>

namespace tavo {

namespace {

// Rows are fixed to this height and TrialResultView::sizeHint() multiplies by it, so both must
// keep using the same constant.
constexpr int kTrialRowHeight = 54;
// Space for the card's shadow inside the dialog window, counted in the card's margins and again in
// targetGeometry().
constexpr int kTrialShadowRoom = 24;

// A bare icon that reads its colour from the current tokens on each paint, so a repaint after a
// theme change is enough to recolour it.
class TrialIcon : public QWidget {
public:
    TrialIcon(MaterialIconName icon, int size, QWidget* parent) : QWidget(parent), m_icon(icon) { setFixedSize(size, size); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // The icon of the empty state is drawn in the hint colour, others in the primary one.
        paintMaterialIcon(p, QRectF(rect()), m_icon, m_icon == "search_off" ? ThemeTokens::current().hint : ThemeTokens::current().primary);
    }

private:
    MaterialIconName m_icon;
};

// The list's rows stand at their full height; the frame around them scrolls.
class TrialRowList : public QWidget {
public:
    using QWidget::QWidget;
};

// Localizes the label itself, so callers pass the source text.
QPushButton* textButton(const QString& label, QWidget* parent)
{
    auto* b = new QPushButton(localizeText(label), parent);
    b->setProperty(kButtonVariantProperty, QStringLiteral("text"));
    b->setCursor(Qt::PointingHandCursor);
    // Keeps Return in the dialog from pressing this button unless it has the focus.
    b->setAutoDefault(false);
    return b;
}

} // namespace

// ---- row ----

TrialHitRow::TrialHitRow(const TrialHit& hit, bool canvas, QWidget* parent) : QAbstractButton(parent), m_hit(hit), m_canvas(canvas)
{
    setObjectName(QStringLiteral("trialHitRow"));
    setFixedHeight(kTrialRowHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Canvas rows lead nowhere: they get no hand cursor here, no chevron or hover tint in
    // paintEvent() and no click connection in the view.
    if (!canvas)
        setCursor(Qt::PointingHandCursor);
    // Makes Qt repaint the row when the pointer enters or leaves, which the underMouse() test in
    // paintEvent() depends on.
    setAttribute(Qt::WA_Hover);
}

QSize TrialHitRow::sizeHint() const
{
    return QSize(400, kTrialRowHeight);
}

// Lays the row out from both ends: right moves left past the chevron and the change chip, x moves
// right past name, code and industry. The name gives way first, the industry is dropped if it
// still does not fit, and the code is drawn in full.
void TrialHitRow::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!m_canvas && underMouse())
        p.fillRect(rect(), withAlpha(t.primary, 0.05));
    double right = width() - 6.0;
    if (!m_canvas) {
        paintMaterialIcon(p, QRectF(right - 16, height() / 2.0 - 8, 16, 16), "chevron_right", t.hint);
        // 16 for the chevron and a gap of 6 before the chip.
        right -= 22;
    }
    // The change chip at the right, coloured by its sign.
    const QColor sign = colorBySign(t.dark, m_hit.inc);
    const QFont chipFont = t.numberFont(12, 700);
    const QString change = changeText();
    // 8 of padding on either side of the text.
    const double chipW = QFontMetricsF(chipFont).horizontalAdvance(change) + 16;
    const QRectF chip(right - chipW, height() / 2.0 - 11, chipW, 22);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(sign, t.dark ? 0.2 : 0.1));
    p.drawRoundedRect(chip, 6, 6);
    p.setFont(chipFont);
    p.setPen(sign);
    p.drawText(chip, Qt::AlignCenter, change);
    right = chip.left() - 10;

    double x = 6;
    const QFont nameFont = t.bodyFont(14, 700);
    const QFont codeFont = t.numberFont(12);
    const QFontMetricsF nameFm(nameFont);
    const QFontMetricsF codeFm(codeFont);
    const double codeW = codeFm.horizontalAdvance(m_hit.code);
    const QFont industryFont = t.bodyFont(11, 500);
    const QString industry = localizeName(m_hit.industry);
    const double industryW = industry.isEmpty() ? 0 : QFontMetricsF(industryFont).horizontalAdvance(industry) + 12;
    // What the name may take once code, gaps and industry are reserved. With right at 302, a code
    // of 42 and an industry box of 40 it is 302 - 6 - 42 - 10 - 48 = 196. The floor of 30 keeps a
    // stub of the name in a narrow row, at the cost of the industry box.
    const double nameRoom = std::max(30.0, right - x - codeW - 10 - (industryW > 0 ? industryW + 8 : 0));
    const QString name = nameFm.elidedText(localizeName(m_hit.name), Qt::ElideRight, nameRoom);
    p.setFont(nameFont);
    p.setPen(t.text);
    // Measured after eliding, so the code follows directly behind a short name instead of standing
    // in a fixed column.
    const double nameW = nameFm.horizontalAdvance(name);
    p.drawText(QRectF(x, 0, nameW + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, name);
    x += nameW + 8;
    p.setFont(codeFont);
    p.setPen(t.textMuted);
    p.drawText(QRectF(x, 0, codeW + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, m_hit.code);
    x += codeW + 8;
    // In the example above a name of the full 196 puts x at 210 and, after the code, at 260; the
    // box ends at 300, just short of 302, and is drawn. When the name was held at its floor of 30
    // the box may not fit and is left out, so it does not run into the change chip.
    if (industryW > 0 && x + industryW < right) {
        const QColor ink = m_canvas ? t.primary : t.textMuted;
        const QRectF box(x, height() / 2.0 - 10, industryW, 20);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(ink, t.dark ? 0.18 : 0.09));
        p.drawRoundedRect(box, 5, 5);
        p.setFont(industryFont);
        p.setPen(ink);
        p.drawText(box, Qt::AlignCenter, industry);
    }
    p.setPen(QPen(t.divider, 1));
    // Half a pixel up, so the line of width 1 covers the row's last pixel line: with a height of
    // 54 its centre is at 53.5.
    p.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
}

// ---- view ----

TrialResultView::TrialResultView(const QList<TrialHit>& hits, const QString& rule, bool canvas, bool footer, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("trialResultView"));
    // Read once for the whole view: fonts, colours and localized texts set below stay as they are
    // at construction, while the rows and icons look the tokens up when they paint.
    const ThemeTokens& t = ThemeTokens::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new TrialIcon("track_changes", 20, this));
    auto* title = new QLabel(localizeText(QStringLiteral("策略选股试算结果")), this);
    title->setObjectName(QStringLiteral("trialTitle"));
    title->setFont(t.titleFont(16, 700));
    title->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.text.name()));
    header->addWidget(title);
    m_count = new EditorChip(this);
    m_count->setObjectName(QStringLiteral("trialCountChip"));
    // The chip is a caption here and not a button, so it takes neither clicks nor the focus.
    m_count->setInert(true);
    m_count->setFocusPolicy(Qt::NoFocus);
    // No hits gives a muted count, one or more a red one; the fill is a faint tint of the same
    // colour.
    const QColor countInk = hits.isEmpty() ? t.textMuted : QColor::fromRgb(0xFFE53935);
    EditorChipLook chip;
    chip.ink = countInk;
    chip.fill = withAlpha(countInk, t.dark ? 0.2 : 0.1);
    chip.height = 24;
    chip.radius = 12;
    chip.fontSize = 12;
    chip.weight = 700;
    m_count->setLook(chip);
    // Counts the full list of hits, which can be more than the rows shown below, as those stop at
    // a limit.
    m_count->setContent(MaterialIconName(), localizeText(QStringLiteral("命中")) + QLatin1Char(' ') + QString::number(hits.size())
                                              + QLatin1Char(' ') + localizeText(QStringLiteral("只")));
    header->addWidget(m_count);
    header->addStretch(1);
    auto* rerun = new EditorChip(this);
    rerun->setObjectName(QStringLiteral("trialRerun"));
    EditorChipLook rl;
    rl.ink = t.primary;
    rl.height = 28;
    rl.padding = 8;
    rl.fontSize = 12;
    rerun->setLook(rl);
    rerun->setContent("refresh", localizeText(QStringLiteral("重新试算")));
    m_rerun = rerun;
    header->addWidget(rerun);
    auto* close = new IconButton("close", 30, 16, this);
    close->setObjectName(QStringLiteral("trialClose"));
    close->setToolTip(localizeText(QStringLiteral("关闭")));
    m_close = close;
    header->addWidget(close);
    column->addLayout(header);

    m_rule = new ElidedLabel(2, this);
    m_rule->setObjectName(QStringLiteral("trialRule"));
    m_rule->setTextFont(t.bodyFont(12));
    m_rule->setColor(t.textMuted);
    m_rule->setText(localizeText(QStringLiteral("规则")) + QStringLiteral(": ") + localizeText(rule));
    column->addWidget(m_rule);
    auto* divider = new QWidget(this);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(t.divider.name(QColor::HexArgb)));
    column->addWidget(divider);

    if (hits.isEmpty()) {
        m_empty = new QWidget(this);
        m_empty->setObjectName(QStringLiteral("trialEmpty"));
        auto* e = new QVBoxLayout(m_empty);
        e->setContentsMargins(10, 28, 10, 28);
        e->setSpacing(8);
        e->addWidget(new TrialIcon("search_off", 40, m_empty), 0, Qt::AlignHCenter);
        auto* first = new QLabel(localizeText(QStringLiteral("当前规则在最新交易日未命中标的")), m_empty);
        first->setFont(t.bodyFont(14, 600));
        first->setStyleSheet(QStringLiteral("color: %1;").arg(t.text.name()));
        first->setAlignment(Qt::AlignCenter);
        auto* second = new QLabel(localizeText(QStringLiteral("可适当放宽数值阈值或将“且(AND)”调整为“或(OR)”后重试")), m_empty);
        second->setFont(t.bodyFont(12));
        second->setStyleSheet(QStringLiteral("color: %1;").arg(t.textMuted.name()));
        second->setAlignment(Qt::AlignCenter);
        second->setWordWrap(true);
        e->addWidget(first);
        e->addWidget(second);
        // m_list must be set in both branches, because sizeHint() uses it without a null check.
        m_list = m_empty;
        column->addWidget(m_empty, 1);
    } else {
        auto* scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("trialList"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* list = new TrialRowList;
        list->setAutoFillBackground(false);
        auto* rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        // The limit depends on the layout. The rows are the first hits in their given order, so a
        // row's index is also its index in the hits.
        const int shown = std::min<int>(int(hits.size()), canvas ? kCanvasTrialRows : kFormTrialRows);
        for (int i = 0; i < shown; ++i) {
            auto* row = new TrialHitRow(hits.at(i), canvas, list);
            // The index is captured by value, so each row reports its own position;
            // showTrialResult() uses it to pick the stock to open.
            if (!canvas)
                connect(row, &QAbstractButton::clicked, this, [this, i] { Q_EMIT hitTapped(i); });
            rows->addWidget(row);
            m_rows << row;
        }
        // Takes up the spare height, so a few rows stay together at the top.
        rows->addStretch(1);
        scroll->setWidget(list);
        scroll->viewport()->setAutoFillBackground(false);
        m_list = scroll;
        column->addWidget(scroll, 1);
    }

    // The form layout ends with the button to the screening page. The canvas layout gets its two
    // buttons if a footer was asked for and otherwise ends with the list.
    if (!canvas) {
        GradientButton::Options o;
        o.icon = materialIcon("search", Qt::white);
        o.label = QStringLiteral("进入选股页查看全量与行业分布");
        o.height = 40.0;
        o.onPressed = [this] { Q_EMIT screenRequested(); };
        m_screen = new GradientButton(std::move(o), this);
        m_screen->setObjectName(QStringLiteral("trialScreenButton"));
        m_screen->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        column->addWidget(m_screen);
    } else if (footer) {
        auto* line = new QWidget(this);
        line->setFixedHeight(1);
        line->setStyleSheet(QStringLiteral("background: %1;").arg(t.divider.name(QColor::HexArgb)));
        column->addWidget(line);
        auto* foot = new QHBoxLayout;
        foot->setSpacing(10);
        foot->addStretch(1);
        auto* tune = textButton(QStringLiteral("继续调优条件"), this);
        tune->setObjectName(QStringLiteral("trialTuneButton"));
        // Going on with tuning means closing the result, so it shares the signal of the close
        // button.
        connect(tune, &QPushButton::clicked, this, &TrialResultView::closeRequested);
        m_tune = tune;
        foot->addWidget(tune);
        GradientButton::Options o;
        o.icon = materialIcon("search", Qt::white);
        o.label = QStringLiteral("应用并载入选股列表");
        o.height = 38.0;
        o.onPressed = [this] { Q_EMIT applyRequested(); };
        m_apply = new GradientButton(std::move(o), this);
        m_apply->setObjectName(QStringLiteral("trialApplyButton"));
        foot->addWidget(m_apply);
        column->addLayout(foot);
    }
    connect(m_rerun, &QAbstractButton::clicked, this, &TrialResultView::rerunRequested);
    connect(m_close, &QAbstractButton::clicked, this, &TrialResultView::closeRequested);
}

// A scroll area's own hint is bounded by Qt and does not grow with a long list, so its share is
// taken out and the rows' real height put in. A hint of 500 that includes 300 for the list becomes
// 500 - 300 + 1080 = 1280 with 20 rows. With no rows the two terms cancel and the plain hint
// remains.
QSize TrialResultView::sizeHint() const
{
    // Every row at its height: the frame caps the whole and the list scrolls beyond.
    QSize s = QWidget::sizeHint();
    const int rows = int(m_rows.size());
    const int listWanted = rows > 0 ? rows * kTrialRowHeight : m_list->sizeHint().height();
    s.setHeight(s.height() - m_list->sizeHint().height() + listWanted);
    return s;
}

// ---- canvas dialog ----

namespace {

// Shared by the canvas dialog and the form sheet, which differ in the label alone.
BarrierOptions trialBarrier(const QString& label)
{
    BarrierOptions o;
    o.label = label;
    o.transitionMs = 200;
    o.dismissible = true;
    return o;
}

} // namespace

TrialResultDialog::TrialResultDialog(QWidget* context, TrialResultView* view)
    : BarrierDialog(context, trialBarrier(QStringLiteral("TrialResultDialog"))), m_view(view)
{
    setObjectName(QStringLiteral("TrialResultDialog"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new SurfaceCard(18, kTrialShadowRoom, this);
    outer->addWidget(card);
    setAnimatedWidget(card);
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(kTrialShadowRoom + 20, kTrialShadowRoom + 16, kTrialShadowRoom + 20, kTrialShadowRoom + 16);
    // The view arrives without a parent; from here the card owns it and deletes it along with
    // itself.
    view->setParent(card);
    col->addWidget(view);
}

QRect TrialResultDialog::targetGeometry(const QRect& hostGlobal) const
{
    const int room = kTrialShadowRoom;
    // Leaves at least 12 free on either side of the visible card, then adds the shadow room. A
    // host 400 wide allows a card of 376 and so a window of 376 + 48 = 424.
    const int w = std::min(kCanvasTrialWidth, hostGlobal.width() - 24) + 2 * room;
    // The 16 repeats the card's top and bottom margin from the constructor, so the two have to
    // change together.
    const int wanted = m_view->sizeHint().height() + 2 * (room + 16);
    // The smaller of the fixed maximum and 0.9 of the host's height limits the visible card; the
    // shadow room comes on top. When the cap wins, the list scrolls.
    const int cap = std::min(kCanvasTrialMaxHeight, int(hostGlobal.height() * 0.9)) + 2 * room;
    const int h = std::min(wanted, cap);
    return QRect(hostGlobal.center() - QPoint(w / 2, h / 2), QSize(w, h));
}

// ---- showing ----

BarrierDialog* showTrialResult(QWidget* host, EditorStateBase* state, const Json& result, const std::optional<StrategyRecord>& saved)
{
    const bool canvas = state->layout() == EditorLayout::Canvas;
    const QList<TrialHit> hits = trialHits(result);
    // Worded from the buy tree as it stands now, so the state must have one. The text does not
    // follow later edits.
    const QString rule = conditionNodeText(*state->trees.buy);
    // The canvas footer offers to apply a saved strategy, so it is left out when no record was
    // passed. The view starts without a parent and is handed to whichever frame is built below.
    auto* view = new TrialResultView(hits, rule, canvas, canvas && saved.has_value());
    BarrierDialog* dialog = nullptr;
    if (canvas) {
        dialog = new TrialResultDialog(host, view);
    } else {
        AdaptiveSheetParams params;
        params.maxWidth = kFormTrialWidth;
        params.maxHeightFactor = kFormTrialHeightFactor;
        params.padding = QMarginsF(20, 16, 20, 18);
        params.dark = ThemeTokens::current().dark;
        auto* sheet = new AdaptiveSheetDialog(host, view, params, trialBarrier(QStringLiteral("TrialResultSheet")));
        sheet->setObjectName(QStringLiteral("TrialResultSheet"));
        dialog = sheet;
    }
    // The handlers run at some later press, when the editor or its host may already be gone, so
    // they hold guarded pointers and test them. The dialog is the context object of the
    // connections, which end when it is destroyed.
    QPointer<BarrierDialog> weakDialog(dialog);
    QPointer<EditorStateBase> weakState(state);
    QPointer<QWidget> weakHost(host);
    QObject::connect(view, &TrialResultView::closeRequested, dialog, [weakDialog] {
        if (weakDialog)
            weakDialog->dismiss();
    });
    // The old result is told to go before the new scan starts.
    QObject::connect(view, &TrialResultView::rerunRequested, dialog, [weakDialog, weakState] {
        if (weakDialog)
            weakDialog->dismiss();
        if (weakState)
            weakState->runTrialScan(true);
    });
    // Emitted by the form layout's button alone; the canvas view does not create it.
    QObject::connect(view, &TrialResultView::screenRequested, dialog, [weakDialog, weakState] {
        if (weakDialog)
            weakDialog->dismiss();
        if (weakState)
            weakState->saveAndContinue(true);
    });
    if (saved) {
        // A copy, because saved is a reference that may no longer be valid when the button is
        // pressed.
        const StrategyRecord record = *saved;
        QObject::connect(view, &TrialResultView::applyRequested, dialog, [weakDialog, weakState, record] {
            if (weakDialog)
                weakDialog->dismiss();
            // The callback may be unset; the press then just closes the result.
            if (weakState && weakState->onSavedAndScreen)
                weakState->onSavedAndScreen(record);
        });
    }
    const QString title = state->name.trimmed();
    // The hits and the title are captured by value, so the chart page gets the list and the
    // trimmed strategy name from the time the result was shown, even if the editor has changed
    // since.
    QObject::connect(view, &TrialResultView::hitTapped, dialog, [weakHost, weakDialog, hits, title](int index) {
        hapticLightImpact();
        // Checked before the dismissal: without a host there is nowhere to open the chart, so the
        // result stays up.
        if (!weakHost)
            return;
        // The sheet is a window of its own above the pages: it goes so the chart page is seen.
        if (weakDialog)
            weakDialog->dismiss();
        KlineBrowserParams params;
        // The full list goes along and not just the visible rows, so browsing can continue past
        // the last row shown. Since the rows are the first hits in order, a tap on the row with
        // index 3 starts at hits.at(3).
        for (const TrialHit& h : hits)
            params.stocks << StockItem::plain(h.code, h.name, h.industry);
        params.startIndex = index;
        params.source = title;
        params.showTypeTag = true;
        params.fullScreen = false;
        params.stayOnWideLayout = false;
        showKlineBrowserPage(weakHost, std::move(params));
    });
    dialog->present();
    return dialog;
}

} // namespace tavo
