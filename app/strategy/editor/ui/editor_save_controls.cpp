/*
 * Builds the editor's settings and saving controls and keeps them in step with one
 * EditorStateBase. User actions go into the state; its changed signal then brings the panel and
 * the save buttons back to sync() or refresh(), which set texts, colours and visibility again from
 * the state. SettingsPanel creates the controls once, arranges them for one of three places, and
 * passes each sync on to the name field and the radar switch. attachEditorHost() wires the other
 * way, giving the state callbacks that open dialogs over the view.
 */
#include "strategy/editor/ui/editor_save_controls.h"

#include "platform/haptics.h"
#include "strategy/editor/ui/preset_import_dialog.h"
#include "strategy/editor/ui/rule_set_parts.h"
#include "strategy/editor/ui/strategy_builder_guide.h"
#include "strategy/editor/ui/trial_result_view.h"
#include "text/localization.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/barrier_dialog.h"
#include "widgets/ui/box_shadow_effect.h"
#include "widgets/ui/confirm_dialog.h"
#include "widgets/ui/delayed_tooltip.h"
#include "widgets/ui/gradient_button.h"
#include "widgets/ui/material_icon.h"
#include "widgets/ui/sideways_wheel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVariantAnimation>
#include <QWheelEvent>

namespace tavo {

namespace {

bool isCanvas(SettingsPlace place)
{
    return place != SettingsPlace::Form;
}

// Shared by the chips, the radar pill and the toggle inside it, so that a row lines up; the toggle
// takes 2 px less for the pill's frame.
int pillHeight(SettingsPlace place)
{
    return place == SettingsPlace::Form ? 30 : 28;
}

// Derives fill and border from one ink by alpha alone, stronger on dark: a dark pill has 12% fill
// and 50% border, a light one 5% and 35%. Callers change single fields of the result, as the guide
// button does with its size.
EditorChipLook pillLook(const QColor& ink, bool dark, SettingsPlace place)
{
    EditorChipLook l;
    l.ink = ink;
    l.fill = withAlpha(ink, dark ? 0.12 : 0.05);
    l.border = withAlpha(ink, dark ? 0.5 : 0.35);
    l.height = pillHeight(place);
    l.radius = 8;
    l.fontSize = 12;
    l.padding = 10;
    l.iconSize = 14;
    return l;
}

// A canvas tooltip after 300 ms, hidden while anything of the canvas is dragged.
void installPillToolTip(QWidget* widget, const QString& text)
{
    // The text is worked out inside the callback rather than here, so a drag or a change of
    // language after installation is taken into account. An empty string stands for no tooltip.
    DelayedToolTip::install(widget, kPillToolTipWaitMs, [text]() -> QString {
        return editorDragActive().value() ? QString() : localizeText(text);
    });
}

// A pill's tap: the form plays the light haptic before the action.
void connectPill(EditorChip* pill, SettingsPlace place, std::function<void()> action)
{
    // The pill is also the connection's context, so the handler ends with it. The action is owned
    // by the handler and may be empty, in which case a tap does no more than the haptic.
    QObject::connect(pill, &QAbstractButton::clicked, pill, [place, action = std::move(action)] {
        if (place == SettingsPlace::Form)
            hapticLightImpact();
        if (action)
            action();
    });
}

QIcon editorIconImage(MaterialIconName icon)
{
    return materialIcon(icon, Qt::white);
}

class RocketMark : public QWidget {
public:
    explicit RocketMark(QWidget* parent) : QWidget(parent) { setFixedSize(22, 22); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        paintMaterialIcon(p, QRectF(rect()), "rocket_launch", ThemeTokens::current().primary);
    }
};

// A row of pills wider than its room scrolls sideways under the wheel. It has no scroll bar: a
// bar would take its height from the strip and cut the pills off at the bottom.
class SidewaysStrip : public QScrollArea {
public:
    explicit SidewaysStrip(QWidget* parent) : QScrollArea(parent) {}

protected:
    void wheelEvent(QWheelEvent* event) override { scrollSideways(this, event); }
};

QScrollArea* sidewaysStrip(QWidget* content, QWidget* parent)
{
    auto* scroll = new SidewaysStrip(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content grows to fill the viewport but is not squeezed below its minimum size hint; the
    // surplus is what the wheel scrolls.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    scroll->setObjectName(QStringLiteral("settingsStrip"));
    scroll->setWidget(content);
    // After setWidget, which turns the content's own fill on.
    content->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    // Room for the 32-high controls; the row centres them.
    scroll->setFixedHeight(40);
    // The strip gives way first when the bar is narrow.
    scroll->setMinimumWidth(40);
    return scroll;
}

} // namespace

// ---- host ----

void attachEditorHost(EditorStateBase* state, const StrategyEditorViewConfig& config, QWidget* view)
{
    state->onSaved = config.onSaved;
    state->onSavedAndBacktest = config.onSavedAndBacktest;
    state->onSavedAndScreen = config.onSavedAndScreen;
    state->openedFromScreening = config.openedFromScreening;
    // The callbacks below are stored in the state and may run after the view has gone, so they
    // hold the view by QPointer and test it first.
    QPointer<QWidget> host(view);
    state->confirmLogicWarnings = [host](const QStringList& warnings, std::function<void(bool)> answer) {
        if (!host) {
            // Without a view nobody can be asked, so the warnings count as not accepted; an empty
            // result from the dialog is read the same way below.
            answer(false);
            return;
        }
        ConfirmDialogOptions o;
        o.title = QStringLiteral("策略逻辑提示");
        o.confirmLabel = QStringLiteral("仍要保存");
        o.cancelLabel = QStringLiteral("返回修改");
        // The warnings are shown as the server or the checker wrote them.
        o.localizedContent = [warnings] {
            // The fixed sentences are translated, the warnings are not. Two warnings a and b give
            // the opening sentence, a blank line, • a, • b, a blank line and the question.
            return localizeText(QStringLiteral("检测到以下条件可能与常规逻辑相反：")) + QStringLiteral("\n\n• ")
                   + warnings.join(QStringLiteral("\n• ")) + QStringLiteral("\n\n") + localizeText(QStringLiteral("是否仍要按当前设置保存？"));
        };
        showConfirmDialog(host, o, [answer](std::optional<bool> ok) { answer(ok.value_or(false)); }, host);
    };
    QPointer<EditorStateBase> weak(state);
    state->presentTrialResult = [host, weak](const Json& result, const std::optional<StrategyRecord>& saved) {
        if (host && weak)
            showTrialResult(host, weak, result, saved);
    };
}

// ---- name ----

namespace {

CompactTextField::Options nameFieldOptions(std::optional<double> width)
{
    CompactTextField::Options o;
    o.hint = QStringLiteral("给策略起个名字（如：回踩20日线）");
    o.alignment = Qt::AlignLeft;
    o.inputAction = InputAction::Done;
    o.height = 32;
    o.width = width;
    return o;
}

} // namespace

StrategyNameField::StrategyNameField(EditorStateBase* state, std::optional<double> width, QWidget* parent)
    : CompactTextField(nameFieldOptions(width), parent), m_state(state)
{
    setObjectName(QStringLiteral("strategyNameField"));
    if (!width)
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // textEdited fires for typing but not for setText(), so sync() does not write back into the
    // state. The name is stored without announcing a change from here.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (m_state)
            m_state->name = text;
    });
    sync();
}

