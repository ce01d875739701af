/*
 * Lists ready-made strategies from a service as cards and hands the chosen one's JSON to the
 * caller's handler. PresetImportPanel owns the loading state and, at each change of it, picks one
 * of four pages and makes the cards anew. Two hosts wrap the same panel: an adaptive sheet for the
 * form and a centred box for the canvas. A choice travels by signal from card to panel to host,
 * which runs the handler and then closes. The hosts' show() functions present the window first and
 * then start the loading.
 */
#include "strategy/editor/ui/preset_import_dialog.h"

#include "base/json_reader.h"
#include "platform/haptics.h"
#include "strategy/editor/ui/editor_chip.h"
#include "strategy/editor/ui/editor_theme_tokens.h"
#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/icon_button.h"
#include "widgets/ui/material_icon.h"
#include "widgets/ui/progress_spinner.h"
#include "widgets/ui/sheet_drag_handle.h"
#include "widgets/ui/surface_card.h"
#include "widgets/ui/wrap_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <nlohmann/json.hpp>

namespace tavo {

namespace {

// Room around the box's card on each side. SurfaceCard, the layout margins and targetGeometry()
// all count it, so they must keep using the same value.
constexpr int kSheetRoom = 24;

// Plain text is forced because QLabel would otherwise detect markup in a preset's name or
// description and render it. Mouse events pass through, so a click on a label reaches the card
// under it.
QLabel* plainLabel(QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}

// A small chip tinted in the accent colour.
QLabel* tintedChip(const QString& text, const QColor& accent, bool dark, QWidget* parent)
{
    QLabel* chip = plainLabel(parent);
    // Only a default name: PresetCard replaces it with "presetTag" or "presetSample", by which
    // tagTexts() and sampleChipTexts() find their labels.
    chip->setObjectName(QStringLiteral("presetChip"));
    chip->setText(text);
    chip->setFont(editorTokensFor(dark).bodyFont(11, 500));
    // The background is written as HexArgb because a plain name() drops the alpha and would turn
    // the tint into the solid accent.
    chip->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 4px; padding: 1px 6px;")
                            .arg(accent.name(), withOpacity(accent, dark ? 0.18 : 0.1).name(QColor::HexArgb)));
    return chip;
}

// The small chart mark before "示例标的".
class ChartMark : public QWidget {
public:
    ChartMark(const QColor& color, QWidget* parent) : QWidget(parent), m_color(color)
    {
        setFixedSize(14, 14);
        // Like the labels beside it, the mark must not swallow a click meant for the card.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintMaterialIcon(p, QRectF(rect()), "show_chart", m_color);
    }

private:
    QColor m_color;
};

// Shared by the import chip of a card and the panel's retry chip, so the two actions look alike.
EditorChipLook importLook(const QColor& accent, bool dark)
{
    EditorChipLook l;
    l.ink = accent;
    l.fill = withOpacity(accent, dark ? 0.16 : 0.08);
    l.border = withOpacity(accent, 0.4);
    l.radius = 8;
    l.height = 28;
    l.fontSize = 12;
    return l;
}

} // namespace

// ---- card ----

