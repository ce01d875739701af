/*
 * Wraps one chart view together with a header and five settings buttons, and keeps them in step
 * with settings and layout. Inputs and settings flow down: the host's values are stored, then a
 * rebuild turns them into a full set of view inputs with a new style. Layout flows back up: the
 * view reports each layout, its snapshot is stored in a later event-loop turn, and the overlay is
 * placed again from it. Until the first snapshot arrives, the buttons stay hidden.
 */
#include "charts/ui/kline_chart_panel.h"
#include "widgets/ui/material_icon.h"

#include "charts/chart_style.h"
#include "charts/ui/chart_menu_rows.h"
#include "charts/ui/indicator_pane_settings_menus.h"
#include "charts/ui/kline_chart_inner_view.h"
#include "charts/ui/main_chart_settings_panel.h"
#include "store/user_data.h"
#include "text/localization.h"
#include "theme/theme_tokens.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace tavo {

PaneSettingsButton::PaneSettingsButton(Builder builder, std::optional<std::pair<int, int>> widthRange, QWidget* parent)
    : QWidget(parent), m_builder(std::move(builder)), m_widthRange(widthRange)
{
    setFixedSize(20, 20);
    setCursor(Qt::PointingHandCursor);
    setToolTip(localizeText(QStringLiteral("设置")));
    setAttribute(Qt::WA_Hover);
}

// Builds a new menu on each call, so its entries reflect the state at that moment. The builder
// fills it before popup, and the offset of 26 leaves a 6 px gap under the 20 px button.
ChartSettingsMenu* PaneSettingsButton::openMenu()
{
    auto* menu = new ChartSettingsMenu(this);
    if (m_widthRange)
        menu->setWidthRange(m_widthRange->first, m_widthRange->second);
    m_builder(menu);
    m_menu = menu;
    menu->popup(mapToGlobal(QPoint(0, 26)));
    return menu;
}

void PaneSettingsButton::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        e->accept();
        openMenu();
    }
}

void PaneSettingsButton::enterEvent(QEnterEvent*)
{
    m_hover = true;
    update();
}

void PaneSettingsButton::leaveEvent(QEvent*)
{
    m_hover = false;
    update();
}

// Reads the theme on every paint, so a plain update() is enough to pick up a switch between dark
// and light. The half-pixel inset puts the 1 px border on whole pixels, from 0 to 20 in each
// direction.
void PaneSettingsButton::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = t.dark ? QColor(255, 255, 255) : QColor(0, 0, 0);
    QColor fill = ink;
    fill.setAlphaF(m_hover ? 0.12f : 0.05f);
    QColor border = ink;
    border.setAlphaF(0.14f);
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    QColor glyph = ink;
    glyph.setAlphaF(0.65f);
    paintMaterialIcon(p, QRectF(4, 4, 12, 12), "tune", glyph);
}

KlineChartPanel::KlineChartPanel(Inputs inputs, QWidget* header, QWidget* parent)
    : QWidget(parent), m_in(std::move(inputs))
{
    // Created first, with empty inputs, because rebuild() reads the view's current inputs before
    // it sets new ones.
    m_view = new KlineChartInnerView({}, this);
    auto windowHeight = [this] { return double(window() ? window()->height() : 600); };
    m_mainButton = new PaneSettingsButton(
        [windowHeight](ChartSettingsMenu* menu) { menu->addEntry(new MainChartSettingsPanel(windowHeight())); },
        std::make_pair(MainChartSettingsPanel::kWidth, 284), this);
    auto addAll = [](ChartSettingsMenu* menu, const QList<QWidget*>& entries) {
        for (QWidget* e : entries)
            menu->addEntry(e);
    };
    // The snapshot is read when the menu opens, not when the button is made; before the first one,
    // a default snapshot stands in.
    m_volumeButton = new PaneSettingsButton(
        [this, addAll](ChartSettingsMenu* menu) {
            addAll(menu, IndicatorPaneSettingsMenus::volumeMenu(m_viewport.value_or(ChartViewportSnapshot{})));
        },
        std::nullopt, this);
    m_oscillatorButton = new PaneSettingsButton(
        [addAll](ChartSettingsMenu* menu) { addAll(menu, IndicatorPaneSettingsMenus::indicatorMenu()); }, std::nullopt,
        this);
    m_macdButton = new PaneSettingsButton(
        [addAll](ChartSettingsMenu* menu) { addAll(menu, IndicatorPaneSettingsMenus::macdMenu()); }, std::nullopt, this);
    m_brickButton = new PaneSettingsButton(
        [addAll](ChartSettingsMenu* menu) { addAll(menu, IndicatorPaneSettingsMenus::brickMenu()); }, std::nullopt,
        this);
    setHeader(header);
    connect(&UserData::chartSettingsRevision(), &ChangeNotifier::changed, this, [this] { rebuild(); });
    RefreshHub::instance().add(this, this);
    rebuild();
    placeOverlay();
}