void StrategyNameField::sync()
{
    // Compared first because setText() moves the cursor to the end and clears the undo history,
    // which would disturb typing each time the state changes.
    if (m_state && text() != m_state->name)
        setText(m_state->name);
}

// ---- radar ----

// The radar icon, the label and the switch: one tap target.
class RadarToggleArea : public QAbstractButton {
public:
    explicit RadarToggleArea(RadarSwitch* owner) : QAbstractButton(owner), m_owner(owner)
    {
        setObjectName(QStringLiteral("radarToggle"));
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override
    {
        // From the left: 8 margin, 15 icon, 6 gap, the text, 8 gap, 30 track, 8 margin. A label 60
        // wide gives 135. paintEvent() uses the same figures, with the text starting at 29 = 8 +
        // 15 + 6, so change them together.
        const QFontMetrics fm(labelFont());
        // Inside the switch's 1 px frame, as high as the pills beside it.
        return QSize(8 + 15 + 6 + fm.horizontalAdvance(text()) + 8 + 30 + 8, pillHeight(m_owner->m_place) - 2);
    }

protected:
    QFont labelFont() const { return ThemeTokens::current().bodyFont(12, 600); }
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool on = m_owner->m_shownOn;
        const QColor ink = on ? t.primary : t.textMuted;
        const double cy = height() / 2.0;
        paintMaterialIcon(p, QRectF(8, cy - 7.5, 15, 15), "radar", ink);
        p.setFont(labelFont());
        p.setPen(on ? t.text : t.textMuted);
        const QFontMetrics fm(p.font());
        const int textW = fm.horizontalAdvance(text());
        p.drawText(QRectF(29, 0, textW + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
        // The track and its knob, moving along the knob position.
        const QRectF track(29 + textW + 8, cy - 8, 30, 16);
        const double k = m_owner->m_knob;
        QColor fill = t.textMuted;
        fill.setAlphaF(0.35);
        const QColor onFill = t.primary;
        // Each channel, alpha included, moves from muted to primary with the knob: halfway, at k =
        // 0.5, the alpha is 0.35 + 0.65 × 0.5 = 0.675.
        const QColor mixed = QColor::fromRgbF(fill.redF() + (onFill.redF() - fill.redF()) * k, fill.greenF() + (onFill.greenF() - fill.greenF()) * k,
                                              fill.blueF() + (onFill.blueF() - fill.blueF()) * k,
                                              fill.alphaF() + (1.0 - fill.alphaF()) * k);
        p.setPen(Qt::NoPen);
        p.setBrush(mixed);
        p.drawRoundedRect(track, 8, 8);
        p.setBrush(Qt::white);
        // The 12 px knob keeps 2 px clear on each side, which leaves 30 − 16 = 14 px of travel:
        // its left edge goes from 2 at k = 0 to 16 at k = 1, ending at 28 of 30.
        const double x = track.left() + 2 + (track.width() - 16) * k;
        p.drawEllipse(QRectF(x, track.top() + 2, 12, 12));
    }

private:
    RadarSwitch* m_owner;
};

// Joins the toggle, a divider and the interval button in one pill. It neither connects to the
// state's signal nor registers for refreshes; its owner must call sync() after a change, as
// SettingsPanel does.
RadarSwitch::RadarSwitch(EditorStateBase* state, SettingsPlace place, QWidget* parent)
    : QWidget(parent), m_state(state), m_place(place)
{
    setObjectName(QStringLiteral("radarSwitch"));
    // A pill among pills: the strip's row would otherwise stretch it to the strip's height.
    setFixedHeight(pillHeight(place));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 1, 4, 1);
    row->setSpacing(4);
    m_toggle = new RadarToggleArea(this);
    m_divider = new QWidget(this);
    m_divider->setFixedSize(1, 16);
    m_interval = new EditorChip(this);
    m_interval->setObjectName(QStringLiteral("radarIntervalButton"));
    row->addWidget(m_toggle);
    row->addWidget(m_divider);
    row->addWidget(m_interval);
    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(kRadarKnobMs);
    m_animation->setEasingCurve(cubicBezierCurve(0.215, 0.61, 0.355, 1.0));
    // The animation's value is the knob position, 0 for off and 1 for on. The toggle alone is
    // repainted, as the pill's frame does not depend on it.
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_knob = v.toDouble();
        m_toggle->update();
    });
    // A tap asks the state to change and leaves the drawing alone; the knob starts to move when
    // sync() next finds radarOn different from m_shownOn.
    connect(m_toggle, &QAbstractButton::clicked, this, [this] {
        if (m_place == SettingsPlace::Form)
            hapticLightImpact();
        if (m_state)
            m_state->toggleRadar();
    });
    connect(m_interval, &QAbstractButton::clicked, this, &RadarSwitch::openIntervalMenu);
    if (m_place == SettingsPlace::CanvasWide)
        installPillToolTip(m_toggle, QStringLiteral("开启后系统将在交易日自动全市场扫描，当股票命中买入条件时，主动通过通知推送提醒"));
    if (isCanvas(m_place))
        installPillToolTip(m_interval, QStringLiteral("选择盘中雷达扫描频率"));
    sync();
}