PresetCard::PresetCard(const Json& preset, bool wholeCardImports, bool dark, QWidget* parent)
    : QWidget(parent), m_wholeCard(wholeCardImports), m_dark(dark)
{
    setObjectName(QStringLiteral("presetCard"));
    // The hand cursor appears only where a click anywhere on the card imports; otherwise the
    // import chip is the only way.
    if (wholeCardImports)
        setCursor(Qt::PointingHandCursor);
    const ThemeTokens t = editorTokensFor(dark);
    const JsonReader r(preset);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(8);

    auto* first = new QHBoxLayout;
    first->setSpacing(10);
    auto* titleBox = new QWidget(this);
    // This attribute covers the children too, so the name and the tags leave the whole title area
    // to the card's own mouse handlers.
    titleBox->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* wrap = new WrapLayout(titleBox, 6, 4);
    wrap->setContentsMargins(0, 0, 0, 0);
    QLabel* name = plainLabel(titleBox);
    name->setObjectName(QStringLiteral("presetName"));
    name->setFont(t.titleFont(15, 700));
    name->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.text.name()));
    name->setText(localizeText(r.stringOr("name")));
    wrap->addWidget(name);
    for (const QString& tag : presetTags(preset)) {
        QLabel* chip = tintedChip(localizeText(tag), t.primary, dark, titleBox);
        chip->setObjectName(QStringLiteral("presetTag"));
        wrap->addWidget(chip);
    }
    first->addWidget(titleBox, 1);
    m_import = new EditorChip(this);
    m_import->setObjectName(QStringLiteral("presetImportButton"));
    m_import->setLook(importLook(t.primary, dark));
    m_import->setContent("download", localizeText(QStringLiteral("导入")));
    // Emits the same signal as a click on the whole card, so the panel need not know which way the
    // import was asked for.
    connect(m_import, &QAbstractButton::clicked, this, &PresetCard::importRequested);
    first->addWidget(m_import, 0, Qt::AlignTop);
    column->addLayout(first);

    QLabel* desc = plainLabel(this);
    desc->setObjectName(QStringLiteral("presetDesc"));
    desc->setWordWrap(true);
    desc->setFont(t.bodyFont(12));
    desc->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.textMuted.name()));
    desc->setText(localizeText(r.stringOr("desc")));
    column->addWidget(desc);

    const QList<PresetSampleStock> samples = presetSampleStocks(preset);
    // m_samples is created only when there is at least one sample stock, so a preset without any
    // shows no caption and no empty row.
    if (!samples.isEmpty()) {
        m_samples = new QWidget(this);
        m_samples->setObjectName(QStringLiteral("presetSamples"));
        m_samples->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* row = new WrapLayout(m_samples, 6, 4);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(new ChartMark(t.textMuted, m_samples));
        QLabel* caption = plainLabel(m_samples);
        caption->setFont(t.bodyFont(11, 500));
        caption->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.textMuted.name()));
        caption->setText(localizeText(QStringLiteral("示例标的")) + QLatin1Char(':'));
        row->addWidget(caption);
        for (const PresetSampleStock& s : samples) {
            QLabel* chip = tintedChip(presetSampleChipText(s), t.primary, dark, m_samples);
            chip->setObjectName(QStringLiteral("presetSample"));
            row->addWidget(chip);
        }
        column->addWidget(m_samples);
    }
}

QStringList PresetCard::sampleChipTexts() const
{
    QStringList out;
    // Tests m_samples first, since a card without sample stocks has no such row; the result is
    // then an empty list.
    if (m_samples)
        for (QLabel* l : m_samples->findChildren<QLabel*>(QStringLiteral("presetSample")))
            out << l->text();
    return out;
}

QStringList PresetCard::tagTexts() const
{
    QStringList out;
    // Searches the whole card by object name because the box holding the tags is not kept as a
    // member.
    for (QLabel* l : findChildren<QLabel*>(QStringLiteral("presetTag")))
        out << l->text();
    return out;
}

void PresetCard::paintEvent(QPaintEvent*)
{
    const ThemeTokens t = editorTokensFor(m_dark);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(t.border, 1));
    // The hover tint marks the card as clickable, so it is left out where only the chip imports.
    p.setBrush(underMouse() && m_wholeCard ? withOpacity(t.primary, 0.05) : t.cardColor);
    // Half a pixel of inset keeps the 1 px border sharp and inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

