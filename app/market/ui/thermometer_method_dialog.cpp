/*
 * Builds the modal dialog that explains the market thermometer's score from the text tables below:
 * a head, a scrolling body of boxes and a full-width button under it. The tables hold the wording
 * as written, and it is localised when the widgets are made, while texts() hands out the same
 * entries raw and in display order, so a changed entry reaches both. showThermometerMethodDialog
 * creates and presents the dialog, and targetGeometry sizes it with the shadow margin that the
 * card's layout leaves free.
 */
#include "market/ui/thermometer_method_dialog.h"

#include "market/overview/daily_wrap_format.h"
#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/dialog_close_button.h"
#include "widgets/ui/surface_card.h"
#include "widgets/ui/wrap_layout.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tavo {

namespace {

// The range is display text with a label of its own at the right of the title; nothing is computed
// from it.
struct MethodFactor {
    const char* title;
    const char* range;
    const char* text;
};

// The upper limits add up to the full score: 50 + 20 + 20 + 10 = 100, and the third is itself 12 +
// 8 = 20. The figures are repeated in title, range and text, so a changed weight has to be edited
// in all three and balanced by another factor.
const MethodFactor kFactors[] = {
    {"1. 全市场涨跌广度 (50% 权重)", "0 ~ 50 分", "基于全市场真实上涨家数占比，直接反映散户与机构资金的整体赚钱效应基石（0~50分）。"},
    {"2. 净涨跌停多空极性 (20% 权重)", "0 ~ 20 分", "基于全市场实际封板涨停家数减去跌停家数（剔除 ST），以 0 家为中性平衡点（0~20分）。"},
    {"3. 连板生态与高度拓展 (20% 权重)", "0 ~ 20 分",
     "连板晋级率贡献 0~12 分，最高连板高度拓展贡献 0~8 分，量化超短接力情绪与龙头空间（0~20分）。"},
    {"4. 封板质量与炸板惩罚 (10% 权重)", "0 ~ 10 分",
     "全市场实际炸板率低则得分高（<=10%得满分），炸板潮严肃扣分，衡量做多确定性（0~10分）。"},
};

// The five bands, each with a score in it for its colour.
const std::pair<const char*, int> kBands[] = {
    {"极度冰点 (0-24分)", 0}, {"低位分歧 (25-44分)", 25}, {"中性平衡 (45-59分)", 45},
    {"做多活跃 (60-74分)", 60}, {"情绪亢奋 (75-100分)", 75},
};

const char* const kTitle = "市场量化体温计算原理";
const char* const kSubtitle = "基于交易所公开数据客观量化统计";
const char* const kIntro = "市场量化体温（0~100分）基于沪深京 5500+ 只 A 股全市场真实交易数据构建，综合涨跌广度、多空极性、"
                           "空间拓展与封板质量多维因子，客观映射全市场真实赚钱效应与多空博弈强弱。";
const char* const kFactorsHeading = "多因子权重构成";
const char* const kBandsHeading = "五档体温状态划分";
const char* const kOk = "我知道了";

QString u(const char* s)
{
    return QString::fromUtf8(s);
}

// Localises the text itself, so callers pass the wording as written. With wrap off, short texts
// such as a factor's range or a band's name stay on one line.
QLabel* methodLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent, bool wrap = true)
{
    auto* l = new QLabel(localizeText(text), parent);
    l->setFont(font);
    l->setWordWrap(wrap);
    // HexArgb keeps the colour's alpha in the style sheet; the default name() would drop it.
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name(QColor::HexArgb)));
    return l;
}

// A rounded box in a faint fill with a thin outline.
class MethodBox : public QWidget {
public:
    MethodBox(const QColor& fill, const QColor& border, QWidget* parent) : QWidget(parent), m_fill(fill), m_border(border) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(m_fill);
        p.setPen(QPen(m_border, 0.8));
        // The half-pixel inset keeps the 0.8 wide outline inside the widget, where the edge would
        // otherwise cut off part of it.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }

private:
    QColor m_fill;
    QColor m_border;
};

// The full-width "我知道了" button in the accent colour.
class MethodOkButton : public QAbstractButton {
public:
    explicit MethodOkButton(QWidget* parent) : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        // Repaints the button when the pointer enters or leaves; without it the lighter fill
        // chosen by underMouse() could appear late or stay behind.
        setAttribute(Qt::WA_Hover);
        setFixedHeight(40);
        setText(localizeText(u(kOk)));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The tokens are read at each paint, so the button takes a new theme at its next repaint.
        // The labels keep the colours they were built with.
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(underMouse() ? t.primary.lighter(110) : t.primary);
        p.drawRoundedRect(QRectF(rect()), 10, 10);
        p.setPen(t.onPrimary);
        p.setFont(t.bodyFont(14, 700));
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

} // namespace

// The order follows the dialog from top to bottom. A text added to the constructor has to be added
// here by hand unless it is a new entry of kFactors or kBands, which the loops pick up.
QStringList ThermometerMethodDialog::texts()
{
    QStringList out{u(kTitle), u(kSubtitle), u(kIntro), u(kFactorsHeading)};
    for (const MethodFactor& f : kFactors)
        out << u(f.title) << u(f.range) << u(f.text);
    out << u(kBandsHeading);
    for (const auto& [label, score] : kBands)
        out << u(label);
    out << u(kOk);
    return out;
}

