/*
 * Lets the user extend or shorten a canvas row's condition by clicking chips, and rebuilds the
 * sheet after a change instead of patching single widgets. showRowBlockPalette fills a shared
 * PaletteState and gives the sheet a builder that captures it; buildPalette reads the row's tokens
 * and the chosen category from there on each run. The handlers change the row through the editor,
 * or the category in the state, and then ask the sheet to rebuild. Whatever must outlast a rebuild
 * therefore lives in the state, the editor or the text controller, not in the widgets.
 */
#include "strategy/editor/ui/row_block_palette.h"

#include "strategy/editor/ui/builder_sheet.h"
#include "strategy/editor/ui/editor_chip.h"
#include "widgets/ui/material_icon.h"
#include "strategy/editor/ui/editor_painted_widgets.h"
#include "strategy/editor/ui/expression_row_editor.h"
#include "strategy/editor/ui/rule_set_parts.h"
#include "strategy/model/semantic_condition.h"
#include "strategy/model/strategy_schema.h"
#include "text/localization.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/wrap_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <memory>

namespace tavo {

namespace {

// Used by both the category list and the component loop, so no category is offered whose entries
// the loop would then all skip.
bool offered(const StrategyComponent& c)
{
    return c.type != ComponentType::Logic && c.type != ComponentType::LogicGroup;
}

// Two token kinds get a caption composed from their fields; the others show their localised label.
// A zero or empty field is shown as its default, so the preview never reads "0天".
QString previewCaption(const ConditionToken& t)
{
    if (t.value == QLatin1String("YdTags"))
        return localizeText(QStringLiteral("异动[")) + signalTagMaskLabel(t.tagMask == 0 ? 1 : t.tagMask) + QLatin1Char(']');
    // Here tagMask holds the number of times, not a set of tags. With dvDays 0, dvOp empty and
    // tagMask 0 the untranslated caption is "30天倍量>=2次"; with 10, ">" and 3 it is "10天倍量>3次".
    if (t.value == QLatin1String("DvHistory"))
        return QString::number(t.dvDays == 0 ? 30 : t.dvDays) + localizeText(QStringLiteral("天倍量"))
               + (t.dvOp.isEmpty() ? QStringLiteral(">=") : t.dvOp) + QString::number(t.tagMask == 0 ? 2 : t.tagMask)
               + localizeText(QStringLiteral("次"));
    return localizeText(t.label);
}

// Filled chips are white on solid ink, used for the selected category and "完成". The others keep
// the ink for the text over a faint tint of it, stronger in dark mode (0.16 against 0.08).
EditorChipLook chipLook(const QColor& ink, bool filled, bool dark, int height = 26)
{
    EditorChipLook l;
    l.ink = filled ? QColor(Qt::white) : ink;
    l.fill = filled ? ink : withAlpha(ink, dark ? 0.16 : 0.08);
    l.border = filled ? ink : withAlpha(ink, 0.35);
    l.height = height;
    l.radius = 8;
    l.fontSize = 12;
    l.weight = 600;
    l.padding = 10;
    return l;
}


// Outlives the single builds: the sheet's builder and the click handlers share it through a
// shared_ptr. The editor and the dialog are held weakly, so the state neither owns them nor keeps
// a stale pointer once they are deleted.
struct PaletteState {
    QPointer<ExpressionRowEditor> editor;
    QPointer<BuilderSheetDialog> dialog;
    QStringList categories;
    QString selected;
};

// Runs again for each rebuild and makes a fresh widget tree, so it must not keep anything of its
// own between runs.
QWidget* buildPalette(const std::shared_ptr<PaletteState>& state, BuilderSheet& sheet, TextController& controller)
{
    const ThemeTokens& t = ThemeTokens::current();
    ExpressionRowEditor* editor = state->editor;
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("rowPaletteContent"));
    // Without an editor there is no row, theme or accent to read, so the sheet gets an empty page.
    if (!editor)
        return content;
    const bool dark = editor->config().isDark;
    const QColor accent = editor->themeAccent();
    QPointer<BuilderSheet> sheetPtr(&sheet);
    // Handlers call this as their last step, because the rebuild replaces the widgets they belong
    // to. The weak pointer makes a late call do nothing once the sheet is gone.
    const auto refresh = [sheetPtr] {
        if (sheetPtr)
            sheetPtr->rebuild();
    };
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);

    // Title line.
    auto* title = new QHBoxLayout;
    title->setSpacing(8);
    auto* icon = new QLabel(content);
    {
        const qreal dpr = content->devicePixelRatioF();
        // The pixmap is sized in device pixels but painted in logical ones: at a ratio of 2 it
        // holds 36 x 36 pixels, while the icon is still drawn into 18 x 18.
        QPixmap pm(QSize(18, 18) * dpr);
        pm.setDevicePixelRatio(dpr);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paintMaterialIcon(p, QRectF(0, 0, 18, 18), "widgets", accent);
        // The painter has to let go of the pixmap before the label takes it.
        p.end();
        icon->setPixmap(pm);
    }
    title->addWidget(icon);
    auto* heading = new QLabel(localizeText(QStringLiteral("选择积木组件加入当前条件行")), content);
    heading->setObjectName(QStringLiteral("paletteTitle"));
    styleEditorLabel(heading, t.titleFont(15, 700), t.text);
    title->addWidget(heading);
    title->addStretch(1);
    auto* hint = new QLabel(localizeText(QStringLiteral("点击组件即可连续拼装")), content);
    styleEditorLabel(hint, t.bodyFont(11), t.textMuted);
    title->addWidget(hint);
    col->addLayout(title);

