/*
 * Fills a sheet with a stock header and a button per action, and carries out the one chosen. A
 * click on a line goes through run(), which closes the sheet before calling the stored function;
 * the functions built here therefore capture copies and a weak pointer to the screen, not the row.
 * The watchlist line is worked out again on each refresh() and whenever the favourites change,
 * while the other lines are created once. StockActionSheet builds the row without a close callback
 * and supplies it once the dialog exists.
 */
#include "stocks/ui/stock_action_row.h"

#include "base/stock_code_helpers.h"
#include "base/toast.h"
#include "platform/haptics.h"
#include "stocks/ui/stock_context_menu.h"
#include "widgets/ui/material_icon.h"
#include "stocks/ui/stock_screen_hooks.h"
#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "watchlist/favorites_service.h"
#include "widgets/ui/etf_badge.h"
#include "widgets/ui/privacy_blur.h"
#include "widgets/ui/delayed_tooltip.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace tavo {

namespace {

QString labelCss(const QColor& color)
{
    // HexArgb keeps the colour's alpha, which a plain colour name would drop. The transparent
    // background lets the header card show through.
    return QStringLiteral("color: %1; background: transparent;").arg(color.name(QColor::HexArgb));
}

// The header's "复制" button: a copy icon and the word on a faint accent fill.
class CopyButton : public QAbstractButton {
public:
    explicit CopyButton(QWidget* parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("stockActionCopy"));
        setCursor(Qt::PointingHandCursor);
        // Makes Qt repaint when the pointer enters or leaves; the fill chosen by underMouse()
        // depends on it.
        setAttribute(Qt::WA_Hover);
        setFocusPolicy(Qt::TabFocus);
    }
    QSize sizeHint() const override
    {
        const QFontMetrics fm(ThemeTokens::current().bodyFont(12, 600));
        // Left padding, icon, gap, word and right padding. The first three add up to 28, the x at
        // which paintEvent() starts the word, so the two must change together.
        return {10 + 14 + 4 + fm.horizontalAdvance(localizeText(QStringLiteral("复制"))) + 10, 28};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(t.primary, isDown() ? 0.2 : (underMouse() ? 0.14 : 0.09)));
        p.drawRoundedRect(QRectF(rect()), 8, 8);
        paintMaterialIcon(p, QRectF(10, height() / 2.0 - 7, 14, 14), "content_copy", t.primary);
        p.setPen(t.primary);
        p.setFont(t.bodyFont(12, 600));
        p.drawText(QRectF(28, 0, width() - 34, height()), Qt::AlignLeft | Qt::AlignVCenter, localizeText(QStringLiteral("复制")));
    }
};

} // namespace

// One action: a tinted square tile with the icon, the label and a chevron.
class StockActionLine : public QAbstractButton {
public:
    StockActionLine(const QString& value, QWidget* parent) : QAbstractButton(parent)
    {
        // StockActionRow::line() finds a line by this prefix and value.
        setObjectName(QStringLiteral("stockActionLine_") + value);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setFocusPolicy(Qt::TabFocus);
        setFixedHeight(48);
    }
    // Keeps the label unlocalised, as paintEvent() localises it at each paint, and gives the
    // button the localised form as its text().
    void setLook(MaterialIconName glyph, const QColor& color, const QString& label, bool labelInColor)
    {
        m_glyph = glyph;
        m_color = color;
        m_label = label;
        m_labelInColor = labelInColor;
        setText(localizeText(label));
        update();
    }
    // Called by the row's click handler through run(), not by the button itself. It may be empty,
    // in which case a click only closes the sheet.
    std::function<void()> action;

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || isDown()) {
            p.setPen(Qt::NoPen);
            p.setBrush(withOpacity(t.text, isDown() ? 0.08 : 0.05));
            p.drawRoundedRect(QRectF(rect()).adjusted(0, 1, 0, -1), 10, 10);
        }
        const QRectF tile(8, (height() - 34) / 2.0, 34, 34);
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(m_color, t.dark ? 0.18 : 0.12));
        p.drawRoundedRect(tile, 9, 9);
        paintMaterialIcon(p, QRectF(tile.center().x() - 9.5, tile.center().y() - 9.5, 19, 19), m_glyph, m_color);
        p.setPen(m_labelInColor ? m_color : t.text);
        p.setFont(t.bodyFont(13, 600));
        const double x = tile.right() + 12;
        // The label starts at 8 + 34 + 12 = 54 and stops 32 px before the right edge, clear of the
        // chevron that starts at 26. In a 408 px line it gets 322 px, from 54 to 376, and the
        // chevron begins at 382.
        p.drawText(QRectF(x, 0, width() - x - 32, height()), Qt::AlignLeft | Qt::AlignVCenter, localizeText(m_label));
        paintMaterialIcon(p, QRectF(width() - 26, height() / 2.0 - 8, 16, 16), "chevron_right", withOpacity(t.textMuted, 0.7));
    }

