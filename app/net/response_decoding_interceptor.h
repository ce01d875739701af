#pragma once
// First hook of the chain: decodes each answer's raw bytes into a JSON value in a worker thread,
// so large answers never stall the window.
#include "net/api_interceptor.h"

#include <QObject>
#include <QPointer>

namespace tavo {

class ResponseDecodingInterceptor : public ApiInterceptor {
public:
    // Workers report back through the context's thread (the UI thread).
    explicit ResponseDecodingInterceptor(QObject* context) : m_context(context) {}
    void onResponse(const std::shared_ptr<ApiAnswer>& answer, Next next) override;

private:
    QPointer<QObject> m_context;
};

} // namespace tavo
