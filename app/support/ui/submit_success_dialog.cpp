/*
 * Builds a dialog with a check badge that springs into view, a title, a text and two buttons. The
 * animation writes its value into a member of the dialog, and the badge reads that member through
 * a pointer at each paint. Each button closes the dialog with its own result and then runs the
 * callback it was given. Fonts, inks and label texts are set in refresh, which the constructor
 * calls last, once the labels exist.
 */
#include "support/ui/submit_success_dialog.h"

#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/frosted_card.h"
#include "widgets/ui/gradient_button.h"
#include "widgets/ui/material_icon.h"
#include "widgets/ui/surface_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace tavo {

namespace {
// Added around the card for its shadow and again inside the layout margins: the card widget is 360
// + 2 * 24 = 408 wide, and with margins of 48 on each side the content gets 312.
constexpr int kSuccessShadowRoom = 24;

BarrierOptions successBarrier()
{
    BarrierOptions o = popInDialogOptions(QStringLiteral("SubmitSuccess"));
    o.dismissible = false;
    return o;
}

// The success check, drawn at the dialog's pop-in scale.
class CheckBadge : public QWidget {
public:
    // Keeps the address and not the value, so each paint sees the latest scale. The double must
    // stay alive for as long as the badge can paint.
    CheckBadge(const double* scale, QWidget* parent) : QWidget(parent), m_scale(scale) { setFixedSize(72, 72); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // With the origin in the middle, the badge grows from its centre and not from its top-left
        // corner.
        p.translate(width() / 2.0, height() / 2.0);
        // A negative scale would draw the badge mirrored; it is cut to 0, which shows nothing.
        const double s = std::max(0.0, *m_scale);
        p.scale(s, s);
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(t.success, 0.14));
        p.drawEllipse(QRectF(-36, -36, 72, 72));
        paintMaterialIcon(p, QRectF(-24, -24, 48, 48), "check_circle", t.success);
    }

private:
    const double* m_scale;
};
} // namespace

SubmitSuccessDialog::SubmitSuccessDialog(QWidget* context, std::function<void()> onViewTickets, std::function<void()> onDone)
    : BarrierDialog(context, successBarrier())
{
    setObjectName(QStringLiteral("SubmitSuccessDialog"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The dialog takes its size from the layout, so it follows when a refresh brings a longer text
    // that wraps onto more lines.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    auto* card = new SurfaceCard(20, kSuccessShadowRoom, this);
    card->setFixedWidth(kWidth + 2 * kSuccessShadowRoom);
    m_card = card;
    outer->addWidget(card);
    setAnimatedWidget(card);
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(kSuccessShadowRoom + 24, kSuccessShadowRoom + 28, kSuccessShadowRoom + 24, kSuccessShadowRoom + 22);
    col->setSpacing(10);
    m_check = new CheckBadge(&m_checkScale, card);
    col->addWidget(m_check, 0, Qt::AlignHCenter);
    col->addSpacing(6);
    m_title = new QLabel(card);
    m_title->setObjectName(QStringLiteral("submitSuccessTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setTextFormat(Qt::PlainText);
    col->addWidget(m_title);
    m_text = new QLabel(card);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::PlainText);
    col->addWidget(m_text);
    col->addSpacing(12);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    GradientButton::Options view;
    view.label = QStringLiteral("查看工单");
    view.outlined = true;
    view.height = 42;
    // The results differ so that a listener can tell the buttons apart: this one gives Rejected,
    // the other Accepted. The callback is copied into the handler and may be empty, in which case
    // the button just closes the dialog.
    view.onPressed = [this, onViewTickets] {
        closeWithResult(QDialog::Rejected);
        if (onViewTickets)
            onViewTickets();
    };
    auto* viewButton = new GradientButton(view, card);
    viewButton->setObjectName(QStringLiteral("submitSuccessView"));
    m_view = viewButton;
    GradientButton::Options done;
    done.label = QStringLiteral("完成");
    done.height = 42;
    done.onPressed = [this, onDone] {
        closeWithResult(QDialog::Accepted);
        if (onDone)
            onDone();
    };
    auto* doneButton = new GradientButton(done, card);
    doneButton->setObjectName(QStringLiteral("submitSuccessDone"));
    m_done = doneButton;
    row->addWidget(viewButton, 1);
    row->addWidget(doneButton, 1);
    col->addLayout(row);

    m_pop = new QVariantAnimation(this);
    m_pop->setStartValue(0.0);
    m_pop->setEndValue(1.0);
    m_pop->setDuration(400);
    // The elastic curve runs past 1 and swings back before it settles, which gives the badge its
    // bounce.
    QEasingCurve elastic(QEasingCurve::OutElastic);
    elastic.setPeriod(0.4);
    elastic.setAmplitude(1.0);
    m_pop->setEasingCurve(elastic);
    connect(m_pop, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_checkScale = v.toDouble();
        m_check->update();
    });
    // Sets the resting scale outright, so the final look does not hang on the last value the curve
    // reported.
    connect(m_pop, &QVariantAnimation::finished, this, [this] {
        m_checkScale = 1.0;
        m_check->update();
    });
    m_pop->start();
    // Has to come after the labels are created, since refresh writes to them without a null check.
    RefreshHub::instance().add(this, this);
    refresh();
}

// Translates from the source texts each time, so calling it again after a change of language or
// theme is enough.
void SubmitSuccessDialog::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    m_title->setFont(t.titleFont(18, 700));
    setInk(m_title, t.text);
    m_title->setText(localizeText(QStringLiteral("工单提交成功")));
    m_text->setFont(t.bodyFont(13.5));
    setInk(m_text, t.textMuted);
    m_text->setText(localizeText(QStringLiteral("我们已收到您的反馈，团队将尽快核实处理。感谢您对产品的支持！")));
}

SubmitSuccessDialog* showSubmitSuccessDialog(QWidget* context, std::function<void()> onViewTickets,
                                             std::function<void()> onDone)
{
    auto* dialog = new SubmitSuccessDialog(context, std::move(onViewTickets), std::move(onDone));
    dialog->present();
    return dialog;
}

} // namespace tavo
