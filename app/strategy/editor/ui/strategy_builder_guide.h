#pragma once
// The builder tutorial: a modal card of three pages, each an introduction, an animated miniature
// of the editor in which a simulated pointer clicks through, and three numbered hints. The form
// editor opens it by itself once per machine; both editors open it from their help button.
#include "widgets/material_icon_name.h"
#include "widgets/ui/barrier_dialog.h"

#include <QHash>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QWidget>

class QAbstractButton;
class QLabel;
class QVariantAnimation;

namespace tavo {

class EditorChip;

inline constexpr int kGuidePageCount = 3;
inline constexpr int kGuideCycleMs = 5600;
inline constexpr const char* kGuideShownKey = "strategy_editor_mobile_guide_shown";

enum class GuidePage { Slot, Component, Logic, TrialRadar };

QString strategyGuideStepTitle(int step, bool canvas);
MaterialIconName strategyGuideStepIcon(int step, bool canvas);
// The page shown at a step of a variant.
GuidePage guidePageAt(int step, bool canvas);

// Where the pointer's tip is (fractions of the panel) at t, and where a press ring shows.
struct GuidePointer {
    QPointF point;
    std::optional<QPointF> ring;
};
GuidePointer guidePointerAt(GuidePage page, double t);
// The dragged block's scale on the component page (1 outside the drag).
double guideDragScale(double t);
// The miniature's controls at t in a panel of that size, by name ("targetSlot", "indicatorSlot",
// "switchPill", "libraryMA20", "track", "dropBlock", "optionT1", "capsule", "trialChip",
// "radarChip", ...), as the painter lays them out.
QHash<QString, QRectF> guideControls(GuidePage page, const QSizeF& size, double t);

// One page's illustration; repaints on every tick of the tutorial's clock.
class GuideIllustration : public QWidget {
    Q_OBJECT
public:
    GuideIllustration(GuidePage page, bool dark, QColor accent, QWidget* parent = nullptr);
    GuidePage page() const { return m_page; }
    void setT(double t);
    double t() const { return m_t; }
    int paintCount() const { return m_paints; }
    // The panel drawn at t, at twice the pixels.
    QImage render(double t);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void draw(QPainter& p, const QSizeF& size, double t) const;

    GuidePage m_page;
    bool m_dark;
    QColor m_accent;
    QColor m_surround;
    double m_t = 0;
    int m_paints = 0;
};

class GuidePageStrip;
class GuideDots;
class GuideButton;

// The card (at most 320 wide) with its header, page strip, dots and navigation row.
class StrategyBuilderGuide : public QWidget {
    Q_OBJECT
public:
    StrategyBuilderGuide(bool isDark, bool isCanvasLayout, QWidget* parent = nullptr);
    ~StrategyBuilderGuide() override;

    bool isDark() const { return m_dark; }
    bool isCanvasLayout() const { return m_canvas; }
    int step() const { return m_step; }
    QColor accent() const { return m_accent; }
    QVariantAnimation* illustrationController() const { return m_clock; }
    // The strip of the three pages (swiped sideways).
    QWidget* pageStrip() const;
    GuideIllustration* illustration(int index) const { return m_panels.value(index); }
    QLabel* titleLabel() const { return m_title; }
    QLabel* counterLabel() const { return m_counter; }
    QWidget* iconView() const { return m_icon; }
    int dotCount() const;
    // A dot's width as drawn now: 16 for the current one once settled, 6 for the others.
    double dotWidth(int index) const;
    // The strip's scroll position in pixels and the page nearest to it.
    double stripOffset() const;
    int nearestPage() const;
    QAbstractButton* backButton() const;
    QAbstractButton* primaryButton() const;
    QAbstractButton* closeButton() const { return m_close; }
    // The introduction and hint texts of a page, as shown.
    QStringList pageTexts(int index) const;

    void next();
    void back();

Q_SIGNALS:
    void closeRequested();

private:
    void setStep(int step);
    void syncStep();

    bool m_dark;
    bool m_canvas;
    QColor m_accent;
    int m_step = 0;
    QWidget* m_icon;
    QLabel* m_title;
    QLabel* m_counter;
    QAbstractButton* m_close;
    GuidePageStrip* m_strip;
    GuideDots* m_dots;
    GuideButton* m_back;
    GuideButton* m_primary;
    QList<GuideIllustration*> m_panels;
    QList<QWidget*> m_pages;
    QVariantAnimation* m_clock;
};

class StrategyBuilderGuideDialog : public BarrierDialog {
    Q_OBJECT
public:
    StrategyBuilderGuideDialog(QWidget* context, bool isDark, bool isCanvasLayout);
    StrategyBuilderGuide* guide() const { return m_guide; }

protected:
    QRect targetGeometry(const QRect& hostGlobal) const override;

private:
    StrategyBuilderGuide* m_guide;
};

// Opens the tutorial over the context's window and returns at once.
StrategyBuilderGuideDialog* showStrategyGuide(QWidget* context, bool isDark, bool isCanvasLayout);

// The form editor's once-per-machine opening: reads the stored flag, opens the tutorial when the
// flag is not set and the editor still shows, then stores it; an unreadable store does nothing.
void showGuideOnce(QWidget* formEditor);
// Runs showGuideOnce right after the editor's first frame (once per editor).
void scheduleGuideOnce(QWidget* formEditor);

} // namespace tavo
