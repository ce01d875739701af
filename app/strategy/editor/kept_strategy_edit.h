#pragma once
// Unsaved edits that outlive the end of a session. When a session ends (a sign-out, or a session
// the server no longer knows), the editor last opened that holds unsaved changes leaves them
// here, in memory only, for the next sign-in of the same account: the strategy as the editor had
// it and the editor's values over it. Another account signing in drops them. Every editor closes
// with the session.
#include "base/json_reader.h"
#include "store/user_info.h"
#include "strategy/model/strategy_record.h"

#include <optional>

namespace tavo {

class EditorStateBase;

struct KeptStrategyEdit {
    UserInfo account;
    StrategyRecord strategy; // as the editor had it loaded (sid 0: never saved)
    Json edits;              // EditorStateBase::editedValues
    // The name the edits give the strategy, else the strategy's own.
    QString name() const;
};

class KeptStrategyEdits {
public:
    // Every editor state calls this once it exists; the first call starts watching the session.
    static void track(EditorStateBase* state);
    // The kept edit when `user` is the account it belongs to; kept edits of another account are
    // dropped. Stays kept until take or drop.
    static std::optional<KeptStrategyEdit> pendingFor(const UserInfo& user);
    static void drop();
    // The session ends: the unsaved edits of the editor last opened are kept, and every editor
    // closes, so that no save of it goes on without the session (called on Session::ending).
    static void sessionEnding();
};

} // namespace tavo