    auto* body = new QWidget(content);
    // The fixed size keeps the palette from jumping as the row grows or the category changes; the
    // component list takes the height that is left and scrolls. The title and "完成" lie outside
    // this area.
    body->setFixedSize(kRowPaletteWidth, kRowPaletteHeight);
    auto* bodyCol = new QVBoxLayout(body);
    bodyCol->setContentsMargins(0, 0, 0, 0);
    bodyCol->setSpacing(10);
    col->addWidget(body);

    // The preview of the row.
    auto* preview = new TintedBox(10, 0.04, 0.1, body);
    preview->setObjectName(QStringLiteral("palettePreview"));
    preview->setTint(accent, dark);
    auto* previewRow = new QHBoxLayout(preview);
    previewRow->setContentsMargins(10, 8, 10, 8);
    const QList<ConditionToken>& tokens = editor->row()->tokens;
    if (tokens.isEmpty()) {
        auto* empty = new QLabel(localizeText(QStringLiteral("当前条件为空，请依次点击下方【指标】→【比较关系】→【指标/常数】自由拼装")), preview);
        empty->setObjectName(QStringLiteral("palettePreviewEmpty"));
        empty->setWordWrap(true);
        empty->setAlignment(Qt::AlignCenter);
        styleEditorLabel(empty, t.bodyFont(12), t.textMuted);
        previewRow->addWidget(empty, 1);
    } else {
        auto* pills = new QWidget(preview);
        pills->setObjectName(QStringLiteral("palettePreviewPills"));
        auto* wrap = new WrapLayout(pills, 6, 6);
        wrap->setContentsMargins(0, 0, 0, 0);
        wrap->setCentredLines(true);
        for (int i = 0; i < tokens.size(); ++i) {
            auto* pill = new EditorChip(pills);
            pill->setObjectName(QStringLiteral("palettePreviewPill%1").arg(i));
            pill->setLook(chipLook(accent, false, dark, 22));
            pill->setContent(MaterialIconName(), previewCaption(tokens.at(i)));
            // The pills only mirror the row, so they take no clicks and, with the next line, no
            // keyboard focus.
            pill->setInert(true);
            pill->setFocusPolicy(Qt::NoFocus);
            wrap->addWidget(pill);
        }
        // Sits after the last pill and exists only while the row has tokens. The handler still
        // checks for an empty row, since the row may have changed after this build.
        auto* back = new EditorChip(pills);
        back->setObjectName(QStringLiteral("paletteBackspace"));
        back->setLook(chipLook(kRowErrorColor, false, dark, 22));
        back->setContent("close", QString());
        QObject::connect(back, &QAbstractButton::clicked, content, [state, refresh] {
            if (state->editor && !state->editor->row()->tokens.isEmpty()) {
                state->editor->removeLastBlock();
                refresh();
            }
        });
        wrap->addWidget(back);
        previewRow->addWidget(pills, 1);
    }
    bodyCol->addWidget(preview);