private:
    MaterialIconName m_glyph = "chevron_right";
    QColor m_color;
    QString m_label;
    bool m_labelInColor = false;
};

// Picks the line from the callbacks the caller supplied and the present state. With both
// callbacks, a favourite gives Remove and any other stock Add; with only a remove callback the
// answer is Remove even for a stock that is not a favourite.
StockFavoriteLine stockFavoriteLineFor(bool hasAdd, bool hasRemove, bool isFavorite)
{
    if (hasRemove && (isFavorite || !hasAdd))
        return StockFavoriteLine::Remove;
    if (!hasRemove && !hasAdd)
        return StockFavoriteLine::None;
    // An add callback is certain here. A favourite reaches this point only when the caller gave no
    // way to remove it, hence the line that removes it through the service.
    return isFavorite ? StockFavoriteLine::AddedTapToRemove : StockFavoriteLine::Add;
}

QString StockActionRow::detailText(const QString& code, const QString& industry, const std::optional<QString>& extra)
{
    QStringList parts;
    const QString trimmed = industry.trimmed();
    // The industry is dropped only if the code tests as an ETF and the text is just "ETF" in any
    // case, such as " etf ", since the badge already says so. An ETF with another industry text
    // keeps it.
    const bool etfMark = isEtfCode(code, industry) && trimmed.toUpper() == QLatin1String("ETF");
    if (!trimmed.isEmpty() && !etfMark)
        parts << localizeName(trimmed);
    // Blank extra text counts as none, so no separator is left dangling.
    if (extra && !extra->trimmed().isEmpty())
        parts << localizeText(*extra);
    return parts.join(QStringLiteral(" · "));
}

