// A window with a condition row card (MA5 金叉 MA20) and three rows of the canvas kind whose blocks
// open their editors from buttons, for end-to-end runs before the canvas editor hosts the block
// rows: an indicator block (MA20), a volume-multiple block's window and a tag block. Under each
// row its tokens as text, shown again after every change.
//   block_editors_host
// It prints one line per event to stdout for the script that drives it:
//   READY                   the window shown
//   ROW <name> <tokens>     a row after a change
//   WIDGET <name> <x> <y>   the centre of a named widget, in screen coordinates; the card's parts
//                           again whenever one of them moves: slot<role> (its sentence slots),
//                           card_compare and card_view (its header switches), cardBlock<i> (its
//                           blocks), and the named widgets of the sheet it opened, with the rows of
//                           an indicator list as indicatorCode_<code>
#include "strategy/conditions/condition_row_model.h"
#include "strategy/conditions/ui/condition_row_card.h"
#include "strategy/conditions/ui/indicator_list_view.h"
#include "strategy/conditions/ui/picker_chip.h"
#include "strategy/conditions/ui/row_block_list.h"
#include "strategy/conditions/ui/row_card_header.h"
#include "strategy/conditions/ui/row_sentence_view.h"
#include "strategy/editor/ui/block_attribute_editors.h"
#include "strategy/editor/ui/volume_multiple_editors.h"
#include "strategy/model/semantic_condition.h"
#include "support/e2e_host.h"
#include "support/test_env.h"
#include "platform/facilities.h"
#include "text/localization.h"
#include "widgets/ui/adaptive_sheet_frame.h"
#include "widgets/ui/loading_overlay.h"
#include "widgets/ui/overlay_host.h"
#include "widgets/ui/toast_overlay.h"

#include <QApplication>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace tavo;
using tavo::test::emitLine;
using tavo::test::reportWidget;

namespace {

// Writes each token as label[value], joined by spaces, so the plain row reads "MA5[MA5] 金叉[OverUp]
// MA20[MA20]". A shift above 0 adds @ and the number: a shift of 1 gives "@1". The driving script
// sees a row only through this text, so a change of format changes what it has to match.
QString rowText(const ConditionLeaf& leaf)
{
    QStringList out;
    for (const ConditionToken& t : leaf.tokens) {
        QString s = t.label + QStringLiteral("[") + t.value + QStringLiteral("]");
        if (t.shift > 0)
            s += QStringLiteral("@%1").arg(t.shift);
        if (t.value == QLatin1String("YdTags"))
            s += QStringLiteral("#%1").arg(t.tagMask);
        // Days, operator and mask follow the slash without separators between them.
        if (t.value == QLatin1String("DvHistory"))
            s += QStringLiteral("/%1%2%3").arg(t.dvDays).arg(t.dvOp).arg(t.tagMask);
        out << s;
    }
    return out.join(QLatin1Char(' '));
}

// The parts of a block editor once it has opened.
void reportDialog(BlockEditorDialog* d)
{
    const QList<QPushButton*> actions = d->actions();
    for (qsizetype i = 0; i < actions.size(); ++i)
        reportWidget(QStringLiteral("action%1").arg(i), actions.at(i), actions.at(i)->rect().center());
    for (PickerChip* c : d->findChildren<PickerChip*>()) {
        // Chips without this property are passed over. The check has to be isValid(), because
        // toInt() on an absent property gives 0, the same as a real offset of 0.
        if (c->property("shift").isValid())
            reportWidget(QStringLiteral("offset%1").arg(c->property("shift").toInt()), c, c->rect().center());
    }
    // The casts pick the parts by the dialog's real class, so one function serves the different
    // editors. The chips are matched to the shown indicators by index, so both lists must have the
    // same order.
    if (auto* a = qobject_cast<IndicatorAttributeDialog*>(d)) {
        for (qsizetype i = 0; i < a->shownIndicators().size(); ++i)
            reportWidget(QStringLiteral("indicator_") + a->shownIndicators().at(i).value, a->indicatorChips().at(i),
                         a->indicatorChips().at(i)->rect().center());
    }
    if (auto* t = qobject_cast<TagAttributeDialog*>(d)) {
        for (TagAttributeRow* r : t->rows())
            reportWidget(QStringLiteral("tag%1").arg(r->bit()), r, r->rect().center());
    }
    if (auto* c = qobject_cast<CountEditorDialog*>(d))
        reportWidget(QStringLiteral("countField"), c->numberField(), c->numberField()->rect().center());
}

// Reports a dialog's parts once, 500 ms after it was opened. Unlike the card's parts they are not
// polled, so a later move prints nothing. A null pointer, meaning no dialog came back, is ignored.
template <class D>
void watch(D* dialog)
{
    if (!dialog)
        return;
    QPointer<BlockEditorDialog> guard(dialog);
    // The dialog is the timer's context object, so Qt drops the call if it is destroyed first; the
    // QPointer covers the same case inside the callback.
    QTimer::singleShot(500, dialog, [guard] {
        if (guard)
            reportDialog(guard);
    });
}

// Where the card's parts and its open sheet are, printed for those that moved since the last look
// (a sheet slides in, a switch changes the sentence).
class CardReporter {
public:
    explicit CardReporter(ConditionRowCard* card) : m_card(card) {}

