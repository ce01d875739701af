/*
 * Builds the panel of chart toggles: three scrollable pages behind a tab strip, made of
 * self-painted tiles and ready-made rows. The tiles hold no on/off state. Each reads its setting
 * through a callback while painting and sends a tap to a function in ChartSettingsActions. When
 * the chart-settings revision changes, refresh() updates the two text buttons and repaints or
 * rebuilds what is registered in m_controls. The page builders therefore have to run before the
 * first refresh(), since they create those buttons and fill that map.
 */
#include "charts/ui/main_chart_settings_panel.h"

#include "charts/chart_settings_actions.h"
#include "charts/ui/chart_drawing.h"
#include "charts/moving_average_line.h"
#include "charts/ui/chart_menu_rows.h"
#include "config/signal_tags.h"
#include "store/user_data.h"
#include "text/localization.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/segmented_tabs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

namespace tavo {

namespace A = ChartSettingsActions;

namespace {

// A tile of the 均线 and 标签 tabs: a line sample or a dot in its colour, the title, a check mark
// while on; border and fill tinted with the colour while on.
class ChoiceTile : public QWidget {
public:
    enum class Mark { Line, Dot };
    // isOn and onTap are called without a check, so both must hold a function. With numeric set,
    // the title is drawn as given instead of going through localizeText().
    ChoiceTile(QString title, QColor color, Mark mark, int height, double radius, bool numeric,
        std::function<bool()> isOn, std::function<void()> onTap, QWidget* parent = nullptr)
        : QWidget(parent), m_title(std::move(title)), m_color(color), m_mark(mark), m_radius(radius),
          m_numeric(numeric), m_isOn(std::move(isOn)), m_onTap(std::move(onTap))
    {
        setFixedHeight(height);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(m_title);
    }
    // Asks the callback afresh, so the answer cannot lag behind the stored setting.
    bool isOn() const { return m_isOn(); }
    // Shown as a tooltip after the pointer rests 500 ms on the tile.
    void setHoverText(const QString& text)
    {
        // The property makes the text readable through a plain QWidget pointer, as control()
        // returns, because this class is local to the file.
        m_hoverText = text;
        setProperty("hoverText", text);
        // The timer is made with the first text, and a later call only swaps the text, which the
        // timeout reads when it fires. A tile without hover text has no timer, hence the null
        // checks on enter and leave.
        if (!m_hoverTimer) {
            m_hoverTimer = new QTimer(this);
            m_hoverTimer->setSingleShot(true);
            m_hoverTimer->setInterval(500);
            connect(m_hoverTimer, &QTimer::timeout, this, [this] {
                QToolTip::showText(mapToGlobal(QPoint(width() / 2, height())), m_hoverText, this);
            });
        }
    }
    void setColor(QColor c)
    {
        m_color = c;
        update();
    }

protected:
    void enterEvent(QEnterEvent*) override
    {
        if (m_hoverTimer)
            m_hoverTimer->start();
    }
    void leaveEvent(QEvent*) override
    {
        // A pointer that leaves before the 500 ms are over gets no tooltip.
        if (m_hoverTimer)
            m_hoverTimer->stop();
        QToolTip::hideText();
    }
    // Accepting the press keeps it from passing to the parent, so the matching release is
    // delivered to this tile.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // Releasing outside the tile cancels the tap, and other buttons do nothing. The tile does
        // not repaint itself here; the new state shows once refresh() asks for an update.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) {
            e->accept();
            m_onTap();
        }
    }
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        const bool on = m_isOn();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half a pixel of inset centres the 1 px border on the pixels, so it stays sharp and is
        // not cut at the widget's edge.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QColor fill = on ? m_color : (t.dark ? QColor(255, 255, 255) : QColor(0, 0, 0));
        fill.setAlphaF(on ? 0.10f : 0.03f);
        QColor border = on ? m_color : t.border;
        if (on)
            border.setAlphaF(0.55f);
        p.setPen(QPen(border, 1));
        p.setBrush(fill);
        p.drawRoundedRect(r, m_radius, m_radius);
        QColor markColor = on ? m_color : QColor(0x9E, 0x9E, 0x9E);
        if (!on)
            markColor.setAlphaF(0.45f);
        p.setPen(Qt::NoPen);
        p.setBrush(markColor);
        double x = 10;
        if (m_mark == Mark::Line) {
            p.drawRoundedRect(QRectF(x, height() / 2.0 - 1.25, 12, 2.5), 1.25, 1.25);
            x += 12 + 8;
        } else {
            p.drawEllipse(QRectF(x, height() / 2.0 - 3, 6, 6));
            x += 6 + 7;
        }
        const double checkW = on ? 16 : 0;
        // Room for the title after the mark, an 8 px right margin and, while on, 16 px for the
        // check. A Line tile 125 px wide leaves 125 - 30 - 8 = 87 px while off and 71 px while on,
        // so the same title may need a smaller font once it is switched on.
        const double textW = width() - x - 8 - checkW;
        QFont f = chartUiFont(12, 600, m_numeric);
        const QString title = m_numeric ? m_title : localizeText(m_title);
        QFontMetricsF fm(f);
        // Shrinks the font in proportion to the overflow, down to 8 px at the least. A title 90 px
        // wide in 71 px of room gets int(12 * 71 / 90) = 9 px.
        if (fm.horizontalAdvance(title) > textW && textW > 0)
            f.setPixelSize(std::max(8, int(12 * textW / fm.horizontalAdvance(title))));
        p.setFont(f);
        p.setPen(on ? t.text : t.textMuted);
        p.drawText(QRectF(x, 0, textW, height()), Qt::AlignVCenter | Qt::AlignLeft, title);
        if (on) {
            QPen check(m_color, 1.6);
            check.setCapStyle(Qt::RoundCap);
            check.setJoinStyle(Qt::RoundJoin);
            p.setPen(check);
            p.setBrush(Qt::NoBrush);
            // The check spans from 20 to 11 px before the right edge. The title's room ends 24 px
            // before it, so the two do not touch; change these offsets together with checkW.
            const double cx = width() - 16, cy = height() / 2.0;
            QPainterPath path(QPointF(cx - 4, cy));
            path.lineTo(cx - 1, cy + 3);
            path.lineTo(cx + 5, cy - 3.5);
            p.drawPath(path);
        }
    }

