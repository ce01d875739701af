/*
 * Each page builds its parameter fields with default texts, hands them to the shared page base
 * through initialize, and then connects the saving of edits. setUpPage later overlays the stored
 * texts with m_restoring set, so that restoring neither writes preferences nor starts a run. A run
 * snapshots the field texts and the date, period and scope, checks them, and sends the strategy's
 * path and body only when the check passes.
 */
#include "screening/ui/builtin_screening_pages.h"

#include "platform/haptics.h"
#include "screening/ui/operator_value_editor.h"
#include "store/preferences.h"
#include "widgets/ui/indicator_value_label.h"
#include "widgets/ui/text_input_focus_node.h"

#include <QHBoxLayout>
#include <QLineEdit>

namespace tavo {

namespace {

IndicatorValueLabel* valueField(const QString& label, const QString& hint, double width, KeyboardType keyboard,
                                const QString& text, QWidget* parent)
{
    IndicatorValueLabel::Options o;
    o.label = label;
    o.hint = hint;
    o.fieldWidth = width;
    o.keyboardType = keyboard;
    o.text = text;
    return new IndicatorValueLabel(o, parent);
}

// Puts a stored text back when the rule for its field allows it.
void restoreText(QLineEdit* field, const QString& key, bool emptyAllowed)
{
    const std::optional<QString> stored = readStringPreference(key);
    if (restoresStoredText(stored, emptyAllowed))
        field->setText(*stored);
}

// The flag is captured by reference and read at each edit, so it must be a member that outlives
// the connection; a copy would freeze its value at connect time. The context decides how long the
// connection lasts: the page for lasting fields, the label itself for one that gets replaced.
void saveOnChange(QObject* context, QLineEdit* field, const QString& key, const bool& restoring)
{
    QObject::connect(field, &QLineEdit::textChanged, context, [key, &restoring](const QString& text) {
        if (!restoring)
            writeStringPreference(key, text);
    });
}

ScreeningRunBase runBase(const ScreeningPage& page)
{
    ScreeningRunBase base;
    // An invalid date leaves base.date at its default, and the check that follows in each run gets
    // to judge it.
    if (page.baseDate().isValid())
        base.date = page.baseDate().date();
    base.period = page.period();
    base.scope = page.scope();
    return base;
}

} // namespace

// --- B1 --------------------------------------------------------------------------------------------

B1ScreeningPage::B1ScreeningPage(QWidget* parent) : ScreeningPage(parent)
{
    setObjectName(QStringLiteral("B1ScreeningPage"));
    m_j = valueField(QStringLiteral("KDJ.J"), QStringLiteral("J"), 50, KeyboardType::Number, QStringLiteral("20"), nullptr);
    m_j->setObjectName(QStringLiteral("B1ThresholdField"));
    initialize(m_j);
    // Connected after the field already holds its default \"20\", so building the page does not
    // write that default to the preferences.
    saveOnChange(this, thresholdField(), BuiltinScreeningKeys::b1J, m_restoring);
}

QLineEdit* B1ScreeningPage::thresholdField() const
{
    return m_j->input();
}

void B1ScreeningPage::setUpPage()
{
    m_restoring = true;
    // The last argument is false here: an emptied threshold that was saved is not meant to come
    // back, and the default text stays.
    restoreText(thresholdField(), BuiltinScreeningKeys::b1J, false);
    m_restoring = false;
}

void B1ScreeningPage::run()
{
    // The text is copied once, so the check and the body work on the same input.
    const B1Params p{thresholdField()->text()};
    const ScreeningRunBase base = runBase(*this);
    if (!checkOrToast(checkB1(p, base)))
        return;
    sendRun(QStringLiteral("strategy/b1"), b1Body(p, base));
}

// --- Volume multiple ---------------------------------------------------------------------------------

VolumeMultipleScreeningPage::VolumeMultipleScreeningPage(QWidget* parent) : ScreeningPage(parent)
{
    setObjectName(QStringLiteral("VolumeMultipleScreeningPage"));
    m_panel = new QWidget;
    m_panel->setObjectName(QStringLiteral("VolumeMultipleParameters"));
    m_row = new QHBoxLayout(m_panel);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(8);
    // makeDaysField parents the field to m_panel and takes its label and hint from the current
    // period, so the panel has to exist first.
    m_days = makeDaysField(QStringLiteral("30"));
    m_row->addWidget(m_days);
    m_volCount = valueField(QStringLiteral("倍量数"), QStringLiteral("根"), 55, KeyboardType::Number, QStringLiteral("3"), m_panel);
    m_row->addWidget(m_volCount);
    m_volRatio = valueField(QStringLiteral("量比"), QStringLiteral("1.0"), 65, KeyboardType::Decimal, QStringLiteral("2.5"), m_panel);
    m_row->addWidget(m_volRatio);
    initialize(m_panel);
    listenDays();
    saveOnChange(this, volCountField(), BuiltinScreeningKeys::beiliangVolCount, m_restoring);
    saveOnChange(this, volRatioField(), BuiltinScreeningKeys::beiliangVolRatio, m_restoring);
}

IndicatorValueLabel* VolumeMultipleScreeningPage::makeDaysField(const QString& text)
{
    auto* f = valueField(periodCountLabel(period()), periodUnit(period()), 55, KeyboardType::Number, text, m_panel);
    f->setObjectName(QStringLiteral("VolumeMultipleDaysField"));
    return f;
}

void VolumeMultipleScreeningPage::listenDays()
{
    // The label is the context instead of the page, because this field is rebuilt on a period
    // change and its connection should go with it.
    saveOnChange(m_days, daysField(), BuiltinScreeningKeys::beiliangDays, m_restoring);
}

QLineEdit* VolumeMultipleScreeningPage::daysField() const
{
    return m_days->input();
}

QLineEdit* VolumeMultipleScreeningPage::volCountField() const
{
    return m_volCount->input();
}

QLineEdit* VolumeMultipleScreeningPage::volRatioField() const
{
    return m_volRatio->input();
}

void VolumeMultipleScreeningPage::setUpPage()
{
    m_restoring = true;
    restoreText(daysField(), BuiltinScreeningKeys::beiliangDays, false);
    restoreText(volCountField(), BuiltinScreeningKeys::beiliangVolCount, false);
    // The ratio may come back empty, unlike the two counts. A user who cleared it finds it blank
    // at the next start instead of at 2.5, while cleared days return to 30.
    restoreText(volRatioField(), BuiltinScreeningKeys::beiliangVolRatio, true);
    m_restoring = false;
}

void VolumeMultipleScreeningPage::screeningPeriodChanged()
{
    // The label and hint follow the period; the text stays as typed.
    const QString text = daysField()->text();
    // Focus is read before the swap, since the old input loses it once hidden; it is handed to the
    // new input at the end so that typing can go on.
    const bool focused = daysField()->hasFocus();
    IndicatorValueLabel* old = m_days;
    m_days = makeDaysField(text);
    // replaceWidget keeps the place in the row and returns the layout item of the old widget,
    // which the caller owns. Deleting that item does not delete the widget, hence the separate
    // deleteLater.
    delete m_row->replaceWidget(old, m_days);
    // Destruction waits for the event loop, so the old label is also hidden to leave the panel at
    // once.
    old->deleteLater();
    old->hide();
    // The new input has no listener yet; without this call, edits after a period change would no
    // longer be saved. The carried-over text was set before, so it causes no write.
    listenDays();
    if (focused)
        daysField()->setFocus();
}

VolumeMultipleParams VolumeMultipleScreeningPage::params() const
{
    // Filled by position with three texts of the same type: days, volume count, volume ratio. A
    // swapped order would still compile.
    return {daysField()->text(), volCountField()->text(), volRatioField()->text()};
}

void VolumeMultipleScreeningPage::run()
{
    const VolumeMultipleParams p = params();
    const ScreeningRunBase base = runBase(*this);
    if (!checkOrToast(checkVolumeMultiple(p, base)))
        return;
    sendRun(QStringLiteral("strategy/beiliang"), volumeMultipleBody(p, base));
}

// --- Wins ------------------------------------------------------------------------------------------

WinsScreeningPage::WinsScreeningPage(QWidget* parent) : ScreeningPage(parent)
{
    setObjectName(QStringLiteral("WinsScreeningPage"));
    m_focus = new TextInputFocusNode(QStringLiteral("WinsZxtHitValFocus"), this);
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("WinsParameters"));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    OperatorValueEditor::Options eo;
    // The editor works on the page's own notifier, so the operator it shows and the one run()
    // sends are the same value.
    eo.op = &m_op;
    eo.hint = QStringLiteral("数值");
    eo.width = 125;
    eo.height = 32;
    eo.focusNode = m_focus;
    eo.label = QStringLiteral("砖势");
    eo.onValueChanged = [this] {
        if (!m_restoring)
            writeStringPreference(BuiltinScreeningKeys::winsValue, brickValueField()->text());
    };
    eo.onOperatorChanged = [this](const QString& op) { changeOperator(op); };
    // Submitting the value starts a run, whereas plain edits are just saved.
    eo.onSubmitted = [this] { run(); };
    m_brick = new OperatorValueEditor(eo, panel);
    row->addWidget(m_brick);
    m_volRatio = valueField(QStringLiteral("量比"), QStringLiteral("1.0"), 65, KeyboardType::Decimal, QString(), panel);
    row->addWidget(m_volRatio);
    initialize(panel);
    saveOnChange(this, volRatioField(), BuiltinScreeningKeys::winsVolRatio, m_restoring);
}

