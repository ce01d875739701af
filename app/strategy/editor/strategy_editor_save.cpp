// The save, the settings the save stores and the trial run of the editor state (declared in
// strategy_editor_state.h).
#include "base/toast.h"
#include "net/api_client.h"
#include "platform/haptics.h"
#include "strategy/editor/strategy_editor_state.h"
#include "strategy/editor/strategy_save.h"
#include "strategy/model/formula_text.h"
#include "strategy/model/pending_backtest_setup.h"
#include "text/localization.h"

#include <QDate>
#include <QPointer>
#include <nlohmann/json.hpp>

namespace tavo {

namespace {

const QString kSaveLogTag = QStringLiteral("StrategyEditor");

QString noBuyRulesWarning()
{
    return QStringLiteral("请先添加至少 1 条买入/选股条件");
}

// A null root reads like an empty tree. FormulaTextError from the writer goes through to the
// caller.
QString trimmedFormulaOf(const LogicGroupPtr& root)
{
    return root ? root->toFormulaText().trimmed() : QString();
}

// The buy formula, or nothing when the formula writer refuses the tree.
std::optional<QString> buyFormulaOrRefused(const RuleTrees& trees)
{
    // Refused (nothing) and empty (no conditions) stay distinct: the pin and radar switches treat
    // them alike, but runTrialScan does not.
    try {
        return trimmedFormulaOf(trees.buy);
    } catch (const FormulaTextError&) {
        return std::nullopt;
    }
}

// Rethrowing is the way to reach what() from an exception_ptr. A null pointer, or something thrown
// that is no std::exception, gives "unknown".
QString exceptionText(std::exception_ptr error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("unknown");
}

// The exception's own text goes to the log; the user sees only the general message.
void reportSaveException(std::exception_ptr error)
{
    logErrorWithTag(QStringLiteral("保存策略发生异常: ") + exceptionText(error), kSaveLogTag);
    showErrorToast(localizeText(QStringLiteral("保存策略发生异常")));
}

} // namespace

// Checks run in order: name, rows, at least one condition, then the optional rule check with its
// confirmation; storeRecord follows once they pass. Each refusal on the way calls done with
// nothing, so a caller waiting on it can tidy up.
void EditorStateBase::save(SaveOptions options, SaveDone done)
{
    // The saving flag comes only after the checks and the confirmation: without this guard a
    // second click during the rule check could create the strategy twice. A closed editor (its
    // session ended) saves nothing.
    if (m_saveRunning || !m_open) {
        if (done)
            done(std::nullopt);
        return;
    }
    m_saveRunning = true;
    QPointer<EditorStateBase> self(this);
    // The flag is cleared before done runs, so done may start another save. done is called even
    // when the editor state no longer exists.
    auto finish = [self, done](std::optional<StrategyRecord> saved) {
        if (self)
            self->m_saveRunning = false;
        if (done)
            done(std::move(saved));
    };
    // Holds finish by reference, so it may be used only until save returns; the callbacks further
    // down copy finish instead.
    const auto refuse = [&finish](const QString& warning) {
        showWarningToast(localizeText(warning));
        finish(std::nullopt);
    };

    QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        // The default name is written into the editor's own field and announced, so the user sees
        // the name the strategy is saved under.
        if (!options.allowDefaultName)
            return refuse(QStringLiteral("请输入策略名称"));
        name = localizeText(QString::fromUtf8(kDefaultStrategyName));
        Q_EMIT changed();
        trimmed = name;
    }
    if (strategyNameTooLong(trimmed))
        return refuse(QStringLiteral("策略名称请精简在 50 个字以内（选股条件请在下方添加）"));

    RowErrors errors;
    const std::optional<RuleTreeFault> fault = validateRuleTrees(trees, &errors);
    // Replaced after every validation, also a successful one, so marks from an earlier attempt
    // disappear.
    rowErrors = std::move(errors);
    Q_EMIT changed();
    if (fault) {
        showWarningToast(fault->message);
        finish(std::nullopt);
        return;
    }

