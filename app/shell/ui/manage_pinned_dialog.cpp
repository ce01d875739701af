/*
 * Lists the shell's strategies in a modal card where a click on a row pins or unpins it, and
 * offers ways to run one or create a new one. The constructor builds the frame once, refresh()
 * sets its texts and colours, and refreshContent() rebuilds the rows from the shell's list. A
 * toggle goes from toggleRow() through the save to a reload in the shell, and only then back to
 * refreshContent(), so a row shows the stored state and not the click. The shell owns the list;
 * rows hold copies.
 */
#include "shell/ui/manage_pinned_dialog.h"

#include "base/navigation_request_bus.h"
#include "shell/ui/glyph_tile.h"
#include "shell/ui/main_shell.h"
#include "widgets/ui/material_icon.h"
#include "shell/ui/shell_style.h"
#include "strategy/model/pin_to_home.h"
#include "strategy/model/rule_trees.h"
#include "strategy/model/strategy_summary.h"
#include "text/localization.h"
#include "theme/colors.h"
#include "theme/theme_tokens.h"
#include "theme/ui/app_theme.h"
#include "widgets/ui/surface_card.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tavo {

namespace {

// Space around the card for its shadow. It goes into the card, the layout margins and twice into
// the fixed width and height, so all of them must use the same value.
constexpr int kPinnedShadowRoom = 24;
// refreshContent() also computes the dialog's height from this, so rows must keep exactly this
// height.
constexpr int kRowHeight = 64;

// One strategy: check circle, name (with the radar chip), summary, and its "去选股" button.
class StrategyRow : public QAbstractButton {
public:
    // The whole row is one button, with the go button as its child. The child takes its own
    // clicks, so pressing it does not also toggle the pin.
    StrategyRow(const StrategyRecord& s, QWidget* parent) : QAbstractButton(parent), m_strategy(s)
    {
        setObjectName(QStringLiteral("pinnedRow_%1").arg(s.sid));
        setFixedHeight(kRowHeight);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        // Makes Qt repaint the row when the pointer enters or leaves, which the underMouse() test
        // in paintEvent() depends on.
        setAttribute(Qt::WA_Hover);
        // The name is painted and not set as button text, so a screen reader needs it here.
        setAccessibleName(s.name.isEmpty() ? localizeText(QStringLiteral("未命名策略")) : localizeName(s.name));
        go = new QPushButton(localizeText(QStringLiteral("去选股")), this);
        go->setObjectName(QStringLiteral("pinnedRowGo"));
        go->setProperty(kButtonVariantProperty, QStringLiteral("text"));
        go->setCursor(Qt::PointingHandCursor);
    }
    QPushButton* go;

protected:
    void resizeEvent(QResizeEvent*) override
    {
        go->adjustSize();
        // Keeps 10 px to the right edge and centres vertically. In a row 500 wide, a button of 60
        // × 30 lands at x 430, y 17.
        go->move(width() - go->width() - 10, (height() - go->height()) / 2);
    }
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        const bool pinned = m_strategy.isPinnedToHome();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half pixels put the 1 px outline on whole pixels. In a 64 px row the box runs from
        // 3.5 to 60.5.
        const QRectF box = QRectF(rect()).adjusted(0.5, 3.5, -0.5, -3.5);
        // Pinned wins over hover, so a pinned row keeps its tint under the pointer.
        p.setBrush(pinned ? withOpacity(t.primary, t.dark ? 0.14 : 0.07) : (underMouse() ? shellstyle::hoverTint(t.dark) : QColor(Qt::transparent)));
        p.setPen(QPen(pinned ? withOpacity(t.primary, 0.55) : borderColor(t.dark), 1));
        p.drawRoundedRect(box, 10, 10);
        if (hasFocus())
            shellstyle::paintFocusRing(p, box, 10, t);
        paintMaterialIcon(p, QRectF(14, box.center().y() - 10, 20, 20), pinned ? MaterialIconName("check_circle") : MaterialIconName("radio_button_unchecked"), pinned ? t.primary : t.textMuted);
        const qreal left = 46;
        // Text ends 10 px before the go button, so this relies on resizeEvent() having placed it.
        const qreal right = go->geometry().left() - 10;
        QFont nf = t.bodyFont(14, 600);
        const QFontMetricsF nfm(nf);
        QString chip;
        qreal chipW = 0;
        QFont cf = t.bodyFont(10.5, 600);
        // The chip is measured before the name is cut, so the name can leave room for it. With
        // text from 46 to 420 and a chip 50 wide, the name gets 374 - 56 = 318 px. The lower bound
        // of 0 covers rows too narrow for both.
        if (m_strategy.radarOn) {
            chip = localizeText(QStringLiteral("雷达")) + QStringLiteral("·%1m").arg(radarIntervalOf(m_strategy));
            chipW = QFontMetricsF(cf).horizontalAdvance(chip) + 10;
        }
        const QString name = nfm.elidedText(m_strategy.name.isEmpty() ? localizeText(QStringLiteral("未命名策略")) : localizeName(m_strategy.name),
                                            Qt::ElideRight, std::max<qreal>(0, right - left - (chipW > 0 ? chipW + 6 : 0)));
        p.setFont(nf);
        p.setPen(t.text);
        const QRectF nameRect(left, box.top() + 8, right - left, 22);
        p.drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter, name);
        if (chipW > 0) {
            // The chip follows the width of the shortened name, not of the full one, so it sits
            // right behind the visible text.
            const QRectF c(left + nfm.horizontalAdvance(name) + 6, nameRect.center().y() - 9, chipW, 18);
            p.setPen(Qt::NoPen);
            p.setBrush(withOpacity(t.primary, 0.14));
            p.drawRoundedRect(c, 5, 5);
            p.setFont(cf);
            p.setPen(t.primary);
            p.drawText(c, Qt::AlignCenter, chip);
        }
        QFont sf = t.bodyFont(12);
        p.setFont(sf);
        p.setPen(t.textMuted);
        // The summary has no chip beside it and may use the full text width. It starts where the
        // 22 px name line ends.
        p.drawText(QRectF(left, box.top() + 30, right - left, 20), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(sf).elidedText(localizeText(strategySummaryText(m_strategy)), Qt::ElideRight, right - left));
    }

