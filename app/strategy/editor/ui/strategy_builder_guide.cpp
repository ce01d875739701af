/*
 * Shows a three-step tour of the strategy editor as a card whose panels paint animated mock-ups
 * with a moving hand. One looping clock supplies a time t from 0 to 1, and the current step's
 * panel draws its whole scene from t, taking the boxes from guideControls and the hand from
 * guidePointerAt. Buttons and swipes move the page strip; the strip reports the nearest page, and
 * that report changes the step, from which title, counter, dots and buttons are refreshed. A
 * dialog wraps the card, and a watcher on the editor's first show opens it once, guarded by a
 * stored flag.
 */
#include "strategy/editor/ui/strategy_builder_guide.h"

#include "platform/haptics.h"
#include "platform/logger.h"
#include "store/preferences.h"
#include "widgets/ui/material_icon.h"
#include "strategy/editor/ui/editor_theme_tokens.h"
#include "text/localization.h"
#include "theme/theme_controller.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/icon_button.h"
#include "widgets/ui/surface_card.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>
#include <tuple>

namespace tavo {

namespace {

// Lengths are in logical pixels, durations in milliseconds. The shadow room is added on each side
// of the card, so a 320 wide card sits in a 356 wide dialog.
constexpr int kCardMaxWidth = 320;
constexpr int kSideMargin = 20;
constexpr int kTopMargin = 24;
constexpr int kGuideShadowRoom = 18;
constexpr int kStripMaxHeight = 336;
constexpr int kPanelHeight = 152;
constexpr int kForwardMs = 280;
constexpr int kBackMs = 260;
constexpr int kDotsMs = 220;
constexpr int kTransitionMs = 300;

QEasingCurve easeOutCubic()
{
    return cubicBezierCurve(0.215, 0.61, 0.355, 1.0);
}

QString L(const char* text)
{
    return localizeText(QString::fromUtf8(text));
}

QPointF lerp(const QPointF& a, const QPointF& b, double p)
{
    return a + (b - a) * p;
}

// One leg of a pointer timeline: from t0 to t1 the tip goes from a to b; press: the ring shows.
struct Leg {
    // Times are fractions of the clock's cycle and points are fractions of the panel's size. t1
    // must be greater than t0, because guidePointerAt divides by their difference.
    double t0, t1;
    QPointF a, b;
    bool press = false;
};

// Each page's legs cover 0 to 1 without a gap, every leg starts where the one before it ended, and
// the last returns to the rest point, so the hand does not jump when the clock loops. The moments
// at which draw changes its texts and colours are chosen to fit these press legs; moving a leg
// means moving those thresholds too.
QList<Leg> legsOf(GuidePage page)
{
    switch (page) {
    case GuidePage::Slot: {
        // The stops must lie inside the boxes of guideControls: target in "targetSlot", indicator
        // in "indicatorSlot" and pill in "switchPill". For example, x 0.74 falls between the
        // target slot's 0.64 and 0.94.
        const QPointF rest(0.85, 0.88), target(0.74, 0.66), indicator(0.28, 0.66), pill(0.56, 0.36);
        return {{0, 0.12, rest, target}, {0.12, 0.18, target, target, true}, {0.18, 0.38, target, indicator},
                {0.38, 0.46, indicator, indicator, true}, {0.46, 0.66, indicator, pill}, {0.66, 0.74, pill, pill, true},
                {0.74, 1, pill, rest}};
    }
    case GuidePage::Component: {
        const QPointF rest(0.86, 0.86), block(0.16, 0.72), track(0.76, 0.42), t1(0.66, 0.74);
        // The second leg, 0.08 to 0.28, is the drag from the library to the track; guideDragScale
        // and the travelling copy in draw use the same window. The hand then rests on the dropped
        // block until 0.42 before it presses.
        return {{0, 0.08, rest, block}, {0.08, 0.28, block, track}, {0.28, 0.42, track, track},
                {0.42, 0.50, track, track, true}, {0.50, 0.62, track, t1}, {0.62, 1, t1, rest}};
    }
    case GuidePage::Logic: {
        const QPointF rest(0.84, 0.86), capsule(0.5, 0.46);
        // The capsule is pressed twice, so the scene goes from AND to OR and back to AND within
        // one cycle.
        return {{0, 0.20, rest, capsule}, {0.20, 0.28, capsule, capsule, true}, {0.28, 0.48, capsule, rest},
                {0.48, 0.68, rest, capsule}, {0.68, 0.76, capsule, capsule, true}, {0.76, 1, capsule, rest}};
    }
    case GuidePage::TrialRadar: {
        const QPointF rest(0.5, 0.9), trial(0.8, 0.74), radar(0.62, 0.26);
        return {{0, 0.16, rest, trial}, {0.16, 0.24, trial, trial, true}, {0.24, 0.48, trial, radar},
                {0.48, 0.56, radar, radar, true}, {0.56, 1, radar, rest}};
    }
    }
    return {};
}

bool between(double t, double from, double to)
{
    // The end is excluded, so two windows that share a boundary are never both true at it.
    return t >= from && t < to;
}

// Text drawn inside a box, shrunk until it fits.
void fitText(QPainter& p, const QRectF& box, const QString& text, const QColor& color, double size, int weight = 500,
             Qt::Alignment align = Qt::AlignCenter)
{
    QFont f = p.font();
    f.setWeight(QFont::Weight(weight));
    double s = size;
    // Tries half a point less each time until the text's width fits. From 8 it measures 8, 7.5 and
    // so on down to 5.5, then settles for 5 without measuring, so a very long text may still
    // overflow. The height is not checked.
    for (; s > 5; s -= 0.5) {
        f.setPointSizeF(s);
        if (QFontMetricsF(f).horizontalAdvance(text) <= box.width())
            break;
    }
    // Needed for the case where the loop ran out: the font was last set to the size above the
    // final s.
    f.setPointSizeF(s);
    p.save();
    p.setFont(f);
    p.setPen(color);
    p.drawText(box, int(align) | Qt::TextSingleLine, text);
    p.restore();
}

void roundBox(QPainter& p, const QRectF& r, double radius, const QColor& fill, const QColor& border = Qt::transparent,
              double width = 1)
{
    p.save();
    // A border with zero alpha, which is the default, means no outline at all. Saving and
    // restoring the painter lets callers set their own pen and brush without regard to this
    // helper.
    p.setPen(border.alpha() == 0 ? QPen(Qt::NoPen) : QPen(border, width));
    p.setBrush(fill);
    p.drawRoundedRect(r, radius, radius);
    p.restore();
}

// A pointing hand, white with a dark rim, its fingertip at tip: the hand of "pan_tool_alt" spans 19
// of the icon's 24 units in height, its fingertip at (9.4, 3).
void drawPointerHand(QPainter& p, const QPointF& tip, double size, bool dark)
{
    // Scales the icon so that the hand, not its 24-unit box, gets the wanted height. For size 21
    // the box side is about 26.5, and the box starts about 10.4 left of the tip and 3.3 above it.
    const double side = size * 24.0 / 19.0;
    const QRectF box(tip.x() - side * 9.4 / 24.0, tip.y() - side * 3.0 / 24.0, side, side);
    const QColor rim = dark ? QColor(20, 20, 24) : QColor(40, 40, 48);
    // Four dark copies, each shifted by one pixel, form the rim; the white hand must come after
    // them or they would cover it.
    for (const QPointF& d : {QPointF(-1, 0), QPointF(1, 0), QPointF(0, -1), QPointF(0, 1)})
        paintMaterialIcon(p, box.translated(d), "pan_tool_alt", rim);
    paintMaterialIcon(p, box, "pan_tool_alt", Qt::white);
}
// The three pages' introductions and hints, untranslated.
struct PageText {
    const char* intro;
    std::array<const char*, 3> hints;
};

// The pointers refer to string literals, which live as long as the program. The card decodes them
// as UTF-8 and translates them while it builds the labels.
PageText pageText(GuidePage page)
{
    switch (page) {
    case GuidePage::Slot:
        return {"轻触卡片内的自然语言槽位或上方常用预设，即可像填空一样快速配置量化条件。",
                {"点击「+ 添加条件」选模板，或点选上方常用预设一键带入。", "轻触卡片内的彩色槽位，可直接修改指标、历史偏移(T-N)与阈值。",
                 "点击卡片顶栏可随时切换「改比数值/指标」或「自由积木」模式。"}};
    case GuidePage::Component:
        return {"从左侧组件库拖入或点击追加积木，也可在条件行内直接打字输入符号与数值。",
                {"从左侧组件库拖拽或点击组件，即可快速拼装条件表达式。", "单击已拼好的积木块，可随时替换同族指标或设置历史偏移(T-N)。",
                 "支持在条件行末尾直接键盘打字键入运算符与数值 (如 >= 5.0)。"}};
    case GuidePage::Logic:
        return {"通过条件间的「且 / 或」连接胶囊与「分支组」，灵活表达多维复合策略逻辑。",
                {"且 (AND)：组内全部条件同时成立时才会触发信号。", "或 (OR)：组内任意一条条件成立即可触发信号。",
                 "轻触条件间的「且/或」胶囊可原地秒切；点击「添加分支组」可嵌套组合。"}};
    case GuidePage::TrialRadar:
        return {"选股仅需配置买入条件；支持一键试算全市场命中股票，或开启雷达盘中自动盯盘推送。",
                {"试算命中：不退出编辑器，即时扫描全市场当前命中的真实股票。", "选股与回测：日常选股只需买入条件；展开卖/盈/损即可回测历史收益。",
                 "首页与雷达：可固定到首页自定义选股，或开启雷达按 5~60 分钟盘中推送。"}};
    }
    return {};
}

QColor accentColor(bool dark)
{
    // Looked up on each build, without following later changes of the scheme.
    return themeAccentColor(dark, ThemeController::instance().scheme());
}

// QColor takes these as RGB without alpha, so both are opaque; draw adds translucency where it
// needs it.
const QColor kAndBlue(0x3B82F6);
const QColor kOrOrange(0xF59E0B);

} // namespace

// ---- titles, icons, timelines ----

QString strategyGuideStepTitle(int step, bool canvas)
{
    // Step 0 is the one that differs between the layouts; a step outside 0 to 2 gets the general
    // title.
    switch (step) {
    case 0: return canvas ? QStringLiteral("策略组件拼装与调参") : QStringLiteral("语义槽位条件配置");
    case 1: return QStringLiteral("逻辑关系与分支嵌套");
    case 2: return QStringLiteral("策略试算与雷达盯盘");
    default: return QStringLiteral("策略编写引导");
    }
}

MaterialIconName strategyGuideStepIcon(int step, bool canvas)
{
    switch (step) {
    case 0: return canvas ? MaterialIconName("extension") : MaterialIconName("touch_app");
    case 1: return "account_tree";
    case 2: return "radar";
    default: return "tune";
    }
}

GuidePage guidePageAt(int step, bool canvas)
{
    if (step == 0)
        return canvas ? GuidePage::Component : GuidePage::Slot;
    // Any step other than 0 and 1 ends at the last page, so the function has no failing input.
    return step == 1 ? GuidePage::Logic : GuidePage::TrialRadar;
}

// Returns the hand's place, and the press ring when there is one, as fractions of the panel. On
// the slot page at t = 0.28 the leg from 0.18 to 0.38 is half done, so the point lies midway
// between x 0.74 and 0.28, at (0.51, 0.66).
GuidePointer guidePointerAt(GuidePage page, double t)
{
    const QList<Leg> legs = legsOf(page);
    GuidePointer out;
    for (qsizetype i = 0; i < legs.size(); ++i) {
        const Leg& leg = legs[i];
        const bool last = i == legs.size() - 1;
        // The first leg that ends after t is the active one. The last leg also takes t of 1 or
        // more, where the clamp holds the hand at its end point.
        if (t < leg.t1 || last) {
            const double p = std::clamp((t - leg.t0) / (leg.t1 - leg.t0), 0.0, 1.0);
            out.point = lerp(leg.a, leg.b, p);
            // Press legs start and end at the same point, so the ring stands still while it shows.
            if (leg.press && t >= leg.t0)
                out.ring = out.point;
            break;
        }
    }
    // On the component page the ring waits on "昨日(T1)" while the pointer is still on its way.
    if (page == GuidePage::Component && between(t, 0.56, 0.62))
        out.ring = QPointF(0.66, 0.74);
    return out;
}

double guideDragScale(double t)
{
    // Outside the drag the size is 1. Inside it the factor is a parabola that is 1 at both ends
    // and highest in the middle: at t = 0.18, p is 0.5 and the scale 1 + 0.56 × 0.25 = 1.14. The
    // block therefore leaves and lands at its normal size.
    if (!between(t, 0.08, 0.28))
        return 1.0;
    const double p = (t - 0.08) / 0.2;
    return 1 + 0.56 * p * (1 - p);
}

// The panel's layout as named boxes, computed from fractions so that it follows the panel's width.
// At a width of 284, "chip0" runs from 8.5 to 99.4. draw looks the boxes up by these names, and an
// unknown name gives it an empty rectangle without any error, so a renamed key has to change in
// both places.
QHash<QString, QRectF> guideControls(GuidePage page, const QSizeF& size, double t)
{
    const auto r = [&size](double x0, double y0, double x1, double y1) {
        return QRectF(x0 * size.width(), y0 * size.height(), (x1 - x0) * size.width(), (y1 - y0) * size.height());
    };
    QHash<QString, QRectF> c;
    switch (page) {
    case GuidePage::Slot:
        c[QStringLiteral("chip0")] = r(0.03, 0.04, 0.35, 0.17);
        c[QStringLiteral("chip1")] = r(0.37, 0.04, 0.62, 0.17);
        c[QStringLiteral("chip2")] = r(0.64, 0.04, 0.97, 0.17);
        c[QStringLiteral("card")] = r(0.03, 0.22, 0.97, 0.79);
        c[QStringLiteral("badge")] = r(0.06, 0.29, 0.21, 0.43);
        c[QStringLiteral("modeBadge")] = r(0.23, 0.29, 0.42, 0.43);
        c[QStringLiteral("switchPill")] = r(0.45, 0.28, 0.74, 0.44);
        c[QStringLiteral("puzzle")] = r(0.86, 0.29, 0.93, 0.43);
        c[QStringLiteral("when")] = r(0.06, 0.57, 0.14, 0.75);
        c[QStringLiteral("indicatorSlot")] = r(0.15, 0.57, 0.41, 0.75);
        c[QStringLiteral("relationSlot")] = r(0.43, 0.57, 0.62, 0.75);
        c[QStringLiteral("targetSlot")] = r(0.64, 0.57, 0.94, 0.75);
        c[QStringLiteral("addCondition")] = r(0.03, 0.83, 0.48, 0.97);
        c[QStringLiteral("addBranch")] = r(0.52, 0.83, 0.97, 0.97);
        break;
    case GuidePage::Component: {
        c[QStringLiteral("library")] = r(0.0, 0.0, 0.30, 1.0);
        c[QStringLiteral("libraryClose")] = r(0.04, 0.29, 0.28, 0.43);
        c[QStringLiteral("libraryGreater")] = r(0.04, 0.47, 0.28, 0.61);
        c[QStringLiteral("libraryMA20")] = r(0.04, 0.65, 0.28, 0.79);
        c[QStringLiteral("caption")] = r(0.34, 0.06, 0.98, 0.2);
        // The track is 36 px high at the panel's fixed height: 36 / 152 is about 0.24, which ends
        // it near 0.54, just below the blocks that end at 0.50.
        c[QStringLiteral("track")] = r(0.34, 0.30, 0.98, 0.30 + 36.0 / kPanelHeight);
        c[QStringLiteral("trackClose")] = r(0.36, 0.34, 0.49, 0.50);
        c[QStringLiteral("trackGreater")] = r(0.51, 0.34, 0.61, 0.50);
        c[QStringLiteral("dropBlock")] = r(0.63, 0.34, 0.96, 0.50);
        // The popup's boxes exist in this window alone. draw tests the same limits before painting
        // the popup; if the two differed, it would paint into empty rectangles.
        if (between(t, 0.44, 0.72)) {
            c[QStringLiteral("popup")] = r(0.38, 0.58, 0.96, 0.90);
            c[QStringLiteral("optionT0")] = r(0.40, 0.68, 0.57, 0.84);
            c[QStringLiteral("optionT1")] = r(0.58, 0.68, 0.76, 0.84);
        }
        break;
    }
    case GuidePage::Logic:
        c[QStringLiteral("header")] = r(0.16, 0.03, 0.84, 0.17);
        c[QStringLiteral("card")] = r(0.04, 0.21, 0.96, 0.38);
        c[QStringLiteral("capsule")] = r(0.33, 0.40, 0.67, 0.52);
        c[QStringLiteral("branch")] = r(0.04, 0.56, 0.96, 0.96);
        break;
    case GuidePage::TrialRadar:
        c[QStringLiteral("homeChip")] = r(0.08, 0.16, 0.42, 0.36);
        c[QStringLiteral("radarChip")] = r(0.45, 0.16, 0.92, 0.36);
        c[QStringLiteral("exits")] = r(0.04, 0.43, 0.96, 0.57);
        c[QStringLiteral("statusBar")] = r(0.04, 0.63, 0.96, 0.85);
        c[QStringLiteral("trialChip")] = r(0.66, 0.66, 0.94, 0.82);
        break;
    }
    return c;
}

// ---- illustration ----

GuideIllustration::GuideIllustration(GuidePage page, bool dark, QColor accent, QWidget* parent)
    : QWidget(parent), m_page(page), m_dark(dark), m_accent(std::move(accent)), m_surround(editorTokensFor(dark).surface)
{
    setObjectName(QStringLiteral("guideIllustration"));
    setFixedHeight(kPanelHeight);
    // Opaque (the corners take the card's colour), so a tick repaints this panel and nothing behind.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void GuideIllustration::setT(double t)
{
    m_t = t;
    update();
}

QImage GuideIllustration::render(double t)
{
    // Twice the pixels with a pixel ratio of 2, so draw works in the same logical coordinates as
    // on screen. A 284 by 152 panel gives a 568 by 304 image. The panel needs a size before this
    // call, and the panel's own time m_t is neither used nor changed.
    QImage image(size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(m_surround);
    QPainter p(&image);
    draw(p, QSizeF(size()), t);
    return image;
}

void GuideIllustration::paintEvent(QPaintEvent*)
{
    // Counts the widget's paint events; frames made by render are not included.
    ++m_paints;
    QPainter p(this);
    // The widget is declared opaque, so Qt clears nothing beforehand. Without this fill the
    // corners outside the rounded panel would keep old pixels.
    p.fillRect(rect(), m_surround);
    draw(p, QSizeF(size()), m_t);
}

// Paints one complete frame from the page, the colours fixed at construction, and t. Nothing is
// carried over from the frame before, so paintEvent and render agree for the same t, and jumping
// to any t is allowed.
void GuideIllustration::draw(QPainter& p, const QSizeF& size, double t) const
{
    const ThemeTokens tk = editorTokensFor(m_dark);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QPainterPath shape;
    const QRectF whole(QPointF(0, 0), size);
    shape.addRoundedRect(whole.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    const QColor panelFill = m_dark ? QColor(0x1B, 0x1D, 0x24) : QColor(0xF6, 0xF7, 0xFB);
    p.fillPath(shape, panelFill);
    p.save();
    // Keeps square fills, such as the component library's background, from spilling over the
    // rounded corners.
    p.setClipPath(shape);
    const QColor ink = tk.text;
    const QColor muted = tk.textMuted;
    const QColor card = m_dark ? QColor(0x26, 0x29, 0x33) : QColor(Qt::white);
    const QColor line = withOpacity(muted, 0.3);
    const QColor soft = withOpacity(m_accent, m_dark ? 0.2 : 0.1);
    const QColor strong = withOpacity(m_accent, m_dark ? 0.36 : 0.22);
    const QHash<QString, QRectF> c = guideControls(m_page, size, t);
    // A fillable slot: the text gets the box less 11 px on the right, where the small arrow
    // stands.
    const auto slot = [&](const QString& key, const QString& text, bool highlighted) {
        const QRectF b = c.value(key);
        roundBox(p, b, 5, highlighted ? strong : soft, highlighted ? m_accent : withOpacity(m_accent, 0.35), highlighted ? 1.4 : 1);
        fitText(p, b.adjusted(3, 0, -11, 0), text, m_accent, 8, 600);
        paintMaterialIcon(p, QRectF(b.right() - 11, b.center().y() - 4, 8, 8), "expand_more", m_accent);
    };

    switch (m_page) {
    case GuidePage::Slot: {
        // Starts at 0.72, within the press on the pill from 0.66 to 0.74, and ends at 0.94, ahead
        // of the loop. The badge, the pill, the relation and the target all follow this one flag,
        // so they cannot disagree within a frame.
        const bool threshold = between(t, 0.72, 0.94);
        const QStringList chips = {L("+ 5日金叉20日线"), L("+ 放量突破"), L("+ 价格突破均线")};
        for (int i = 0; i < 3; ++i) {
            const QRectF b = c.value(QStringLiteral("chip%1").arg(i));
            roundBox(p, b, b.height() / 2, soft, withOpacity(m_accent, 0.3));
            fitText(p, b.adjusted(4, 0, -4, 0), chips[i], m_accent, 7.5, 600);
        }
        roundBox(p, c.value(QStringLiteral("card")), 8, card, line);
        const QRectF badge = c.value(QStringLiteral("badge"));
        roundBox(p, badge, 4, withOpacity(m_accent, 0.9));
        fitText(p, badge.adjusted(2, 0, -2, 0), L("条件") + QStringLiteral(" 1"), Qt::white, 7.5, 700);
        const QRectF mode = c.value(QStringLiteral("modeBadge"));
        roundBox(p, mode, 4, withOpacity(muted, 0.14));
        fitText(p, mode.adjusted(2, 0, -2, 0), threshold ? L("指标阈值") : L("均线对比"), muted, 7.5, 600);
        const QRectF pill = c.value(QStringLiteral("switchPill"));
        roundBox(p, pill, pill.height() / 2, threshold ? strong : soft, threshold ? m_accent : withOpacity(m_accent, 0.3));
        paintMaterialIcon(p, QRectF(pill.left() + 4, pill.center().y() - 4.5, 9, 9), "swap_horiz", m_accent);
        fitText(p, pill.adjusted(14, 0, -4, 0), threshold ? L("改比指标") : L("改比数值"), m_accent, 7.5, 600);
        paintMaterialIcon(p, c.value(QStringLiteral("puzzle")), "widgets", muted);
        fitText(p, c.value(QStringLiteral("when")), L("当"), ink, 9, 700);
        // Changes during the press from 0.38 to 0.46 and stays until the cycle ends; the highlight
        // from 0.36 to 0.50 spans that press.
        const QString indicator = t >= 0.44 ? L("收盘价") + QStringLiteral("[T-1]") : L("收盘价");
        slot(QStringLiteral("indicatorSlot"), indicator, between(t, 0.36, 0.50));
        slot(QStringLiteral("relationSlot"), threshold ? L("大于等于") : L("大于"), false);
        // The threshold is tested first because t is already past 0.16 by then. Over a cycle the
        // slot reads MA20 at 0.10, MA60 at 0.30, 10.0 at 0.80 and MA60 again from 0.94.
        const QString target = threshold ? QStringLiteral("10.0") : (t >= 0.16 ? QStringLiteral("MA60") : QStringLiteral("MA20"));
        slot(QStringLiteral("targetSlot"), target, between(t, 0.10, 0.24));
        for (const auto& [key, icon, text] : {std::tuple{QStringLiteral("addCondition"), MaterialIconName("add"), L("添加条件")},
                                              std::tuple{QStringLiteral("addBranch"), MaterialIconName("account_tree"), L("添加分支组")}}) {
            const QRectF b = c.value(key);
            roundBox(p, b, 6, card, withOpacity(m_accent, 0.35));
            paintMaterialIcon(p, QRectF(b.left() + 8, b.center().y() - 4.5, 9, 9), icon, m_accent);
            fitText(p, b.adjusted(20, 0, -4, 0), text, m_accent, 8, 600);
        }
        break;
    }
    case GuidePage::Component: {
        const QRectF lib = c.value(QStringLiteral("library"));
        p.fillRect(lib, withOpacity(muted, m_dark ? 0.12 : 0.07));
        p.setPen(line);
        // A divider on the library's right edge, which also separates it from the track's side of
        // the panel.
        p.drawLine(lib.topRight(), lib.bottomRight());
        fitText(p, QRectF(lib.left() + 4, lib.top() + 6, lib.width() - 8, 20), L("组件库"), ink, 8.5, 700);
        // Draws one block of the component page; the library, the track and the travelling copy
        // share it, so all three look alike.
        const auto block = [&](const QRectF& b, const QString& text, bool selected) {
            roundBox(p, b, 5, selected ? strong : card, selected ? m_accent : withOpacity(m_accent, 0.45), selected ? 1.4 : 1);
            fitText(p, b.adjusted(3, 0, -3, 0), text, m_accent, 8, 600);
        };
        block(c.value(QStringLiteral("libraryClose")), L("收盘价"), false);
        block(c.value(QStringLiteral("libraryGreater")), QStringLiteral(" > "), false);
        block(c.value(QStringLiteral("libraryMA20")), QStringLiteral("MA20"), false);
        fitText(p, c.value(QStringLiteral("caption")), L("买入条件轨道 (支持拖拽或直接键入)"), muted, 7.5, 600, Qt::AlignLeft | Qt::AlignVCenter);
        roundBox(p, c.value(QStringLiteral("track")), 7, card, line);
        block(c.value(QStringLiteral("trackClose")), L("收盘价"), false);
        block(c.value(QStringLiteral("trackGreater")), L("大于"), false);
        const QRectF drop = c.value(QStringLiteral("dropBlock"));
        // The same window as in guideControls. The popup opens during the press on the dropped
        // block, and the block stays highlighted as long as the popup is open.
        const bool popup = between(t, 0.44, 0.72);
        // The block appears in the track at the moment the drag ends; until then a dashed
        // placeholder holds its place. At 0.58 its text gains the offset, together with the
        // selected option in the popup.
        if (t >= 0.28) {
            block(drop, t >= 0.58 ? QStringLiteral("MA20 [T-1]") : QStringLiteral("MA20"), popup);
        } else {
            p.save();
            p.setPen(QPen(withOpacity(muted, 0.6), 1, Qt::DashLine));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(drop, 5, 5);
            p.restore();
            fitText(p, drop.adjusted(3, 0, -3, 0), L("键入或拖入..."), withOpacity(muted, 0.8), 7.5, 400);
        }
        if (popup) {
            const QRectF box = c.value(QStringLiteral("popup"));
            roundBox(p, box, 6, card, withOpacity(m_accent, 0.4));
            fitText(p, QRectF(box.left() + 6, box.top() + 2, box.width() - 12, box.height() * 0.3), L("历史偏移:"), muted, 7.5,
                    600, Qt::AlignLeft | Qt::AlignVCenter);
            // Switches inside the time when guidePointerAt shows the ring on this option, 0.56 to
            // 0.62, so the choice looks like the result of the tap.
            const bool t1 = t >= 0.58;
            for (const auto& [key, text, on] : {std::tuple{QStringLiteral("optionT0"), L("当天(T0)"), !t1},
                                                std::tuple{QStringLiteral("optionT1"), L("昨日(T1)"), t1}}) {
                const QRectF b = c.value(key);
                roundBox(p, b, 4, on ? m_accent : soft);
                fitText(p, b.adjusted(2, 0, -2, 0), text, on ? QColor(Qt::white) : m_accent, 7.5, 600);
            }
        }
        // This window ends exactly where the dropped block begins, so the copy under the hand and
        // the block in the track are never shown together.
        if (between(t, 0.08, 0.28)) {
            // The copy travelling under the pointer, growing and shrinking on the way.
            const QRectF from = c.value(QStringLiteral("libraryMA20"));
            const QPointF tip(guidePointerAt(GuidePage::Component, t).point.x() * size.width(),
                              guidePointerAt(GuidePage::Component, t).point.y() * size.height());
            // The copy is scaled around the fingertip: half its scaled width and height are taken
            // off the tip, so it grows evenly to all sides.
            const double k = guideDragScale(t);
            const QRectF moving(tip.x() - from.width() * k / 2, tip.y() - from.height() * k / 2, from.width() * k, from.height() * k);
            p.save();
            // Also applies to the shadow and the block drawn next, since the saved states inside
            // roundBox and fitText inherit the opacity. The restore below ends it before the hand
            // is drawn.
            p.setOpacity(0.92);
            roundBox(p, moving.translated(0, 1.5), 5, withOpacity(Qt::black, 0.15));
            block(moving, QStringLiteral("MA20"), true);
            p.restore();
        }
        break;
    }
    case GuidePage::Logic: {
        // Both changes fall in the middle of a press: 0.24 within 0.20 to 0.28, and 0.72 within
        // 0.68 to 0.76. The header, the connecting lines and the capsule take their colour from
        // this flag.
        const bool isOr = between(t, 0.24, 0.72);
        const QColor logic = isOr ? kOrOrange : kAndBlue;
        const QRectF header = c.value(QStringLiteral("header"));
        roundBox(p, header, header.height() / 2, withOpacity(logic, 0.16), withOpacity(logic, 0.6));
        paintMaterialIcon(p, QRectF(header.left() + 6, header.center().y() - 5, 10, 10), "swap_horiz", logic);
        fitText(p, header.adjusted(18, 0, -6, 0), isOr ? L("满足任一条件 (或)") : L("满足所有条件 (且)"), logic, 8, 700);
        const QRectF cardBox = c.value(QStringLiteral("card"));
        roundBox(p, cardBox, 7, card, line);
        const QRectF badge(cardBox.left() + 6, cardBox.center().y() - 7, 40, 14);
        roundBox(p, badge, 4, withOpacity(m_accent, 0.9));
        fitText(p, badge.adjusted(2, 0, -2, 0), L("条件") + QStringLiteral(" 1"), Qt::white, 7, 700);
        fitText(p, QRectF(badge.right() + 6, cardBox.top(), cardBox.right() - badge.right() - 12, cardBox.height()),
                L("当 收盘价 大于 MA20"), ink, 8, 500, Qt::AlignLeft | Qt::AlignVCenter);
        const QRectF cap = c.value(QStringLiteral("capsule"));
        p.setPen(QPen(withOpacity(logic, 0.6), 1.2));
        // The line is drawn in two pieces that stop at the capsule, because the capsule's fill is
        // translucent and a single line would show through it.
        p.drawLine(QPointF(size.width() / 2, cardBox.bottom()), QPointF(size.width() / 2, cap.top()));
        p.drawLine(QPointF(size.width() / 2, cap.bottom()), QPointF(size.width() / 2, c.value(QStringLiteral("branch")).top()));
        roundBox(p, cap, cap.height() / 2, withOpacity(logic, 0.18), logic);
        paintMaterialIcon(p, QRectF(cap.right() - 13, cap.center().y() - 4.5, 9, 9), "swap_horiz", logic);
        fitText(p, cap.adjusted(4, 0, -14, 0), isOr ? L("· 或 (OR) ·") : L("· 且 (AND) ·"), logic, 7.5, 700);
        const QRectF branch = c.value(QStringLiteral("branch"));
        roundBox(p, branch, 7, card, line);
        // The branch stays amber whatever the capsule says: it has its own logic, which is "or"
        // for the whole cycle.
        p.fillRect(QRectF(branch.left(), branch.top() + 4, 3, branch.height() - 8), kOrOrange);
        paintMaterialIcon(p, QRectF(branch.left() + 8, branch.top() + 6, 10, 10), "account_tree", kOrOrange);
        fitText(p, QRectF(branch.left() + 22, branch.top() + 3, branch.width() - 28, 16), L("分支组 · 任一满足 (或)"), kOrOrange, 7.5,
                700, Qt::AlignLeft | Qt::AlignVCenter);
        fitText(p, QRectF(branch.left() + 10, branch.top() + 22, branch.width() - 18, branch.height() - 26),
                QStringLiteral("MA5 ") + L("金叉") + QStringLiteral(" MA20  ") + L("或") + QStringLiteral("  ") + L("成交量")
                    + QStringLiteral(" > ") + L("5日均量") + QStringLiteral(" × 2.0"),
                ink, 7.5, 500, Qt::AlignLeft | Qt::AlignVCenter);
        break;
    }
    case GuidePage::TrialRadar: {
        // The trial is on from 0.2, the middle of its press, and the radar from 0.54, near the end
        // of its own. Both go off at 0.92, so the scene is back at its start before the clock
        // loops.
        const bool trialOn = between(t, 0.2, 0.92);
        const bool radarOn = between(t, 0.54, 0.92);
        const QColor green = tk.success;
        const QRectF home = c.value(QStringLiteral("homeChip"));
        // The home chip follows the radar's flag; the hand does not visit it.
        roundBox(p, home, home.height() / 2, radarOn ? withOpacity(green, 0.16) : card, radarOn ? green : line);
        paintMaterialIcon(p, QRectF(home.left() + 6, home.center().y() - 5, 10, 10), radarOn ? MaterialIconName("check") : MaterialIconName("add_home"), radarOn ? green : muted);
        fitText(p, home.adjusted(18, 0, -5, 0), radarOn ? L("已在首页") : L("加到首页"), radarOn ? green : muted, 8, 600);
        const QRectF radar = c.value(QStringLiteral("radarChip"));
        roundBox(p, radar, radar.height() / 2, radarOn ? strong : card, radarOn ? m_accent : line);
        paintMaterialIcon(p, QRectF(radar.left() + 6, radar.center().y() - 5, 10, 10), "radar", radarOn ? m_accent : muted);
        if (radarOn) {
            // Once on, the radar chip splits at 58 % of its width, with the name to the left of
            // the divider and the interval to its right.
            const double split = radar.left() + radar.width() * 0.58;
            fitText(p, QRectF(radar.left() + 18, radar.top(), split - radar.left() - 20, radar.height()), L("全市场雷达"), m_accent, 8, 700);
            p.setPen(QPen(withOpacity(m_accent, 0.5), 1));
            p.drawLine(QPointF(split, radar.top() + 5), QPointF(split, radar.bottom() - 5));
            fitText(p, QRectF(split + 2, radar.top(), radar.right() - split - 6, radar.height()), L("15分钟 ▾"), m_accent, 7.5, 600);
        } else {
            fitText(p, radar.adjusted(18, 0, -5, 0), L("全市场雷达"), muted, 8, 600);
        }
        const QRectF exits = c.value(QStringLiteral("exits"));
        paintMaterialIcon(p, QRectF(exits.left() + 2, exits.center().y() - 5, 10, 10), "chevron_right", muted);
        fitText(p, QRectF(exits.left() + 14, exits.top(), exits.width() - 50, exits.height()), L("高级回测出场条件 (卖/盈/损 · 选股仅用买入)"),
                muted, 7.5, 600, Qt::AlignLeft | Qt::AlignVCenter);
        const QRectF optional(exits.right() - 30, exits.center().y() - 6.5, 28, 13);
        roundBox(p, optional, 4, withOpacity(muted, 0.18));
        fitText(p, optional, L("可选"), muted, 7, 600);
        const QRectF bar = c.value(QStringLiteral("statusBar"));
        roundBox(p, bar, 7, withOpacity(green, 0.12), withOpacity(green, 0.5));
        paintMaterialIcon(p, QRectF(bar.left() + 6, bar.center().y() - 5, 10, 10), "check_circle", green);
        const QRectF chip = c.value(QStringLiteral("trialChip"));
        // The status text gets what is left between the icon and the trial chip, so it shrinks and
        // does not run under the chip.
        fitText(p, QRectF(bar.left() + 19, bar.top(), chip.left() - bar.left() - 22, bar.height()),
                L("有效(2条) · 收盘价 > MA20"), green, 7.5, 600, Qt::AlignLeft | Qt::AlignVCenter);
        roundBox(p, chip, chip.height() / 2, trialOn ? m_accent : card, m_accent);
        const QColor chipInk = trialOn ? QColor(Qt::white) : m_accent;
        paintMaterialIcon(p, QRectF(chip.left() + 5, chip.center().y() - 4.5, 9, 9), trialOn ? MaterialIconName("track_changes") : MaterialIconName("bolt"), chipInk);
        fitText(p, chip.adjusted(15, 0, -4, 0), trialOn ? L("命中 18 只") : L("试算命中"), chipInk, 7.5, 700);
        break;
    }
    }

    // The ring and then the hand come last, so they lie over every control of the page and the
    // hand lies over its ring.
    const GuidePointer pointer = guidePointerAt(m_page, t);
    if (pointer.ring) {
        const QPointF at(pointer.ring->x() * size.width(), pointer.ring->y() * size.height());
        p.setPen(QPen(m_accent, 2));
        p.setBrush(withOpacity(m_accent, 0.18));
        p.drawEllipse(at, 16.0, 16.0);
    }
    drawPointerHand(p, QPointF(pointer.point.x() * size.width(), pointer.point.y() * size.height()), 21, m_dark);
    // Ends the clip before the outline is drawn; a clipped outline would lose the outer half of
    // its stroke.
    p.restore();
    p.setPen(QPen(withOpacity(muted, 0.25), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
}

// ---- card parts ----

// The three pages side by side; buttons and swipes move it, and it tells which page is nearest.
class GuidePageStrip : public QWidget {
public:
    // The strip becomes the pages' parent, so they are deleted with it and clipped to its area.
    // The page index used everywhere below is the place in this list.
    GuidePageStrip(QList<QWidget*> pages, QWidget* parent) : QWidget(parent), m_pages(std::move(pages))
    {
        setObjectName(QStringLiteral("guidePageStrip"));
        for (QWidget* page : m_pages)
            page->setParent(this);
        m_animation = new QVariantAnimation(this);
        m_animation->setEasingCurve(easeOutCubic());
        connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { setOffset(v.toDouble()); });
    }

    // A plain callback, as the class has no signals of its own. It runs when the nearest page
    // changes, which happens halfway through a turn or a drag and not at its end.
    std::function<void(int)> onNearestChanged;

    double offset() const { return m_offset; }
    // Rounds the offset to whole pages: at a width of 284, an offset of 141 is still page 0 and
    // 142 is page 1. A strip without a width counts as page 0, which avoids dividing by zero.
    int nearestPage() const { return width() > 0 ? int(std::lround(m_offset / width())) : 0; }
    void animateTo(int page, int ms)
    {
        // Callers may ask for one page too far in either direction; the strip then settles on the
        // first or last page. The strip must hold at least one page for these limits to be valid.
        page = std::clamp(page, 0, int(m_pages.size()) - 1);
        m_animation->stop();
        m_animation->setDuration(ms);
        // Starts from where the strip stands now, so a call during a running turn or after a drag
        // continues without a jump.
        m_animation->setStartValue(m_offset);
        m_animation->setEndValue(double(page * width()));
        m_animation->start();
    }
    bool isAnimating() const { return m_animation->state() == QAbstractAnimation::Running; }

    QSize sizeHint() const override
    {
        int h = 0;
        for (QWidget* page : m_pages)
            h = std::max(h, page->sizeHint().height());
        return QSize(280, std::min(h, kStripMaxHeight));
    }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        // The offset is in pixels, so a new width would leave the strip between two pages. It
        // snaps to the page last reported as nearest: on page 1, going from 284 to 300 wide moves
        // the offset to 300. No callback is needed, since the page stays the same.
        const int page = m_pages.isEmpty() ? 0 : std::clamp(m_lastNearest, 0, int(m_pages.size()) - 1);
        m_offset = double(page * width());
        place();
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return QWidget::mousePressEvent(event);
        // Catches a strip that is still moving, so it stays under the pointer. The remembered
        // offset may therefore lie between two pages.
        m_animation->stop();
        m_dragging = true;
        m_pressX = event->position().x();
        m_pressOffset = m_offset;
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!m_dragging)
            return;
        const double maxOffset = double((m_pages.size() - 1) * width());
        // Dragging left raises the offset. The limits stop the strip at its first and last page,
        // with no overshoot.
        setOffset(std::clamp(m_pressOffset - (event->position().x() - m_pressX), 0.0, maxOffset));
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (!m_dragging)
            return;
        m_dragging = false;
        // A swipe of a fifth of the page turns it; less springs back.
        const double moved = m_pressOffset - (event->position().x() - m_pressX) - m_pressOffset;
        // Counts from the page nearest to where the press began, so one swipe turns at most one
        // page. At a width of 284 the limit is 56.8 px: dragging 70 px left from page 0 leads to
        // page 1, while 40 px returns to page 0. At the ends animateTo limits the target.
        int target = int(std::lround(m_pressOffset / std::max(1, width())));
        if (std::abs(moved) > width() / 5.0)
            target += moved > 0 ? 1 : -1;
        animateTo(target, kForwardMs);
    }

private:
    // Animation and dragging both move the strip through here, so either of them can change the
    // step.
    void setOffset(double offset)
    {
        m_offset = offset;
        place();
        const int nearest = nearestPage();
        if (nearest != m_lastNearest) {
            // Stored before the callback runs, so a callback that moves the strip again does not
            // get the same page reported twice.
            m_lastNearest = nearest;
            if (onNearestChanged)
                onNearestChanged(nearest);
        }
    }
    void place()
    {
        // Page i stands i widths to the right, less the offset. Pages outside the strip keep their
        // full size and are clipped by it.
        for (qsizetype i = 0; i < m_pages.size(); ++i)
            m_pages[i]->setGeometry(int(i * width() - m_offset), 0, width(), height());
    }

    QList<QWidget*> m_pages;
    QVariantAnimation* m_animation;
    double m_offset = 0;
    int m_lastNearest = 0;
    bool m_dragging = false;
    double m_pressX = 0;
    double m_pressOffset = 0;
};

// The row of step dots. The drawn position is a fraction that glides to the chosen step, while
// current already gives the new step when the glide starts.
class GuideDots : public QWidget {
public:
    GuideDots(QColor accent, QWidget* parent) : QWidget(parent), m_accent(std::move(accent))
    {
        setObjectName(QStringLiteral("guideDots"));
        setFixedHeight(6);
        m_animation = new QVariantAnimation(this);
        m_animation->setDuration(kDotsMs);
        m_animation->setEasingCurve(easeOutCubic());
        connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            m_position = v.toDouble();
            update();
        });
    }
    void setCurrent(int step)
    {
        m_current = step;
        m_animation->stop();
        // Begins at the drawn position, so a step change during a glide bends it smoothly.
        m_animation->setStartValue(m_position);
        m_animation->setEndValue(double(step));
        m_animation->start();
    }
    int current() const { return m_current; }
    int count() const { return kGuidePageCount; }
    // A dot's width as drawn now (16 for the current one once settled, 6 for the others).
    double dotWidth(int index) const { return 6 + 10 * std::max(0.0, 1 - std::abs(m_position - index)); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // As one dot shrinks, its neighbour grows by the same amount. With three dots at position
        // 0.5 the widths are 11, 11 and 6, and with the two gaps the total is 40, as it is at rest
        // with 16, 6 and 6. The centred row therefore does not shift during a glide.
        double total = 0;
        for (int i = 0; i < kGuidePageCount; ++i)
            total += dotWidth(i) + (i ? 6 : 0);
        double x = (width() - total) / 2;
        for (int i = 0; i < kGuidePageCount; ++i) {
            // The same weight that widens a dot also blends its colour from a quarter of the
            // accent's strength to the full accent.
            const double weight = std::max(0.0, 1 - std::abs(m_position - i));
            p.setBrush(mixColor(withOpacity(m_accent, 0.25), m_accent, weight));
            p.drawRoundedRect(QRectF(x, 0, dotWidth(i), 6), 3, 3);
            x += dotWidth(i) + 6;
        }
    }

private:
    QColor m_accent;
    QVariantAnimation* m_animation;
    double m_position = 0;
    int m_current = 0;
};

// The navigation buttons: primary (accent gradient) or secondary (outlined).
class GuideButton : public QAbstractButton {
public:
    GuideButton(bool primary, bool dark, QColor accent, QWidget* parent)
        : QAbstractButton(parent), m_primary(primary), m_dark(dark), m_accent(std::move(accent))
    {
        setFixedHeight(38);
        setCursor(Qt::PointingHandCursor);
        // Both buttons stretch, so their widths come from the 4 to 6 share in the navigation row
        // and not from the size hint.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return QSize(80, 38); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // QAbstractButton draws nothing itself, so the shape and the text are both painted here.
        // The tokens come from the dark flag given at construction, in line with the rest of the
        // card.
        const ThemeTokens t = editorTokensFor(m_dark);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (m_primary) {
            QLinearGradient g(box.topLeft(), box.topRight());
            g.setColorAt(0, m_accent);
            g.setColorAt(1, withOpacity(m_accent, 0.85));
            p.setPen(Qt::NoPen);
            p.setBrush(g);
        } else {
            p.setPen(QPen(t.border, 1));
            p.setBrush(isDown() ? withOpacity(t.textMuted, 0.1) : Qt::transparent);
        }
        p.drawRoundedRect(box, 10, 10);
        p.setFont(t.bodyFont(14, 600));
        p.setPen(m_primary ? QColor(Qt::white) : t.text);
        p.drawText(box, Qt::AlignCenter, text());
    }

private:
    bool m_primary;
    bool m_dark;
    QColor m_accent;
};

class GuideIconView : public QWidget {
public:
    GuideIconView(QColor accent, QWidget* parent) : QWidget(parent), m_accent(std::move(accent)) { setFixedSize(28, 28); }
    void setIcon(MaterialIconName icon)
    {
        m_iconShown = icon;
        update();
    }
    MaterialIconName icon() const { return m_iconShown; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        roundBox(p, QRectF(rect()), 8, withOpacity(m_accent, 0.14));
        paintMaterialIcon(p, QRectF(rect()).adjusted(6, 6, -6, -6), m_iconShown, m_accent);
    }

private:
    QColor m_accent;
    MaterialIconName m_iconShown = "touch_app";
};

// ---- card ----

StrategyBuilderGuide::StrategyBuilderGuide(bool isDark, bool isCanvasLayout, QWidget* parent)
    : QWidget(parent), m_dark(isDark), m_canvas(isCanvasLayout), m_accent(accentColor(isDark))
{
    setObjectName(QStringLiteral("StrategyBuilderGuide"));
    // All colours follow the isDark argument and are set once, so an open card keeps its look if
    // the theme changes.
    const ThemeTokens t = editorTokensFor(isDark);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 16, 18, 16);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    m_icon = new GuideIconView(m_accent, this);
    m_icon->setObjectName(QStringLiteral("guideStepIcon"));
    header->addWidget(m_icon);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("guideTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    m_title->setFont(t.titleFont(15, 700));
    m_title->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.text.name()));
    // Leaves room for two wrapped lines and 2 px to spare; a longer title is cut off and does not
    // push the pages down.
    m_title->setMaximumHeight(QFontMetrics(m_title->font()).lineSpacing() * 2 + 2);
    header->addWidget(m_title, 1);
    m_counter = new QLabel(this);
    m_counter->setObjectName(QStringLiteral("guideCounter"));
    m_counter->setFont(t.numberFont(12, 600));
    m_counter->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(m_accent.name()));
    header->addWidget(m_counter);
    auto* close = new IconButton("close", 28, 16, this);
    close->setObjectName(QStringLiteral("guideClose"));
    close->setToolTip(localizeText(QStringLiteral("关闭")));
    connect(close, &QAbstractButton::clicked, this, &StrategyBuilderGuide::closeRequested);
    m_close = close;
    header->addWidget(close);
    column->addLayout(header);

    QList<QWidget*> pages;
    for (int i = 0; i < kGuidePageCount; ++i) {
        // The layout decides which page comes first; the two later pages are the same for both
        // layouts.
        const GuidePage kind = guidePageAt(i, isCanvasLayout);
        const PageText text = pageText(kind);
        // Has no parent yet; the strip adopts it further down.
        auto* scroll = new QScrollArea;
        scroll->setObjectName(QStringLiteral("guidePage"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->viewport()->setAutoFillBackground(false);
        scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
        auto* body = new QWidget;
        auto* pageColumn = new QVBoxLayout(body);
        pageColumn->setContentsMargins(0, 0, 0, 0);
        pageColumn->setSpacing(10);
        auto* intro = new QLabel(body);
        intro->setObjectName(QStringLiteral("guideIntro"));
        intro->setTextFormat(Qt::PlainText);
        intro->setWordWrap(true);
        intro->setAlignment(Qt::AlignHCenter);
        intro->setFont(t.bodyFont(12));
        intro->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.textMuted.name()));
        intro->setText(localizeText(QString::fromUtf8(text.intro)));
        pageColumn->addWidget(intro);
        auto* panel = new GuideIllustration(kind, isDark, m_accent, body);
        // The panel's place in this list is its step number, which the clock's handler and setStep
        // rely on.
        m_panels.append(panel);
        pageColumn->addWidget(panel);
        for (int h = 0; h < 3; ++h) {
            auto* row = new QHBoxLayout;
            row->setSpacing(8);
            auto* number = new QLabel(QString::number(h + 1), body);
            number->setObjectName(QStringLiteral("guideHintNumber"));
            number->setFixedSize(18, 18);
            number->setAlignment(Qt::AlignCenter);
            number->setFont(t.numberFont(10, 700));
            // A radius of 9 on an 18 px square makes a circle. The fill is written with its alpha,
            // because a plain colour name would drop the translucency.
            number->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 9px;")
                                      .arg(m_accent.name(), withOpacity(m_accent, isDark ? 0.22 : 0.12).name(QColor::HexArgb)));
            row->addWidget(number, 0, Qt::AlignTop);
            auto* hint = new QLabel(body);
            hint->setObjectName(QStringLiteral("guideHint"));
            hint->setTextFormat(Qt::PlainText);
            hint->setWordWrap(true);
            hint->setFont(t.bodyFont(12));
            hint->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.text.name()));
            hint->setText(localizeText(QString::fromUtf8(text.hints[size_t(h)])));
            row->addWidget(hint, 1);
            pageColumn->addLayout(row);
        }
        // Takes up the spare height of a shorter page, so its texts stay at the top.
        pageColumn->addStretch(1);
        scroll->setWidget(body);
        // setWidget turns the fill on; the page shows the card behind it.
        body->setAutoFillBackground(false);
        pages.append(scroll);
    }
    m_pages = pages;
    // As high as the tallest page at the card's inner width, at most 336; a taller page scrolls.
    int tallest = 0;
    for (QWidget* page : std::as_const(pages)) {
        QLayout* l = static_cast<QScrollArea*>(page)->widget()->layout();
        // The 36 is the column's left and right margin of 18 each, giving an inner width of 284.
        // The texts wrap, so their height depends on this width, and the number has to follow if
        // the margins change.
        tallest = std::max(tallest, l->hasHeightForWidth() ? l->totalHeightForWidth(kCardMaxWidth - 36) : l->totalSizeHint().height());
    }
    m_strip = new GuidePageStrip(pages, this);
    // The fixed height spares the card from changing size between pages; the 2 px are slack on top
    // of the tallest page.
    m_strip->setFixedHeight(std::min(kStripMaxHeight, tallest + 2));
    m_strip->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The step follows the strip and not the buttons, so clicks and swipes take the same way to
    // setStep.
    m_strip->onNearestChanged = [this](int page) { setStep(page); };
    column->addWidget(m_strip, 1);

    m_dots = new GuideDots(m_accent, this);
    column->addWidget(m_dots);

    auto* nav = new QHBoxLayout;
    nav->setSpacing(8);
    m_back = new GuideButton(false, isDark, m_accent, this);
    m_back->setObjectName(QStringLiteral("guideBack"));
    m_back->setText(localizeText(QStringLiteral("上一步")));
    connect(m_back, &QAbstractButton::clicked, this, &StrategyBuilderGuide::back);
    nav->addWidget(m_back, 4);
    m_primary = new GuideButton(true, isDark, m_accent, this);
    m_primary->setObjectName(QStringLiteral("guidePrimary"));
    connect(m_primary, &QAbstractButton::clicked, this, &StrategyBuilderGuide::next);
    nav->addWidget(m_primary, 6);
    column->addLayout(nav);

    // Runs evenly from 0 to 1 and starts over without end; the default easing is linear, so the
    // thresholds in draw are true fractions of the cycle.
    m_clock = new QVariantAnimation(this);
    m_clock->setStartValue(0.0);
    m_clock->setEndValue(1.0);
    m_clock->setDuration(kGuideCycleMs);
    m_clock->setLoopCount(-1);
    connect(m_clock, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        // Just the current step's panel gets the ticks. The others keep their last frame and cost
        // no repaints.
        if (GuideIllustration* panel = m_panels.value(m_step))
            panel->setT(v.toDouble());
    });
    // Fills in the title, the counter and the primary button's text, which are left empty above.
    // All the widgets it touches must exist by now.
    syncStep();
    m_clock->start();
}

