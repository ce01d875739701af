#include "market/ui/theme_stocks_dialog.h"

#include "base/stock_code_helpers.h"
#include "market/boards/sector_constituents.h"
#include "net/api_get.h"
#include "platform/haptics.h"
#include "stocks/ui/stock_kline_dialog.h"
#include "theme/colors.h"
#include "text/localization.h"
#include "theme/theme_tokens.h"
#include "theme/ui/app_theme.h"
#include "widgets/ui/motion.h"
#include "widgets/ui/surface_card.h"
#include "text/formatters.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace tavo {

namespace {

constexpr int kShadowRoom = 24;

ThemeStocksViewFactory& viewFactory()
{
    static ThemeStocksViewFactory factory;
    return factory;
}

// The board's constituents as a plain list (code, name, price, change); a tap on a row opens
// the stock's K-line dialog, walking through the list as shown. The full constituents view with
// its summary, filters and sorts replaces it through setThemeStocksViewFactory.
class ConstituentRows : public QWidget {
public:
    static constexpr int kRowHeight = 36;
    explicit ConstituentRows(QWidget* parent) : QWidget(parent)
    {
        setMouseTracking(true);
        setCursor(Qt::PointingHandCursor);
    }
    QList<SectorConstituent> rows;
    std::function<void(int)> onTap;
    QString highlightedCode; // the stock the K-line dialog shows now

    void setRows(QList<SectorConstituent> list)
    {
        rows = std::move(list);
        setFixedHeight(int(rows.size()) * kRowHeight);
        update();
    }
    int rowAt(const QPoint& pos) const
    {
        const int i = pos.y() / kRowHeight;
        return pos.y() >= 0 && i < rows.size() ? i : -1;
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const int first = std::max(0, event->rect().top() / kRowHeight);
        const int last = std::min(int(rows.size()) - 1, event->rect().bottom() / kRowHeight);
        const QFont mono = t.numberFont(12.5);
        const QFont nameFont = t.bodyFont(13.5, 600);
        const QColor rise = t.dark ? QColor(0xFF, 0x45, 0x3A) : QColor(0xD3, 0x2F, 0x2F);
        const QColor fall = t.dark ? QColor(0x30, 0xD1, 0x58) : QColor(0x38, 0x8E, 0x3C);
        for (int i = first; i <= last; ++i) {
            const SectorConstituent& c = rows[i];
            const QRectF r(0, i * kRowHeight, width(), kRowHeight);
            if (i == m_hover || (!highlightedCode.isEmpty() && stripExchangeSuffix(c.symbol) == highlightedCode)) {
                p.fillRect(r, t.dark ? QColor(255, 255, 255, 20) : QColor(0, 0, 0, 10));
            } else if (i % 2 == 1) {
                p.fillRect(r, t.dark ? QColor(255, 255, 255, 4) : QColor(0, 0, 0, 3));
            }
            p.setPen(QPen(borderColor(t.dark), 0.6));
            p.drawLine(r.bottomLeft() + QPointF(0, -0.5), r.bottomRight() + QPointF(0, -0.5));
            const QString code = stripExchangeSuffix(c.symbol);
            p.setFont(mono);
            p.setPen(i < 3 ? (t.dark ? QColor(0xFF, 0xD7, 0x40) : QColor(0xFF, 0x8F, 0x00)) : t.textMuted);
            p.drawText(QRectF(8, r.top(), 30, r.height()), Qt::AlignLeft | Qt::AlignVCenter, QString::number(i + 1));
            p.setPen(t.textMuted);
            p.drawText(QRectF(42, r.top(), 78, r.height()), Qt::AlignLeft | Qt::AlignVCenter, code);
            const qreal nameRight = width() - 8 - 90 - 90 - 64;
            p.setFont(nameFont);
            p.setPen(t.text);
            const QString name = c.name.isEmpty() ? code : c.name;
            p.drawText(QRectF(124, r.top(), nameRight - 124, r.height()), Qt::AlignLeft | Qt::AlignVCenter,
                       QFontMetricsF(nameFont).elidedText(name, Qt::ElideRight, std::max<qreal>(0, nameRight - 124)));
            p.setFont(mono);
            p.setPen(t.text);
            p.drawText(QRectF(nameRight, r.top(), 90, r.height()), Qt::AlignRight | Qt::AlignVCenter,
                       c.close > 0 ? formatFixed(c.close, 2) : QStringLiteral("--"));
            p.setPen(c.pctChg >= 0 ? rise : fall);
            p.drawText(QRectF(nameRight + 90, r.top(), 90, r.height()), Qt::AlignRight | Qt::AlignVCenter,
                       formatPercent(c.pctChg, 2, true));
            p.setFont(t.bodyFont(12.5, 600));
            p.setPen(t.primary);
            p.drawText(QRectF(width() - 8 - 64, r.top(), 64, r.height()), Qt::AlignCenter, localizeText(QStringLiteral("看盘")));
        }
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        const int at = rowAt(event->position().toPoint());
        if (at != m_hover) {
            m_hover = at;
            update();
        }
    }
    void leaveEvent(QEvent*) override
    {
        m_hover = -1;
        update();
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        m_pressed = event->button() == Qt::LeftButton ? rowAt(event->position().toPoint()) : -1;
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        const int at = rowAt(event->position().toPoint());
        const bool tap = event->button() == Qt::LeftButton && at >= 0 && at == m_pressed;
        m_pressed = -1;
        if (tap && onTap)
            onTap(at);
    }

private:
    int m_hover = -1;
    int m_pressed = -1;
};

// The column labels over the rows, on the rows' columns.
class ConstituentHeader : public QWidget {
public:
    explicit ConstituentHeader(QWidget* parent) : QWidget(parent) { setFixedHeight(28); }
    int rowsWidth = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setFont(t.bodyFont(12, 600));
        p.setPen(t.textMuted);
        const int w = rowsWidth > 0 ? rowsWidth : width();
        const qreal nameRight = w - 8 - 90 - 90 - 64;
        const auto cell = [&](qreal x, qreal cw, const char16_t* label, Qt::Alignment a) {
            p.drawText(QRectF(x, 0, cw, height()), a | Qt::AlignVCenter, localizeText(QString::fromUtf16(label)));
        };
        cell(8, 30, u"#", Qt::AlignLeft);
        cell(42, 78, u"代码", Qt::AlignLeft);
        cell(124, nameRight - 124, u"股票名称", Qt::AlignLeft);
        cell(nameRight, 90, u"现价", Qt::AlignRight);
        cell(nameRight + 90, 90, u"涨跌幅", Qt::AlignRight);
        cell(w - 8 - 64, 64, u"操作", Qt::AlignHCenter);
        p.setPen(QPen(borderColor(t.dark), 0.8));
        p.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
    }
};

