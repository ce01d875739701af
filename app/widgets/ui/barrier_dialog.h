#pragma once
// The one way the app presents a modal dialog: a frameless QDialog centred over its host window,
// above a dimming barrier that covers that window. The barrier's colour, its accessible label,
// the transition (fade, optionally a scale along a curve) and whether a click on the barrier
// dismisses the dialog are options; every dialog of the app derives from BarrierDialog.
// A dialog opened over another one lays a barrier of its own over the card of each dialog below.
#include "widgets/ui/card_outline.h"

#include <QColor>
#include <QDialog>
#include <QEasingCurve>
#include <QPainterPath>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class QVariantAnimation;

namespace tavo {

struct BarrierOptions {
    QColor color = QColor(0, 0, 0, 138); // black at 54 %
    QString label;                       // accessible name of the barrier
    int transitionMs = 150;
    bool dismissible = true;             // a click on the barrier closes the dialog without an answer
    // The card scales about its centre from startScale to 1 along this curve while it fades in (and back
    // on closing); no curve: fade only.
    std::optional<QEasingCurve> scaleCurve;
    // Where that scale starts (and ends on closing).
    qreal startScale = 0;
};

// The curve of a cubic Bézier from (0, 0) to (1, 1) through the two control points.
QEasingCurve cubicBezierCurve(qreal x1, qreal y1, qreal x2, qreal y2);

// The transition the account and support dialogs share: black at 60 % (or the opacity given)
// behind, a click there dismisses, and the card fades in over 250 ms while it scales about its
// centre on the overshooting ease-out-back cubic (0.175, 0.885, 0.32, 1.275); it leaves the same way.
BarrierOptions popInDialogOptions(const QString& label = QStringLiteral("Dismiss"), double barrierOpacity = 0.6);

// The dimming layer over the host window while a dialog is open.
class DialogBarrier : public QWidget {
    Q_OBJECT
public:
    DialogBarrier(QWidget* host, const QColor& color, const QString& label);
    // 0 (clear) .. 1 (the full colour).
    void setProgress(qreal progress);
    qreal progress() const { return m_progress; }
    QColor color() const { return m_color; }
    // Paints only inside this outline (in the barrier's coordinates); none: all of it.
    void setClip(std::function<QPainterPath()> clip) { m_clip = std::move(clip); }

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QColor m_color;
    qreal m_progress = 0;
    std::function<QPainterPath()> m_clip;
};

class BarrierDialog : public QDialog {
    Q_OBJECT
public:
    BarrierDialog(QWidget* context, BarrierOptions options);
    ~BarrierDialog() override;

    // Shows the barrier and the dialog, plays the opening transition. Returns at once.
    void present();
    // Closes with an answer (QDialog::Accepted / Rejected or any code) after the closing
    // transition; answered() is true afterwards.
    void closeWithResult(int result);
    // Closes without an answer (Escape, the barrier, the window going away).
    void dismiss();
    void reject() override { dismiss(); }
    // Closes at once, without the closing transition and without an answer (the session ended).
    void closeNow();
    // closeNow on every dialog that is open.
    static void closeAllNow();

    // Steps aside while a page is pushed over its window: the dialog and its barriers hide and
    // keys reach the window again; false brings them back as they were.
    void setSuspended(bool suspended);
    bool isSuspended() const { return m_suspended; }

    bool answered() const { return m_answered; }
    bool isClosing() const { return m_closing; }
    DialogBarrier* barrier() const { return m_barrier; }
    // The barriers this dialog lays over the dialogs below it.
    QList<DialogBarrier*> coverBarriers() const;
    QWidget* hostWindow() const { return m_host; }
    const BarrierOptions& options() const { return m_options; }
    // The widget that fades and scales (the card); the dialog itself when none is set.
    void setAnimatedWidget(QWidget* widget);
    // 0..1 along the transition (1 when fully open).
    qreal transitionProgress() const { return m_progress; }
    // Takes the size its content now asks for and goes back to its place (content that grew).
    void fitToContent();

    // The card: the animated widget when it tells its outline (CardOutline), else its child that does.
    QWidget* cardWidget() const;
    // The card's outline in the dialog: where a display without a compositor cuts the window and
    // what a dialog opened over this one dims. The whole dialog, rounded, when no card tells it.
    QPainterPath cardShape() const;

Q_SIGNALS:
    // After the closing transition, just before the dialog goes away.
    void closed(std::optional<int> result);

protected:
    // Where the dialog goes over the host (global coordinates); centred by default.
    virtual QRect targetGeometry(const QRect& hostGlobal) const;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void runTransition(qreal to);
    void applyProgress(qreal progress);
    void finish();
    void reposition();
    void coverDialogsBelow();
    bool covers(const QWidget* window) const;

    BarrierOptions m_options;
    QPointer<QWidget> m_host;
    QPointer<DialogBarrier> m_barrier;
    QList<QPointer<DialogBarrier>> m_covers;
    QPointer<QWidget> m_animated;
    QPointer<QVariantAnimation> m_animation;
    qreal m_progress = 0;
    bool m_presented = false;
    bool m_closing = false;
    bool m_finished = false;
    bool m_answered = false;
    bool m_suspended = false;
    int m_result = 0;
};

} // namespace tavo