// The parameters have been moved into m_params, so the body must read them from there. It builds
// the widgets in display order and leaves the header's fonts, colours and texts to the refresh()
// at the end.
StockActionRow::StockActionRow(StockActionRowParams params, QWidget* context, std::function<void()> closeSheet,
                               QWidget* parent)
    : QWidget(parent), m_params(std::move(params)), m_context(context), m_closeSheet(std::move(closeSheet))
{
    setObjectName(QStringLiteral("StockActionRow"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(16, 10, 16, 16);
    col->setSpacing(0);
    // With the top margin of 10, the header starts at y = 26; paintEvent() draws the grip from y =
    // 10 to 14, which leaves 12 px under it.
    col->addSpacing(4 + 12); // the grip, painted

    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("stockActionHeader"));
    m_header->setAttribute(Qt::WA_StyledBackground);
    auto* headerRow = new QHBoxLayout(m_header);
    headerRow->setContentsMargins(14, 12, 12, 12);
    headerRow->setSpacing(10);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    m_name = new QLabel(m_header);
    // Plain text keeps a name with angle brackets from being read as markup.
    m_name->setTextFormat(Qt::PlainText);
    m_name->setObjectName(QStringLiteral("stockActionName"));
    m_name->setMinimumWidth(40);
    m_code = new QLabel(m_header);
    m_code->setObjectName(QStringLiteral("stockActionCode"));
    titleRow->addWidget(m_name, 0);
    titleRow->addWidget(m_code, 0, Qt::AlignBaseline);
    if (isEtfCode(m_params.code, m_params.industry)) {
        m_etf = new EtfBadge(m_header);
        titleRow->addWidget(m_etf, 0, Qt::AlignVCenter);
    }
    titleRow->addStretch(1);
    texts->addLayout(titleRow);
    m_detail = new QLabel(m_header);
    m_detail->setTextFormat(Qt::PlainText);
    m_detail->setObjectName(QStringLiteral("stockActionDetail"));
    texts->addWidget(m_detail);
    headerRow->addLayout(texts, 1);
    m_copy = new CopyButton(m_header);
    connect(m_copy, &QAbstractButton::clicked, this, [this] { copyCode(); });
    headerRow->addWidget(m_copy, 0, Qt::AlignVCenter);
    col->addWidget(m_header);
    col->addSpacing(10);

    m_lines = new QVBoxLayout;
    m_lines->setSpacing(2);
    col->addLayout(m_lines);

    // Creates a line with a fixed look and appends it both to the layout and to m_actionLines, so
    // the order of the calls is the order on screen and in lines().
    const auto addLine = [this](const QString& value, MaterialIconName glyph, const QColor& color, const QString& label,
                                std::function<void()> action) {
        auto* line = new StockActionLine(value, this);
        line->setLook(glyph, color, label, false);
        line->action = std::move(action);
        connect(line, &QAbstractButton::clicked, this, [this, line] { run(line->action); });
        m_lines->addWidget(line);
        m_actionLines.append(line);
    };
    // Made outside addLine because its look and action change with the favourites. It goes into
    // the layout first and stays out of m_actionLines; lines() puts it in front itself.
    m_favorite = new StockActionLine(QStringLiteral("favorite"), this);
    connect(m_favorite, &QAbstractButton::clicked, this, [this] { run(m_favorite->action); });
    m_lines->addWidget(m_favorite);

    const ThemeTokens& t = ThemeTokens::current();
    // Local copies for the lambdas, which must not reach into the row after the sheet has closed.
    const QString code = m_params.code;
    const QString name = m_params.name;
    // The sheet has closed when these run: the dialogs open over the screen it came from.
    const auto screen = [guard = m_context]() -> QWidget* { return guard; };
    // The hook is looked up at the click, not now, so it may be installed later. While it is
    // unset, the line only closes the sheet.
    addLine(QStringLiteral("backtest"), "psychology", t.primary, QStringLiteral("策略回测"), [screen, code, name] {
        if (const auto& open = StockScreenHooks::instance().backtestStockWithStrategy)
            open(screen(), code, name);
    });
    const std::optional<QString> source = m_params.strategySource;
    const std::function<void()> saved = m_params.onTrackingSaved;
    addLine(QStringLiteral("tracking"), "track_changes", t.success, QStringLiteral("加入模拟跟踪"),
            [screen, code, name, source, saved] {
                if (const auto& open = StockScreenHooks::instance().showTrackingEditDialog)
                    open(screen(), code, name, source, 0, std::nullopt, [saved](bool ok) {
                        // The caller hears of the tracking only when the dialog reports success.
                        if (ok && saved)
                            saved();
                    });
            });
    if (m_params.onMoveToGroup)
        addLine(QStringLiteral("move_group"), "drive_file_move", QColor(0xFF8B5CF6), QStringLiteral("移动到分组"),
                m_params.onMoveToGroup);
    addLine(QStringLiteral("alert"), "notifications_none", t.warning, QStringLiteral("设置预警"), [screen, code, name] {
        if (const auto& open = StockScreenHooks::instance().showReminderEditDialog)
            open(screen(), code, name, {});
    });

    // With the row as context, Qt drops the connection when the row is destroyed.
    connect(&FavoritesService::instance().favoriteCodes(), &ChangeNotifier::changed, this, [this] { rebuildFavoriteLine(); });
    RefreshHub::instance().add(this, this);
    // Has to come last, as it touches the header, the copy button and the lines created above. It
    // also sets the watchlist line for the first time.
    refresh();
}

QList<QAbstractButton*> StockActionRow::lines() const
{
    QList<QAbstractButton*> out;
    // Tests the stored state rather than isVisible(), which is false for every child until the
    // sheet is shown.
    if (m_favoriteLine != StockFavoriteLine::None)
        out.append(m_favorite);
    for (StockActionLine* l : m_actionLines)
        out.append(l);
    return out;
}

QAbstractButton* StockActionRow::line(const QString& value) const
{
    for (QAbstractButton* l : lines())
        if (l->objectName() == QStringLiteral("stockActionLine_") + value)
            return l;
    // Null for an unknown value, and also for "favorite" while no watchlist line is offered.
    return nullptr;
}

// Sets the label, icon and action together, so that a click does what the line says. With both
// callbacks given, a stock that is added while the sheet is open changes from Add to Remove as
// soon as the notifier fires.
void StockActionRow::rebuildFavoriteLine()
{
    const bool favorite = FavoritesService::instance().isFavorite(m_params.code);
    m_favoriteLine = stockFavoriteLineFor(bool(m_params.onAddToWatchlist), bool(m_params.onRemoveFromWatchlist), favorite);
    const QString code = m_params.code;
    switch (m_favoriteLine) {
    case StockFavoriteLine::None:
        // Drops the action of an earlier state, as the hidden button still exists.
        m_favorite->action = {};
        break;
    case StockFavoriteLine::Remove:
        m_favorite->setLook("heart_broken", kStockHeartColor, QStringLiteral("取消自选"), true);
        m_favorite->action = m_params.onRemoveFromWatchlist;
        break;
    case StockFavoriteLine::Add:
        m_favorite->setLook("favorite_border", kStockHeartColor, QStringLiteral("添加自选"), false);
        m_favorite->action = m_params.onAddToWatchlist;
        break;
    case StockFavoriteLine::AddedTapToRemove:
        m_favorite->setLook("favorite", kStockHeartColor, QStringLiteral("已加自选（点击取消）"), false);
        // The caller supplied no removal, so the service is called directly. The code is captured
        // by value because this runs after the sheet was told to close.
        m_favorite->action = [code] { FavoritesService::instance().removeFavorite(code); };
        break;
    }
    m_favorite->setVisible(m_favoriteLine != StockFavoriteLine::None);
    // Showing or hiding the line changes the layout height that sizeHint() reports.
    updateGeometry();
}

// Gives the haptic, closes the sheet and then acts, so a dialog opened by the action does not come
// up under or over an open sheet. A missing close callback or action is skipped.
void StockActionRow::run(const std::function<void()>& action)
{
    hapticSelectionClick();
    const std::function<void()> copy = action; // the line may go with the sheet
    if (m_closeSheet)
        m_closeSheet();
    if (copy)
        copy();
}

void StockActionRow::copyCode()
{
    if (m_closeSheet)
        m_closeSheet();
    QGuiApplication::clipboard()->setText(m_params.code);
    hapticLightImpact();
    showInfoToast(localizeText(QStringLiteral("代码已复制")) + QStringLiteral(": ") + m_params.code);
}

// Applies what depends on theme, language or favourites. It runs at construction and again through
// the refresh hub, so each step must be repeatable.
void StockActionRow::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    m_header->setStyleSheet(QStringLiteral("#stockActionHeader { background: %1; border-radius: 14px; }")
                                .arg(withOpacity(t.primary, t.dark ? 0.1 : 0.06).name(QColor::HexArgb)));
    m_name->setFont(t.titleFont(16, 700));
    m_name->setStyleSheet(labelCss(t.text));
    // Measured after setFont(), since the name is cut to 260 px in that font; the tooltip keeps
    // the full name.
    const QFontMetrics fm(m_name->font());
    const QString name = localizeName(m_params.name);
    m_name->setText(fm.elidedText(name, Qt::ElideRight, 260));
    m_name->setToolTip(plainToolTipText(name));
    m_code->setFont(t.bodyFont(13, 600));
    m_code->setStyleSheet(labelCss(t.textMuted));
    m_code->setText(m_params.code);
    const QString detail = detailText(m_params.code, m_params.industry, m_params.extraText);
    m_detail->setFont(t.bodyFont(12));
    m_detail->setStyleSheet(labelCss(t.textMuted));
    m_detail->setText(detail);
    // An empty label would still take up a row and its spacing under the name.
    m_detail->setVisible(!detail.isEmpty());
    privacyBlur(m_name);
    privacyBlur(m_code);
    rebuildFavoriteLine();
    // The lines localise their label and read the text colour while painting, so a repaint is
    // enough here.
    for (StockActionLine* l : m_actionLines)
        l->update();
    m_copy->update();
    update();
}