// Reads m_shownOn, so sync() must set that first. In the form the label is shorter while the radar
// is on, when the interval button takes room beside it; the canvas labels do not vary.
QString RadarSwitch::label() const
{
    switch (m_place) {
    case SettingsPlace::Form:
        return localizeText(m_shownOn ? QStringLiteral("全市场雷达") : QStringLiteral("全市场雷达预警"));
    case SettingsPlace::CanvasWide: return localizeText(QStringLiteral("全市场雷达"));
    case SettingsPlace::CanvasCompact: return localizeText(QStringLiteral("全市场雷达预警"));
    }
    return {};
}

void RadarSwitch::sync()
{
    if (!m_state)
        return;
    const ThemeTokens& t = ThemeTokens::current();
    const bool on = m_state->radarOn;
    if (on != m_shownOn || m_first) {
        m_shownOn = on;
        m_animation->stop();
        // The first sync puts the knob in place at once. Later ones slide from where the knob is
        // now, so switching off again at 0.4 runs from 0.4 back to 0 without a jump.
        if (m_first) {
            m_knob = on ? 1.0 : 0.0;
        } else {
            m_animation->setStartValue(m_knob);
            m_animation->setEndValue(on ? 1.0 : 0.0);
            m_animation->start();
        }
        m_first = false;
    }
    m_toggle->setText(label());
    m_toggle->updateGeometry();
    m_toggle->update();
    m_divider->setVisible(on);
    m_divider->setStyleSheet(QStringLiteral("background: %1;").arg(t.divider.name(QColor::HexArgb)));
    m_interval->setVisible(on);
    // The pill look without its own fill and border, because the button sits inside the frame
    // painted by paintEvent(). Its 24 px fit the 26 px left in a canvas pill after the 1 px
    // margins.
    EditorChipLook l = pillLook(t.primary, t.dark, m_place);
    l.border = Qt::transparent;
    l.fill = Qt::transparent;
    l.height = 24;
    l.padding = 6;
    m_interval->setLook(l);
    m_interval->setContent(MaterialIconName(), QString::number(m_state->radarInterval) + localizeText(QStringLiteral("分钟")),
                           "expand_more");
    // With the button gone the menu has nothing to belong to. isVisible() is also false while a
    // parent is hidden, so syncing a hidden panel closes its menu as well.
    if (!m_interval->isVisible() && m_menu)
        m_menu->close();
    update();
}