private:
    QString m_title;
    QColor m_color;
    Mark m_mark;
    double m_radius;
    bool m_numeric;
    std::function<bool()> m_isOn;
    std::function<void()> m_onTap;
    QString m_hoverText;
    // Null until setHoverText() is first called; owned by the tile as its Qt child.
    QTimer* m_hoverTimer = nullptr;
};

// The colour is written into the style sheet when the label is made, from the theme current at
// that moment.
QLabel* sectionTitle(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(localizeText(text), parent);
    l->setFont(chartUiFont(11, 600));
    l->setStyleSheet(QStringLiteral("color: %1;").arg(ThemeTokens::current().textMuted.name()));
    return l;
}

// Returns the button without text. The clear button gets its text where it is built, the tags
// button in refresh().
QPushButton* sectionAction(QWidget* parent)
{
    auto* b = new QPushButton(parent);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setFont(chartUiFont(11, 600));
    b->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 0 2px; background: transparent; }")
                         .arg(ThemeTokens::current().primaryDeep.name()));
    return b;
}

// The row has no parent yet; the addLayout() call of the page builder takes ownership. A null
// action leaves just the title.
QHBoxLayout* sectionRow(QLabel* title, QPushButton* action)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(2, 4, 2, 2);
    row->addWidget(title);
    row->addStretch(1);
    if (action)
        row->addWidget(action);
    return row;
}

} // namespace

