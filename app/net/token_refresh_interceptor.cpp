#include "net/token_refresh_interceptor.h"

#include "store/session.h"

namespace tavo {

void TokenRefreshInterceptor::onResponse(const std::shared_ptr<ApiAnswer>& answer, Next next)
{
    const QString fresh = QString::fromUtf8(answer->header("x-new-token")).trimmed();
    // The same token again writes nothing.
    if (!fresh.isEmpty() && fresh != Session::token())
        Session::storeToken(fresh);
    next();
}

} // namespace tavo
