#pragma once
// The two views of the server's preset strategies: the form layout's sheet (PresetImportDialog,
// at most 560 wide and 0.8 of the window high, with a drag handle; the whole card imports) and
// the canvas layout's centred box (PresetImportSheet, 580 wide, at most 520 high; only "导入"
// imports). Both load on opening and on "重试", show a ring, the error, the cards or the empty
// text, and hand the chosen preset to the editor's import handler before closing.
#include "base/json_fwd.h"
#include "base/refresh_hub.h"
#include "strategy/editor/preset_import.h"
#include "widgets/ui/adaptive_sheet_frame.h"

#include <QList>
#include <functional>

class QAbstractButton;
class QLabel;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace tavo {

class EditorChip;
class ProgressSpinner;

using PresetImportHandler = std::function<void(const Json& preset)>;

// One preset: name and tags, "导入", the description and the sample chips.
class PresetCard : public QWidget {
    Q_OBJECT
public:
    PresetCard(const Json& preset, bool wholeCardImports, bool dark, QWidget* parent = nullptr);
    EditorChip* importButton() const { return m_import; }
    QWidget* sampleRow() const { return m_samples; }
    // The texts of the sample chips, in order.
    QStringList sampleChipTexts() const;
    QStringList tagTexts() const;

Q_SIGNALS:
    void importRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_wholeCard;
    bool m_dark;
    EditorChip* m_import;
    QWidget* m_samples = nullptr;
};

// Header, line, divider and the body, shared by both views.
class PresetImportPanel : public QWidget, public Refreshable {
    Q_OBJECT
public:
    PresetImportPanel(StrategyService service, bool form, bool dark, QWidget* parent = nullptr);
    PresetImportState* state() const { return m_state; }
    QList<PresetCard*> cards() const { return m_cards; }
    QAbstractButton* closeButton() const { return m_close; }
    QAbstractButton* retryButton() const;
    QLabel* errorLabel() const { return m_error; }
    QLabel* emptyLabel() const { return m_empty; }
    ProgressSpinner* spinner() const { return m_spinner; }
    // What the body shows now: "loading", "error", "list" or "empty".
    QString bodyState() const;
    void refresh() override;

Q_SIGNALS:
    void importRequested(const Json& preset);
    void closeRequested();

private:
    void rebuild();

    PresetImportState* m_state;
    bool m_form;
    bool m_dark;
    QWidget* m_handle = nullptr;
    QLabel* m_icon;
    QLabel* m_title;
    QLabel* m_intro;
    QWidget* m_divider;
    QAbstractButton* m_close;
    QStackedLayout* m_body;
    ProgressSpinner* m_spinner;
    QWidget* m_errorPage;
    QLabel* m_error;
    EditorChip* m_retry;
    QLabel* m_empty;
    QScrollArea* m_scroll;
    QVBoxLayout* m_list;
    QList<PresetCard*> m_cards;
};

class PresetImportDialog : public AdaptiveSheetDialog {
    Q_OBJECT
public:
    static constexpr double kMaxWidth = 560;
    static constexpr double kHeightFactor = 0.8;

    PresetImportDialog(QWidget* context, StrategyService service, PresetImportHandler onImport, bool dark);
    // Plays the light haptic and presents a new sheet that has started loading.
    static PresetImportDialog* show(QWidget* context, StrategyService service, PresetImportHandler onImport, bool dark);
    PresetImportPanel* panel() const { return m_panel; }

private:
    PresetImportPanel* m_panel;
    PresetImportHandler m_onImport;
};

class PresetImportSheet : public BarrierDialog, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kWidth = 580;
    static constexpr int kMaxHeight = 520;

    PresetImportSheet(QWidget* context, StrategyService service, PresetImportHandler onImport, bool dark);
    static PresetImportSheet* show(QWidget* context, StrategyService service, PresetImportHandler onImport, bool dark);
    PresetImportPanel* panel() const { return m_panel; }
    void refresh() override;

protected:
    QRect targetGeometry(const QRect& hostGlobal) const override;

private:
    PresetImportPanel* m_panel;
    PresetImportHandler m_onImport;
};

} // namespace tavo