    QString buy;
    bool allEmpty = true;
    try {
        buy = trimmedFormulaOf(trees.buy);
        // The other three formulas are built only when the buy formula is empty. With only a stop
        // loss filled, allEmpty is false and the save goes on, unless the editor was opened from
        // screening, where the later test demands a buy rule.
        allEmpty = buy.isEmpty() && trimmedFormulaOf(trees.sell).isEmpty() && trimmedFormulaOf(trees.stopLoss).isEmpty()
                   && trimmedFormulaOf(trees.takeProfit).isEmpty();
    } catch (const FormulaTextError& e) {
        // Validation refuses such trees first; kept as a refusal all the same.
        showWarningToast(localizeText(e.message()));
        finish(std::nullopt);
        return;
    }
    if (allEmpty)
        return refuse(QStringLiteral("请至少添加 1 条买入/选股条件后再保存"));
    if (buy.isEmpty() && openedFromScreening)
        return refuse(QStringLiteral("选股策略请至少添加 1 条买入/选股条件"));

    if (!options.checkLogic) {
        storeRecord(options, finish);
        return;
    }
    const RuleRoots roots{trees.buy, trees.sell, trees.stopLoss, trees.takeProfit};
    // The state may be closed or destroyed while the answer is awaited, so both are tested again
    // here and after the confirmation. m_saveRunning stays set all this time, which keeps a second
    // save out.
    service.validateRules(roots, nullptr, [self, options, finish](QStringList warnings) {
        if (!self || !self->isOpen())
            return finish(std::nullopt);
        if (warnings.isEmpty())
            return self->storeRecord(options, finish);
        // Without a confirmation handler the warnings stop the save; they are not skipped.
        if (!self->confirmLogicWarnings)
            return finish(std::nullopt);
        // The handler has to call back with false as well when the user declines: until finish
        // runs, m_saveRunning stays set and further saves are turned away.
        self->confirmLogicWarnings(warnings, [self, options, finish](bool saveAnyway) {
            if (!saveAnyway || !self || !self->isOpen())
                return finish(std::nullopt);
            self->storeRecord(options, finish);
        });
    });
}