WinsScreeningPage::~WinsScreeningPage() = default;

QLineEdit* WinsScreeningPage::brickValueField() const
{
    return m_brick->valueField();
}

QLineEdit* WinsScreeningPage::volRatioField() const
{
    return m_volRatio->input();
}

void WinsScreeningPage::setUpPage()
{
    m_restoring = true;
    restoreText(volRatioField(), BuiltinScreeningKeys::winsVolRatio, true);
    const std::optional<QString> op = readStringPreference(BuiltinScreeningKeys::winsOp);
    // A missing or empty stored operator becomes \">=\". This happens while m_restoring is set, so
    // a change reported back from the holder would be neither saved nor run.
    m_op.setValue(op && !op->isEmpty() ? *op : QStringLiteral(">="));
    restoreText(brickValueField(), BuiltinScreeningKeys::winsValue, true);
    m_restoring = false;
}

// Picking an operator saves it and runs at once. The run reads m_op and not the argument, so the
// holder must already carry the new operator when this is called.
void WinsScreeningPage::changeOperator(const QString& op)
{
    if (m_restoring)
        return;
    writeStringPreference(BuiltinScreeningKeys::winsOp, op);
    run();
}

void WinsScreeningPage::run()
{
    const ScreeningRunBase base = runBase(*this);
    // Only the base is checked here; the value and ratio texts go to winsBody as typed. The haptic
    // comes after the check, so a refused run gives no such feedback.
    if (!checkOrToast(checkPlainRun(base)))
        return;
    hapticMediumImpact();
    const WinsParams p{m_op.value(), brickValueField()->text(), volRatioField()->text()};
    sendRun(QStringLiteral("strategy/dsz"), winsBody(p, base));
}

// --- Signal tags -----------------------------------------------------------------------------------

SignalTagScreeningPage::SignalTagScreeningPage(QWidget* parent) : ScreeningPage(parent)
{
    setObjectName(QStringLiteral("SignalTagScreeningPage"));
    // This strategy has no parameters, so there is no panel to pass, nothing to save and no
    // setUpPage override.
    initialize(nullptr);
}

void SignalTagScreeningPage::run()
{
    const ScreeningRunBase base = runBase(*this);
    if (!checkOrToast(checkPlainRun(base)))
        return;
    sendRun(QStringLiteral("strategy/yidong"), signalTagBody(base));
}

} // namespace tavo
