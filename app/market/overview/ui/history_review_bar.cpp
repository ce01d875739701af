/*
 * Shows the history review controls: a date chip that opens the calendar, a chip that returns to
 * the latest data, and a refresh button. Picking or returning only emits dateChanged(); the bar's
 * own date changes when its owner calls setHistoryDate(), which runs refresh() to derive texts,
 * looks and visibility from it. The chips paint themselves and fade between a neutral and an amber
 * look.
 */
#include "market/overview/ui/history_review_bar.h"
#include "widgets/ui/material_icon.h"

#include "base/ui_presenter.h"
#include "market/overview/ui/refresh_icon_button.h"
#include "market/overview/ui/sentiment_calendar_dialog.h"
#include "platform/haptics.h"
#include "text/formatters.h"
#include "text/localization.h"
#include "theme/colors.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/material_icon.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVariantAnimation>

namespace tavo {

namespace {

constexpr int kChipHeight = 28;

QColor amber(bool dark) { return QColor::fromRgba(dark ? 0xFFFBBF24 : 0xFFD97706); }
QColor neutralGrey(bool dark) { return QColor::fromRgba(dark ? 0xFFA0AEC0 : 0xFF718096); }

QColor mix(const QColor& a, const QColor& b, qreal t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t), float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

} // namespace

// A rounded chip with an icon and a text; its colours move between two looks over 200 ms.
class ReviewChip : public QAbstractButton {
public:
    explicit ReviewChip(QWidget* parent) : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        // Has Qt repaint the chip when the pointer enters or leaves, which the underMouse() test
        // in paintEvent() relies on.
        setAttribute(Qt::WA_Hover);
        setFocusPolicy(Qt::TabFocus);
        setFixedHeight(kChipHeight);
        m_anim = new QVariantAnimation(this);
        m_anim->setDuration(200);
        connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            m_mix = v.toReal();
            update();
        });
    }

    // Call it after setText(): the geometry update at its end makes the layout ask for a size that
    // depends on both text and weight.
    void setLook(MaterialIconName icon, bool highlighted, bool bold)
    {
        m_icon = icon;
        m_bold = bold;
        const qreal target = highlighted ? 1.0 : 0.0;
        // A chip that is not on screen takes its look at once, so the first refresh() from the
        // bar's constructor plays no fade.
        if (!isVisible() || m_anim->duration() == 0) {
            m_mix = target;
        } else if (target != m_mix) {
            m_anim->stop();
            // Starts from the current mix, so a fade reversed at 0.4 runs back from 0.4 without a
            // jump.
            m_anim->setStartValue(m_mix);
            m_anim->setEndValue(target);
            m_anim->start();
        }
        updateGeometry();
        update();
    }

    QSize sizeHint() const override
    {
        const ThemeTokens& t = ThemeTokens::current();
        const QFontMetrics fm(t.bodyFont(12, m_bold ? 700 : 500));
        // Left margin, icon, gap, text and right margin: a text 50 wide gives 10 + 14 + 6 + 50 +
        // 12 = 92. The first three add up to the 30 at which paintEvent() starts the text, so
        // change them together.
        return {10 + 14 + 6 + fm.horizontalAdvance(text()) + 12, kChipHeight};
    }
    // Equal to the size hint, so the layout does not squeeze the chip below its text.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor a = amber(t.dark);
        const QColor fill = mix(t.dark ? withOpacity(Qt::white, 0.05) : withOpacity(Qt::black, 0.035), withOpacity(a, 0.14), m_mix);
        const QColor border = mix(borderColor(t.dark), withOpacity(a, 0.55), m_mix);
        const QColor iconColor = mix(neutralGrey(t.dark), a, m_mix);
        const QColor ink = mix(t.text, a, m_mix);
        QColor hoverFill = fill;
        if (underMouse())
            hoverFill = fill.lighter(t.dark ? 135 : 97);
        // The pen is centred on the outline; the half pixel inset keeps its outer half inside the
        // widget.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setBrush(hoverFill);
        p.setPen(QPen(border, 0.9));
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        const QRectF iconBox(10, (height() - 14) / 2.0, 14, 14);
        paintMaterialIcon(p, iconBox, m_icon, iconColor);
        p.setPen(ink);
        // Must be the same font as in sizeHint(), or the measured width no longer fits the text.
        p.setFont(t.bodyFont(12, m_bold ? 700 : 500));
        p.drawText(QRectF(30, 0, width() - 30 - 10, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }

private:
    MaterialIconName m_icon = "calendar_today";
    bool m_bold = false;
    // Position between the neutral look (0) and the amber one (1); all four colours in
    // paintEvent() derive from it.
    qreal m_mix = 0;
    QVariantAnimation* m_anim = nullptr;
};