class ConstituentListView : public QWidget {
public:
    ConstituentListView(const ThemeFlowSeries& series, std::function<void()> close) : m_series(series)
    {
        const ThemeTokens& t = ThemeTokens::current();
        setObjectName(QStringLiteral("ThemeStocksPlaceholder"));
        m_baseDate = parseCompactDate(series.tradeDate);
        auto* col = new QVBoxLayout(this);
        col->setContentsMargins(24, 20, 24, 16);
        col->setSpacing(10);
        auto* head = new QHBoxLayout;
        auto* title = new QLabel(this);
        title->setTextFormat(Qt::PlainText);
        title->setText(localizeName(series.themeName));
        title->setObjectName(QStringLiteral("themeStocksTitle"));
        title->setFont(t.titleFont(18, 700));
        title->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.text.name()));
        head->addWidget(title);
        if (!series.level.isEmpty()) {
            auto* kind = new QLabel(localizeText(series.level == QLatin1String("parent") ? QStringLiteral("一级行业")
                                                                                           : QStringLiteral("概念题材")),
                                    this);
            kind->setFont(t.bodyFont(12, 600));
            kind->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 6px; padding: 2px 8px;")
                                    .arg(t.primary.name(), withOpacity(t.primary, 0.12).name(QColor::HexArgb)));
            head->addWidget(kind);
        }
        head->addStretch(1);
        auto* done = new QPushButton(localizeText(QStringLiteral("关闭")), this);
        done->setProperty(kButtonVariantProperty, QStringLiteral("text"));
        done->setCursor(Qt::PointingHandCursor);
        done->setToolTip(localizeText(QStringLiteral("关闭 (ESC)")));
        QObject::connect(done, &QPushButton::clicked, this, [close] { close(); });
        head->addWidget(done);
        col->addLayout(head);
        m_status = new QLabel(this);
        m_status->setTextFormat(Qt::PlainText);
        m_status->setAlignment(Qt::AlignCenter);
        m_status->setFont(t.bodyFont(13));
        m_status->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.textMuted.name()));
        col->addWidget(m_status, 1);
        m_scroll = new QScrollArea(this);
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setWidgetResizable(true);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
        m_scroll->viewport()->setAutoFillBackground(false);
        m_columns = new ConstituentHeader(this);
        col->addWidget(m_columns);
        m_columns->hide();
        m_rows = new ConstituentRows(m_scroll);
        m_scroll->setWidget(m_rows);
        m_rows->setAutoFillBackground(false);
        m_rows->onTap = [this](int index) { openKline(index); };
        col->addWidget(m_scroll, 1);
        m_scroll->hide();
        fetch();
    }

    ConstituentRows* rows() const { return m_rows; }

    void openKline(int index)
    {
        const QList<SectorConstituent>& list = m_rows->rows;
        if (index < 0 || index >= list.size())
            return;
        QList<StockRef> walk;
        for (const SectorConstituent& c : list)
            walk.append(StockRef{stripExchangeSuffix(c.symbol), c.name});
        StockKlineDialogOptions options;
        options.startIndex = index;
        options.baseDate = m_baseDate;
        // Walking in the K-line dialog moves the highlight to that stock's row.
        QPointer<ConstituentRows> rows(m_rows);
        options.onStockChanged = [rows](const QString& code) {
            if (!rows)
                return;
            rows->highlightedCode = code;
            rows->update();
        };
        showStockKlineDialog(window(), walk[index].code, walk[index].name, walk, std::move(options));
    }