// Expects the checks of save to be done. The saving flag covers just this stage, from building the
// record to the answer, while m_saveRunning covers the whole save.
void EditorStateBase::storeRecord(const SaveOptions& options, std::function<void(std::optional<StrategyRecord>)> finish)
{
    QPointer<EditorStateBase> self(this);
    // An exception after the flag is set clears it, and nothing is returned.
    auto fail = [self, finish](std::exception_ptr error) {
        reportSaveException(error);
        // Clears the flag and signals only if it is still set, so a failure after the normal reset
        // causes no further signal.
        if (self && self->saving) {
            self->saving = false;
            if (self->isOpen())
                Q_EMIT self->changed();
        }
        finish(std::nullopt);
    };
    saving = true;
    Q_EMIT changed();
    StrategyRecord record;
    try {
        StrategySaveInput in;
        in.edited = m_strategy;
        in.strategyId = strategyId;
        in.name = name.trimmed();
        in.trees = trees;
        in.radarOn = radarOn;
        in.radarInterval = radarInterval;
        in.pinnedToHome = pinnedToHome;
        in.importedStockCodes = importedStockCodes;
        in.trading = {buyFee, sellFee, buyPercent, sellPercent, tpPercent, slPercent};
        in.recordFlags = recordFlags();
        record = buildSaveRecord(in);
    } catch (...) {
        fail(std::current_exception());
        return;
    }
    // Taken from the built record and not from the fields, so what buildSaveRecord settled on
    // counts as saved and is what the fields are set to after a success.
    const bool sentRadar = record.radarOn;
    const bool sentPinned = record.isPinnedToHome();
    // What the server gets counts as saved once it has answered, edits made meanwhile not.
    Json sent = editedValues();
    sent["radarOn"] = sentRadar;
    sent["pinnedToHome"] = sentPinned;
    const std::optional<QString> codes = importedStockCodes;
    const ImportedTradingSettings trading{buyFee, sellFee, buyPercent, sellPercent, tpPercent, slPercent};
    const bool canvas = layout() == EditorLayout::Canvas;
    // The set-up is kept as pending before the save goes out: a kill while the answer is on its
    // way leaves it to the next start, which stores it once the list shows the strategy.
    const QString setup = hasImportedStockCodes(codes) ? backtestSetupText(*codes, trading, QDateTime::currentDateTime()) : QString();
    if (!setup.isEmpty())
        holdPendingBacktestSetup(record, setup);
    // No context: a save that reached the server still keeps its set-up when the editor has closed.
    service.saveStrategy(record, nullptr, [self, options, sentRadar, sentPinned, sent, record, setup, canvas, finish,
                                           fail](std::optional<StrategyRecord> saved) {
        try {
            // A state can outlive its session: data is updated while the object exists, but
            // changed() is emitted only while it is open.
            const bool open = self && self->isOpen();
            if (!saved) {
                // After a failed save the radar switch returns to the value of the strategy as
                // opened, since the new one was not stored.
                if (open && self->radarOn != self->m_strategy.radarOn)
                    self->radarOn = self->m_strategy.radarOn;
                if (self)
                    self->saving = false;
                if (open)
                    Q_EMIT self->changed();
                finish(std::nullopt);
                return;
            }
            if (self) {
                // The next save then passes this sid to buildSaveRecord. It is taken over even if
                // the editor has closed in the meantime.
                self->strategyId = saved->sid;
                self->m_saved = sent;
            }
            // Switches flipped while the answer was on its way go back to what was sent: radar
            // turned on after a save that sent it off shows off again.
            if (open && (self->pinnedToHome != sentPinned || self->radarOn != sentRadar)) {
                self->pinnedToHome = sentPinned;
                self->radarOn = sentRadar;
                Q_EMIT self->changed();
            }
            if (!setup.isEmpty()) {
                const DbStatus written = storePendingBacktestSetup(record, saved->sid, setup);
                // The strategy itself is saved: the host still gets it.
                if (!written.ok())
                    logErrorWithTag(QStringLiteral("保存回测配置失败: ") + written.error(), kSaveLogTag);
            }
            // The form layout announces success even after it has closed; the canvas only while it
            // is open.
            if (options.announceSuccess && (!canvas || (self && self->isOpen())))
                showSuccessToast(localizeText(QStringLiteral("策略保存成功")));
            if (self) {
                self->saving = false;
                if (self->isOpen())
                    Q_EMIT self->changed();
            }
            finish(saved);
        } catch (...) {
            fail(std::current_exception());
        }
    }, options.skipRescan);
}

// Catches what a host's handler throws. These handlers run inside the save's callback, and an
// exception escaping there would make storeRecord report a completed save as failed.
void EditorStateBase::handOver(const SavedHandler& handler, const StrategyRecord& saved)
{
    if (!handler)
        return;
    try {
        handler(saved);
    } catch (...) {
        reportSaveException(std::current_exception());
    }
}

// Judges by the exit rows in the editor before any save. After the save, saveAndContinue decides
// with followUpIsBacktest, which also gets the saved buy formula.
bool EditorStateBase::secondSaveIsBacktest() const
{
    return !openedFromScreening && exitRowCount() >= 1;
}

void EditorStateBase::saveAndContinue(bool followUp)
{
    SaveOptions o;
    o.announceSuccess = true;
    o.checkLogic = true;
    // Only a canvas save with a follow-up skips the rescan; a form save and a plain canvas save do
    // not.
    o.skipRescan = layout() == EditorLayout::Canvas && followUp;
    QPointer<EditorStateBase> self(this);
    save(o, [self, followUp](std::optional<StrategyRecord> saved) {
        if (!saved || !self || !self->isOpen())
            return;
        if (!followUp)
            self->handOver(self->onSaved, *saved);
        else if (followUpIsBacktest(saved->buyExpr, self->openedFromScreening, self->exitRowCount()))
            self->handOver(self->onSavedAndBacktest, *saved);
        else
            self->handOver(self->onSavedAndScreen, *saved);
    });
}

void EditorStateBase::setPinned()
{
    pinnedToHome = true;
    Q_EMIT changed();
}