StrategyBuilderGuide::~StrategyBuilderGuide()
{
    // The clock is a child object and is deleted after this class's own members, which its handler
    // reads, so it is stopped while they still exist.
    m_clock->stop();
}

QWidget* StrategyBuilderGuide::pageStrip() const
{
    return m_strip;
}

int StrategyBuilderGuide::dotCount() const
{
    return m_dots->count();
}

double StrategyBuilderGuide::dotWidth(int index) const
{
    return m_dots->dotWidth(index);
}

double StrategyBuilderGuide::stripOffset() const
{
    return m_strip->offset();
}

int StrategyBuilderGuide::nearestPage() const
{
    return m_strip->nearestPage();
}

QAbstractButton* StrategyBuilderGuide::backButton() const
{
    return m_back;
}

QAbstractButton* StrategyBuilderGuide::primaryButton() const
{
    return m_primary;
}

QStringList StrategyBuilderGuide::pageTexts(int index) const
{
    QStringList out;
    // An index without a page gives a null pointer here and so an empty list. Otherwise the
    // introduction comes first and the hints follow, in the translated form the labels show.
    if (QWidget* page = m_pages.value(index)) {
        if (auto* intro = page->findChild<QLabel*>(QStringLiteral("guideIntro")))
            out << intro->text();
        for (QLabel* hint : page->findChildren<QLabel*>(QStringLiteral("guideHint")))
            out << hint->text();
    }
    return out;
}

