#pragma once
// Adopts a refreshed session token that the server hands out in "x-new-token".
#include "net/api_interceptor.h"

namespace tavo {

class TokenRefreshInterceptor : public ApiInterceptor {
public:
    void onResponse(const std::shared_ptr<ApiAnswer>& answer, Next next) override;
};

} // namespace tavo