    // Looks at the card anew on each call and keeps only positions between calls, since the
    // sentence, the blocks and the sheet can appear, change or go at any time.
    void poll()
    {
        RowSentenceView* s = m_card->sentence();
        if (s->isVisible())
            for (SlotRole r : s->slotRoles())
                report(QStringLiteral("slot%1").arg(int(r)), s, s->slotRect(r));
        RowCardHeader* h = m_card->header();
        for (HeaderPart p : h->parts()) {
            if (p == HeaderPart::CompareSwitch)
                report(QStringLiteral("card_compare"), h, h->partRect(p));
            else if (p == HeaderPart::ViewSwitch)
                report(QStringLiteral("card_view"), h, h->partRect(p));
        }
        // Taking 22 pixels off the right edge moves the reported centre 11 to the left: a block
        // 100 wide is reported at 39 instead of 50. This keeps the point farther from the block's
        // right end.
        if (RowBlockList* b = m_card->blocks(); b && b->isVisible())
            for (int i = 0; i < b->blockCount(); ++i)
                report(QStringLiteral("cardBlock%1").arg(i), b, b->blockRect(i).adjusted(0, 0, -22, 0));
        if (AdaptiveSheetDialog* sheet = m_card->openSheet(); sheet && sheet->isVisible())
            for (QWidget* w : sheet->findChildren<QWidget*>()) {
                if (!w->isVisible())
                    continue;
                // The rows are areas of one viewport, not widgets, so their places come from
                // rowRect(). A row counts only while its centre is inside the viewport; one that
                // is scrolled into view is printed by a later poll.
                if (auto* list = qobject_cast<IndicatorListView*>(w)) {
                    for (int i = 0; i < int(list->entries().size()); ++i)
                        if (const QRect row = list->rowRect(i); list->viewport()->rect().contains(row.center()))
                            report(QStringLiteral("indicatorCode_") + list->entries().at(i).value, list->viewport(), row);
                }
                // Names starting with qt_ are those Qt gives its own inner widgets. The visible
                // part is measured instead of the whole widget, so the centre lies on what shows;
                // a widget clipped away entirely has an empty rectangle, which report() drops.
                if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")))
                    report(w->objectName(), w, w->visibleRegion().boundingRect());
            }
    }

private:
    // Prints a part when its screen position differs from the last one stored under its name.
    // Positions are compared globally, so moving the window counts as a move. The name is the only
    // key, so parts visible together need different names, or they overwrite each other's entry
    // and are printed again on each poll.
    void report(const QString& name, const QWidget* w, const QRectF& rect)
    {
        if (rect.isEmpty())
            return;
        const QPoint at = rect.center().toPoint();
        const QPoint global = w->mapToGlobal(at);
        if (m_last.value(name) == global)
            return;
        m_last.insert(name, global);
        reportWidget(name, w, at);
    }

