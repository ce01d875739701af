// Display features added by the root reach the layout decisions as the one display-feature type.
#include "widgets/display_feature_overrides.h"
#include "widgets/responsive_layout.h"

#include <QtTest>

using namespace tavo;

class TstDisplayFeatureOverrides : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void overridesJoinTheReportedFeatures();
};

void TstDisplayFeatureOverrides::overridesJoinTheReportedFeatures()
{
    DisplayFeature cutout;
    cutout.type = DisplayFeature::Type::Cutout;
    cutout.bounds = QRectF(0, 0, 40, 20);
    DisplayFeature hinge;
    hinge.type = DisplayFeature::Type::Hinge;
    hinge.bounds = QRectF(250, 0, 0, 400);

    DisplayFeatureOverrides& overrides = DisplayFeatureOverrides::instance();
    overrides.setValue({hinge});
    const QList<DisplayFeature> merged = DisplayFeatureOverrides::merged({cutout}, overrides.value());
    QCOMPARE(merged, (QList<DisplayFeature>{cutout, hinge}));

    // Too narrow for the wide layout by size: only the added hinge makes it wide.
    LayoutContext context{QSizeF(500, 400), merged};
    QVERIFY(findVerticalFold(context));
    QVERIFY(prefersWideLayout(context));
    overrides.setValue({});
}

QTEST_GUILESS_MAIN(TstDisplayFeatureOverrides)
#include "tst_display_feature_overrides.moc"