void PresetCard::mousePressEvent(QMouseEvent* event)
{
    // Taken, so that the release comes here as well.
    if (m_wholeCard && event->button() == Qt::LeftButton) {
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

// Imports only if the left button comes up inside the card, so a user can still back out by
// sliding off it. Other releases get the default handling.
void PresetCard::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_wholeCard && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Q_EMIT importRequested();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

// ---- panel ----

PresetImportPanel::PresetImportPanel(StrategyService service, bool form, bool dark, QWidget* parent)
    : QWidget(parent), m_state(new PresetImportState(std::move(service), this)), m_form(form), m_dark(dark)
{
    setObjectName(QStringLiteral("presetImportPanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // form decides two things: whether the drag handle is shown here, and whether whole cards are
    // clickable, as rebuild() passes it on to each PresetCard.
    if (form) {
        m_handle = new SheetDragHandle(withOpacity(editorTokensFor(dark).textMuted, 0.35), 36, 2, 12, this);
        m_handle->setObjectName(QStringLiteral("presetDragHandle"));
        column->addWidget(m_handle);
    }
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    m_icon = new QLabel(this);
    m_icon->setFixedSize(22, 22);
    header->addWidget(m_icon);
    m_title = plainLabel(this);
    m_title->setObjectName(QStringLiteral("presetImportTitle"));
    header->addWidget(m_title, 1);
    auto* close = new IconButton("close", 30, 16, this);
    close->setObjectName(QStringLiteral("presetImportClose"));
    connect(close, &QAbstractButton::clicked, this, &PresetImportPanel::closeRequested);
    m_close = close;
    header->addWidget(close);
    column->addLayout(header);
    m_intro = plainLabel(this);
    m_intro->setWordWrap(true);
    column->addWidget(m_intro);
    m_divider = new QWidget(this);
    m_divider->setFixedHeight(1);
    column->addWidget(m_divider);

    auto* bodyHost = new QWidget(this);
    // The order of the addWidget() calls below fixes the page numbers rebuild() uses: 0 loading, 1
    // error, 2 list, 3 empty. A page added in between would shift them.
    m_body = new QStackedLayout(bodyHost);
    auto* loadingPage = new QWidget(bodyHost);
    auto* loadingColumn = new QVBoxLayout(loadingPage);
    m_spinner = new ProgressSpinner(28, loadingPage);
    m_spinner->setObjectName(QStringLiteral("presetSpinner"));
    loadingColumn->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_body->addWidget(loadingPage);

    m_errorPage = new QWidget(bodyHost);
    auto* errorColumn = new QVBoxLayout(m_errorPage);
    errorColumn->addStretch(1);
    m_error = plainLabel(m_errorPage);
    m_error->setObjectName(QStringLiteral("presetError"));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    errorColumn->addWidget(m_error);
    m_retry = new EditorChip(m_errorPage);
    m_retry->setObjectName(QStringLiteral("presetRetry"));
    // Retry goes straight to the state; the panel follows through the changed signal like after
    // the first load.
    connect(m_retry, &QAbstractButton::clicked, m_state, &PresetImportState::loadPresets);
    errorColumn->addWidget(m_retry, 0, Qt::AlignHCenter);
    errorColumn->addStretch(1);
    m_body->addWidget(m_errorPage);

    m_scroll = new QScrollArea(bodyHost);
    m_scroll->setObjectName(QStringLiteral("presetList"));
    // The content takes the viewport's width, so long descriptions wrap. That is why the
    // horizontal scroll bar can be switched off.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Made without a parent because setWidget() below hands it to the scroll area, which then owns
    // it.
    auto* listContent = new QWidget;
    listContent->setAutoFillBackground(false);
    m_list = new QVBoxLayout(listContent);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(10);
    // The trailing stretch pushes a short list to the top. rebuild() inserts cards from index 0,
    // which keeps them ahead of it.
    m_list->addStretch(1);
    m_scroll->setWidget(listContent);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_body->addWidget(m_scroll);

    auto* emptyPage = new QWidget(bodyHost);
    auto* emptyColumn = new QVBoxLayout(emptyPage);
    m_empty = plainLabel(emptyPage);
    m_empty->setObjectName(QStringLiteral("presetEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(m_empty, 0, Qt::AlignCenter);
    m_body->addWidget(emptyPage);
    column->addWidget(bodyHost, 1);

    connect(m_state, &PresetImportState::changed, this, &PresetImportPanel::rebuild);
    RefreshHub::instance().add(this, this);
    // Gives the labels their first texts, fonts and colours. It ends in rebuild(), so the widgets
    // and all four pages have to exist by now.
    refresh();
}

QAbstractButton* PresetImportPanel::retryButton() const
{
    return m_retry;
}

// The order of the tests matters: while loading, an error that is still set does not show, and an
// error hides presets that may still be held.
QString PresetImportPanel::bodyState() const
{
    if (m_state->loading())
        return QStringLiteral("loading");
    if (m_state->errorMessage())
        return QStringLiteral("error");
    return m_state->presets().isEmpty() ? QStringLiteral("empty") : QStringLiteral("list");
}

// Sets all texts and colours again for the current language and theme tokens. It ends in rebuild()
// because a card fixes its texts and label colours when it is made, so existing cards cannot
// simply be repainted. Light or dark stays as given to the constructor.
void PresetImportPanel::refresh()
{
    const ThemeTokens t = editorTokensFor(m_dark);
    m_icon->setPixmap(materialIcon("download", t.primary)
                          .pixmap(22, 22));
    m_title->setFont(t.titleFont(17, 700));
    m_title->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.text.name()));
    m_title->setText(localizeText(QStringLiteral("导入预设策略")));
    m_intro->setFont(t.bodyFont(12));
    m_intro->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.textMuted.name()));
    m_intro->setText(localizeText(QStringLiteral("精选经典量化策略模板，一键导入即可回测验证或自由调整规则积木。")));
    m_divider->setStyleSheet(QStringLiteral("background: %1;").arg(t.divider.name(QColor::HexArgb)));
    m_close->setToolTip(localizeText(QStringLiteral("关闭")));
    m_error->setFont(t.bodyFont(13));
    m_error->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.error.name()));
    m_retry->setLook(importLook(t.primary, m_dark));
    m_retry->setContent("refresh", localizeText(QStringLiteral("重试")));
    m_empty->setFont(t.bodyFont(13));
    m_empty->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.hint.name()));
    m_empty->setText(localizeText(QStringLiteral("暂无预设策略可用")));
    rebuild();
}

