#pragma once
// The card of one condition row: a header (row number, type badge, compare-target and view
// switches, the row actions), a divider, the body (the row read as a sentence with tappable
// slots, or its blocks) and, when the editor reported one, the row's error. Every edit rewrites
// the row's tokens in place (the leaf is the rule tree's own), reads the row again, then calls
// onEdited and onChanged, and shows the new reading if the card is still there.
//
// The editor keeps one card per leaf (key: the leaf id) and hands it a new configuration on every
// build; setConfig reads the row again and redraws only what changed, and the view choice stays.
// A picker still open when the card goes away still edits its row and calls back.
// The callbacks run from the card's own event handlers: one that removes the card does so with
// deleteLater.
#include "base/refresh_hub.h"
#include "strategy/conditions/condition_row_model.h"
#include "strategy/conditions/ui/picker_sheet.h"
#include "strategy/model/semantic_condition.h"

#include <QColor>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QVBoxLayout;

namespace tavo {

class AdaptiveSheetDialog;
class RowBlockList;
class RowCardHeader;
class RowErrorLine;
class RowSentenceView;
enum class HeaderPart;

struct ConditionRowCardConfig {
    ConditionLeafPtr leaf;
    QColor accentColor = QColor::fromRgb(0xFF448AFF);
    bool isDark = false;
    int index = 1; // 1-based among the parent group's children; 1 without a parent group
    std::optional<QString> errorText;
    std::function<void()> onEdited;
    std::function<void()> onDelete;
    std::function<void()> onChanged;
    std::function<void()> onSaveAsCombination;
    std::function<void()> onDuplicate; // empty without a parent group: no duplicate button
};

class ConditionRowCard : public QWidget, public Refreshable {
    Q_OBJECT
public:
    explicit ConditionRowCard(ConditionRowCardConfig config, QWidget* parent = nullptr);

    // A new configuration: the row is read again; the view choice stays.
    void setConfig(ConditionRowCardConfig config);
    const ConditionRowCardConfig& config() const { return m_config; }
    // The leaf id the card belongs to.
    QString key() const;

    const SemanticCondition& semantic() const { return m_semantic; }
    bool blockView() const { return m_blockView; }
    bool showsSentence() const;

    RowCardHeader* header() const { return m_header; }
    RowSentenceView* sentence() const { return m_sentence; }
    // Made when the blocks first show.
    RowBlockList* blocks() const { return m_blocks; }
    RowErrorLine* errorLine() const { return m_error; }
    // The card's frame as drawn now.
    QColor borderColor() const;
    double borderWidth() const;
    QColor backgroundColor() const;
    static constexpr double kRadius = 14;

    // What the controls do (also reachable from the keyboard).
    void activateHeader(HeaderPart part);
    void tapSlot(SlotRole role);
    void editToken(int index);
    void removeBlock(int index);
    void moveBlock(int from, int to);
    void addBlock();
    void switchCompareTarget();
    void toggleView();
    void confirmDelete();

    // The sheet the latest slot or block tap opened (tests and the screen host drive it).
    AdaptiveSheetDialog* openSheet() const { return m_openSheet; }

    void refresh() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The callbacks a finished edit reports to: the card's own while it lives, else those it had
    // when the picker opened.
    struct Reporters {
        std::function<void()> onEdited;
        std::function<void()> onChanged;
    };
    PickerContext pickerContext();
    Reporters reporters() const { return {m_config.onEdited, m_config.onChanged}; }
    // The row was edited: read it again, report, then show it if the card is still there.
    static void finishEdit(const QPointer<ConditionRowCard>& card, const ConditionLeafPtr& leaf, const Reporters& fallback);
    // A slot's answer applies to the row as it was when the picker opened.
    void openSlotPicker(SlotRole role);
    void showState();

    struct FrameLook {
        bool dark = false;
        bool error = false;
        bool operator==(const FrameLook&) const = default;
    };

    ConditionRowCardConfig m_config;
    SemanticCondition m_semantic;
    std::optional<FrameLook> m_frameLook;
    bool m_blockView = false;
    QVBoxLayout* m_column;
    RowCardHeader* m_header;
    RowSentenceView* m_sentence;
    RowBlockList* m_blocks = nullptr;
    RowErrorLine* m_error = nullptr;
    QPointer<AdaptiveSheetDialog> m_openSheet;
};

// The card's error line: an error icon and the message in red, 11 px, wrapped.
class RowErrorLine : public QWidget {
    Q_OBJECT
public:
    static constexpr QRgb kColor = 0xFFFF5252;
    explicit RowErrorLine(QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const { return m_text; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};

} // namespace tavo