// Builds a fresh menu for each opening, with the current interval ticked; the menu deletes itself
// on closing. Nothing opens while the radar is off.
void RadarSwitch::openIntervalMenu()
{
    if (!m_state || !m_state->radarOn)
        return;
    const ThemeTokens& t = ThemeTokens::current();
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("radarIntervalMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setStyleSheet(QStringLiteral("QMenu::item { min-height: 36px; padding: 0 18px 0 10px; }"));
    QAction* current = nullptr;
    for (int minutes : kRadarIntervals) {
        const bool isCurrent = minutes == m_state->radarInterval;
        const QColor ink = isCurrent ? t.primary : t.textMuted;
        const MaterialIconName icon = isCurrent ? MaterialIconName("check") : MaterialIconName("schedule");
        QAction* a = menu->addAction(materialIcon(icon, ink),
                                     localizeText(QStringLiteral("每")) + QLatin1Char(' ') + QString::number(minutes) + QLatin1Char(' ')
                                         + localizeText(QStringLiteral("分钟扫描")));
        a->setData(minutes);
        a->setProperty("current", isCurrent);
        if (isCurrent)
            current = a;
        QPointer<EditorStateBase> state(m_state);
        const SettingsPlace place = m_place;
        connect(a, &QAction::triggered, this, [state, minutes, place] {
            if (place == SettingsPlace::Form)
                hapticSelectionClick();
            if (state)
                state->setRadarInterval(minutes);
        });
    }
    if (current)
        menu->setActiveAction(current);
    m_menu = menu;
    // popup() returns at once, unlike exec(), so the choice arrives through triggered. The point
    // is the button's lower left corner.
    menu->popup(m_interval->mapToGlobal(QPoint(0, m_interval->height())));
}

void RadarSwitch::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = m_shownOn ? t.primary : t.textMuted;
    p.setPen(QPen(withAlpha(ink, t.dark ? 0.5 : 0.35), 1));
    p.setBrush(withAlpha(ink, m_shownOn ? (t.dark ? 0.16 : 0.08) : (t.dark ? 0.08 : 0.03)));
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.drawRoundedRect(r, 8, 8);
}

