/*
 * Runs market scans for a strategy picked from the user's own list and keeps list, selection,
 * header and result in step. Start-up, navigation requests, strategy changes and editor saves lead
 * to loadStrategies, whose reply picks the selection in applyLoaded and decides whether to scan;
 * picking a listed strategy scans directly. The selection is set through setSelected, which also
 * publishes its sid. Replies and callbacks that can arrive late hold a QPointer to the page, and
 * scan answers also carry a run generation.
 */
#include "screening/ui/custom_screening_page.h"

#include "base/toast.h"
#include "platform/clock.h"
#include "platform/haptics.h"
#include "screening/ui/custom_strategy_editor_dialog.h"
#include "screening/ui/custom_strategy_header.h"
#include "screening/custom_strategy_choice.h"
#include "strategy/model/pin_to_home.h"
#include "text/localization.h"

#include <nlohmann/json.hpp>

namespace tavo {

CustomScreeningPage::CustomScreeningPage(QWidget* parent) : ScreeningPage(parent)
{
    setObjectName(QStringLiteral("CustomScreeningPage"));
    CustomStrategyHeader::Callbacks cb;
    cb.edit = [this] {
        hapticLightImpact();
        // With nothing selected the optional is empty, and the editor opens on a new record
        // instead.
        openStrategyEditor(m_selected);
    };
    cb.pin = [this] { togglePin(); };
    cb.backtest = [this] { goToBacktest(); };
    cb.create = [this] {
        hapticLightImpact();
        // A strategy created from the header is not pinned to home; one created through a
        // navigation request is, as that path passes true.
        openStrategyEditor(std::nullopt, false);
    };
    m_header = new CustomStrategyHeader(std::move(cb));
    initialize(m_header);
    StrategyChangeBus::instance().subscribe(this, [this](const StrategyChangeEvent& e) { onStrategyChanged(e); });
    connect(&NavigationRequestBus::instance(), &NavigationRequestBus::requested, this,
            [this](const NavigationRequest& r) { onNavigationRequest(r); });
}

CustomScreeningPage::~CustomScreeningPage()
{
    // The dialog is closed before the page goes, and the shared sid returns to 0 so that its
    // readers do not keep a strategy no page is showing.
    if (m_dialog)
        m_dialog->closeNow();
    shownCustomStrategy().setValue(0);
}

// Keeps the shared sid equal to the selection, with 0 for none. Assigning m_selected directly
// would break that.
void CustomScreeningPage::setSelected(std::optional<StrategyRecord> strategy)
{
    m_selected = std::move(strategy);
    shownCustomStrategy().setValue(m_selected ? m_selected->sid : 0);
}

QString CustomScreeningPage::strategyKey() const
{
    return m_selected ? m_selected->name : QStringLiteral("自定义");
}

StrategyRecord CustomScreeningPage::newStrategyRecord(bool pinNew)
{
    StrategyRecord r; // sid 0, empty texts, "1d", type 1
    if (pinNew)
        r = r.withUiMeta(Json{{"pinnedToHome", true}});
    return r;
}

// The pointer leads into m_strategies and is good only until that list changes, so callers copy
// the record before anything that may reload.
const StrategyRecord* CustomScreeningPage::listed(std::int64_t sid) const
{
    for (const StrategyRecord& s : m_strategies)
        if (s.sid == sid)
            return &s;
    return nullptr;
}

void CustomScreeningPage::updateHeader()
{
    CustomStrategyHeader::State s;
    s.loading = m_loadingStrategies;
    s.hasStrategies = !m_strategies.isEmpty();
    s.current = m_selected;
    m_header->setState(s);
}

void CustomScreeningPage::afterNextFrame(std::function<void()> fn)
{
    QPointer<CustomScreeningPage> self(this);
    Clock::instance().singleShot(0, this, [self, fn = std::move(fn)] {
        if (self)
            fn();
    });
}

// --- Start-up and requests -------------------------------------------------------------------------

void CustomScreeningPage::setUpPage()
{
    const std::optional<NavigationRequest> request = NavigationRequestBus::instance().take(kTarget);
    // Kept because the same request may still arrive as a broadcast; onNavigationRequest compares
    // against it and would otherwise act twice.
    m_takenAtStartUp = request;
    const QString tab = request ? request->tab.value_or(QString()) : QString();
    if (request && tab == QLatin1String("create")) {
        loadStrategies();
        // The editor waits for the event loop, so the page can finish its start-up before a dialog
        // opens over it.
        afterNextFrame([this] { openStrategyEditor(std::nullopt, true); });
    } else if (request && request->sid && *request->sid >= 1) {
        LoadOptions o;
        o.select = request->sid;
        o.openEditorAfter = tab == QLatin1String("edit");
        loadStrategies(o);
    } else {
        loadStrategies();
    }
}

void CustomScreeningPage::onNavigationRequest(const NavigationRequest& request)
{
    if (request.target.value_or(QString()) != kTarget)
        return;
    // The broadcast of the request the start-up step already took, or one past its time.
    const auto same = [&request](const NavigationRequest& r) {
        // Creation time, sid and tab together identify a request, so a later request for the same
        // strategy still counts as new.
        return r.createdAtMs == request.createdAtMs && r.sid == request.sid && r.tab == request.tab;
    };
    if ((m_takenAtStartUp && same(*m_takenAtStartUp)) ||
        Clock::instance().nowMs() - request.createdAtMs > NavigationRequestBus::kMaxAgeMs)
        return;
    // Taken here, so that a later start-up step does not see it again.
    NavigationRequestBus::instance().take(kTarget);
    const QString tab = request.tab.value_or(QString());
    if (tab == QLatin1String("create")) {
        afterNextFrame([this] { openStrategyEditor(std::nullopt, true); });
        return;
    }
    if (!request.sid || *request.sid < 1)
        return;
    const bool edit = tab == QLatin1String("edit");
    if (const StrategyRecord* found = listed(*request.sid)) {
        // Copied because selecting starts a scan and the deferred editor call runs later, when the
        // list entry may be gone.
        const StrategyRecord strategy = *found;
        selectStrategy(strategy);
        if (edit)
            afterNextFrame([this, strategy] { openStrategyEditor(strategy); });
        return;
    }
    // A sid that is not in the list may belong to a strategy added since the last load, so the
    // list is fetched again with that sid to select.
    LoadOptions o;
    o.select = request.sid;
    o.openEditorAfter = edit;
    loadStrategies(o);
}

// --- Loading ---------------------------------------------------------------------------------------

void CustomScreeningPage::loadStrategies(const LoadOptions& options)
{
    // Taken before the request, so the reply can tell whether the reload changed the selection. It
    // travels with the callback and is not read again later.
    const std::optional<std::int64_t> previous = m_selected ? std::optional(m_selected->sid) : std::nullopt;
    // The loading state is shown only when there is nothing to list; a reload leaves the present
    // strategies in view.
    if (m_strategies.isEmpty()) {
        m_loadingStrategies = true;
        updateHeader();
    }
    QPointer<CustomScreeningPage> self(this);
    m_service.fetchStrategies(this, [self, options, previous](QList<StrategyRecord> fetched) {
        if (self)
            self->applyLoaded(fetched, options, previous);
    });
}


void CustomScreeningPage::applyLoaded(const QList<StrategyRecord>& fetched, const LoadOptions& options,
                                      std::optional<std::int64_t> previous)
{
    // Strategies with a blank buy expression are left out, so they can be neither listed nor
    // selected on this page.
    m_strategies.clear();
    for (const StrategyRecord& s : fetched)
        if (!s.buyExpr.trimmed().isEmpty())
            m_strategies.append(s);
    m_loadingStrategies = false;
    const StrategyRecord* chosen = nullptr;
    // A requested sid takes precedence over the stored one and is stored only if found. With
    // strategies 3 and 5 listed and 5 stored, a request for 7 finds nothing, falls back to the
    // first entry, 3, and leaves 5 stored.
    if (options.select && *options.select >= 1) {
        chosen = listed(*options.select);
        if (chosen)
            storeCustomStrategySid(*options.select);
    } else if (const std::optional<std::int64_t> stored = storedCustomStrategySid()) {
        chosen = listed(*stored);
    }
    if (!chosen && !m_strategies.isEmpty())
        chosen = &m_strategies.first();
    // Copies the record out of the list, so the selection survives the next clearing of
    // m_strategies.
    setSelected(chosen ? std::optional(*chosen) : std::nullopt);
    updateHeader();
    rebuild();

    if (options.openEditorAfter && m_selected)
        openEditorForSelected();
    if (m_selected && m_selected->sid >= 1) {
        // Hits are kept when no rescan is asked for, the selection is the one from before the load
        // and a result exists. If any of these fails, a scan runs, unless skipScan forbids it
        // outright.
        if (options.skipScan || (!options.rescan && previous == m_selected->sid && result().has_value()))
            return;
        runScan();
    } else if (!m_selected) {
        clearResult();
    }
}

void CustomScreeningPage::selectStrategy(const StrategyRecord& strategy)
{
    // Compared by sid alone, so picking the current strategy again neither drops its hits nor
    // scans again.
    if (m_selected && m_selected->sid == strategy.sid)
        return;
    setSelected(strategy);
    // The old hits belong to the previous strategy and go before the new scan starts, so they are
    // not shown under the new name while it runs.
    dropResult(true);
    updateHeader();
    storeCustomStrategySid(strategy.sid);
    runScan();
}

// --- The scan --------------------------------------------------------------------------------------

void CustomScreeningPage::runScan()
{
    if (!m_selected || m_selected->sid < 1) {
        showWarningToast(localizeText(QStringLiteral("请先选择一个有效的自定义策略")));
        return;
    }
    if (!baseDate().isValid()) {
        showErrorToast(localizeText(QStringLiteral("请选择日期")));
        return;
    }
    const QString date = baseDate().toString(QStringLiteral("yyyy-MM-dd"));
    // Taken after the checks, so a refused scan does not disturb a run already under way. The
    // number goes into the callback and ties the answer to this run.
    const int generation = beginRun();
    QPointer<CustomScreeningPage> self(this);
    m_service.scanMarket(
        date, period(), m_selected->sid, this,
        [self, generation](std::optional<Json> data) {
            if (self)
                self->applyScan(generation, data);
        },
        scope());
}

void CustomScreeningPage::applyScan(int generation, const std::optional<Json>& data)
{
    // An answer from an overtaken run leaves before finishRun, so it can neither replace newer
    // hits nor end the run that is still waiting.
    if (!isCurrentRun(generation))
        return;
    // A failed request and an unreadable answer alike leave no hits.
    std::optional<ScreeningResult> parsed = data ? readAnswer(*data) : std::nullopt;
    if (parsed)
        acceptResult(std::move(*parsed));
    else
        dropResult();
    finishRun(generation);
}

// --- Strategy changes ------------------------------------------------------------------------------

void CustomScreeningPage::onStrategyChanged(const StrategyChangeEvent& event)
{
    // Turns a change into load options while m_selected still holds the old record, which the
    // comparison of buy expressions needs.
    const std::optional<std::int64_t> current = m_selected ? std::optional(m_selected->sid) : std::nullopt;
    const bool isCurrent = event.strategy && current == event.strategy->sid;
    LoadOptions o;
    // A created strategy becomes the selection, as does the changed one if it is current or
    // nothing is selected; otherwise the selection stays. If the chosen sid is no longer listed
    // after the load, applyLoaded falls back to the first strategy.
    if (event.strategy && (event.type == StrategyChangeType::Created || !current || isCurrent))
        o.select = event.strategy->sid;
    else
        o.select = current;
    // An update asks for a rescan only when it changes the current strategy's buy expression:
    // renaming it, or editing another one, keeps the hits. isCurrent is tested first and implies
    // that both the event's strategy and m_selected exist.
    if (event.skipRescan)
        o.rescan = false;
    else if (event.type == StrategyChangeType::Updated)
        o.rescan = isCurrent && event.strategy->buyExpr != m_selected->buyExpr;
    else
        o.rescan = true;
    // Stronger than rescan = false, which still allows a scan when the selection changes or there
    // is no result yet.
    o.skipScan = event.skipRescan;
    loadStrategies(o);
}

// --- Editor, pin, backtest -------------------------------------------------------------------------

void CustomScreeningPage::openStrategyEditor(const std::optional<StrategyRecord>& strategy, bool pinNew)
{
    StrategyEditorViewConfig c;
    c.strategy = strategy ? *strategy : newStrategyRecord(pinNew);
    c.openedFromScreening = true;
    QPointer<CustomScreeningPage> self(this);
    // A plain save keeps the dialog open; the bus event of the save refreshes the list.
    c.onSaved = [](const StrategyRecord&) {};
    c.onSavedAndScreen = [self](const StrategyRecord& saved) {
        if (!self)
            return;
        // The dialog closes first, then the reload selects the saved strategy; applyLoaded starts
        // the scan once the fresh list is in.
        self->closeEditorDialog();
        LoadOptions o;
        o.select = saved.sid;
        self->loadStrategies(o);
    };
    c.onSavedAndBacktest = [self](const StrategyRecord& saved) {
        if (!self)
            return;
        self->closeEditorDialog();
        self->postBacktest(saved.sid);
    };
    // One editor at a time: a dialog still open is closed before m_dialog is pointed at the new
    // one.
    if (m_dialog)
        m_dialog->closeNow();
    auto* dialog = new CustomStrategyEditorDialog(this, std::move(c));
    m_dialog = dialog;
    dialog->present();
}

void CustomScreeningPage::openEditorForSelected()
{
    afterNextFrame([this] {
        // The selection is looked up again when the deferred call runs, since it may have changed
        // or gone in the meantime.
        if (m_selected)
            openStrategyEditor(m_selected);
    });
}

void CustomScreeningPage::closeEditorDialog()
{
    // A dialog already on its way out is left alone, so it is not closed a second time with
    // another result.
    if (m_dialog && !m_dialog->isClosing())
        m_dialog->closeWithResult(QDialog::Accepted);
}

void CustomScreeningPage::togglePin()
{
    if (!m_selected)
        return;
    QPointer<CustomScreeningPage> self(this);
    togglePinToHome(m_service, *m_selected, this, [self](std::optional<StrategyRecord> saved) {
        // No saved record means the pin did not change, and selection and header stay as they are.
        if (!self || !saved)
            return;
        self->setSelected(*saved);
        // The listed copy is replaced along with the selection; otherwise a later pick from the
        // list would bring back the old pin state.
        for (StrategyRecord& s : self->m_strategies)
            if (s.sid == saved->sid)
                s = *saved;
        self->updateHeader();
    });
}

void CustomScreeningPage::goToBacktest()
{
    if (m_selected)
        postBacktest(m_selected->sid);
}

void CustomScreeningPage::postBacktest(std::int64_t sid)
{
    hapticLightImpact();
    // The stock on show goes along with the strategy. Its name comes from the loader, or from the
    // shown hit with the same code when the loader has none; with no code shown, both texts are
    // empty and just the sid matters.
    const QString code = loader().shownCode().value_or(QString());
    QString name = code.isEmpty() ? QString() : loader().name().value_or(QString());
    if (!code.isEmpty() && name.isEmpty())
        for (const ScreeningHit& h : shownHits())
            if (h.code == code)
                name = h.name;
    NavigationRequestBus::instance().post(NavigationRequest::make(QStringLiteral("backtest"), code, name, std::nullopt, sid));
}

} // namespace tavo