    // Categories.
    auto* categories = new QWidget(body);
    auto* catWrap = new WrapLayout(categories, 6, 6);
    catWrap->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < state->categories.size(); ++i) {
        const QString name = state->categories.at(i);
        auto* chip = new EditorChip(categories);
        chip->setObjectName(QStringLiteral("paletteCategory%1").arg(i));
        chip->setLook(chipLook(accent, name == state->selected, dark));
        chip->setContent(MaterialIconName(), name);
        // With content as the context object, the connection ends when this build's widgets are
        // deleted. The name is captured by value because the loop variable is gone by the time of
        // a click.
        QObject::connect(chip, &QAbstractButton::clicked, content, [state, name, refresh] {
            state->selected = name;
            refresh();
        });
        catWrap->addWidget(chip);
    }
    bodyCol->addWidget(categories);

    // The chosen category's components.
    auto* scroll = new QScrollArea(body);
    scroll->setObjectName(QStringLiteral("paletteComponents"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("paletteComponentList"));
    auto* listWrap = new WrapLayout(list, 6, 6);
    listWrap->setContentsMargins(0, 0, 0, 0);
    int n = 0;
    for (const StrategyComponent& c : StrategySchema::components()) {
        // Categories are compared by localised name, the same form that rowPaletteCategories
        // stores. An empty selection lists nothing.
        if (!offered(c) || state->selected.isEmpty() || localizeText(c.category) != state->selected)
            continue;
        auto* button = new EditorChip(list);
        // The number counts only the buttons made, so names run from 0 without gaps inside the
        // chosen category, whatever the entry's place in the catalogue.
        button->setObjectName(QStringLiteral("paletteComponent%1").arg(n++));
        button->setLook(chipLook(accent, false, dark));
        button->setContent(MaterialIconName(), localizeText(c.label));
        // Capturing c by value copies the component, so the handler does not depend on the
        // catalogue reference of this loop.
        QObject::connect(button, &QAbstractButton::clicked, content, [state, c, refresh] {
            if (state->editor) {
                state->editor->insertComponent(c);
                refresh();
            }
        });
        listWrap->addWidget(button);
    }
    scroll->setWidget(list);
    // The selector names the list widget, so the transparent background does not spread to the
    // chips inside it.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QWidget#paletteComponentList { background: transparent; }"));
    bodyCol->addWidget(scroll, 1);

    // Quick constants and the number field.
    auto* constants = new QHBoxLayout;
    constants->setSpacing(6);
    auto* label = new QLabel(localizeText(QStringLiteral("快捷添加常数：")), body);
    styleEditorLabel(label, t.bodyFont(12, 600), t.textMuted);
    constants->addWidget(label);
    const QColor orange = QColor::fromRgb(0xFFFFAB40);
    // A constant takes the same path as typed text: 5 is passed as "5" to parseOperatorText, and
    // the sheet is rebuilt only if that succeeds.
    for (int v : {0, 1, 2, 3, 5, 10, 20, 30}) {
        auto* chip = new EditorChip(body);
        chip->setObjectName(QStringLiteral("paletteConstant%1").arg(v));
        chip->setLook(chipLook(orange, false, dark, 24));
        chip->setContent(MaterialIconName(), QString::number(v));
        QObject::connect(chip, &QAbstractButton::clicked, content, [state, v, refresh] {
            if (state->editor && state->editor->parseOperatorText(QString::number(v)))
                refresh();
        });
        constants->addWidget(chip);
    }
    auto* field = new QLineEdit(body);
    field->setObjectName(QStringLiteral("paletteNumberField"));
    field->setPlaceholderText(localizeText(QStringLiteral("输入数值回车")));
    // The app's field padding needs this height, or the text is cut.
    field->setFixedSize(130, 34);
    field->setFont(t.bodyFont(12));
    // Each rebuild makes a new line edit, so the handler below reads and clears the text through
    // the sheet's controller, not through this widget.
    controller.bind(field);
    QPointer<TextController> ctl(&controller);
    QObject::connect(field, &QLineEdit::returnPressed, content, [state, ctl, refresh] {
        if (!ctl || !state->editor)
            return;
        const QString text = ctl->text().trimmed();
        if (text.isEmpty())
            return;
        // Text that names nothing stays in the field, without a message.
        if (state->editor->parseOperatorText(text)) {
            // Cleared before the rebuild, so that the new field starts empty for the next number.
            ctl->clear();
            refresh();
        }
    });
    constants->addWidget(field);
    constants->addStretch(1);
    bodyCol->addLayout(constants);

    // 完成.
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* done = new EditorChip(content);
    done->setObjectName(QStringLiteral("paletteDone"));
    done->setLook(chipLook(accent, true, dark, 32));
    done->setContent(MaterialIconName(), localizeText(QStringLiteral("完成")));
    // The dialog is looked up at click time, because the state receives it only after the sheet
    // has been opened, which may be later than this build.
    QObject::connect(done, &QAbstractButton::clicked, content, [state] {
        if (state->dialog)
            state->dialog->closeWithResult(1);
    });
    actions->addWidget(done);
    col->addLayout(actions);
    return content;
}

} // namespace

// Categories whose names localise to the same text become one chip, and that chip lists the
// components of them all, since buildPalette filters by this text.
QStringList rowPaletteCategories()
{
    QStringList out;
    for (const StrategyComponent& c : StrategySchema::components()) {
        if (!offered(c))
            continue;
        const QString name = localizeText(c.category);
        if (!out.contains(name))
            out << name;
    }
    return out;
}

// The state is filled before the sheet is made, since the builder reads it. With no category on
// offer, value(0) gives an empty selection and the component list stays empty. The dialog pointer
// can only be set once open has returned.
BuilderSheetDialog* showRowBlockPalette(ExpressionRowEditor* editor)
{
    auto state = std::make_shared<PaletteState>();
    state->editor = editor;
    state->categories = rowPaletteCategories();
    state->selected = state->categories.value(0);
    auto* sheet = new SeededBuilderSheet(QString(), [state](BuilderSheet& s, TextController& c) { return buildPalette(state, s, c); });
    sheet->setObjectName(QStringLiteral("rowPaletteSheet"));
    BuilderSheetDialog* dialog = BuilderSheetDialog::open(editor, sheet, QStringLiteral("RowBlockPalette"));
    state->dialog = dialog;
    return dialog;
}

} // namespace tavo
