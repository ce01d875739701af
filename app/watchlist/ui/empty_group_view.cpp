/*
 * Builds a centred placeholder column once in the constructor and leaves fonts, colours and
 * wording to refresh(), which runs at the end of construction and can run again at any later time.
 * Whether the two buttons exist is settled at construction from the entries handed in; refresh()
 * chooses the hint and the button texts by that. Clicks leave through the two callbacks: the move
 * button opens a dialog that reports the chosen codes, and the link calls showAll directly. The
 * view itself changes no entries.
 */
#include "watchlist/ui/empty_group_view.h"

#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "theme/ui/app_theme.h"
#include "watchlist/ui/group_rows.h"
#include "watchlist/ui/move_stocks_in_dialog.h"
#include "widgets/ui/material_icon.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavo {

namespace {
constexpr int kBadgeSize = 64;

// Paints on 128 x 128 device pixels with a ratio of 2, so the coordinates below are in 64 x 64
// logical units and the badge stays sharp on dense screens.
QPixmap folderBadge(const QColor& accent)
{
    QPixmap pm(kBadgeSize * 2, kBadgeSize * 2);
    pm.setDevicePixelRatio(2);
    // A new pixmap's pixels are undefined; without this the corners outside the circle could show
    // garbage.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(accent, 0.12));
    p.drawEllipse(QRectF(0, 0, kBadgeSize, kBadgeSize));
    // 18 + 28 + 18 = 64 centres the icon in the circle.
    paintMaterialIcon(p, QRectF(18, 18, 28, 28), "folder", accent);
    return pm;
}
} // namespace

EmptyGroupView::EmptyGroupView(const QString& group, const QList<WatchItem>& entries,
                               std::function<void(const QStringList& codes)> movedIn, std::function<void()> showAll,
                               QWidget* parent)
    : QWidget(parent), m_group(group), m_entries(entries), m_movedIn(std::move(movedIn)), m_showAllCallback(std::move(showAll))
{
    setObjectName(QStringLiteral("EmptyGroupView"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(24, 24, 24, 24);
    col->setSpacing(10);
    // Together with the stretch at the end this keeps the content vertically centred.
    col->addStretch(1);
    m_badge = new QLabel(this);
    m_badge->setFixedSize(kBadgeSize, kBadgeSize);
    col->addWidget(m_badge, 0, Qt::AlignHCenter);
    col->addSpacing(4);
    m_title = new QLabel(this);
    // The title contains a group's name; as plain text, a name such as "<b>x</b>" is shown
    // literally and not read as markup.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setObjectName(QStringLiteral("emptyGroupTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    col->addWidget(m_title);
    m_hint = new QLabel(this);
    m_hint->setObjectName(QStringLiteral("emptyGroupHint"));
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->setWordWrap(true);
    col->addWidget(m_hint);
    // Both buttons are made together or not at all, so testing m_moveIn for null answers for
    // m_showAll too.
    if (!MoveStocksInDialog::candidatesFor(entries, group).isEmpty()) {
        col->addSpacing(6);
        m_moveIn = new QPushButton(this);
        m_moveIn->setObjectName(QStringLiteral("emptyGroupMoveIn"));
        m_moveIn->setProperty(kButtonVariantProperty, QStringLiteral("filled"));
        m_moveIn->setCursor(Qt::PointingHandCursor);
        m_moveIn->setMinimumHeight(36);
        m_moveIn->setIconSize(QSize(16, 16));
        col->addWidget(m_moveIn, 0, Qt::AlignHCenter);
        m_showAll = new QPushButton(this);
        m_showAll->setObjectName(QStringLiteral("emptyGroupShowAll"));
        m_showAll->setProperty(kButtonVariantProperty, QStringLiteral("text"));
        m_showAll->setCursor(Qt::PointingHandCursor);
        col->addWidget(m_showAll, 0, Qt::AlignHCenter);
        // The dialog's callback can come after this view is gone; the pointer is null by then and
        // the codes are dropped instead of reaching a deleted object.
        QPointer<EmptyGroupView> self(this);
        connect(m_moveIn, &QPushButton::clicked, this, [this, self] {
            showMoveStocksInDialog(window(), m_entries, [self](const QStringList& codes) {
                if (self && self->m_movedIn)
                    self->m_movedIn(codes);
            }, m_group);
        });
        connect(m_showAll, &QPushButton::clicked, this, [this] {
            if (m_showAllCallback)
                m_showAllCallback();
        });
    }
    col->addStretch(1);
    RefreshHub::instance().add(this, this);
    // refresh() uses the labels without null checks, so it has to come after they are made.
    refresh();
}

void EmptyGroupView::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    m_badge->setPixmap(folderBadge(t.primary));
    m_title->setFont(t.bodyFont(14, 600));
    m_title->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.text.name()));
    // The name and the fixed words are converted separately, so a user's group name does not go
    // through the interface wording.
    m_title->setText(QStringLiteral("【") + groupDisplayName(m_group) + QStringLiteral("】") + localizeText(QStringLiteral("分组暂无股票")));
    m_hint->setFont(t.bodyFont(12));
    m_hint->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.textMuted.name()));
    m_hint->setText(localizeText(m_moveIn ? QStringLiteral("可从现有自选股中挑选股票移入此分组")
                                          : QStringLiteral("可通过顶部搜索或看盘页添加自选股")));
    if (m_moveIn) {
        m_moveIn->setIcon(materialIcon("playlist_add_check", t.onPrimary));
        m_moveIn->setText(localizeText(QStringLiteral("从现有自选移入股票")));
        // Counts the whole list given at construction, not just the stocks that could be moved: 12
        // entries show "(12)".
        m_showAll->setText(localizeText(QStringLiteral("返回全部自选")) + QStringLiteral(" (%1)").arg(m_entries.size()));
    }
}

} // namespace tavo
