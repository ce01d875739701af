#pragma once
// The shell's general dialog: a rounded card of a given size centred over the window, above a
// black barrier at 60 % ("Dismiss"), with a 250 ms transition; a click on the barrier or Escape
// closes it. Pages not built yet are shown in it as a named placeholder.
#include "base/refresh_hub.h"
#include "widgets/ui/material_icon.h"
#include "widgets/ui/barrier_dialog.h"

#include <QSize>
#include <functional>

class QLabel;
class QPushButton;

namespace tavo {

class ShellDialog : public BarrierDialog {
    Q_OBJECT
public:
    static constexpr int kTransitionMs = 250;

    // Takes the content; a size that does not fit the window is fitted into it.
    ShellDialog(QWidget* context, QWidget* content, QSize size, const QString& label = QStringLiteral("Dismiss"));
    QWidget* content() const { return m_content; }
    QWidget* card() const { return m_card; }

    // Opens one and calls closed (when given) once it has gone, however it closed.
    static ShellDialog* open(QWidget* context, QWidget* content, QSize size, std::function<void()> closed = {},
                             const QString& label = QStringLiteral("Dismiss"));

protected:
    QRect targetGeometry(const QRect& hostGlobal) const override;

private:
    QWidget* m_card;
    QWidget* m_content;
    QSize m_size;
};

// What a general dialog shows for a screen that is not built yet: its title, a line about it and
// a close button.
class PlaceholderDialogContent : public QWidget, public Refreshable {
    Q_OBJECT
public:
    PlaceholderDialogContent(const QString& objectName, QString title, QString description, MaterialIconName glyph,
                             QWidget* parent = nullptr);
    QString title() const;
    QPushButton* closeButton() const { return m_close; }
    void refresh() override;

private:
    QString m_title;
    QString m_description;
    QLabel* m_titleLabel;
    QLabel* m_textLabel;
    QPushButton* m_close;
};

// Opens a placeholder for a dialog that is not built yet.
ShellDialog* openPlaceholderDialog(QWidget* context, const QString& objectName, const QString& title,
                                   const QString& description, MaterialIconName glyph, std::function<void()> closed = {});

} // namespace tavo
