/*
 * Paints the user's avatar inside a pill that blends towards the primary colour on hover.
 * refresh() hands the trimmed avatar address to the loader, whose signal later stores a scaled
 * copy and repaints. When paintAvatarGround() does not settle the painting with that copy, a
 * letter or the person icon is drawn on top.
 */
#include "shell/ui/account_button.h"

#include "widgets/ui/material_icon.h"
#include "shell/ui/shell_style.h"
#include "store/user_data.h"
#include "text/localization.h"
#include "theme/colors.h"
#include "theme/theme_tokens.h"

#include <QPainter>
#include <QPainterPath>

namespace tavo {

AccountButton::AccountButton(QWidget* parent) : HoverFadeButton(parent), m_loader(new AvatarImageLoader(this))
{
    connect(m_loader, &AvatarImageLoader::imageChanged, this, [this] {
        const QImage& image = m_loader->image();
        // Scaled to cover a 56 px square, twice the drawn size, which keeps it sharp on
        // high-density screens. The longer side overhangs: 200 x 100 becomes 112 x 56.
        m_image = image.isNull() ? QImage()
                                 : image.scaled(kAvatar * 2, kAvatar * 2, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        update();
    });
    setObjectName(QStringLiteral("AccountButton"));
    setFixedSize(kWidth, kHeight);
    connect(&UserData::userRevision(), &ChangeNotifier::changed, this, [this] { refresh(); });
    RefreshHub::instance().add(this, this);
    refresh();
}

QString AccountButton::fallbackText() const
{
    const auto& user = UserData::currentUser();
    if (!user)
        return {};
    const QString name = user->nickname.trimmed();
    return name.isEmpty() ? QString() : name.left(1).toUpper();
}

void AccountButton::refresh()
{
    setAccessibleName(localizeText(QStringLiteral("个人中心")));
    setToolTip(accessibleName());
    const auto& user = UserData::currentUser();
    // Without a user the loader still gets a call, with an empty address, so it learns that the
    // previous address no longer applies.
    m_loader->load(user ? user->avatarUrl.trimmed() : QString());
    update();
}

void AccountButton::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    const double h = hoverLevel();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the 1 px border stroke wholly inside the widget.
    const QRectF pill = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Blends each channel linearly, alpha included: halfway through the hover the fill's alpha is
    // 0.115, between 0.15 and 0.08.
    auto mix = [h](const QColor& a, const QColor& b) {
        return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * h, a.greenF() + (b.greenF() - a.greenF()) * h,
                                a.blueF() + (b.blueF() - a.blueF()) * h, a.alphaF() + (b.alphaF() - a.alphaF()) * h);
    };
    p.setBrush(mix(withOpacity(QColor(0x9E, 0x9E, 0x9E), 0.15), withOpacity(t.primary, 0.08)));
    p.setPen(QPen(mix(borderColor(t.dark), withOpacity(t.primary, 0.40)), 1));
    p.drawRoundedRect(pill, 12, 12);
    if (showsFocusRing())
        shellstyle::paintFocusRing(p, QRectF(rect()), 12, t);

    const QRectF avatar(width() / 2.0 - kAvatar / 2.0, height() / 2.0 - kAvatar / 2.0, kAvatar, kAvatar);
    QPainterPath clip;
    clip.addRoundedRect(avatar, 8, 8);
    if (paintAvatarGround(p, avatar, clip, m_image))
        return;
    const QString letter = fallbackText();
    if (letter.isEmpty()) {
        paintMaterialIcon(p, avatar.adjusted(5, 5, -5, -5), "person", Qt::white);
    } else {
        p.setPen(Qt::white);
        p.setFont(t.bodyFont(13, 700));
        p.drawText(avatar, Qt::AlignCenter, letter);
    }
}

} // namespace tavo
