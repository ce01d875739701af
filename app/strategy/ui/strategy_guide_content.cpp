/*
 * Builds the card that explains one strategy, and the dialog that shows it centred over a host
 * widget. The card's widgets are laid out once, empty; refresh then fetches the description
 * through a stored function and fills in every text, icon and colour, at construction and again
 * whenever the refresh hub asks. Only the rule lines vary in number, so they are created during a
 * refresh when that number changes. The dialog takes the card over, measures it at the available
 * width and caps its height, and the middle part of the card scrolls when that is too little.
 */
#include "strategy/ui/strategy_guide_content.h"

#include "widgets/ui/material_icon.h"
#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/elided_label.h"
#include "widgets/ui/icon_button.h"
#include "widgets/ui/thin_divider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace tavo {

namespace {

// The left and right distance of the header and the body from the card's edge, so their contents
// line up.
constexpr int kPadding = 22;
const QColor kBlue = QColor::fromRgba(0xFF448AFF);
const QColor kAmber = QColor::fromRgba(0xFFFFAB40);

// Holds the untranslated wording as UTF-16 literals; refresh localises it each time, so the table
// itself never depends on the language.
struct Step {
    const char16_t* title;
    const char16_t* text;
};

// Building, refreshing and listing the steps each loop to 3. Adding or removing an entry means
// changing those three loops as well, or the table and the label lists no longer match.
const Step kSteps[] = {
    {u"条件初筛 (日/周/月)", u"选择合适周期与量化参数，点击【查询】获得匹配标的池，结合顶部标签秒级切片。"},
    {u"回测复核历史盈亏比",
     u"使用 ↑/↓ 键快速复核右侧 K 线走势，点击工具栏【去回测】或切换至顶部【策略】模块检验过去 1~3 年收益与最大回撤。"},
    {u"加入跟踪 / 开启盘中雷达", u"右键股票卡片一键加入【自选】或【模拟组合】，或在策略设置中开启盘中自动扫描推送雷达。"},
};

QLabel* textLabel(QWidget* parent, const QString& name = {})
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    // Plain text, so characters such as < in a strategy's own wording are shown and not read as
    // markup.
    label->setTextFormat(Qt::PlainText);
    // Wrapping makes the label's height depend on its width, which the height-for-width measuring
    // of the body and the dialog builds on.
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QLabel* iconLabel(QWidget* parent, int size)
{
    auto* label = new QLabel(parent);
    // Fixed, so the text beside it keeps its place whatever pixmap is set later.
    label->setFixedSize(size, size);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

void styleText(QLabel* label, const QFont& font, const QColor& color, double lineHeight = 0)
{
    label->setFont(font);
    // The colour is written as #AARRGGBB and keeps its alpha. The transparent background lets the
    // box behind the label show through.
    QString css = QStringLiteral("color: %1; background: transparent;").arg(color.name(QColor::HexArgb));
    if (lineHeight > 0)
        css += QStringLiteral(" line-height: %1;").arg(lineHeight);
    label->setStyleSheet(css);
}

// The header's icon on a square tinted with the accent.
QPixmap badgePixmap(MaterialIconName icon, const QColor& accent, int size)
{
    // Drawn at double resolution for sharp edges on dense screens: size 40 gives 80 by 80 device
    // pixels, and with the ratio of 2 the painter still works in 0 to 40.
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(accent, 0.14));
    p.drawRoundedRect(QRectF(0, 0, size, size), 8, 8);
    // For size 40 the inset is 9.6, which leaves a 20.8 px icon in the middle of the square.
    const qreal inset = size * 0.24;
    paintMaterialIcon(p, QRectF(inset, inset, size - 2 * inset, size - 2 * inset), icon, accent);
    return pixmap;
}

// A step's number in a small blue circle.
QPixmap stepNumberPixmap(int number, int size, const QFont& font)
{
    // Double resolution as for the badge, so the drawing below uses logical sizes.
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawEllipse(QRectF(0, 0, size, size));
    p.setPen(Qt::white);
    p.setFont(font);
    p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, QString::number(number));
    return pixmap;
}

} // namespace