void PresetImportPanel::rebuild()
{
    const QString shown = bodyState();
    if (shown == QLatin1String("loading")) {
        m_body->setCurrentIndex(0);
    } else if (shown == QLatin1String("error")) {
        // The message is present here, since bodyState() answers "error" only after finding one.
        m_error->setText(*m_state->errorMessage());
        m_body->setCurrentIndex(1);
    } else if (shown == QLatin1String("empty")) {
        m_body->setCurrentIndex(3);
    } else {
        m_body->setCurrentIndex(2);
    }
    // The old cards go whatever page is shown. They are hidden at once, so the layout skips them,
    // but deleted later, because a rebuild may be set off from inside a card's own signal and the
    // card must outlive that call.
    for (PresetCard* c : std::as_const(m_cards)) {
        c->hide();
        c->deleteLater();
    }
    m_cards.clear();
    if (shown != QLatin1String("list"))
        return;
    QWidget* content = m_scroll->widget();
    int at = 0;
    for (const Json& preset : m_state->presets()) {
        auto* card = new PresetCard(preset, m_form, m_dark, content);
        // The preset is captured by value: the state's list may be replaced before the click
        // comes, and a reference into it would then dangle.
        connect(card, &PresetCard::importRequested, this, [this, preset] { Q_EMIT importRequested(preset); });
        // Counting up from 0 keeps the service's order and places the new cards before any hidden
        // ones still awaiting deletion. Three presets land at 0, 1 and 2.
        m_list->insertWidget(at++, card);
        m_cards.append(card);
    }
}

// ---- the form's sheet ----

namespace {

AdaptiveSheetParams presetSheetParams(bool dark)
{
    AdaptiveSheetParams p;
    p.maxWidth = PresetImportDialog::kMaxWidth;
    p.maxHeightFactor = PresetImportDialog::kHeightFactor;
    p.padding = QMarginsF(20, 8, 20, 20);
    p.dark = dark;
    return p;
}

// Common to both hosts, so they open and close at the same speed and can both be dismissed. The
// label is read as Latin-1, so it should stay plain ASCII.
BarrierOptions importBarrier(const char* label)
{
    BarrierOptions o;
    o.label = QString::fromLatin1(label);
    o.transitionMs = 200;
    o.dismissible = true; // a tap outside closes it
    return o;
}

// The sheet is scroll-controlled: it takes the whole height it is allowed.
class SheetBody : public QWidget {
public:
    using QWidget::QWidget;
    // Asks for a fixed width of 520, so the sheet does not grow or shrink with the texts of the
    // loaded presets; the height still comes from the layout.
    QSize sizeHint() const override { return QSize(520, QWidget::sizeHint().height()); }
};

} // namespace

