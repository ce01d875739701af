#pragma once
// Response hook of the API client: learns the signed certificate fingerprints that the server
// announces in its answer headers, so the server can rotate certificates without a client update.
#include "net/api_interceptor.h"

namespace tavo {

class FingerprintHeaderInterceptor : public ApiInterceptor {
public:
    void onResponse(const std::shared_ptr<ApiAnswer>& answer, Next next) override;
};

} // namespace tavo