// A box with a faint or tinted background and a thin border.
class GuideBox : public QWidget {
public:
    // Sits outside the unnamed namespaces because StrategyGuideContent keeps pointers to boxes as
    // members, so the type has to be nameable beyond this source.
    explicit GuideBox(QWidget* parent) : QWidget(parent) {}
    void setColors(const QColor& fill, const QColor& border)
    {
        m_fill = fill;
        m_border = border;
        // The colours are plain fields, so a repaint has to be asked for by hand.
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(m_border, 1));
        p.setBrush(m_fill);
        // The 1 px pen is centred on the outline. Half a pixel inwards, a box 100 wide has its
        // path from 0.5 to 99.5, and the border fills whole pixels without being clipped at the
        // edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }

private:
    QColor m_fill;
    QColor m_border;
};

namespace {

// A small circular dot in front of a rule line.
class RuleDot : public QWidget {
public:
    explicit RuleDot(QWidget* parent) : QWidget(parent)
    {
        // The dots are found again by this name, since the class has no meta-object of its own to
        // search by type. rebuildRules casts what it finds to RuleDot, so no other widget in a
        // rule row may carry the name.
        setObjectName(QStringLiteral("guideRuleDot"));
        setFixedSize(6, 6);
    }
    void setColor(const QColor& c)
    {
        m_color = c;
        update();
    }
    QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_color);
        p.drawEllipse(QRectF(rect()));
    }

private:
    QColor m_color;
};

// The body: as tall as its content at the card's width, so the dialog is no taller than it
// needs; it scrolls when the dialog is capped.
class GuideBody : public QScrollArea {
public:
    GuideBody(QWidget* column, int width, QWidget* parent) : QScrollArea(parent), m_width(width)
    {
        setObjectName(QStringLiteral("guideBody"));
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Lets the area take keyboard focus, so that the arrow keys scroll it once the dialog has
        // focused it.
        setFocusPolicy(Qt::StrongFocus);
        setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
        viewport()->setAutoFillBackground(false);
        // Takes ownership of the column. The column must already have its layout and contents by
        // now, or it would not be sized properly.
        setWidget(column);
        // Has to follow setWidget, which turns background filling on; done earlier it would be
        // undone and the column would cover the card's surface.
        column->setAutoFillBackground(false);
    }
    QSize sizeHint() const override
    {
        // The wrapping labels make the height a function of the width, so the column is measured
        // at the card's width. Its plain size hint would be for some other width and give a wrong
        // height.
        QLayout* l = widget()->layout();
        return {m_width, l->hasHeightForWidth() ? l->heightForWidth(m_width) : l->sizeHint().height()};
    }
    // No demand on the width, but at least 120 of height; this enters the layout's minimum that
    // the dialog respects in a low window.
    QSize minimumSizeHint() const override { return {0, 120}; }

private:
    int m_width;
};

// A section box: its icon and bold heading, then what the caller adds to the returned column.
QVBoxLayout* addSection(QWidget* parent, QVBoxLayout* into, GuideBox*& box, QLabel*& icon, QLabel*& heading,
                        const QString& name)
{
    // The three widgets are handed back through the reference parameters, so the caller can pass
    // locals to file away or members to fill directly. The heading's object name is the section's
    // name with "Heading" added.
    box = new GuideBox(parent);
    box->setObjectName(name);
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(16, 14, 16, 16);
    col->setSpacing(8);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    icon = iconLabel(box, 18);
    head->addWidget(icon);
    heading = textLabel(box, name + QStringLiteral("Heading"));
    head->addWidget(heading, 1);
    col->addLayout(head);
    into->addWidget(box);
    return col;
}

} // namespace

// The name is examined before the strategy is moved into the stored function. Members are
// initialised in the order of their declaration, so m_namedStrategy must stay declared ahead of
// m_describe.
StrategyGuideContent::StrategyGuideContent(QString strategyKey, QString fallbackTitle, std::optional<StrategyRecord> strategy,
                                           QWidget* parent)
    : SurfaceCard(kRadius, kShadowRoom, parent),
      m_namedStrategy(strategy && !strategy->name.isEmpty()),
      m_describe([key = std::move(strategyKey), title = std::move(fallbackTitle), s = std::move(strategy)] {
          // Runs at each refresh rather than once, so the description can follow a change of
          // language or theme.
          return describeStrategy(key, title, s);
      })
{
    build();
}

