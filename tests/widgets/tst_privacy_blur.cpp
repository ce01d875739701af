#include "widgets/ui/privacy_blur.h"
#include "store/user_data.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QtTest>
#include <cmath>

using namespace tavo;

namespace {
// A one-pixel black line across a white widget: what the blur does to it shows its strength.
class Line : public QWidget {
public:
    Line() { resize(41, 20); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.fillRect(QRect(20, 0, 1, height()), Qt::black);
    }
};

// How dark the pixel is, 0..1.
double ink(const QImage& img, int x, int y) { return 1.0 - qGray(img.pixel(x, y)) / 255.0; }
} // namespace

class TstPrivacyBlur : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { UserData::complianceMode = false; }
    void offLeavesChildAlone();
    void followsTheSetting();
    void blurHasSigmaTwoAndAHalf();
    void widgetWithAnEffectIsBlurredToo();
};

void TstPrivacyBlur::offLeavesChildAlone()
{
    QLabel label(QStringLiteral("600519 贵州茅台"));
    QCOMPARE(privacyBlur(&label), &label);
    QCOMPARE(label.graphicsEffect(), nullptr);
    QVERIFY(label.children().isEmpty());
}

void TstPrivacyBlur::followsTheSetting()
{
    QLabel label(QStringLiteral("600519 贵州茅台"));
    label.resize(160, 24);
    const QImage sharp = label.grab().toImage();

    UserData::complianceMode = true;
    QCOMPARE(privacyBlur(&label), &label);
    QVERIFY(hasPrivacyBlur(&label));
    QGraphicsEffect* blur = label.graphicsEffect();
    QVERIFY(blur);
    privacyBlur(&label); // again: still one effect
    QCOMPARE(label.graphicsEffect(), blur);
    QVERIFY(label.grab().toImage() != sharp);

    UserData::complianceMode = false;
    privacyBlur(&label);
    QVERIFY(!hasPrivacyBlur(&label));
    QCOMPARE(label.graphicsEffect(), nullptr);
}

void TstPrivacyBlur::blurHasSigmaTwoAndAHalf()
{
    // A line of one pixel under a Gaussian of sigma s keeps 1 / (s * sqrt(2 pi)) of its ink in
    // the middle and exp(-d² / 2s²) of that at distance d.
    UserData::complianceMode = true;
    Line line;
    privacyBlur(&line);
    line.show();
    QVERIFY(QTest::qWaitForWindowExposed(&line));
    const QImage img = line.grab().toImage();
    const double peak = 1.0 / (kPrivacyBlurSigma * std::sqrt(2 * M_PI));
    QVERIFY2(std::abs(ink(img, 20, 10) - peak) < 0.04, qPrintable(QString::number(ink(img, 20, 10))));
    const double at3 = peak * std::exp(-9.0 / (2 * kPrivacyBlurSigma * kPrivacyBlurSigma));
    QVERIFY2(std::abs(ink(img, 23, 10) - at3) < 0.03, qPrintable(QString::number(ink(img, 23, 10))));
    QVERIFY(ink(img, 17, 10) > 0.05);
    QVERIFY(ink(img, 12, 10) < 0.01);
}

void TstPrivacyBlur::widgetWithAnEffectIsBlurredToo()
{
    UserData::complianceMode = true;
    Line line;
    auto* fade = new QGraphicsOpacityEffect(&line);
    fade->setOpacity(1.0);
    line.setGraphicsEffect(fade);
    privacyBlur(&line);
    QCOMPARE(line.graphicsEffect(), fade); // its own effect stays
    QVERIFY(hasPrivacyBlur(&line));
    line.show();
    QVERIFY(QTest::qWaitForWindowExposed(&line));
    const QImage img = line.grab().toImage();
    // What shows is the blurred line, not the sharp one.
    QVERIFY2(ink(img, 20, 10) < 0.3, qPrintable(QString::number(ink(img, 20, 10))));
    QVERIFY(ink(img, 22, 10) > 0.05);
    UserData::complianceMode = false;
    privacyBlur(&line);
    QVERIFY(!hasPrivacyBlur(&line));
    QCOMPARE(line.graphicsEffect(), fade);
    QTRY_VERIFY(ink(line.grab().toImage(), 20, 10) > 0.9);
}

QTEST_MAIN(TstPrivacyBlur)
#include "tst_privacy_blur.moc"