HistoryReviewBar::HistoryReviewBar(QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_dateChip = new ReviewChip(this);
    m_dateChip->setObjectName(QStringLiteral("historyDateChip"));
    m_latestChip = new ReviewChip(this);
    m_latestChip->setObjectName(QStringLiteral("historyLatestChip"));
    m_refresh = new RefreshIconButton(kChipHeight, 12, 1.8, this);
    m_refresh->setObjectName(QStringLiteral("historyRefresh"));
    row->addWidget(m_dateChip);
    row->addWidget(m_latestChip);
    row->addWidget(m_refresh);
    // Takes up the spare width, so the controls stay together at the start of the row.
    row->addStretch(1);
    connect(m_dateChip, &QAbstractButton::clicked, this, [this] { pickDate(); });
    connect(m_latestChip, &QAbstractButton::clicked, this, [this] {
        hapticLightImpact();
        // An empty optional stands for the latest data. The chip stays visible until the owner
        // answers with setHistoryDate().
        Q_EMIT dateChanged(std::nullopt);
        showToast(ToastKind::Info, localizeText(QStringLiteral("已恢复至最新数据")));
    });
    connect(m_refresh, &QAbstractButton::clicked, this, &HistoryReviewBar::refreshRequested);
    RefreshHub::instance().add(this, this);
    refresh();
}

QAbstractButton* HistoryReviewBar::dateChip() const { return m_dateChip; }
QAbstractButton* HistoryReviewBar::latestChip() const { return m_latestChip; }
QAbstractButton* HistoryReviewBar::refreshButton() const { return m_refresh; }

void HistoryReviewBar::setHistoryDate(const std::optional<QString>& date)
{
    m_date = date;
    refresh();
}

void HistoryReviewBar::setBusy(bool busy)
{
    m_busy = busy;
    m_refresh->setBusy(busy);
}

// Rebuilds all texts from the current state, so it can run again at any time without a new date.
void HistoryReviewBar::refresh()
{
    const bool past = hasHistoryDate();
    // m_date may be dereferenced only when a history date is set; the condition guards it here and
    // in pickDate().
    m_dateChip->setText(past ? localizeText(QStringLiteral("复盘")) + QStringLiteral(": ") + formatCompactDate(*m_date)
                             : localizeText(QStringLiteral("历史复盘")));
    // The same flag sets highlight and bold, so the date chip stands out exactly while a past day
    // is shown.
    m_dateChip->setLook(past ? MaterialIconName("history") : MaterialIconName("calendar_today"), past, past);
    m_latestChip->setText(localizeText(QStringLiteral("返回最新")));
    m_latestChip->setLook(MaterialIconName("close"), false, false);
    m_latestChip->setVisible(past);
    m_refresh->setToolTip(localizeText(QStringLiteral("刷新数据")));
    update();
}

void HistoryReviewBar::pickDate()
{
    hapticLightImpact();
    std::optional<QString> selected;
    if (hasHistoryDate())
        selected = formatCompactDate(*m_date);
    // The chosen date is passed on in the form the chip displays, or as an empty optional when the
    // latest data is shown.
    showSentimentCalendarDialog(this, [this](const QString& picked) { applyPicked(picked); }, selected, this);
}

void HistoryReviewBar::applyPicked(const QString& picked)
{
    // The signal carries the date without dashes, while the toast shows it as picked: "2024-05-14"
    // is emitted as "20240514".
    const QString compact = QString(picked).remove(QLatin1Char('-'));
    if (!compact.isEmpty()) {
        Q_EMIT dateChanged(compact);
        showToast(ToastKind::Success, localizeText(QStringLiteral("已切换至 ") + picked + QStringLiteral(" 历史复盘数据")));
        return;
    }
    // An empty pick means the latest day, matching SentimentCalendarState::pickedText(), which
    // returns an empty text for the first cell.
    Q_EMIT dateChanged(std::nullopt);
    showToast(ToastKind::Info, localizeText(QStringLiteral("已恢复至最新交易日数据")));
}

} // namespace tavo
