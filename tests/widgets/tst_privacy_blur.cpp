#include "widgets/ui/privacy_blur.h"
#include "store/user_data.h"

#include <QGraphicsBlurEffect>
#include <QLabel>
#include <QtTest>

using namespace tavo;

class TstPrivacyBlur : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { UserData::complianceMode = false; }
    void offLeavesChildAlone();
    void followsTheSetting();
};

void TstPrivacyBlur::offLeavesChildAlone()
{
    QLabel label(QStringLiteral("600519 贵州茅台"));
    QCOMPARE(privacyBlur(&label), &label);
    QCOMPARE(label.graphicsEffect(), nullptr);
}

void TstPrivacyBlur::followsTheSetting()
{
    QLabel label(QStringLiteral("600519 贵州茅台"));
    label.resize(160, 24);
    const QImage sharp = label.grab().toImage();

    UserData::complianceMode = true;
    QCOMPARE(privacyBlur(&label), &label);
    QVERIFY(hasPrivacyBlur(&label));
    auto* blur = qobject_cast<QGraphicsBlurEffect*>(label.graphicsEffect());
    QVERIFY(blur);
    QCOMPARE(blur->blurRadius(), 5.0);
    privacyBlur(&label); // again: still one effect
    QCOMPARE(label.graphicsEffect(), blur);
    QVERIFY(label.grab().toImage() != sharp);

    UserData::complianceMode = false;
    privacyBlur(&label);
    QVERIFY(!hasPrivacyBlur(&label));
    QCOMPARE(label.graphicsEffect(), nullptr);
}

QTEST_MAIN(TstPrivacyBlur)
#include "tst_privacy_blur.moc"
