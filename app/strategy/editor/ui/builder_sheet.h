#pragma once
// The host of a dialog whose content is built again while it is open (a category chosen, a
// highlight moved) and holds a text field: the sheet keeps the field's text, cursor and focus in
// one controller across those rebuilds, and the controller goes when the dialog closes with it.
#include "widgets/ui/barrier_dialog.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class QLineEdit;
class QVBoxLayout;

namespace tavo {

// The text of a field that outlives the field: a rebuilt content binds its new field to it.
class TextController : public QObject {
    Q_OBJECT
public:
    explicit TextController(QString text = {}, QObject* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    int cursorPosition() const { return m_cursor; }
    void clear() { setText(QString()); }

    // The field shows the controller's text and cursor and writes every edit back. A field bound
    // while the previously bound one had the keyboard takes it over.
    void bind(QLineEdit* field);
    QLineEdit* field() const { return m_field; }

Q_SIGNALS:
    void textChanged(const QString& text);

private:
    QString m_text;
    int m_cursor = 0;
    QPointer<QLineEdit> m_field;
    bool m_writing = false;
};

class BuilderSheet : public QWidget {
    Q_OBJECT
public:
    // Builds the dialog's content from the sheet (what it rebuilds through) and its controller.
    using Builder = std::function<QWidget*(BuilderSheet& sheet, TextController& controller)>;

    explicit BuilderSheet(Builder builder, QWidget* parent = nullptr);

    // The content is made again from the builder; the controller stays. The first build makes the
    // controller.
    void rebuild();
    QWidget* content() const { return m_content; }
    // Nothing before the first build.
    TextController* controller() const { return m_controller; }
    int buildCount() const { return m_builds; }

protected:
    BuilderSheet(QString initialText, Builder builder, QWidget* parent);
    QString m_initialText;

private:
    Builder m_builder;
    QVBoxLayout* m_layout;
    QPointer<QWidget> m_content;
    TextController* m_controller = nullptr;
    int m_builds = 0;
};

// The same, its controller starting with a text: the one initialText holds at the first build.
// A later initialText does not reset what the user has typed.
class SeededBuilderSheet : public BuilderSheet {
    Q_OBJECT
public:
    SeededBuilderSheet(QString initialText, Builder builder, QWidget* parent = nullptr);
    void setInitialText(const QString& text) { m_initialText = text; }
    QString initialText() const { return m_initialText; }
};

// A modal dialog over the context's window holding a builder sheet on a card with corners of
// radius 12; a click outside or Escape closes it, and the sheet (with its controller) goes with it.
class BuilderSheetDialog : public BarrierDialog {
    Q_OBJECT
public:
    BuilderSheetDialog(QWidget* context, BuilderSheet* sheet, const QString& label);
    BuilderSheet* sheet() const { return m_sheet; }
    // Presents it; returns the dialog.
    static BuilderSheetDialog* open(QWidget* context, BuilderSheet* sheet, const QString& label);

private:
    BuilderSheet* m_sheet;
};

} // namespace tavo
