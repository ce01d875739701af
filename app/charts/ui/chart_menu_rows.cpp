/*
 * Builds the rows of the chart settings popup and the menu that hosts them as widget actions. A
 * toggle row keeps a copy of its setting, paints from that copy, and on a tap hands option and
 * copy to ChartSettingsActions; the callback re-reads the setting and then emits changed(). The
 * slider row applies each value live and stores it once the drag is over. Header and toggle rows
 * look up theme colours at every paint, while the slider's value label and the menu's style sheet
 * take theirs once, at construction.
 */
#include "charts/ui/chart_menu_rows.h"
#include "widgets/ui/material_icon.h"

#include "charts/ui/chart_drawing.h"

#include "store/user_data.h"
#include "text/formatters.h"
#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace tavo {

namespace {

QColor mutedGrey(bool dark) { return dark ? QColor(0xA0, 0xAE, 0xC0) : QColor(0x71, 0x80, 0x96); }

} // namespace

// The knob is a circle 4 px smaller than the track's height, held 2 px from its edges. For a 30 by
// 17 track at x = 0 its diameter is 13, and it starts at x = 2 when off and at 30 - 2 - 13 = 15
// when on. The painter's state is saved and restored because the caller goes on using it.
void paintChartSwitch(QPainter& p, const QRectF& r, bool on, const QColor& accent, bool dark)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    QColor track = on ? accent : (dark ? QColor(255, 255, 255, 46) : QColor(0, 0, 0, 36));
    p.setBrush(track);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    const double d = r.height() - 4;
    const QRectF knob(on ? r.right() - 2 - d : r.left() + 2, r.top() + 2, d, d);
    p.setBrush(Qt::white);
    p.drawEllipse(knob);
    p.restore();
}

ChartMenuHeader::ChartMenuHeader(const QString& title, QWidget* parent) : QWidget(parent), m_title(title)
{
    setFixedHeight(32);
    setMinimumWidth(206);
}

// The title is stored untranslated and localized at each paint, so any repaint shows it in the
// language then in force.
void ChartMenuHeader::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bar(4, (height() - 12) / 2.0, 3, 12);
    p.setPen(Qt::NoPen);
    p.setBrush(schemeGradient(t.dark, t.scheme).toLinearGradient(bar));
    p.drawRoundedRect(bar, 1.5, 1.5);
    p.setPen(t.primaryDeep);
    p.setFont(chartUiFont(13, 600));
    p.drawText(QRectF(bar.right() + 8, 0, width() - bar.right() - 8, height()), Qt::AlignVCenter | Qt::AlignLeft,
        localizeText(m_title));
}

ChartToggleRow::ChartToggleRow(ChartToggleOption option, QWidget* parent) : QWidget(parent), m_option(std::move(option))
{
    // A subtitle adds 8 px for its second line. sizeHint() repeats the same two heights, so a
    // change here has to be made there too.
    setFixedHeight(m_option.subtitle.isEmpty() ? 44 : 52);
    setMinimumWidth(206);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    rebuild();
}

QSize ChartToggleRow::sizeHint() const { return QSize(206, m_option.subtitle.isEmpty() ? 44 : 52); }

// An option without a read function counts as off. The tap handler passes m_value on as the
// current state, so this has to run after a change made elsewhere.
void ChartToggleRow::rebuild()
{
    m_value = m_option.read ? m_option.read() : false;
    setAccessibleName(localizeText(m_option.title));
    update();
}

// QWidget ignores presses by default, which would pass this one up to the menu; accepting it keeps
// the tap within the row.
void ChartToggleRow::mousePressEvent(QMouseEvent* e) { e->accept(); }

void ChartToggleRow::mouseReleaseEvent(QMouseEvent* e)
{
    // A press that is dragged off the row and released there changes nothing.
    if (e->button() != Qt::LeftButton || !rect().contains(e->position().toPoint()))
        return;
    e->accept();
    // The menu deletes itself on close, so the row may be gone by the time the callback runs; the
    // QPointer is then null and the callback does nothing.
    QPointer<ChartToggleRow> self(this);
    ChartSettingsActions::toggleOption(m_option, m_value, [self] {
        if (self) {
            self->rebuild();
            Q_EMIT self->changed();
        }
    });
}

void ChartToggleRow::enterEvent(QEnterEvent*)
{
    m_hover = true;
    update();
}

void ChartToggleRow::leaveEvent(QEvent*)
{
    m_hover = false;
    update();
}

