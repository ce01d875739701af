#pragma once
// The controls around the rule sets: the name field, the pills (preset import, explanation,
// trial run, pin, guide), the radar switch with its interval menu and the two save buttons. The
// form layout arranges them as a settings block on top and a save bar below; the canvas layout
// as one top bar, in three rows below a window width of 600. Every control only reads and sets the
// editor state and re-reads it after each change.
#include "base/refresh_hub.h"
#include "strategy/editor/strategy_editor_state.h"
#include "strategy/editor/ui/editor_chip.h"
#include "strategy/ui/strategy_screen_hooks.h"
#include "theme/theme_palette.h"
#include "widgets/ui/compact_text_field.h"

#include <QMenu>
#include <QPointer>
#include <QWidget>

class QLabel;
class QVariantAnimation;

namespace tavo {

class GradientButton;

// Where a control stands: the form's settings block or save bar, or the canvas top bar.
enum class SettingsPlace { Form, CanvasWide, CanvasCompact };

inline constexpr int kPillToolTipWaitMs = 300;
inline constexpr int kRadarKnobMs = 200;
inline constexpr std::array<int, 4> kRadarIntervals = {5, 15, 30, 60};

// Sets the state's host actions and opener from the config, and lends it the logic-warning
// question and the trial result view of its layout, shown over view.
void attachEditorHost(EditorStateBase* state, const StrategyEditorViewConfig& config, QWidget* view);

// The strategy's name on the state's name.
class StrategyNameField : public CompactTextField {
    Q_OBJECT
public:
    StrategyNameField(EditorStateBase* state, std::optional<double> width, QWidget* parent = nullptr);
    void sync();

private:
    QPointer<EditorStateBase> m_state;
};

// A pill with the radar icon, its label and a sliding switch; while on, a divider and the
// interval menu button follow.
class RadarSwitch : public QWidget {
    Q_OBJECT
public:
    RadarSwitch(EditorStateBase* state, SettingsPlace place, QWidget* parent = nullptr);
    void sync();
    QString label() const;
    QAbstractButton* toggle() const { return m_toggle; }
    EditorChip* intervalButton() const { return m_interval; }
    // 0 (off, left) .. 1 (on, right), as drawn now.
    double knobPosition() const { return m_knob; }
    // The interval menu opened last (it deletes itself when closed).
    QMenu* intervalMenu() const { return m_menu; }
    void openIntervalMenu();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<EditorStateBase> m_state;
    SettingsPlace m_place;
    QAbstractButton* m_toggle;
    QWidget* m_divider;
    EditorChip* m_interval;
    QVariantAnimation* m_animation;
    QPointer<QMenu> m_menu;
    double m_knob = 0;
    bool m_shownOn = false;
    bool m_first = true;
    friend class RadarToggleArea;
};

// "仅保存" and "保存并回测" / "保存并选股".
class SaveButtons : public QWidget, public Refreshable {
    Q_OBJECT
public:
    SaveButtons(EditorStateBase* state, SettingsPlace place, QWidget* parent = nullptr);
    GradientButton* saveOnly() const { return m_saveOnly; }
    GradientButton* saveAndContinue() const { return m_continue; }
    void refresh() override;

private:
    QPointer<EditorStateBase> m_state;
    GradientButton* m_saveOnly;
    GradientButton* m_continue;
};

// The form's bar at the editor's foot: the page background under a top border, and a soft
// shadow cast upwards onto the rows that scroll under it.
class FormSaveBar : public QWidget, public Refreshable {
    Q_OBJECT
public:
    explicit FormSaveBar(QWidget* parent = nullptr);
    static BoxShadows shadowFor(bool dark);
    void refresh() override;

protected:
    void paintEvent(QPaintEvent*) override;
};

// The controls one place shows, for the arrangements and the tests.
struct SettingsControls {
    StrategyNameField* name = nullptr;
    EditorChip* importPreset = nullptr;
    EditorChip* explain = nullptr;
    EditorChip* trial = nullptr; // canvas wide only
    EditorChip* pin = nullptr;
    RadarSwitch* radar = nullptr;
    EditorChip* guide = nullptr;
    QLabel* radarHint = nullptr; // canvas compact only
    SaveButtons* saveButtons = nullptr; // not in the form's settings block
};

// Makes and keeps one place's controls in step with the state.
class SettingsPanel : public QWidget, public Refreshable {
    Q_OBJECT
public:
    // explain opens the layout's explanation.
    SettingsPanel(EditorStateBase* state, SettingsPlace place, std::function<void()> explain, QWidget* parent = nullptr);
    const SettingsControls& controls() const { return m_controls; }
    SettingsPlace place() const { return m_place; }
    void sync();
    void refresh() override { sync(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void arrangeForm();
    void arrangeCanvasWide();
    void arrangeCanvasCompact();

    QPointer<EditorStateBase> m_state;
    SettingsPlace m_place;
    SettingsControls m_controls;
    QWidget* m_rocket = nullptr;
};

// The canvas editor's top bar: the wide bar, or the three compact rows.
class CanvasTopBar : public QWidget {
    Q_OBJECT
public:
    CanvasTopBar(EditorStateBase* state, std::function<void()> explain, QWidget* parent = nullptr);
    void setCompact(bool compact);
    bool isCompact() const { return m_compact; }
    SettingsPanel* current() const { return m_compact ? m_compactPanel : m_widePanel; }
    const SettingsControls& controls() const { return current()->controls(); }

private:
    SettingsPanel* m_widePanel;
    SettingsPanel* m_compactPanel;
    bool m_compact = false;
};

} // namespace tavo