// Passing the current header again keeps it; a different one, or null, schedules the old header
// for deletion.
void KlineChartPanel::setHeader(QWidget* header)
{
    if (m_header && m_header != header)
        m_header->deleteLater();
    m_header = header;
    if (header) {
        header->setParent(this);
        header->show();
    }
    placeOverlay();
}

void KlineChartPanel::setInputs(Inputs inputs)
{
    m_in = std::move(inputs);
    rebuild();
}

void KlineChartPanel::refresh() { rebuild(); }

// Sends the complete inputs each time, so a settings change also resends the host's last stored
// values.
void KlineChartPanel::rebuild()
{
    KlineChartInnerView::Inputs in;
    in.candles = m_in.candles;
    in.klineCount = m_in.klineCount;
    in.style = std::make_shared<const ChartStyle>(buildChartStyle());
    in.onLoadOlder = m_in.onLoadOlder;
    // Only the keys matter: empty dates are dropped and duplicates collapse into one.
    QHash<QString, QString> dates;
    for (const QString& d : m_in.highlightDates)
        if (!d.isEmpty())
            dates.insert(d, QString());
    // An equal set keeps the old shared pointer, so the pointer changes only when the dates do.
    // The reference points into the view's inputs, so it must be used before setInputs() replaces
    // them.
    const HighlightDates& old = m_view->inputs().highlightDates;
    in.highlightDates = (old && *old == dates) ? old : std::make_shared<const QHash<QString, QString>>(dates);
    in.markers = m_in.markers;
    in.onCrosshair = m_in.onCrosshair;
    in.chartKey = m_in.chartKey;
    in.focusCandle = m_in.focusCandle;
    in.animateToNewStock = UserData::animateStockSwitch;
    in.onChartLayout = [this](const ChartLayout& l) { onChartLayout(l); };
    in.reselectCount = m_in.reselectCount;
    in.focusRequested = m_in.focusRequested;
    m_view->setInputs(std::move(in));
    // The buttons paint from the current theme, which may have changed along with the settings.
    for (QWidget* b : {static_cast<QWidget*>(m_mainButton), static_cast<QWidget*>(m_volumeButton),
             static_cast<QWidget*>(m_oscillatorButton), static_cast<QWidget*>(m_macdButton),
             static_cast<QWidget*>(m_brickButton)})
        b->update();
}

void KlineChartPanel::onChartLayout(const ChartLayout& layout)
{
    const ChartViewportSnapshot snapshot = ChartViewportSnapshot::fromLayout(layout);
    if (m_viewport && *m_viewport == snapshot)
        return;
    // Published after the chart's build, never from inside it.
    QTimer::singleShot(0, this, [this, snapshot] {
        // Several layouts can queue the same snapshot before the first timer fires. With three
        // queued, the first publishes and the other two stop here, so the counter rises by one.
        // The panel as timer context drops the call if the panel is destroyed first.
        if (m_viewport && *m_viewport == snapshot)
            return;
        m_viewport = snapshot;
        ++m_publications;
        placeOverlay();
    });
}

void KlineChartPanel::placeOverlay()
{
    if (m_view)
        m_view->setGeometry(rect());
    // The header is raised before the buttons, which therefore end up above it where they overlap:
    // the main button spans x 4 to 24, while the header starts at 20.
    if (m_header) {
        const int h = m_header->sizeHint().height();
        m_header->setGeometry(20, 0, std::max(0, width() - 20), std::max(0, h));
        m_header->raise();
    }
    if (!m_mainButton)
        return;
    const bool has = m_viewport.has_value();
    const ChartViewportSnapshot s = m_viewport.value_or(ChartViewportSnapshot{});
    // A pane of zero height hides its button. Otherwise the button sits 1 px above the pane's top,
    // rounded: a top of 212.6 gives 211.6, so y is 212.
    auto place = [has](PaneSettingsButton* b, bool shown, double top) {
        b->setVisible(has && shown);
        if (has && shown) {
            b->move(4, int(std::lround(top)));
            b->raise();
        }
    };
    place(m_mainButton, true, 4);
    place(m_volumeButton, s.volumeHeight > 0, s.volumeTop - 1);
    place(m_oscillatorButton, s.oscillatorHeight > 0, s.oscillatorTop - 1);
    place(m_macdButton, s.macdHeight > 0, s.macdTop - 1);
    place(m_brickButton, s.brickHeight > 0, s.brickTop - 1);
}

void KlineChartPanel::resizeEvent(QResizeEvent*)
{
    m_view->setGeometry(rect());
    placeOverlay();
}

} // namespace tavo