void EditorStateBase::clearPinned()
{
    pinnedToHome = false;
    Q_EMIT changed();
}

void EditorStateBase::togglePinToHome()
{
    hapticLightImpact();
    // Unpinning needs no rules. Pinning needs a readable, non-empty buy formula, and a refused
    // tree counts as having none.
    if (pinnedToHome)
        clearPinned();
    else if (!buyFormulaOrRefused(trees).value_or(QString()).isEmpty())
        setPinned();
    else
        showWarningToast(localizeText(noBuyRulesWarning()));
}

void EditorStateBase::toggleRadar()
{
    // The condition applies to switching on; radar can be switched off with an empty or refused
    // buy tree.
    if (!radarOn && buyFormulaOrRefused(trees).value_or(QString()).isEmpty()) {
        showWarningToast(localizeText(noBuyRulesWarning()));
        return;
    }
    radarOn = !radarOn;
    Q_EMIT changed();
}

void EditorStateBase::setRadarInterval(int minutes)
{
    if (minutes == radarInterval)
        return;
    radarInterval = minutes;
    Q_EMIT changed();
}

// Saves the strategy first, because the scan works on a stored sid, then keeps the result together
// with the buy formula it was made for.
void EditorStateBase::runTrialScan(bool force)
{
    if (layout() == EditorLayout::Form)
        hapticLightImpact();
    // A tree the formula writer refuses goes on to the save, whose validation names the row.
    const std::optional<QString> formula = buyFormulaOrRefused(trees);
    if (formula && formula->isEmpty()) {
        showWarningToast(localizeText(noBuyRulesWarning()));
        return;
    }
    // An unchanged buy formula shows the last result again without saving or scanning, even while
    // a save is running. No record goes with it, as nothing was saved. Edits to the other three
    // trees do not invalidate the result; force does a new run regardless.
    if (!force && formula && lastTrialResult && trialFormula && *trialFormula == *formula) {
        if (presentTrialResult)
            presentTrialResult(*lastTrialResult, std::nullopt);
        return;
    }
    // m_saveRunning covers the checks and the confirmation, during which saving is not yet set.
    if (trialRunning || saving || m_saveRunning)
        return;
    trialRunning = true;
    Q_EMIT changed();
    QPointer<EditorStateBase> self(this);
    // Each way out after this point must end here, otherwise trialRunning stays set and blocks
    // further runs.
    const auto endRun = [self] {
        if (!self)
            return;
        self->trialRunning = false;
        if (self->isOpen())
            Q_EMIT self->changed();
    };
    SaveOptions o;
    o.allowDefaultName = true;
    o.skipRescan = true;
    save(o, [self, formula, endRun](std::optional<StrategyRecord> saved) {
        if (!self || !saved || !self->isOpen())
            return endRun();
        self->handOver(self->onSaved, *saved);
        // The formula from the start of the run is used; the saved text stands in only when the
        // writer refused the tree at that time.
        const QString tried = formula.value_or(saved->buyExpr.trimmed());
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        // The scan answers after this callback has returned and its parameter is gone, so the
        // inner callback needs its own copy.
        const StrategyRecord record = *saved;
        self->service.scanMarket(today, QStringLiteral("101"), saved->sid, nullptr, [self, tried, record, endRun](std::optional<Json> result) {
            // A closed editor ends the run without a view.
            if (!self || !self->isOpen())
                return endRun();
            try {
                // Without a result, the last result and its formula stay as they were.
                if (result) {
                    self->lastTrialResult = *result;
                    self->trialFormula = tried;
                    Q_EMIT self->changed();
                    // Tested again because a receiver of changed() may have destroyed the state.
                    if (self && self->presentTrialResult)
                        self->presentTrialResult(*result, record);
                }
            } catch (...) {
                logErrorWithTag(QStringLiteral("策略试算发生异常: ") + exceptionText(std::current_exception()), kSaveLogTag);
            }
            // Placed after the try block, so the run also ends when presenting the result throws.
            endRun();
        });
    });
}

} // namespace tavo