// For a description made by the caller: the stored function returns the same copy at every
// refresh, and only the localising and styling are done anew.
StrategyGuideContent::StrategyGuideContent(StrategyDescription description, QWidget* parent)
    : SurfaceCard(kRadius, kShadowRoom, parent), m_describe([d = std::move(description)] { return d; })
{
    build();
}

// Creates the widgets and fills the lists that refresh reads by index, so their order here is part
// of the contract. It sets no wording; the closing call to refresh does that.
void StrategyGuideContent::build()
{
    setObjectName(QStringLiteral("StrategyGuideContent"));
    // The card's own width plus room for the shadow on both sides; the outer margins below keep
    // the contents off that room.
    setFixedWidth(kCardWidth + 2 * kShadowRoom);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(kShadowRoom, kShadowRoom + 18, kShadowRoom, kShadowRoom + 12);
    outer->setSpacing(12);

    // Header: badge, title with its tag chip, subtitle, close.
    auto* header = new QHBoxLayout;
    header->setContentsMargins(kPadding, 0, kPadding - 6, 0);
    header->setSpacing(12);
    m_badge = iconLabel(this, 40);
    m_badge->setObjectName(QStringLiteral("guideBadge"));
    header->addWidget(m_badge, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    m_title = new ElidedLabel(2, this);
    m_title->setObjectName(QStringLiteral("guideTitle"));
    m_title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    titleRow->addWidget(m_title, 0, Qt::AlignTop);
    m_tag = new QLabel(this);
    m_tag->setObjectName(QStringLiteral("guideTag"));
    m_tag->setTextFormat(Qt::PlainText);
    m_tag->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The chip sits in its own column so that refresh can push it down with a top margin, while
    // the stretch below keeps it from being centred or pulled taller.
    m_tagColumn = new QVBoxLayout;
    m_tagColumn->addWidget(m_tag);
    m_tagColumn->addStretch(1);
    titleRow->addLayout(m_tagColumn);
    // Takes the spare width, so the chip follows right after the title instead of being pushed to
    // the far side.
    titleRow->addStretch(1);
    titles->addLayout(titleRow);
    m_subtitle = textLabel(this, QStringLiteral("guideSubtitle"));
    titles->addWidget(m_subtitle);
    header->addLayout(titles, 1);
    auto* close = new IconButton("close", 32, 18, this);
    close->setObjectName(QStringLiteral("guideClose"));
    connect(close, &QAbstractButton::clicked, this, &StrategyGuideContent::closeRequested);
    m_close = close;
    header->addWidget(close, 0, Qt::AlignTop);
    outer->addLayout(header);

    auto* divider = new ThinDivider(this);
    outer->addWidget(divider);

    // The scrollable body.
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("guideColumn"));
    auto* col = new QVBoxLayout(column);
    col->setContentsMargins(kPadding, 4, kPadding, 8);
    col->setSpacing(14);

    m_summaryBox = new GuideBox(column);
    m_summaryBox->setObjectName(QStringLiteral("guideSummary"));
    auto* summaryRow = new QHBoxLayout(m_summaryBox);
    summaryRow->setContentsMargins(14, 12, 14, 12);
    summaryRow->setSpacing(10);
    m_summaryIcon = iconLabel(m_summaryBox, 18);
    summaryRow->addWidget(m_summaryIcon, 0, Qt::AlignTop);
    m_summary = textLabel(m_summaryBox, QStringLiteral("guideSummaryText"));
    summaryRow->addWidget(m_summary, 1);
    col->addWidget(m_summaryBox);

    // Reused for the first three sections: each addSection call overwrites them, so they must be
    // stored in the lists before the next call.
    GuideBox* box = nullptr;
    QLabel* icon = nullptr;
    QLabel* heading = nullptr;
    QVBoxLayout* principle = addSection(column, col, box, icon, heading, QStringLiteral("guidePrinciple"));
    // The order of these lists is principle, cycle, environment. refresh pairs them by index with
    // its colours, icons and headings, and the rule rows are created inside the first box.
    m_sections << box;
    m_sectionIcons << icon;
    m_headings << heading;
    m_principle = textLabel(box, QStringLiteral("guidePrincipleText"));
    principle->addWidget(m_principle);
    // Stays empty here; rebuildRules adds one row per rule once the description is known.
    m_rulesColumn = new QVBoxLayout;
    m_rulesColumn->setSpacing(6);
    principle->addLayout(m_rulesColumn);

    QVBoxLayout* cycle = addSection(column, col, box, icon, heading, QStringLiteral("guideCycle"));
    m_sections << box;
    m_sectionIcons << icon;
    m_headings << heading;
    m_cycle = textLabel(box, QStringLiteral("guideCycleText"));
    cycle->addWidget(m_cycle);

    QVBoxLayout* env = addSection(column, col, box, icon, heading, QStringLiteral("guideEnvironment"));
    m_sections << box;
    m_sectionIcons << icon;
    m_headings << heading;
    // Index 0 is the favourable environment and index 1 the failure boundary; refresh gives the
    // wording and the colour by that index.
    m_subHeadings << textLabel(box, QStringLiteral("guideBestHeading"));
    env->addWidget(m_subHeadings.last());
    m_best = textLabel(box, QStringLiteral("guideBestText"));
    env->addWidget(m_best);
    env->addSpacing(4);
    m_subHeadings << textLabel(box, QStringLiteral("guideFailureHeading"));
    env->addWidget(m_subHeadings.last());
    m_failure = textLabel(box, QStringLiteral("guideFailureText"));
    env->addWidget(m_failure);

    // Goes straight into members and not into the section lists, because this box gets a blue tint
    // of its own in place of the faint neutral fill.
    QVBoxLayout* steps = addSection(column, col, m_stepsCard, m_stepsIcon, m_stepsHeading, QStringLiteral("guideSteps"));
    steps->setSpacing(12);
    // Object names count from 1, like the numbers shown, while the lists count from 0:
    // guideStepTitle1 is m_stepTitles.at(0).
    for (int i = 0; i < 3; ++i) {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        auto* number = iconLabel(m_stepsCard, 22);
        number->setObjectName(QStringLiteral("guideStepNumber%1").arg(i + 1));
        m_stepNumbers << number;
        row->addWidget(number, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(3);
        m_stepTitles << textLabel(m_stepsCard, QStringLiteral("guideStepTitle%1").arg(i + 1));
        texts->addWidget(m_stepTitles.last());
        m_stepTexts << textLabel(m_stepsCard, QStringLiteral("guideStepText%1").arg(i + 1));
        texts->addWidget(m_stepTexts.last());
        row->addLayout(texts, 1);
        steps->addLayout(row);
    }

    auto* disclaimer = new QHBoxLayout;
    disclaimer->setContentsMargins(2, 0, 2, 0);
    disclaimer->setSpacing(8);
    m_disclaimerIcon = iconLabel(column, 14);
    disclaimer->addWidget(m_disclaimerIcon, 0, Qt::AlignTop);
    m_disclaimer = textLabel(column, QStringLiteral("guideDisclaimer"));
    disclaimer->addWidget(m_disclaimer, 1);
    col->addLayout(disclaimer);
    // Takes the extra height when the body is taller than its contents, so the boxes are not
    // stretched.
    col->addStretch(1);

    m_body = new GuideBody(column, kCardWidth, this);
    // The body has the outer layout's only stretch factor, so header and divider keep their height
    // and the body absorbs the difference.
    outer->addWidget(m_body, 1);

    // Later changes of theme or language come back through refresh; the call that follows gives
    // the first contents.
    RefreshHub::instance().add(this, this);
    refresh();
}

// Goes through the rows in order, so the dots come back in the order of the rules.
QList<QWidget*> StrategyGuideContent::ruleDots() const
{
    QList<QWidget*> dots;
    for (QWidget* row : m_ruleRows)
        dots += row->findChildren<QWidget*>(QStringLiteral("guideRuleDot"));
    return dots;
}

// Afterwards there is exactly one row and one label per rule, in the same order. It reads
// m_description, so refresh must have fetched that first.
void StrategyGuideContent::rebuildRules()
{
    const ThemeTokens& t = ThemeTokens::current();
    // The rows stay while their number does (a refresh only restyles and retexts them).
    if (m_ruleRows.size() != m_description.rules.size()) {
        // Deleting a row also takes it out of the layout and destroys its dot and label. The label
        // list therefore has to be cleared together with the row list, or it would keep dangling
        // pointers.
        for (QWidget* row : std::as_const(m_ruleRows))
            delete row;
        m_ruleRows.clear();
        m_ruleLabels.clear();
        QWidget* owner = m_sections.first();
        for (int i = 0; i < m_description.rules.size(); ++i) {
            auto* row = new QWidget(owner);
            row->setObjectName(QStringLiteral("guideRule%1").arg(i));
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(2, 0, 0, 0);
            line->setSpacing(10);
            auto* dot = new RuleDot(row);
            // On the middle of the first line.
            auto* dotColumn = new QVBoxLayout;
            dotColumn->setObjectName(QStringLiteral("guideRuleDotColumn"));
            dotColumn->addWidget(dot);
            dotColumn->addStretch(1);
            line->addLayout(dotColumn);
            auto* label = textLabel(row, QStringLiteral("guideRuleText%1").arg(i));
            line->addWidget(label, 1);
            m_rulesColumn->addWidget(row);
            // A child added to a parent that is already visible starts hidden, which happens when
            // the number of rules changes while the card is open.
            row->show();
            m_ruleRows << row;
            m_ruleLabels << label;
        }
    }
    const QFont font = t.bodyFont(13);
    for (int i = 0; i < m_ruleRows.size(); ++i) {
        QWidget* row = m_ruleRows.at(i);
        if (auto* dot = static_cast<RuleDot*>(row->findChild<QWidget*>(QStringLiteral("guideRuleDot"))))
            dot->setColor(m_description.accentColor);
        // Half the line height less half the dot: a font 19 high gives 9 - 3 = 6, so the 6 px dot
        // spans 6 to 12 and its centre is at 9. Set at every refresh, because the font can change
        // while the rows stay.
        if (auto* column = row->findChild<QVBoxLayout*>(QStringLiteral("guideRuleDotColumn")))
            column->setContentsMargins(0, QFontMetrics(font).height() / 2 - 3, 0, 0);
        styleText(m_ruleLabels.at(i), font, t.text);
        m_ruleLabels.at(i)->setText(localizeText(m_description.rules.at(i)));
    }
}

// Lists the texts from top to bottom as they are on screen, already localised. The step numbers
// are drawn as pictures, so they are written out here from the index.
QStringList StrategyGuideContent::shownTexts() const
{
    QStringList texts{m_title->text(), m_tag->text(), m_subtitle->text(), m_summary->text(), m_headings.at(0)->text(),
                      m_principle->text()};
    for (QLabel* rule : m_ruleLabels)
        texts << rule->text();
    texts << m_headings.at(1)->text() << m_cycle->text() << m_headings.at(2)->text() << m_subHeadings.at(0)->text()
          << m_best->text() << m_subHeadings.at(1)->text() << m_failure->text() << m_stepsHeading->text();
    for (int i = 0; i < 3; ++i)
        texts << QString::number(i + 1) << m_stepTitles.at(i)->text() << m_stepTexts.at(i)->text();
    texts << m_disclaimer->text();
    return texts;
}

void StrategyGuideContent::refresh()
{
    // Fetched first, since everything below, rebuildRules included, reads the stored copy. Each
    // step overwrites what the last refresh set, so the method can run as often as needed.
    m_description = m_describe();
    const StrategyDescription& d = m_description;
    const ThemeTokens& t = ThemeTokens::current();
    const QColor accent = d.accentColor;
    const QColor grey = t.textMuted;

    m_badge->setPixmap(badgePixmap(d.icon, accent, 40));
    m_title->setTextFont(t.titleFont(18, 700));
    m_title->setColor(t.text);
    // A user's strategy is titled by its name, which interface wording never changes.
    m_title->setText(m_namedStrategy ? localizeName(d.title) : localizeText(d.title));
    m_tag->setFont(t.bodyFont(11, 600));
    m_tag->setStyleSheet(QStringLiteral("color: %1; background: %2; border: 1px solid %3; border-radius: 5px; padding: 1px 7px;")
                             .arg(accent.name(QColor::HexArgb), withOpacity(accent, 0.12).name(QColor::HexArgb),
                                  withOpacity(accent, 0.35).name(QColor::HexArgb)));
    m_tag->setText(localizeText(d.tag));
    // On the middle of the title's first line.
    const int lineHeight = QFontMetrics(t.titleFont(18, 700)).height();
    // Measured after the chip has its font, style and text, all of which change its height. A
    // title line of 26 and a chip of 18 give a margin of 4; a chip taller than the line gives 0,
    // not a negative margin.
    m_tagColumn->setContentsMargins(0, std::max(0, (lineHeight - m_tag->sizeHint().height()) / 2), 0, 0);
    styleText(m_subtitle, t.bodyFont(12.5), grey);
    m_subtitle->setText(localizeText(QStringLiteral("量化技术原理与实战使用说明")));
    m_close->setToolTip(localizeText(QStringLiteral("关闭")));

    // The dark theme gets the higher opacities, as a thin tint is hard to see on a dark surface.
    // The same choice is made for the steps box.
    m_summaryBox->setColors(withOpacity(accent, t.dark ? 0.12 : 0.07), withOpacity(accent, t.dark ? 0.4 : 0.3));
    m_summaryIcon->setPixmap(materialIcon("info_outline", accent).pixmap(18, 18));
    styleText(m_summary, t.bodyFont(13.5, 500), t.text);
    m_summary->setText(localizeText(d.summary));

    // Alphas out of 255, so the dark fill is white at about 4% and the light one black at a little
    // over 2%.
    const QColor faintFill = t.dark ? QColor(255, 255, 255, 10) : QColor(0, 0, 0, 6);
    const QColor faintBorder = t.dark ? QColor(255, 255, 255, 24) : QColor(0, 0, 0, 18);
    for (GuideBox* box : std::as_const(m_sections))
        box->setColors(faintFill, faintBorder);
    m_stepsCard->setColors(withOpacity(kBlue, t.dark ? 0.1 : 0.05), withOpacity(kBlue, t.dark ? 0.32 : 0.22));
    // These three arrays run parallel to the section lists filled in build; a new section needs an
    // entry in each of them.
    const QColor sectionColors[] = {accent, kBlue, kAmber};
    const MaterialIconName sectionIcons[] = {"psychology", "calendar_today", "shield"};
    const char16_t* headings[] = {u"量化原理与核心逻辑", u"日线 / 周线 / 月线 周期实战配合", u"适用环境与风控边界"};
    for (int i = 0; i < 3; ++i) {
        m_sectionIcons.at(i)->setPixmap(materialIcon(sectionIcons[i], sectionColors[i]).pixmap(18, 18));
        styleText(m_headings.at(i), t.bodyFont(14.5, 700), t.text);
        m_headings.at(i)->setText(localizeText(QString::fromUtf16(headings[i])));
    }
    styleText(m_principle, t.bodyFont(13), t.text);
    m_principle->setText(localizeText(d.principle));
    // Comes after the sections are coloured but does not depend on that; what it needs is the new
    // description and the first section box.
    rebuildRules();
    styleText(m_cycle, t.bodyFont(13), t.text);
    m_cycle->setText(localizeText(d.cycleText));
    const char16_t* subHeadings[] = {u"最佳适用市场环境", u"失效边界与防骗线纪律"};
    for (int i = 0; i < 2; ++i) {
        // A factor of 100 leaves the amber as it is for the dark theme. On a light one 125 divides
        // its brightness by 1.25, taking the red channel from 255 to 204, so the heading stays
        // readable.
        styleText(m_subHeadings.at(i), t.bodyFont(13, 700), i == 0 ? kAmber.darker(t.dark ? 100 : 125) : t.danger);
        m_subHeadings.at(i)->setText(localizeText(QString::fromUtf16(subHeadings[i])));
    }
    styleText(m_best, t.bodyFont(13), t.text);
    m_best->setText(localizeText(d.bestEnvironment));
    styleText(m_failure, t.bodyFont(13), t.text);
    m_failure->setText(localizeText(d.failureBoundary));

    m_stepsIcon->setPixmap(materialIcon("hub", kBlue).pixmap(18, 18));
    styleText(m_stepsHeading, t.bodyFont(14.5, 700), t.text);
    m_stepsHeading->setText(localizeText(QStringLiteral("三步构建标准量化实战闭环")));
    for (int i = 0; i < 3; ++i) {
        // Redrawn each time because the digit's font belongs to the theme; the circle stays 22 px,
        // matching its label.
        m_stepNumbers.at(i)->setPixmap(stepNumberPixmap(i + 1, 22, t.numberFont(12, 700)));
        styleText(m_stepTitles.at(i), t.bodyFont(13.5, 700), t.text);
        m_stepTitles.at(i)->setText(localizeText(QString::fromUtf16(kSteps[i].title)));
        styleText(m_stepTexts.at(i), t.bodyFont(12.5), grey);
        m_stepTexts.at(i)->setText(localizeText(QString::fromUtf16(kSteps[i].text)));
    }

    m_disclaimerIcon->setPixmap(materialIcon("gavel", grey).pixmap(14, 14));
    styleText(m_disclaimer, t.bodyFont(11.5), grey);
    m_disclaimer->setText(localizeText(QStringLiteral(
        "客观量化工具免责声明：本模块策略指标均基于交易所公开历史数据与量化数学算法统计得出，仅作为技术形态研究与纪律性参考，不构成任何投资建议或收益保证。市场有风险，投资需谨慎。")));
    // New wording or fonts can change the height the card wants, so the surrounding layout is told
    // to ask again.
    updateGeometry();
    update();
}

// The options are built by a lambda called on the spot, because the base class needs them before
// the constructor's body runs.
StrategyGuideDialog::StrategyGuideDialog(QWidget* context, StrategyGuideContent* content)
    : BarrierDialog(context,
                    [] {
                        BarrierOptions o;
                        o.label = QStringLiteral("StrategyGuideDialog");
                        o.transitionMs = kTransitionMs;
                        return o;
                    }()),
      m_content(content)
{
    setObjectName(QStringLiteral("StrategyGuideDialog"));
    auto* layout = new QVBoxLayout(this);
    // No margins here: the card brings its own room for the shadow, and that room counts as part
    // of the dialog's size.
    layout->setContentsMargins(0, 0, 0, 0);
    // The dialog takes the card over, so the caller may create it without a parent and need not
    // delete it.
    content->setParent(this);
    layout->addWidget(content);
    setAnimatedWidget(content);
    connect(content, &StrategyGuideContent::closeRequested, this, [this] { dismiss(); });
}

// Works on the visible card and adds the shadow room on each side afterwards, so insets and caps
// apply to what the user sees and not to the transparent margin.
QRect StrategyGuideDialog::targetGeometry(const QRect& hostGlobal) const
{
    const int room = StrategyGuideContent::kShadowRoom;
    const QRect inset = hostGlobal.adjusted(kInsetX, kInsetY, -kInsetX, -kInsetY);
    // The inner maximum stops at 0 for a host narrower than both insets together; otherwise the
    // card takes its normal width or the inset width, whichever is smaller.
    const int cardWidth = std::min(StrategyGuideContent::kCardWidth, std::max(0, inset.width()));
    // Must come before the height is asked for: the content's fixed width decides where its texts
    // wrap, and so how tall the layout wants to be.
    m_content->setFixedWidth(cardWidth + 2 * room);
    const int w = cardWidth + 2 * room;
    const int wanted = layout()->hasHeightForWidth() ? layout()->heightForWidth(w) : layout()->sizeHint().height();
    const int cap = std::min(int(hostGlobal.height() * kMaxHeightFactor), inset.height()) + 2 * room;
    // The wanted height is cut to the cap, and the body then scrolls. The layout's minimum wins
    // over both, so in a very low host the dialog may exceed the cap rather than crush its
    // contents.
    const int h = std::max(layout()->minimumSize().height(), std::min(wanted, cap));
    // Half the size back from the host's centre gives the top left corner; a 600 by 400 dialog on
    // centre (800, 500) starts at (500, 300).
    return QRect(hostGlobal.center() - QPoint(w / 2, h / 2), QSize(w, h));
}

StrategyGuideDialog* showStrategyGuideDialog(QWidget* context, const std::optional<StrategyRecord>& strategy,
                                             const QString& strategyKey, const QString& fallbackTitle)
{
    // The card is created without a parent and handed over at once; the dialog's constructor
    // adopts it.
    auto* dialog = new StrategyGuideDialog(context, new StrategyGuideContent(strategyKey, fallbackTitle, strategy));
    dialog->present();
    // The keyboard starts in the body: the arrow keys scroll it, Escape closes.
    dialog->content()->body()->setFocus(Qt::OtherFocusReason);
    return dialog;
}

} // namespace tavo