void StrategyBuilderGuide::next()
{
    hapticLightImpact();
    // Step 2 is the last one, where the button closes the guide. The button's text switches on the
    // same value in syncStep, so label and action change together, halfway through the turn.
    if (m_step > 1) {
        Q_EMIT closeRequested();
        return;
    }
    // Counts from the nearest page, not from the target of a running turn. A second click before
    // the halfway point therefore aims at the same page again, and one after it goes on to the
    // next.
    m_strip->animateTo(m_strip->nearestPage() + 1, kForwardMs);
}

void StrategyBuilderGuide::back()
{
    hapticSelectionClick();
    // From the first page this asks for page -1, which animateTo turns into 0.
    m_strip->animateTo(m_strip->nearestPage() - 1, kBackMs);
}

void StrategyBuilderGuide::setStep(int step)
{
    // Leaves the clock alone when the step is the same, so the running illustration is not thrown
    // back to its start.
    if (step == m_step)
        return;
    // Must be set before syncStep and before the clock starts again, as both read it.
    m_step = step;
    syncStep();
    // The new page's illustration begins at its start.
    m_clock->stop();
    // A page visited before still holds the frame it was left at; setting 0 avoids showing that
    // frame first.
    if (GuideIllustration* panel = m_panels.value(m_step))
        panel->setT(0);
    m_clock->start();
}