MainChartSettingsPanel::MainChartSettingsPanel(double windowHeight, QWidget* parent) : QWidget(parent)
{
    setFixedWidth(kWidth);
    // lastSettingsTab is public and writable from outside, so it is brought into the range of the
    // three pages before use.
    m_selectedTab = std::clamp(lastSettingsTab, 0, 2);
    // A window 400 px high gives 248; one of 200 px would give 124 and is raised to 170; one of
    // 600 px would give 372 and is cut to 320.
    m_pageHeight = std::clamp(0.62 * windowHeight, 170.0, 320.0);
    // Collected before the pages are built, because buildTagsPage() hides its action when this
    // list is empty.
    for (const auto& e : A::signalTagTable())
        m_tableBits << e.first;

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(4, 2, 4, 4);
    col->setSpacing(6);
    col->addWidget(new ChartMenuHeader(QStringLiteral("主图显示"), this));
    SegmentedTabs::Options options;
    options.options = {{0, QStringLiteral("均线")}, {1, QStringLiteral("标记")}, {2, QStringLiteral("标签")}};
    options.selected = m_selectedTab;
    options.onChanged = [this](const QVariant& v) { selectTab(v.toInt()); };
    options.height = 28;
    m_tabs = new SegmentedTabs(options, this);
    col->addWidget(m_tabs);
    // The pages are added in the order of the option values 0, 1, 2, since selectTab() uses the
    // value directly as the page index.
    m_pages = new QStackedWidget(this);
    m_pages->addWidget(scrollPage(buildAveragesPage()));
    m_pages->addWidget(scrollPage(buildMarkersPage()));
    m_pages->addWidget(scrollPage(buildTagsPage()));
    m_pages->setCurrentIndex(m_selectedTab);
    col->addWidget(m_pages);

    connect(&UserData::chartSettingsRevision(), &ChangeNotifier::changed, this, [this] { refresh(); });
    RefreshHub::instance().add(this, this);
    // Gives the tags action its first text and the clear action its first visibility. It
    // dereferences both buttons, so it has to come after the three builders.
    refresh();
}

// Wraps a finished page. The scroll area takes ownership of the content, which is why the builders
// create their pages without a parent. The content must be complete by now, because its size hint
// sets the height.
QWidget* MainChartSettingsPanel::scrollPage(QWidget* content)
{
    auto* area = new QScrollArea(this);
    area->setWidget(content);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    // With a limit of 248, content of 180 px gives 182, while content of 400 px gives 248 and
    // scrolls.
    area->setFixedHeight(int(std::min(m_pageHeight, double(content->sizeHint().height()) + 2)));
    // setFixedHeight() has set both minimum and maximum, and this raises the maximum again, so a
    // short page may stretch up to the limit. In the reverse order the fixed height would
    // overwrite it.
    area->setMaximumHeight(int(m_pageHeight));
    return area;
}

// An unknown key gives null.
QWidget* MainChartSettingsPanel::control(const QString& key) const { return m_controls.value(key); }

QWidget* MainChartSettingsPanel::buildAveragesPage()
{
    auto* page = new QWidget;
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(2, 0, 2, 2);
    col->setSpacing(6);
    col->addLayout(sectionRow(sectionTitle(QStringLiteral("趋势线"), page), nullptr));
    auto* trend = new QHBoxLayout;
    trend->setSpacing(6);
    // The callbacks read the static setting directly and capture nothing. toggleTrendLine() takes
    // true for the short line and false for the long one.
    auto* zxShort = new ChoiceTile(QStringLiteral("知行短线"), QColor(0x21, 0x96, 0xF3), ChoiceTile::Mark::Line, 34, 8,
        false, [] { return UserData::showZhixingShort; }, [] { A::toggleTrendLine(true); }, page);
    auto* zxLong = new ChoiceTile(QStringLiteral("知行长线"), QColor(0xFF, 0x98, 0x00), ChoiceTile::Mark::Line, 34, 8,
        false, [] { return UserData::showZhixingLong; }, [] { A::toggleTrendLine(false); }, page);
    trend->addWidget(zxShort);
    trend->addWidget(zxLong);
    m_controls.insert(QStringLiteral("zx_short"), zxShort);
    m_controls.insert(QStringLiteral("zx_long"), zxLong);
    col->addLayout(trend);

    m_clear = sectionAction(page);
    m_clear->setText(localizeText(QStringLiteral("清空")));
    connect(m_clear, &QPushButton::clicked, this, [] { A::clearMovingAverages(); });
    col->addLayout(sectionRow(sectionTitle(QStringLiteral("移动均线"), page), m_clear));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    const bool dark = ThemeTokens::current().dark;
    int k = 0;
    for (const MovingAverageLine& line : movingAverageLines()) {
        // Copied so that the callbacks hold the value itself, as they outlive this loop.
        const int bit = line.maskBit;
        auto* tile = new ChoiceTile(line.captionText(), QColor::fromRgba(line.color(dark)), ChoiceTile::Mark::Dot, 30, 7,
            true, [bit] { return (UserData::enabledMaMask & bit) != 0; }, [bit] { A::toggleMovingAverage(bit); }, page);
        m_controls.insert(QStringLiteral("ma_%1").arg(bit), tile);
        // Fills two columns row by row: the third tile, k = 2, goes to row 1, column 0.
        grid->addWidget(tile, k / 2, k % 2);
        ++k;
    }
    col->addLayout(grid);
    col->addStretch(1);
    return page;
}

