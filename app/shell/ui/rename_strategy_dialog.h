#pragma once
// Renames a pinned strategy: a 380 px panel with one field (at most 20 characters, focused on
// opening) and "取消" / "保存". An empty or blank name is refused with a warning and the dialog stays.
#include "base/refresh_hub.h"
#include "widgets/ui/barrier_dialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tavo {

class RenameStrategyDialog : public BarrierDialog, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kWidth = 380;
    static constexpr int kMaxLength = 20;

    RenameStrategyDialog(QWidget* context, const QString& currentName);

    QLineEdit* field() const { return m_field; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }
    // Closes and asks for the save when the trimmed name is not empty.
    void save();

    void refresh() override;

Q_SIGNALS:
    void saveRequested(const QString& name);

private:
    QLabel* m_title;
    QLineEdit* m_field;
    QPushButton* m_cancel;
    QPushButton* m_save;
};

} // namespace tavo