QSize StockActionRow::sizeHint() const
{
    // The preferred width equals the sheet's kMaxWidth; the height follows the lines now visible.
    return {440, layout()->sizeHint().height()};
}

void StockActionRow::paintEvent(QPaintEvent*)
{
    // The grip of a sheet.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(ThemeTokens::current().textMuted, 0.35));
    // Half the grip's width of 36 is 18, which centres it; its 4 px of height lie in the space the
    // constructor keeps free.
    p.drawRoundedRect(QRectF(width() / 2.0 - 18, 10, 36, 4), 2, 2);
}

// The row is created as an argument for the base class, before the dialog is built, so it starts
// with an empty close callback.
StockActionSheet::StockActionSheet(QWidget* context, StockActionRowParams params)
    : AdaptiveSheetDialog(context, new StockActionRow(std::move(params), context, {}),
                          AdaptiveSheetParams{kMaxWidth, kHeightFactor, std::nullopt, std::nullopt, false},
                          BarrierOptions{QColor(0, 0, 0, 138), QStringLiteral("StockActionSheet"), 200, true, std::nullopt})
{
    setObjectName(QStringLiteral("StockActionSheet"));
    QPointer<StockActionSheet> self(this);
    // The weak pointer covers a sheet that is already gone, and the isClosing() test keeps a
    // second click during the closing from ending it twice.
    row()->setCloseSheet([self] {
        if (self && !self->isClosing())
            self->closeWithResult(QDialog::Accepted);
    });
}

StockActionRow* StockActionSheet::row() const
{
    // Gives null if the frame's child is not this row type. The constructor uses the result at
    // once, so the base class must have installed the row by then.
    return qobject_cast<StockActionRow*>(frame()->child());
}

StockActionSheet* showAddToWatchGroupSheet(QWidget* context, StockActionRowParams params)
{
    hapticLightImpact();
    // Comes before the sheet is built, because the row asks isFavorite() in its constructor.
    FavoritesService::instance().ensureLoaded();
    auto* sheet = new StockActionSheet(context, std::move(params));
    sheet->present();
    return sheet;
}

} // namespace tavo
