/*
 * Keeps the open editors and at most one unsaved edit in a single static KeptEdits. track
 * registers each editor and connects to Session::ending once; sessionEnding then saves and closes,
 * and pendingFor hands out a copy at the next sign-in. Session::currentUser must still be set when
 * the signal arrives, otherwise the editors close and nothing is kept.
 */
#include "strategy/editor/kept_strategy_edit.h"

#include "store/session.h"
#include "strategy/editor/strategy_editor_state.h"

#include <QList>
#include <QPointer>

namespace tavo {

namespace {
struct KeptEdits {
    QList<QPointer<EditorStateBase>> editors; // oldest first
    std::optional<KeptStrategyEdit> kept;
    bool watching = false;
};

KeptEdits& keptEdits()
{
    static KeptEdits k;
    return k;
}

bool sameAccount(const UserInfo& a, const UserInfo& b)
{
    // Once either side has an id, ids alone decide: 5 against 0 is no match even with the same
    // phone. Phone and email count only when neither has one.
    if (a.id > 0 || b.id > 0)
        return a.id == b.id;
    return (!a.phone.isEmpty() && a.phone == b.phone) || (!a.email.isEmpty() && a.email == b.email);
}
} // namespace

QString KeptStrategyEdit::name() const
{
    const QString edited = JsonReader(edits).text("name").value_or(QString());
    return edited.isEmpty() ? strategy.name : edited;
}

void KeptStrategyEdits::track(EditorStateBase* state)
{
    KeptEdits& k = keptEdits();
    k.editors.removeAll(nullptr);
    k.editors.append(state);
    if (std::exchange(k.watching, true))
        return;
    QObject::connect(&Session::ending(), &ChangeNotifier::changed, &Session::ending(), [] { sessionEnding(); });
}

void KeptStrategyEdits::sessionEnding()
{
    KeptEdits& k = keptEdits();
    const std::optional<UserInfo>& user = Session::currentUser();
    bool kept = false;
    // Newest first, so the first unsaved editor found is the one last opened.
    for (auto it = k.editors.crbegin(); it != k.editors.crend(); ++it) {
        EditorStateBase* state = *it;
        if (!state || !state->isOpen())
            continue;
        if (user && !kept && state->hasUnsavedChanges()) {
            StrategyRecord strategy = state->strategy();
            strategy.sid = state->strategyId;
            k.kept = KeptStrategyEdit{*user, strategy, state->editedValues()};
            kept = true;
        }
        // Comes after the values are copied, and runs for older editors too.
        state->close();
    }
}

std::optional<KeptStrategyEdit> KeptStrategyEdits::pendingFor(const UserInfo& user)
{
    KeptEdits& k = keptEdits();
    if (k.kept && !sameAccount(k.kept->account, user))
        k.kept.reset();
    return k.kept;
}

void KeptStrategyEdits::drop()
{
    keptEdits().kept.reset();
}

} // namespace tavo