QWidget* MainChartSettingsPanel::buildMarkersPage()
{
    auto* page = new QWidget;
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(0, 0, 0, 2);
    col->setSpacing(4);
    int n = 0;
    for (const ChartToggleOption& option : A::markerOptions()) {
        auto* row = new ChartToggleRow(option, page);
        // Rows are keyed by their position in the option list, not by a mask bit as the tiles are,
        // so reordering the options changes which row a key finds.
        m_controls.insert(QStringLiteral("marker_%1").arg(n++), row);
        col->addWidget(row);
    }
    col->addStretch(1);
    return page;
}

QWidget* MainChartSettingsPanel::buildTagsPage()
{
    auto* page = new QWidget;
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(2, 0, 2, 2);
    col->setSpacing(6);
    m_tagsAction = sectionAction(page);
    connect(m_tagsAction, &QPushButton::clicked, this, [this] { A::showOrHideAllTags(m_tableBits); });
    // With no tags in the table there is nothing to show or hide, so the action is left out.
    m_tagsAction->setVisible(!m_tableBits.isEmpty());
    col->addLayout(sectionRow(sectionTitle(QStringLiteral("K线标签"), page), m_tagsAction));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    // Equal stretch keeps both columns at the same width whatever the chips hold.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    int k = 0;
    for (const auto& [bit, name] : A::signalTagTable()) {
        // A plain copy for the callbacks to capture, since lambdas could not capture structured
        // bindings before C++20.
        const int b = bit;
        auto* chip = new ChoiceTile(name, signalTagColor(b), ChoiceTile::Mark::Dot, 30, 7, false,
            [b] { return UserData::isTagVisible(b); }, [b] { A::toggleTag(b); }, page);
        chip->setHoverText(signalTagDescription(b));
        m_controls.insert(QStringLiteral("tag_%1").arg(b), chip);
        grid->addWidget(chip, k / 2, k % 2);
        ++k;
    }
    col->addLayout(grid);
    col->addStretch(1);
    return page;
}

// Reached from the tab strip's callback and open to outside callers. An index out of range is
// clamped, so 5 selects the last tab. The choice goes into the static as well, where the next
// panel picks it up.
void MainChartSettingsPanel::selectTab(int index)
{
    index = std::clamp(index, 0, 2);
    m_selectedTab = index;
    lastSettingsTab = index;
    // Needed when the call comes from code, where the strip has not moved by itself.
    m_tabs->setSelected(index);
    m_pages->setCurrentIndex(index);
}

void MainChartSettingsPanel::refresh()
{
    m_clear->setVisible(UserData::enabledMaMask != 0);
    // The action offers to hide when all tags in the table are visible, and to show as soon as one
    // of them is hidden.
    m_tagsAction->setText(localizeText(A::allTagsVisible(m_tableBits) ? QStringLiteral("全部隐藏") : QStringLiteral("全部显示")));
    // as_const keeps the loop from detaching the implicitly shared hash.
    for (QWidget* w : std::as_const(m_controls)) {
        // Rows have to be rebuilt to take over a new value, while tiles read theirs during
        // painting and need just an update.
        if (auto* row = qobject_cast<ChartToggleRow*>(w))
            row->rebuild();
        else
            w->update();
    }
}

} // namespace tavo