    // Not owned; the card belongs to the page in main().
    ConditionRowCard* m_card;
    QHash<QString, QPoint> m_last;
};

// Ties a row's conditions to the label that shows them. The leaf is shared with the editor opened
// for it, so show() reads the state after an edit without being passed anything. The label is null
// until main() sets it, which must come before the first show().
struct CanvasRow {
    QString name;
    ConditionLeafPtr leaf;
    QLabel* text = nullptr;
    void show() const
    {
        text->setText(rowText(*leaf));
        emitLine(QStringLiteral("ROW %1 %2").arg(name, rowText(*leaf)));
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TavoBlockEditors"));
    // Locals are destroyed in reverse order, so declaring this after app and before env clears the
    // facilities once the window and the environment are gone but while the application still
    // exists.
    struct ReleaseFacilities {
        ~ReleaseFacilities() { Facilities::clear(); }
    } releaseFacilities;
    test::TestEnv env;
    test::applyHostLook(false, false);

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Tavo量化 · ") + localizeText(QStringLiteral("积木编辑")));
    window.resize(1180, 760);
    auto* page = new QWidget;
    page->setAutoFillBackground(true);
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(24, 20, 24, 20);
    col->setSpacing(12);

    // The form layout's card.
    const ConditionLeafPtr cardLeaf = ConditionLeaf::create(QStringLiteral("cond_card"),
        {ConditionToken::make(TokenType::Indicator, QStringLiteral("MA5"), QStringLiteral("MA5")),
         ConditionToken::make(TokenType::Operator, QStringLiteral("金叉"), QStringLiteral("OverUp")),
         ConditionToken::make(TokenType::Indicator, QStringLiteral("MA20"), QStringLiteral("MA20"))});
    // Created before the card because onChanged writes to it. The callback carries no value: it
    // reads the same leaf that the card was given.
    auto* cardText = new QLabel(page);
    ConditionRowCard* card = nullptr;
    ConditionRowCardConfig config;
    config.leaf = cardLeaf;
    config.onChanged = [&] {
        cardText->setText(rowText(*cardLeaf));
        emitLine(QStringLiteral("ROW card %1").arg(rowText(*cardLeaf)));
    };
    config.onSaveAsCombination = [] {};
    config.onDelete = [] {};
    card = new ConditionRowCard(config, page);
    col->addWidget(card);
    cardText->setText(rowText(*cardLeaf));
    col->addWidget(cardText);

    // The canvas rows, their blocks as buttons.
    ConditionToken tagToken = ConditionToken::make(TokenType::Indicator, signalTagMaskLabel(1), QStringLiteral("YdTags"));
    // The mask has to match the label, which is made from the same 1; rowText() prints both, the
    // mask as "#1".
    tagToken.tagMask = 1;
    ConditionToken dvToken = ConditionToken::make(TokenType::Indicator, QStringLiteral("倍量"), QStringLiteral("DvHistory"));
    dvToken.tagMask = 2;
    // The click handlers below keep references to these elements, so they must not move. An array
    // of fixed size guarantees that; a list that grows would not.
    std::array<CanvasRow, 3> rows{
        CanvasRow{QStringLiteral("cross"),
                  ConditionLeaf::create(QStringLiteral("cond_cross"),
                                        {ConditionToken::make(TokenType::Indicator, QStringLiteral("MA5"), QStringLiteral("MA5")),
                                         ConditionToken::make(TokenType::Operator, QStringLiteral("金叉"), QStringLiteral("OverUp")),
                                         ConditionToken::make(TokenType::Indicator, QStringLiteral("MA20"), QStringLiteral("MA20"))})},
        CanvasRow{QStringLiteral("volume"), ConditionLeaf::create(QStringLiteral("cond_volume"), {dvToken})},
        CanvasRow{QStringLiteral("tags"), ConditionLeaf::create(QStringLiteral("cond_tags"), {tagToken})},
    };
    struct Opener {
        QString button;
        int row;
        std::function<void(const BlockEditorContext&)> open;
    };
    const QList<Opener> openers{
        {QStringLiteral("MA20"), 0, [](const BlockEditorContext& c) { watch(BlockAttributeEditors::openBlockEditor(c)); }},
        {QStringLiteral("30"), 1, [](const BlockEditorContext& c) { watch(VolumeMultipleEditors::showCountEditor(c, VolumeField::Window)); }},
        {QStringLiteral("异动: [缩量]"), 2, [](const BlockEditorContext& c) { watch(BlockAttributeEditors::showTagAttributeDialog(c)); }},
    };
    for (const Opener& o : openers) {
        CanvasRow& row = rows[std::size_t(o.row)];
        auto* button = new QPushButton(localizeText(o.button), page);
        // The name under which the one-shot timer below finds the button again and which the
        // script sees, such as block_cross.
        button->setObjectName(QStringLiteral("block_") + row.name);
        button->setMaximumWidth(220);
        col->addWidget(button);
        row.text = new QLabel(page);
        col->addWidget(row.text);
        // Prints the row's starting state, so the ROW lines of the three canvas rows come before
        // READY.
        row.show();
        // Which token the editor works on: in the first row MA20 is the third token, index 2, and
        // the other rows have a single token at index 0.
        const int index = o.row == 0 ? 2 : 0;
        // The index is copied because it is a local of the loop body, and o is copied with its
        // function. The row is taken by reference, so the handler works on the element in the
        // array. The inner callback prints the row again after a change.
        QObject::connect(button, &QPushButton::clicked, &window, [&row, o, index, &window] {
            o.open(BlockEditorContext{&window, row.leaf, index, [&row] { row.show(); }});
        });
    }
    col->addStretch(1);
    window.setCentralWidget(page);
    window.show();
    setOverlayHostWindow(&window);
    ToastOverlay::instance().install(LoadingOverlay::presenter());
    CardReporter cardReporter(card);
    QTimer poll;
    poll.setInterval(300);
    QObject::connect(&poll, &QTimer::timeout, &window, [&cardReporter] { cardReporter.poll(); });
    // Waits 800 ms after show() before measuring. The canvas buttons are reported only this once,
    // while the card is polled from here on.
    QTimer::singleShot(800, &window, [&] {
        for (const CanvasRow& r : rows)
            if (auto* b = page->findChild<QPushButton*>(QStringLiteral("block_") + r.name))
                reportWidget(b->objectName(), b, b->rect().center());
        // A first pass runs before READY, so a script that waits for that line already has the
        // positions of the parts visible by then. The regular polling starts only afterwards and
        // prints just what moves or appears.
        cardReporter.poll();
        poll.start();
        emitLine(QStringLiteral("READY"));
    });
    return app.exec();
}