// The minimum height is the allowed share of the window less 80, and at least 240. With a factor
// of 0.9, say, a window 1000 high gives 900 - 80 = 820, while one of 300 gives 190 and is raised
// to 240. Without a context no minimum is set.
PresetImportDialog::PresetImportDialog(QWidget* context, StrategyService service, PresetImportHandler onImport, bool dark)
    : AdaptiveSheetDialog(context, new SheetBody, presetSheetParams(dark), importBarrier("PresetImportDialog")),
      m_onImport(std::move(onImport))
{
    setObjectName(QStringLiteral("PresetImportDialog"));
    frame()->setDark(dark);
    auto* column = new QVBoxLayout(frame()->child());
    column->setContentsMargins(0, 0, 0, 0);
    m_panel = new PresetImportPanel(std::move(service), true, dark, frame()->child());
    column->addWidget(m_panel);
    // Scroll-controlled: the sheet takes the height it may have, whatever the list holds.
    if (context && context->window())
        frame()->child()->setMinimumHeight(std::max(240, int(context->window()->height() * kHeightFactor) - 80));
    connect(m_panel, &PresetImportPanel::closeRequested, this, &PresetImportDialog::dismiss);
    connect(m_panel, &PresetImportPanel::importRequested, this, [this](const Json& preset) {
        // Closing takes a moment, during which the cards can still be clicked; without this test a
        // second click would import the preset twice.
        if (isClosing())
            return;
        hapticLightImpact();
        // The handler may be empty. It runs before the dialog starts to close, and the dialog
        // closes with Accepted either way.
        if (m_onImport)
            m_onImport(preset);
        closeWithResult(QDialog::Accepted);
    });
}

PresetImportDialog* PresetImportDialog::show(QWidget* context, StrategyService service, PresetImportHandler onImport, bool dark)
{
    auto* dialog = new PresetImportDialog(context, std::move(service), std::move(onImport), dark);
    dialog->present();
    // Nothing is loaded by the constructor itself, so a dialog made without show() needs this call
    // too. The panel is already connected to the state's changed signal, so the result reaches
    // rebuild().
    dialog->panel()->state()->loadPresets();
    return dialog;
}

// ---- the canvas's box ----

PresetImportSheet::PresetImportSheet(QWidget* context, StrategyService service, PresetImportHandler onImport, bool dark)
    : BarrierDialog(context, importBarrier("PresetImportSheet")), m_onImport(std::move(onImport))
{
    setObjectName(QStringLiteral("PresetImportSheet"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new SurfaceCard(16, kSheetRoom, this);
    outer->addWidget(card);
    setAnimatedWidget(card);
    auto* column = new QVBoxLayout(card);
    // The room around the card is added to the real padding, as the layout covers the whole
    // widget: 44 at the sides, 40 above and 42 below.
    column->setContentsMargins(kSheetRoom + 20, kSheetRoom + 16, kSheetRoom + 20, kSheetRoom + 18);
    // With false the panel has no drag handle, and a card imports only through its chip.
    m_panel = new PresetImportPanel(std::move(service), false, dark, card);
    column->addWidget(m_panel);
    connect(m_panel, &PresetImportPanel::closeRequested, this, &PresetImportSheet::dismiss);
    connect(m_panel, &PresetImportPanel::importRequested, this, [this](const Json& preset) {
        // As in the sheet, a click during the closing animation must not import again.
        if (isClosing())
            return;
        if (m_onImport)
            m_onImport(preset);
        closeWithResult(QDialog::Accepted);
    });
    RefreshHub::instance().add(this, this);
}

PresetImportSheet* PresetImportSheet::show(QWidget* context, StrategyService service, PresetImportHandler onImport, bool dark)
{
    auto* sheet = new PresetImportSheet(context, std::move(service), std::move(onImport), dark);
    sheet->present();
    sheet->panel()->state()->loadPresets();
    return sheet;
}

// A repaint is enough: the panel registered itself with the same hub and renews its own texts and
// cards.
void PresetImportSheet::refresh()
{
    update();
}

// Centres the box on its host. The card keeps at least 12 px from each edge, and the room is added
// outside that. In a host 400 wide, if kWidth is larger than 376, w is 376 + 48 = 424: the widget
// reaches about 12 px past the host on both sides, while the card inside it does not.
QRect PresetImportSheet::targetGeometry(const QRect& hostGlobal) const
{
    const int w = std::min(kWidth, hostGlobal.width() - 24) + 2 * kSheetRoom;
    const int h = std::min(kMaxHeight, hostGlobal.height() - 24) + 2 * kSheetRoom;
    return QRect(hostGlobal.center() - QPoint(w / 2, h / 2), QSize(w, h));
}

} // namespace tavo