// ---- save buttons ----

SaveButtons::SaveButtons(EditorStateBase* state, SettingsPlace place, QWidget* parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("saveButtons"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    const double height = place == SettingsPlace::Form ? 40.0 : 34.0;
    GradientButton::Options first;
    first.outlined = true;
    first.icon = editorIconImage("save");
    first.label = QStringLiteral("仅保存");
    first.height = height;
    first.labelSize = 13;
    m_saveOnly = new GradientButton(std::move(first), this);
    m_saveOnly->setObjectName(QStringLiteral("saveOnlyButton"));
    GradientButton::Options second;
    second.icon = editorIconImage("search");
    second.label = QStringLiteral("保存并选股");
    second.height = height;
    second.labelSize = 13;
    m_continue = new GradientButton(std::move(second), this);
    m_continue->setObjectName(QStringLiteral("saveAndContinueButton"));
    // On the wide canvas the buttons keep their own width, leaving the rest of the row to the
    // pills.
    if (place != SettingsPlace::CanvasWide) {
        m_saveOnly->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_continue->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // The form gives the first 4 parts of the width and the second 6; the compact canvas halves.
    row->addWidget(m_saveOnly, place == SettingsPlace::Form ? 4 : 1);
    // With 408 px and the 8 px gap, 4 : 6 gives 160 and 240.
    row->addWidget(m_continue, place == SettingsPlace::Form ? 6 : 1);
    connect(state, &EditorStateBase::changed, this, &SaveButtons::refresh);
    RefreshHub::instance().add(this, this);
    refresh();
}

void SaveButtons::refresh()
{
    if (!m_state)
        return;
    // Static, so the icons are made once and shared; they are white in any theme and need no
    // rebuilding when it changes.
    static const QIcon kRocket = editorIconImage("rocket_launch");
    static const QIcon kSearch = editorIconImage("search");
    static const QIcon kSave = editorIconImage("save");
    const bool saving = m_state->saving;
    m_saveOnly->setContent(kSave, saving ? QStringLiteral("保存中...") : QStringLiteral("仅保存"));
    const bool backtest = m_state->secondSaveIsBacktest();
    m_continue->setContent(backtest ? kRocket : kSearch, backtest ? QStringLiteral("保存并回测") : QStringLiteral("保存并选股"));
    QPointer<EditorStateBase> state(m_state);
    // Without an action a button is drawn disabled and ignores taps.
    m_saveOnly->setOnPressed(saving ? std::function<void()>() : [state] {
        if (state)
            state->saveAndContinue(false);
    });
    // Both buttons go through saveAndContinue(); the flag is false for saving alone and true for
    // going on to the second button's action.
    m_continue->setOnPressed(saving ? std::function<void()>() : [state] {
        if (state)
            state->saveAndContinue(true);
    });
}

// ---- panel ----

SettingsPanel::SettingsPanel(EditorStateBase* state, SettingsPlace place, std::function<void()> explain, QWidget* parent)
    : QWidget(parent), m_state(state), m_place(place)
{
    // The order matters: the controls are created first, then arranged, then synced. trial is made
    // for the wide canvas alone and radarHint for the compact one, so sync() tests those two
    // before use; the form gets no save buttons or rocket from here.
    setObjectName(place == SettingsPlace::Form ? QStringLiteral("formSettingsBlock")
                                               : place == SettingsPlace::CanvasWide ? QStringLiteral("canvasTopBarWide")
                                                                                    : QStringLiteral("canvasTopBarCompact"));
    SettingsControls& c = m_controls;
    c.name = new StrategyNameField(state, place == SettingsPlace::CanvasWide ? std::optional<double>(230) : std::nullopt, this);
    c.importPreset = new EditorChip(this);
    c.importPreset->setObjectName(QStringLiteral("importPresetPill"));
    QPointer<EditorStateBase> weak(state);
    connectPill(c.importPreset, place, [this, weak, place] {
        if (!weak)
            return;
        // The state is checked again when a preset arrives, as the editor may have closed while
        // the import dialog was up.
        auto apply = [weak](const Json& preset) {
            if (weak && weak->isOpen())
                weak->applyPreset(preset);
        };
        const bool dark = ThemeTokens::current().dark;
        if (place == SettingsPlace::Form)
            PresetImportDialog::show(this, weak->service, std::move(apply), dark);
        else
            PresetImportSheet::show(this, weak->service, std::move(apply), dark);
    });
    c.explain = new EditorChip(this);
    c.explain->setObjectName(QStringLiteral("explainPill"));
    connectPill(c.explain, place, std::move(explain));
    c.pin = new EditorChip(this);
    c.pin->setObjectName(QStringLiteral("pinChip"));
    // Connected directly, not through connectPill(), so no haptic is played here even in the form;
    // the guide button below plays it in every place.
    connect(c.pin, &QAbstractButton::clicked, this, [weak] {
        if (weak)
            weak->togglePinToHome();
    });
    c.radar = new RadarSwitch(state, place, this);
    c.guide = new EditorChip(this);
    c.guide->setObjectName(QStringLiteral("guideButton"));
    connect(c.guide, &QAbstractButton::clicked, this, [this, place] {
        hapticLightImpact();
        showStrategyGuide(this, ThemeTokens::current().dark, isCanvas(place));
    });
    if (place == SettingsPlace::CanvasWide) {
        c.trial = new EditorChip(this);
        c.trial->setObjectName(QStringLiteral("trialButton"));
        connect(c.trial, &QAbstractButton::clicked, this, [weak] {
            if (weak)
                weak->runTrialScan();
        });
        installPillToolTip(c.importPreset, QStringLiteral("从经典量化策略模板库一键导入配置"));
        installPillToolTip(c.explain, QStringLiteral("查看当前策略条件的自然语言完整逻辑说明"));
        installPillToolTip(c.trial, QStringLiteral("不退出编辑器，立即扫描全市场最新交易日命中该条件的股票"));
        installPillToolTip(c.pin, QStringLiteral("将该策略固定在桌面左侧导航栏与移动端首页「自定义选股」分组"));
    }
    if (isCanvas(place)) {
        installPillToolTip(c.guide, QStringLiteral("策略编写引导"));
        c.saveButtons = new SaveButtons(state, place, this);
        m_rocket = new RocketMark(this);
    }
    if (place == SettingsPlace::CanvasCompact) {
        c.radarHint = new QLabel(this);
        c.radarHint->setTextFormat(Qt::PlainText);
        c.radarHint->setObjectName(QStringLiteral("radarHint"));
        c.radarHint->setWordWrap(true);
    }
    switch (place) {
    case SettingsPlace::Form: arrangeForm(); break;
    case SettingsPlace::CanvasWide: arrangeCanvasWide(); break;
    case SettingsPlace::CanvasCompact: arrangeCanvasCompact(); break;
    }
    connect(state, &EditorStateBase::changed, this, &SettingsPanel::sync);
    RefreshHub::instance().add(this, this);
    sync();
}

// Two rows: the name with its pills, and below it a scrolling strip in which the stretch pushes
// the radar to the right edge.
void SettingsPanel::arrangeForm()
{
    const SettingsControls& c = m_controls;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 10);
    column->setSpacing(10);
    auto* first = new QHBoxLayout;
    first->setSpacing(8);
    first->addWidget(c.name, 1);
    first->addWidget(c.importPreset);
    first->addWidget(c.explain);
    first->addWidget(c.guide);
    column->addLayout(first);
    // No parent is needed: sidewaysStrip() hands it to the scroll area, which takes ownership.
    // Adding the controls to its layout moves them from the panel into the strip.
    auto* strip = new QWidget;
    auto* second = new QHBoxLayout(strip);
    second->setContentsMargins(0, 0, 0, 0);
    second->setSpacing(8);
    second->addWidget(c.pin);
    second->addStretch(1);
    second->addWidget(c.radar);
    column->addWidget(sidewaysStrip(strip, this));
}

// One row. The strip has the stretch factor, so it absorbs changes of width while the name, 230
// wide, and the save buttons keep their size; pills that no longer fit are scrolled to.
void SettingsPanel::arrangeCanvasWide()
{
    const SettingsControls& c = m_controls;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    row->addWidget(m_rocket);
    row->addWidget(c.name);
    auto* strip = new QWidget;
    auto* pills = new QHBoxLayout(strip);
    pills->setContentsMargins(0, 0, 0, 0);
    pills->setSpacing(8);
    for (QWidget* w : std::initializer_list<QWidget*>{c.importPreset, c.explain, c.trial, c.pin, c.radar, c.guide})
        pills->addWidget(w);
    pills->addStretch(1);
    row->addWidget(sidewaysStrip(strip, this), 1);
    row->addWidget(c.saveButtons);
}

void SettingsPanel::arrangeCanvasCompact()
{
    const SettingsControls& c = m_controls;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(8);
    auto* first = new QHBoxLayout;
    first->setSpacing(8);
    first->addWidget(m_rocket);
    first->addWidget(c.name, 1);
    first->addWidget(c.importPreset);
    first->addWidget(c.explain);
    first->addWidget(c.guide);
    column->addLayout(first);
    auto* strip = new QWidget;
    auto* second = new QHBoxLayout(strip);
    second->setContentsMargins(0, 0, 0, 0);
    second->setSpacing(8);
    second->addWidget(c.pin);
    second->addWidget(c.radar);
    second->addWidget(c.radarHint, 1);
    column->addWidget(sidewaysStrip(strip, this));
    column->addWidget(c.saveButtons);
}

// Repaints little when little has changed, since the chips skip equal content; this lets each
// changed signal run the whole of it.
void SettingsPanel::sync()
{
    if (!m_state)
        return;
    const ThemeTokens& t = ThemeTokens::current();
    const SettingsControls& c = m_controls;
    c.name->sync();
    const EditorChipLook pill = pillLook(t.primary, t.dark, m_place);
    c.importPreset->setLook(pill);
    c.importPreset->setContent("download", localizeText(QStringLiteral("导入预设")));
    c.explain->setLook(pill);
    c.explain->setContent("menu_book",
                          localizeText(m_place == SettingsPlace::CanvasWide ? QStringLiteral("策略解读") : QStringLiteral("解读")));
    EditorChipLook guide = pillLook(t.textMuted, t.dark, m_place);
    guide.height = 32;
    guide.padding = 8;
    guide.iconSize = 16;
    c.guide->setLook(guide);
    c.guide->setContent("help_outline", QString());
    // The guide button carries no text, so it is fixed to a 32 px square instead of following its
    // size hint.
    c.guide->setFixedSize(32, 32);
    const bool pinned = m_state->pinnedToHome;
    c.pin->setLook(pillLook(pinned ? t.success : t.textMuted, t.dark, m_place));
    c.pin->setContent(pinned ? MaterialIconName("check") : MaterialIconName("add_home"),
                      localizeText(pinned ? QStringLiteral("已在首页") : QStringLiteral("加到首页")));
    c.radar->sync();
    if (c.trial) {
        c.trial->setLook(pill);
        c.trial->setContent("track_changes", localizeText(m_state->trialRunning ? QStringLiteral("试算中...") : QStringLiteral("试算命中")));
    }
    if (c.radarHint) {
        c.radarHint->setVisible(!m_state->radarOn);
        c.radarHint->setFont(t.bodyFont(11));
        c.radarHint->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.hint.name()));
        const QString hint = localizeText(QStringLiteral("盘中命中买入点自动推送"));
        // At most two lines, cut with an ellipsis.
        const QFontMetrics fm(c.radarHint->font());
        // The label may have no real width before its first layout, hence the floor of 60. Two
        // lines less one average character is the room for the text: 150 wide with 6 px characters
        // gives 294, the spare covering what wrapping leaves unused at a line's end.
        const int width = std::max(60, c.radarHint->width());
        c.radarHint->setText(fm.elidedText(hint, Qt::ElideRight, width * 2 - fm.averageCharWidth()));
        c.radarHint->setMaximumHeight(fm.lineSpacing() * 2 + 2);
    }
    update();
}