// Brings everything outside the strip in line with m_step. It does not move the strip, so it
// cannot set off another step change.
void StrategyBuilderGuide::syncStep()
{
    // m_icon is always the view made in the constructor, which makes the cast valid.
    static_cast<GuideIconView*>(m_icon)->setIcon(strategyGuideStepIcon(m_step, m_canvas));
    m_title->setText(localizeText(strategyGuideStepTitle(m_step, m_canvas)));
    m_counter->setText(QString::number(m_step + 1) + QStringLiteral(" / ") + QString::number(kGuidePageCount));
    m_dots->setCurrent(m_step);
    // The first step has nothing to go back to. The row's layout skips a hidden button, so the
    // primary one then takes the full width.
    m_back->setVisible(m_step > 0);
    m_primary->setText(localizeText(m_step < 2 ? QStringLiteral("下一步") : QStringLiteral("开始编写策略")));
}

// ---- dialog ----

namespace {

BarrierOptions guideBarrier()
{
    BarrierOptions o;
    o.color = QColor(0, 0, 0, 173); // black at 68 %
    o.label = QStringLiteral("StrategyGuide");
    o.transitionMs = kTransitionMs;
    o.dismissible = true;
    o.scaleCurve = easeOutCubic();
    o.startScale = 0.92;
    return o;
}

} // namespace

