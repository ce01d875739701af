#pragma once
// Small controls of the sign-in forms: the full-width submit button on the scheme gradient that
// shows a white spinner while its request runs, and a text link in the accent colour.
#include "base/refresh_hub.h"

#include <QAbstractButton>
#include <QCheckBox>

#include <functional>

class QLabel;
class QPainter;
class QVariantAnimation;

namespace tavo {

// The busy spinner of the sign-in controls: a repeating turn (its angle in degrees) and the
// three-quarter ring drawn at that angle.
QVariantAnimation* makeSpinnerAnimation(QObject* parent, std::function<void(double degrees)> onAngle);
void drawSpinner(QPainter& painter, const QPointF& centre, qreal radius, const QColor& color, qreal width, double degrees);

// A label of the sign-in pages that shows its text as given, never as rich text.
QLabel* plainLabel(QWidget* parent);

class SubmitButton : public QAbstractButton, public Refreshable {
    Q_OBJECT
public:
    explicit SubmitButton(const QString& label, QWidget* parent = nullptr);
    // While busy the label gives way to a spinner and clicks do nothing.
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    // Simplified Chinese, shown through localizeText.
    void setLabel(const QString& label);
    QString label() const;
    void refresh() override;
    QSize sizeHint() const override { return {360, 48}; }

Q_SIGNALS:
    void activated();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_label;
    bool m_busy = false;
    double m_angle = 0;
    QVariantAnimation* m_spin;
};

class TextLink : public QAbstractButton, public Refreshable {
    Q_OBJECT
public:
    explicit TextLink(const QString& text, double size = 13, QWidget* parent = nullptr);
    void setMuted(bool muted);
    // Bold and always underlined (a link inside a sentence).
    void setEmphasised(bool emphasised);
    // Simplified Chinese, shown through localizeText.
    void setLinkText(const QString& text);
    void refresh() override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    double m_size;
    bool m_muted = false;
    bool m_emphasised = false;
};

// The forms' checkbox: a rounded box whose border is the scheme colour when ticked and grey
// otherwise, with its label; a click on the label toggles it too.
class SignInCheckBox : public QCheckBox, public Refreshable {
    Q_OBJECT
public:
    explicit SignInCheckBox(const QString& label = QString(), QWidget* parent = nullptr);
    void refresh() override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    QString m_label;
};

} // namespace tavo