void SettingsPanel::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.fillRect(rect(), m_place == SettingsPlace::Form ? t.pageBackground : t.subtleSurface);
    // A line under the bar; the form's block has it as its lower border.
    p.setPen(QPen(t.divider, 1));
    p.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
}

// ---- form save bar ----

FormSaveBar::FormSaveBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("formSaveBar"));
    // The shadow reaches above the bar into the scroll area; the effect draws outside the widget.
    auto* shadow = new BoxShadowEffect(this);
    setGraphicsEffect(shadow);
    RefreshHub::instance().add(this, this);
    refresh();
}

// Offset 3 px upwards, since the content lies above the bar. The black is stronger on dark, 90 of
// 255 against 22, as a faint shadow would be lost there.
BoxShadows FormSaveBar::shadowFor(bool dark)
{
    return {BoxShadow{QColor(0, 0, 0, dark ? 90 : 22), QPointF(0, -3), 12, 0}};
}

// Theme colours are read when painting, but the shadow is stored in the effect and has to be set
// anew.
void FormSaveBar::refresh()
{
    if (auto* shadow = qobject_cast<BoxShadowEffect*>(graphicsEffect()))
        shadow->setShadows(shadowFor(ThemeTokens::current().dark));
    update();
}

void FormSaveBar::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.fillRect(rect(), t.pageBackground);
    p.setPen(QPen(t.border, 1));
    p.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
}

// ---- canvas top bar ----

CanvasTopBar::CanvasTopBar(EditorStateBase* state, std::function<void()> explain, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("canvasTopBar"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Both panels are built at once over the same state, each with its own copy of explain, and
    // stay connected to it while hidden; setCompact() just swaps which one shows.
    m_widePanel = new SettingsPanel(state, SettingsPlace::CanvasWide, explain, this);
    m_compactPanel = new SettingsPanel(state, SettingsPlace::CanvasCompact, explain, this);
    column->addWidget(m_widePanel);
    column->addWidget(m_compactPanel);
    m_compactPanel->hide();
}

void CanvasTopBar::setCompact(bool compact)
{
    if (compact == m_compact)
        return;
    m_compact = compact;
    m_widePanel->setVisible(!compact);
    m_compactPanel->setVisible(compact);
    // Typing a name writes it to the state without a signal from here, so this sync brings a name
    // typed in the other panel into the one now shown.
    current()->sync();
}

} // namespace tavo
