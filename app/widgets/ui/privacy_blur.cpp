#include "widgets/ui/privacy_blur.h"

#include "store/user_data.h"

#include <QGraphicsBlurEffect>
#include <QWidget>

namespace tavo {

namespace {
constexpr const char* kEffectName = "tavoPrivacyBlur";
// Qt's blur radius spans about two standard deviations.
constexpr qreal kBlurRadius = 2 * 2.5;

QGraphicsBlurEffect* ownEffect(const QWidget* widget)
{
    auto* effect = qobject_cast<QGraphicsBlurEffect*>(widget->graphicsEffect());
    return effect && effect->objectName() == QLatin1String(kEffectName) ? effect : nullptr;
}
} // namespace

QWidget* privacyBlur(QWidget* child)
{
    if (!child)
        return child;
    QGraphicsBlurEffect* effect = ownEffect(child);
    if (!UserData::complianceMode) {
        if (effect)
            child->setGraphicsEffect(nullptr); // deletes it
        return child;
    }
    if (!effect && !child->graphicsEffect()) {
        effect = new QGraphicsBlurEffect(child);
        effect->setObjectName(QLatin1String(kEffectName));
        effect->setBlurRadius(kBlurRadius);
        effect->setBlurHints(QGraphicsBlurEffect::QualityHint);
        child->setGraphicsEffect(effect);
    }
    return child;
}

bool hasPrivacyBlur(const QWidget* widget)
{
    return widget && ownEffect(widget);
}

} // namespace tavo