// The options come from a lambda called on the spot because the base class needs them before this
// constructor's body runs.
ThermometerMethodDialog::ThermometerMethodDialog(QWidget* context)
    : BarrierDialog(context, [] {
          BarrierOptions o;
          o.label = QStringLiteral("ThermometerMethodDismiss");
          o.transitionMs = 200;
          o.scaleCurve = QEasingCurve(QEasingCurve::OutCubic);
          o.startScale = 0.94;
          return o;
      }())
{
    const ThemeTokens& t = ThemeTokens::current();
    setObjectName(QStringLiteral("ThermometerMethodDialog"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new SurfaceCard(16, kShadowRoom, this);
    m_card = card;
    outer->addWidget(card);
    setAnimatedWidget(card);
    auto* col = new QVBoxLayout(card);
    // The card's widget includes room for its shadow, so the padding is counted from inside it: 24
    // + 20 = 44 at the sides, 24 + 18 = 42 above and below.
    col->setContentsMargins(kShadowRoom + 20, kShadowRoom + 18, kShadowRoom + 20, kShadowRoom + 18);
    col->setSpacing(12);

    auto* head = new QHBoxLayout;
    head->setSpacing(10);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(methodLabel(u(kTitle), t.titleFont(17, 700), t.text, card));
    titles->addWidget(methodLabel(u(kSubtitle), t.bodyFont(12), t.textMuted, card));
    head->addLayout(titles, 1);
    auto* close = new DialogCloseButton(card);
    close->setObjectName(QStringLiteral("methodClose"));
    m_close = close;
    connect(close, &QAbstractButton::clicked, this, [this] { dismiss(); });
    head->addWidget(close, 0, Qt::AlignTop);
    col->addLayout(head);

    auto* scroll = new QScrollArea(card);
    scroll->setObjectName(QStringLiteral("methodScroll"));
    // The body takes the viewport's width, so long labels wrap instead of running out of sight,
    // there being no horizontal scroll bar.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    // Created without a parent; setWidget below hands it to the scroll area, which then owns it.
    auto* body = new QWidget;
    auto* bc = new QVBoxLayout(body);
    bc->setContentsMargins(0, 0, 6, 0);
    bc->setSpacing(10);

    auto* intro = new MethodBox(withOpacity(t.primary, 0.08), withOpacity(t.primary, 0.25), body);
    auto* ic = new QVBoxLayout(intro);
    ic->setContentsMargins(12, 10, 12, 10);
    ic->addWidget(methodLabel(u(kIntro), t.bodyFont(13), t.text, intro));
    bc->addWidget(intro);

    bc->addSpacing(4);
    bc->addWidget(methodLabel(u(kFactorsHeading), t.titleFont(14, 700), t.text, body));
    for (const MethodFactor& f : kFactors) {
        auto* box = new MethodBox(t.dark ? withOpacity(Qt::white, 0.04) : withOpacity(Qt::black, 0.025), t.border, body);
        auto* fc = new QVBoxLayout(box);
        fc->setContentsMargins(12, 10, 12, 10);
        fc->setSpacing(4);
        auto* top = new QHBoxLayout;
        top->addWidget(methodLabel(u(f.title), t.bodyFont(13, 700), t.text, box), 1);
        top->addWidget(methodLabel(u(f.range), t.numberFont(12, 700), t.primary, box, false), 0, Qt::AlignTop);
        fc->addLayout(top);
        fc->addWidget(methodLabel(u(f.text), t.bodyFont(12), t.textMuted, box));
        bc->addWidget(box);
    }

    bc->addSpacing(4);
    bc->addWidget(methodLabel(u(kBandsHeading), t.titleFont(14, 700), t.text, body));
    auto* bands = new QWidget(body);
    auto* wrap = new WrapLayout(bands, 8, 8);
    for (const auto& [label, score] : kBands) {
        // The score is the lower end of the band, such as 60 for 60-74, so the chip gets the
        // colour thermometerLevelColor gives a score of that band.
        const QColor c = thermometerLevelColor(score);
        auto* chip = new MethodBox(withOpacity(c, 0.14), withOpacity(c, 0.45), bands);
        auto* cl = new QHBoxLayout(chip);
        cl->setContentsMargins(10, 4, 10, 4);
        cl->addWidget(methodLabel(u(label), t.bodyFont(12, 700), c, chip, false));
        wrap->addWidget(chip);
    }
    bc->addWidget(bands);
    // Takes up spare height, so the boxes keep their own size when the body is shorter than the
    // viewport.
    bc->addStretch(1);
    scroll->setWidget(body);
    body->setAutoFillBackground(false); // setWidget turns it on
    // The scroll area alone stretches, so the head and the button stay in view however small the
    // dialog gets.
    col->addWidget(scroll, 1);

    auto* ok = new MethodOkButton(card);
    ok->setObjectName(QStringLiteral("methodOk"));
    m_ok = ok;
    connect(ok, &QAbstractButton::clicked, this, [this] { closeWithResult(QDialog::Accepted); });
    col->addWidget(ok);
}

// The size limits apply to the visible card, and the shadow room is added afterwards. A host 1000
// x 800 gives 440 + 48 = 488 by 620 + 48 = 668. A host 400 wide gives 368 + 48 = 416: the widget
// is wider than its host, but the card still keeps 16 pixels free on either side.
QRect ThermometerMethodDialog::targetGeometry(const QRect& hostGlobal) const
{
    const int w = std::min(kMaxWidth, hostGlobal.width() - 32) + 2 * kShadowRoom;
    const int h = std::min(kMaxHeight, hostGlobal.height() - 48) + 2 * kShadowRoom;
    return QRect(hostGlobal.center().x() - w / 2, hostGlobal.center().y() - h / 2, w, h);
}

ThermometerMethodDialog* showThermometerMethodDialog(QWidget* context)
{
    auto* dialog = new ThermometerMethodDialog(context);
    dialog->present();
    return dialog;
}

} // namespace tavo
