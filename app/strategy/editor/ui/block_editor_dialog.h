#pragma once
// The frame of the dialogs a block of the canvas row opens: a card with corners of 12 over the
// dimmed window, a title line (an icon, the title, optionally a note at its right end), the
// content and the action buttons. A click outside closes it; what was already written stays.
//
// The dialog edits one block through a HeldBlockToken: each change writes the token, then runs
// the row's notify callback, then (where the action closes) closes the dialog, and a dialog that
// stays open redraws from the token as written.
#include "base/refresh_hub.h"
#include "strategy/conditions/held_block_token.h"
#include "widgets/material_icon_name.h"
#include "widgets/ui/barrier_dialog.h"

#include <QColor>
#include <QList>
#include <functional>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tavo {

class SeededBuilderSheet;
class SurfaceCard;

// Where a block editor opens and what it reports to.
struct BlockEditorContext {
    QWidget* over = nullptr; // the dialog opens over this widget's window
    ConditionLeafPtr row;
    int index = -1;
    std::function<void()> notifyRowChanged;
};

class BlockEditorDialog : public BarrierDialog, public Refreshable {
    Q_OBJECT
public:
    static constexpr qreal kRadius = 12;

    const HeldBlockToken& held() const { return m_held; }
    QString titleText() const;
    QString titleNote() const;
    // The action buttons in order (their texts localised).
    QList<QPushButton*> actions() const { return m_actions; }
    QPushButton* action(const QString& simplifiedText) const;
    SurfaceCard* card() const { return m_card; }

    void refresh() override;

protected:
    BlockEditorDialog(const BlockEditorContext& context, MaterialIconName icon, const QString& objectName);

    // The content goes here (built by the subclass).
    QVBoxLayout* content() const { return m_content; }
    void setTitle(const QString& simplified);
    void setTitleNote(const QString& localised);
    // An action that closes the dialog after its own work, if any.
    QPushButton* addActionButton(const QString& simplified, bool primary, std::function<void()> run = {});
    // A one-line field on a seeded builder sheet: the sheet's controller holds its text from the
    // opening until the dialog closes. The sheet is the widget to lay out.
    SeededBuilderSheet* seededField(const QString& initialText, const QString& objectName, QWidget* parent, QLineEdit*& field);
    // Writes the token, notifies, and tells whether it was written; a stale block changes nothing.
    bool change(const std::function<void(ConditionToken&)>& write);
    // The subclass shows the token as it is now (highlights, texts).
    virtual void redraw() = 0;
    bool dark() const;
    QColor accent() const;

    HeldBlockToken m_held;

private:
    std::function<void()> m_notify;
    SurfaceCard* m_card;
    QWidget* m_icon;
    QLabel* m_title;
    QLabel* m_note;
    QVBoxLayout* m_content;
    QHBoxLayout* m_actionRow;
    QList<QPushButton*> m_actions;
    QStringList m_actionTexts;
    QString m_titleText;
};

} // namespace tavo
