#pragma once
// The signed-in user's button at the left of the top bar: a 38 px pill with the 28 px avatar
// (the user record's picture; the first character of the name, or a person outline, while there
// is none). It follows the user record.
#include "account/ui/user_avatar.h"
#include "base/refresh_hub.h"
#include "shell/ui/hover_fade_button.h"

#include <QImage>

namespace tavo {

class AccountButton : public HoverFadeButton, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kHeight = 38;
    static constexpr int kWidth = 46;
    static constexpr int kAvatar = 28;
    static constexpr qint64 kMaxAvatarBytes = AvatarImageLoader::kMaxBytes;
    static constexpr int kAvatarTimeoutMs = AvatarImageLoader::kTimeoutMs;

    explicit AccountButton(QWidget* parent = nullptr);

    // The address the avatar was last asked for, and whether its picture arrived.
    QString avatarUrl() const { return m_loader->url(); }
    bool hasAvatarImage() const { return !m_image.isNull(); }
    // What stands in for a missing picture.
    QString fallbackText() const;

    void refresh() override;
    QSize sizeHint() const override { return QSize(kWidth, kHeight); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AvatarImageLoader* m_loader;
    QImage m_image; // the loader's picture at the size drawn
};

} // namespace tavo