private:
    void fetch()
    {
        m_status->setText(localizeText(QStringLiteral("正在加载成分股主力资金...")));
        ApiGetRequest request;
        request.path = QStringLiteral("app/numcat/moneyflow/theme/stocks");
        request.query = {{QStringLiteral("theme_symbol"), m_series.themeSymbol},
                         {QStringLiteral("theme_name"), m_series.themeName},
                         {QStringLiteral("level"), m_series.level}};
        request.showError = false;
        QPointer<ConstituentListView> self(this);
        defaultApiGet()(request, this,
            [self](const Json& data) {
                if (!self)
                    return;
                if (!data.is_object()) {
                    self->show(self->m_rows->rows);
                    return;
                }
                try {
                    const SectorConstituents answer = SectorConstituents::fromJson(data);
                    if (auto date = parseCompactDate(answer.tradeDate))
                        self->m_baseDate = date;
                    self->show(answer.stocks);
                } catch (const std::exception& e) {
                    self->fail(QString::fromUtf8(e.what()));
                }
            },
            [self](const ApiError& error) {
                if (self)
                    self->fail(error.message);
            });
    }
    void show(QList<SectorConstituent> stocks)
    {
        m_rows->setRows(std::move(stocks));
        const bool any = !m_rows->rows.isEmpty();
        m_scroll->setVisible(any);
        m_columns->setVisible(any);
        m_status->setVisible(!any);
        m_status->setText(localizeText(QStringLiteral("该板块暂无成分股数据")));
        syncColumns();
    }
    void syncColumns()
    {
        QPointer<ConstituentListView> self(this);
        QTimer::singleShot(0, this, [self] {
            if (!self)
                return;
            self->m_columns->rowsWidth = self->m_rows->width();
            self->m_columns->update();
        });
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        syncColumns();
    }
    void fail(const QString& message)
    {
        m_scroll->hide();
        m_columns->hide();
        m_status->show();
        m_status->setText(message.isEmpty() ? localizeText(QStringLiteral("加载板块成分股失败，请重试")) : localizeText(message));
    }

    ThemeFlowSeries m_series;
    std::optional<QDate> m_baseDate;
    QLabel* m_status = nullptr;
    QScrollArea* m_scroll = nullptr;
    ConstituentRows* m_rows = nullptr;
    ConstituentHeader* m_columns = nullptr;
};

QWidget* placeholderView(const ThemeFlowSeries& series, std::function<void()> close)
{
    return new ConstituentListView(series, std::move(close));
}

} // namespace

void setThemeStocksViewFactory(ThemeStocksViewFactory factory)
{
    viewFactory() = std::move(factory);
}

ThemeStocksDialog::ThemeStocksDialog(QWidget* context, const ThemeFlowSeries& series)
    : BarrierDialog(context, BarrierOptions{QColor(0, 0, 0, 140), QStringLiteral("ThemeStocksDialog_") + series.themeSymbol,
                                            kTransitionMs, true, easeOutCubicCurve()}),
      m_series(series)
{
    setObjectName(QStringLiteral("ThemeStocksDialog"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new SurfaceCard(14, kShadowRoom, this);
    outer->addWidget(card);
    auto* inner = new QVBoxLayout(card);
    inner->setContentsMargins(kShadowRoom, kShadowRoom, kShadowRoom, kShadowRoom);
    QPointer<ThemeStocksDialog> self(this);
    auto close = [self] {
        if (self)
            self->closeWithResult(QDialog::Accepted);
    };
    const auto& factory = viewFactory();
    m_view = factory ? factory(series, close) : placeholderView(series, close);
    m_view->setParent(card);
    inner->addWidget(m_view);
    setAnimatedWidget(card);
    m_boxed = !factory;
    if (factory)
        resize(m_view->sizeHint().expandedTo(QSize(360, 240)) + QSize(2 * kShadowRoom, 2 * kShadowRoom));
}

QRect ThemeStocksDialog::targetGeometry(const QRect& hostGlobal) const
{
    if (!m_boxed)
        return BarrierDialog::targetGeometry(hostGlobal);
    // The list's box: 72 % of the window's width within 760..1020, 76 % of its height within 520..750.
    const QSize box(std::clamp(int(hostGlobal.width() * 0.72), 760, 1020), std::clamp(int(hostGlobal.height() * 0.76), 520, 750));
    const QSize s = box + QSize(2 * kShadowRoom, 2 * kShadowRoom);
    return QRect(hostGlobal.center() - QPoint(s.width() / 2, s.height() / 2), s);
}

ThemeStocksDialog* showThemeStocksDialog(QWidget* context, const ThemeFlowSeries& series, std::function<void()> closed)
{
    hapticLightImpact();
    auto* dialog = new ThemeStocksDialog(context, series);
    if (closed)
        QObject::connect(dialog, &BarrierDialog::closed, dialog, [closed](std::optional<int>) { closed(); });
    dialog->present();
    return dialog;
}

} // namespace tavo