private:
    StrategyRecord m_strategy;
};

class CloseCross : public QAbstractButton {
public:
    explicit CloseCross(QWidget* parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("manageClose"));
        setFixedSize(28, 28);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The circle appears only on hover or keyboard focus, and focus adds an outline to tell
        // the two apart.
        if (underMouse() || hasFocus()) {
            p.setPen(hasFocus() ? QPen(withOpacity(t.primary, 0.8), 1.5) : Qt::NoPen);
            p.setBrush(shellstyle::hoverTint(t.dark));
            p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        }
        paintMaterialIcon(p, QRectF(rect()).adjusted(7, 7, -7, -7), "close", t.textMuted);
    }
};

} // namespace

ManagePinnedStrategiesDialog::ManagePinnedStrategiesDialog(MainShell* shell)
    : BarrierDialog(shell, BarrierOptions{QColor(0, 0, 0, 138), QStringLiteral("ManagePinnedStrategiesDialog"), 200, true, std::nullopt}),
      m_shell(shell)
{
    setObjectName(QStringLiteral("ManagePinnedStrategiesDialog"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new SurfaceCard(16, kPinnedShadowRoom, this);
    outer->addWidget(card);
    setAnimatedWidget(card);
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(kPinnedShadowRoom + 20, kPinnedShadowRoom + 18, kPinnedShadowRoom + 20, kPinnedShadowRoom + 16);
    col->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new GlyphTile("auto_awesome", 30, card));
    m_title = new QLabel(card);
    header->addWidget(m_title);
    m_count = new QLabel(card);
    m_count->setObjectName(QStringLiteral("managePinnedCount"));
    header->addWidget(m_count);
    header->addStretch(1);
    m_close = new CloseCross(card);
    header->addWidget(m_close);
    col->addLayout(header);
    m_subtitle = new QLabel(card);
    m_subtitle->setWordWrap(true);
    col->addWidget(m_subtitle);

    m_scroll = new QScrollArea(card);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_scroll->viewport()->setAutoFillBackground(false);
    m_list = new QWidget;
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(4);
    m_scroll->setWidget(m_list);
    // QScrollArea::setWidget() turns the background fill on for the widget it receives, so this
    // must come after that call or the list would cover the card with its own background.
    m_list->setAutoFillBackground(false);
    col->addWidget(m_scroll, 1);

    // Takes the place of the scroll area when there are no strategies; refreshContent() shows one
    // of the two.
    m_empty = new QWidget(card);
    auto* emptyCol = new QVBoxLayout(m_empty);
    emptyCol->setContentsMargins(0, 24, 0, 24);
    emptyCol->addWidget(new GlyphTile("format_list_bulleted", 48, m_empty), 0, Qt::AlignHCenter);
    m_emptyText = new QLabel(m_empty);
    m_emptyText->setAlignment(Qt::AlignCenter);
    emptyCol->addWidget(m_emptyText);
    col->addWidget(m_empty);

    auto* footer = new QHBoxLayout;
    m_create = new QPushButton(card);
    m_create->setObjectName(QStringLiteral("manageCreate"));
    m_create->setProperty(kButtonVariantProperty, QStringLiteral("text"));
    m_done = new QPushButton(card);
    m_done->setObjectName(QStringLiteral("manageDone"));
    m_done->setProperty(kButtonVariantProperty, QStringLiteral("filled"));
    for (QPushButton* b : {m_create, m_done})
        b->setCursor(Qt::PointingHandCursor);
    footer->addWidget(m_create);
    footer->addStretch(1);
    footer->addWidget(m_done);
    col->addLayout(footer);

    connect(static_cast<QAbstractButton*>(m_close), &QAbstractButton::clicked, this, [this] { closeWithResult(QDialog::Rejected); });
    connect(m_done, &QPushButton::clicked, this, [this] { closeWithResult(QDialog::Accepted); });
    connect(m_create, &QPushButton::clicked, this, [this] {
        // The dialog closes first, so the page is not changed behind an open barrier. m_shell is
        // read afterwards, so closeWithResult() must leave this object alive until the handler
        // returns.
        closeWithResult(QDialog::Accepted);
        if (!m_shell)
            return;
        // The switch comes before the post, so the custom page is asked for before the create
        // request is sent to it.
        m_shell->showCustomPage();
        NavigationRequestBus::instance().post(
            NavigationRequest::make(QStringLiteral("custom_strategy"), {}, {}, QStringLiteral("create")));
    });

    setFixedWidth(kWidth + 2 * kPinnedShadowRoom);
    RefreshHub::instance().add(this, this);
    refresh();
    refreshContent();
}

QPushButton* ManagePinnedStrategiesDialog::goButton(int row) const
{
    // QList::value() returns null for a row outside the list, so no range check is needed here.
    return m_go.value(row);
}

// Throws all rows away and builds new ones, which also updates the count, the empty view and the
// height. It must run after each change of the shell's list, because rows are matched to
// strategies by position.
void ManagePinnedStrategiesDialog::refreshContent()
{
    // Deletion is deferred because a refresh can follow from a click on one of these rows, whose
    // signal may still be running.
    for (QWidget* r : std::as_const(m_rows))
        r->deleteLater();
    m_rows.clear();
    m_go.clear();
    // takeAt() hands over the layout items only, not the widgets. The loop also removes the
    // stretch added at the end of the last run, which would otherwise pile up.
    while (QLayoutItem* item = m_listLayout->takeAt(0))
        delete item;
    const QList<StrategyRecord> strategies = m_shell ? m_shell->strategies() : QList<StrategyRecord>();
    const int pinned = m_shell ? int(m_shell->pinnedStrategies().size()) : 0;
    for (int i = 0; i < strategies.size(); ++i) {
        const StrategyRecord s = strategies[i];
        auto* row = new StrategyRow(s, m_list);
        m_rows.append(row);
        m_go.append(row->go);
        m_listLayout->addWidget(row);
        // The row passes its position, which toggleRow() looks up in the shell's list, while the
        // go button carries the sid itself and needs no lookup.
        connect(row, &QAbstractButton::clicked, this, [this, i] { toggleRow(i); });
        connect(row->go, &QPushButton::clicked, this, [this, sid = s.sid] {
            closeWithResult(QDialog::Accepted);
            if (m_shell)
                m_shell->selectPinnedStrategy(sid, false);
        });
    }
    // Keeps the rows at the top when they do not fill the list area.
    m_listLayout->addStretch(1);
    m_count->setText(QString::number(pinned));
    m_scroll->setVisible(!strategies.isEmpty());
    m_empty->setVisible(strategies.isEmpty());
    // At most 520 high; the list scrolls beyond that.
    const int chrome = 170;
    // Each row counts as 68 px, its height plus the layout spacing of 4. Three rows give 170 + 204
    // = 374, five give 510, and six would give 578 and are cut to 520. An empty list gives 310.
    // The shadow room adds 48 in each case. The 170 is a constant and not measured, so a taller
    // header or footer needs it raised.
    const int listH = int(strategies.size()) * (kRowHeight + 4);
    const int h = std::min(kMaxHeight, chrome + (strategies.isEmpty() ? 140 : listH));
    setFixedHeight(h + 2 * kPinnedShadowRoom);
    // Sent last, when rows, count and height already match the shell.
    Q_EMIT contentRefreshed();
}

void ManagePinnedStrategiesDialog::toggleRow(int row)
{
    if (!m_shell || row < 0 || row >= m_shell->strategies().size())
        return;
    // A copy, since the reload that follows a save replaces the list this element lives in.
    const StrategyRecord strategy = m_shell->strategies()[row];
    // Saving and reloading may outlast the dialog or the shell, so both are held weakly. If only
    // the dialog has gone, the shell still reloads and its pinned entries stay current; an empty
    // result of the save leaves everything as it is.
    QPointer<ManagePinnedStrategiesDialog> self(this);
    QPointer<MainShell> shell = m_shell;
    togglePinToHome(m_shell->strategyService(), strategy, this, [self, shell](std::optional<StrategyRecord> saved) {
        if (!saved || !shell)
            return;
        shell->loadPinnedStrategies([self] {
            if (self)
                self->refreshContent();
        });
    });
}

// Colours and fonts are written into the labels as fixed values, so a change of theme or language
// reaches them only through this method. It leaves the rows and the count to refreshContent().
void ManagePinnedStrategiesDialog::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    m_title->setFont(t.titleFont(16, 700));
    m_title->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.text.name()));
    m_title->setText(localizeText(QStringLiteral("管理首页自定义选股")));
    m_count->setFont(t.bodyFont(11, 700));
    m_count->setStyleSheet(QStringLiteral("color: %1; background: rgba(%2,%3,%4,36); border-radius: 8px; padding: 1px 8px;")
                               .arg(t.primary.name())
                               .arg(t.primary.red())
                               .arg(t.primary.green())
                               .arg(t.primary.blue()));
    m_subtitle->setFont(t.bodyFont(11.5));
    m_subtitle->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.textMuted.name()));
    m_subtitle->setText(localizeText(QStringLiteral("勾选后将直接挂载在左侧导航栏【自定义选股】分组，支持一键全市场选股")));
    m_emptyText->setFont(t.bodyFont(13));
    m_emptyText->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.textMuted.name()));
    m_emptyText->setText(localizeText(QStringLiteral("您尚未创建任何自定义选股策略")));
    m_create->setText(QStringLiteral("＋ ") + localizeText(QStringLiteral("新建选股策略")));
    m_done->setText(localizeText(QStringLiteral("完成")));
    m_close->setAccessibleName(localizeText(QStringLiteral("关闭")));
    m_close->setToolTip(m_close->accessibleName());
    // Rows read the theme and the translated name while painting, so a repaint is enough to bring
    // these up to date.
    for (QWidget* r : std::as_const(m_rows))
        r->update();
}

} // namespace tavo