StrategyBuilderGuideDialog::StrategyBuilderGuideDialog(QWidget* context, bool isDark, bool isCanvasLayout)
    : BarrierDialog(context, guideBarrier())
{
    setObjectName(QStringLiteral("StrategyGuide"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new SurfaceCard(20, kGuideShadowRoom, this);
    outer->addWidget(card);
    setAnimatedWidget(card);
    auto* inner = new QVBoxLayout(card);
    // Keeps the guide clear of the band reserved for the shadow. targetGeometry adds the same band
    // around the card, so both must use the same constant.
    inner->setContentsMargins(kGuideShadowRoom, kGuideShadowRoom, kGuideShadowRoom, kGuideShadowRoom);
    m_guide = new StrategyBuilderGuide(isDark, isCanvasLayout, card);
    inner->addWidget(m_guide);
    // The close button and the last step's primary button both arrive here through closeRequested.
    connect(m_guide, &StrategyBuilderGuide::closeRequested, this, &StrategyBuilderGuideDialog::dismiss);
}

QRect StrategyBuilderGuideDialog::targetGeometry(const QRect& hostGlobal) const
{
    // The card keeps 20 beside and 24 above and below it, and is at most 320 wide.
    const int cardWidth = std::min(kCardMaxWidth, hostGlobal.width() - 2 * kSideMargin);
    // The layout is asked for its height at the dialog's width, shadow room included, because the
    // wrapped texts get taller as the card gets narrower.
    const int wanted = layout()->hasHeightForWidth() ? layout()->heightForWidth(cardWidth + 2 * kGuideShadowRoom)
                                                     : layout()->sizeHint().height();
    // The shadow room is taken off to limit the card alone, then added back for the dialog. In a
    // host 300 wide and 640 high the card is 260 wide and at most 592 high, and the dialog is 296
    // wide.
    const int cardHeight = std::min(wanted - 2 * kGuideShadowRoom, hostGlobal.height() - 2 * kTopMargin);
    const QSize s(cardWidth + 2 * kGuideShadowRoom, cardHeight + 2 * kGuideShadowRoom);
    return QRect(hostGlobal.center() - QPoint(s.width() / 2, s.height() / 2), s);
}

// Opens the guide at its first step on each call; whether it was seen before is checked in
// showGuideOnce alone.
StrategyBuilderGuideDialog* showStrategyGuide(QWidget* context, bool isDark, bool isCanvasLayout)
{
    auto* dialog = new StrategyBuilderGuideDialog(context, isDark, isCanvasLayout);
    dialog->present();
    return dialog;
}

// Shows the guide unless the stored flag says it was shown. Without a store it does nothing, as it
// could not remember the showing.
void showGuideOnce(QWidget* formEditor)
{
    PreferencesStore* store = Preferences::instance();
    if (!store)
        return;
    std::optional<bool> shown;
    try {
        shown = store->getBool(QString::fromLatin1(kGuideShownKey));
    } catch (const std::exception& e) {
        Log::warning(QStringLiteral("StrategyGuide"), QString::fromUtf8(e.what()));
        // After a failed read the flag is left unwritten, so a later call tries again.
        return;
    }
    // A missing value counts as not shown yet.
    if (shown.value_or(false))
        return;
    // An editor that is gone or hidden by now gets no guide, but the flag is still written below,
    // so the guide will not open by itself another time. The last argument picks the form's first
    // page, not the canvas one.
    if (formEditor && formEditor->isVisible())
        showStrategyGuide(formEditor, ThemeTokens::current().dark, false);
    store->setBool(QString::fromLatin1(kGuideShownKey), true);
}

namespace {

// Waits for the editor's first show, then lets that frame paint before it asks.
class FirstFrameWatcher : public QObject {
public:
    // Being a child of the editor, the watcher is deleted with it if the editor is never shown.
    explicit FirstFrameWatcher(QWidget* editor) : QObject(editor) { editor->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            // Removed at the first show, so hiding and showing the editor again does not ask a
            // second time.
            watched->removeEventFilter(this);
            // Becomes null if the editor is destroyed before the timer fires, which showGuideOnce
            // accepts. The cast is valid because the filter is installed on the editor alone.
            QPointer<QWidget> editor(static_cast<QWidget*>(watched));
            // The flag is written even when the editor is gone by then.
            QTimer::singleShot(0, qApp, [editor] { showGuideOnce(editor); });
            // Deferred because the object is still running its own event filter here.
            deleteLater();
        }
        // The event is just observed and goes on to the editor.
        return false;
    }
};

} // namespace

// Has to be called before the editor is first shown; on one already visible it waits for the next
// show. The editor must not be null, as the watcher installs itself on it at once.
void scheduleGuideOnce(QWidget* formEditor)
{
    // No pointer is kept: the watcher deletes itself after the first show or goes with the editor.
    new FirstFrameWatcher(formEditor);
}

} // namespace tavo