void ChartToggleRow::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_hover) {
        p.setPen(Qt::NoPen);
        p.setBrush(t.dark ? QColor(255, 255, 255, 14) : QColor(0, 0, 0, 10));
        p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 8, 8);
    }
    const QColor iconColor = m_value ? t.primaryDeep : mutedGrey(t.dark);
    paintMaterialIcon(p, QRectF(10, (height() - 16) / 2.0, 16, 16), m_option.icon, iconColor);
    const double textLeft = 36;
    const double switchW = 30, switchH = 17;
    const QRectF sw(width() - 10 - switchW, (height() - switchH) / 2.0, switchW, switchH);
    // What remains between the icon and the switch: at the minimum width of 206 the switch starts
    // at 166, which leaves 166 - 8 - 36 = 122 px.
    const double textW = sw.left() - 8 - textLeft;
    QFont titleFont = chartUiFont(13, m_value ? 600 : 400);
    QFontMetricsF fm(titleFont);
    const QString title = localizeText(m_option.title);
    // One line, scaled down to fit.
    if (fm.horizontalAdvance(title) > textW && textW > 0) {
        // Shrinks in proportion to the overflow: a title 150 px wide in a 122 px slot gets int(13
        // * 122 / 150) = 10 px. It stops at 9 px, however long the title is.
        titleFont.setPixelSize(std::max(9, int(13 * textW / fm.horizontalAdvance(title))));
        fm = QFontMetricsF(titleFont);
    }
    p.setFont(titleFont);
    p.setPen(t.text);
    if (m_option.subtitle.isEmpty()) {
        p.drawText(QRectF(textLeft, 0, textW, height()), Qt::AlignVCenter | Qt::AlignLeft, title);
    } else {
        p.drawText(QRectF(textLeft, 8, textW, 20), Qt::AlignVCenter | Qt::AlignLeft, title);
        p.setFont(chartUiFont(11));
        p.setPen(t.textMuted);
        p.drawText(QRectF(textLeft, 27, textW, 16), Qt::AlignVCenter | Qt::AlignLeft,
            localizeText(m_option.subtitle));
    }
    paintChartSwitch(p, sw, m_value, t.primary, t.dark);
}

namespace {

class OpacityIcon : public QWidget {
public:
    explicit OpacityIcon(QWidget* parent) : QWidget(parent) { setFixedSize(14, 14); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        paintMaterialIcon(p, QRectF(rect()), "opacity", mutedGrey(ThemeTokens::current().dark));
    }
};

} // namespace

ChartOpacitySliderRow::ChartOpacitySliderRow(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(52);
    setMinimumWidth(206);
    const ThemeTokens& t = ThemeTokens::current();
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(10, 6, 10, 4);
    col->setSpacing(2);
    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    top->addWidget(new OpacityIcon(this));
    m_title = new QLabel(localizeText(QStringLiteral("透明度")), this);
    m_title->setFont(chartUiFont(13));
    top->addWidget(m_title);
    top->addStretch(1);
    m_valueLabel = new QLabel(this);
    m_valueLabel->setFont(chartUiFont(11, 600, true));
    m_valueLabel->setStyleSheet(QStringLiteral("color: %1;").arg(t.primaryDeep.name()));
    top->addWidget(m_valueLabel);
    col->addLayout(top);
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setRange(1, 10); // tenths: 0.1 to 1.0, nine steps
    m_slider->setSingleStep(1);
    m_slider->setPageStep(1);
    // Rounds to the nearest tenth and keeps the result on the slider's range: 0.25 becomes 3, and
    // 0 becomes 1. The value is set before the signal is connected, so opening the menu neither
    // applies nor stores anything.
    m_slider->setValue(std::clamp(int(std::lround(UserData::volumeOpacity * 10)), 1, 10));
    col->addWidget(m_slider);
    showValue();
    connect(m_slider, &QSlider::valueChanged, this, [this] {
        showValue();
        ChartSettingsActions::setVolumeOpacityLive(value());
        // A change without a drag (a click on the track, the keyboard) ends at once.
        if (!m_slider->isSliderDown())
            ChartSettingsActions::storeVolumeOpacity(value());
    });
    // During a drag the handler above only applies the value; this stores the final one, once,
    // when the handle is let go.
    connect(m_slider, &QSlider::sliderReleased, this, [this] { ChartSettingsActions::storeVolumeOpacity(value()); });
}

double ChartOpacitySliderRow::value() const { return m_slider->value() / 10.0; }

void ChartOpacitySliderRow::showValue() { m_valueLabel->setText(formatFixed(value(), 1)); }

QWidget* chartMenuGap(QWidget* parent)
{
    auto* w = new QWidget(parent);
    w->setFixedHeight(8);
    return w;
}

// The menu deletes itself when closed, so it has to be created with new, and pointers to it or its
// entries end with the close. The translucent background keeps the corners outside the 12 px
// radius from being filled.
ChartSettingsMenu::ChartSettingsMenu(QWidget* parent) : QMenu(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    const ThemeTokens& t = ThemeTokens::current();
    setStyleSheet(QStringLiteral("QMenu { background: %1; border: 1px solid %2; border-radius: 12px; padding: 6px; }"
                                 "QLabel { color: %3; }")
                      .arg(t.surface.name(QColor::HexArgb), t.muted.name(QColor::HexArgb), t.text.name()));
}

void ChartSettingsMenu::addEntry(QWidget* entry)
{
    // The action takes ownership of the entry through setDefaultWidget() and itself belongs to the
    // menu, so the entries go when the menu goes.
    auto* action = new QWidgetAction(this);
    entry->setParent(this);
    action->setDefaultWidget(entry);
    addAction(action);
}

void ChartSettingsMenu::setWidthRange(int minWidth, int maxWidth)
{
    setMinimumWidth(minWidth);
    setMaximumWidth(maxWidth);
}

} // namespace tavo
