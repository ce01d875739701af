/*
 * Gives a service a function to call in place of a real GET and keeps a record of each call.
 * Answers, whether from the handler at once or from the test through succeed and fail, pass
 * through answer, which delivers at most one per call. The test names a held call by its index,
 * counted from 0 in order of arrival.
 */
#include "fake_api_get.h"

namespace tavo::test {

// The first match wins; a missing name and an empty value look alike here, and hasQuery tells them
// apart.
QString FakeApiGet::Call::queryValue(const QString& name) const
{
    for (const auto& [k, v] : request.query) {
        if (k == name)
            return v;
    }
    return {};
}

bool FakeApiGet::Call::hasQuery(const QString& name) const
{
    for (const auto& kv : request.query) {
        if (kv.first == name)
            return true;
    }
    return false;
}

ApiGet FakeApiGet::get()
{
    return [this](const ApiGetRequest& request, QObject* context, ApiGetSuccess onSuccess, ApiGetFailure onError) {
        m_calls.push_back(Call{request, context, context != nullptr, std::move(onSuccess), std::move(onError), false});
        // The call is recorded before the handler runs, so the handler can already count it.
        const Answer a = m_handler ? m_handler(request) : Answer::hold();
        if (a.kind != Answer::Kind::Hold)
            answer(m_calls.last(), a);
    };
}

int FakeApiGet::count(const QString& path) const
{
    int n = 0;
    for (const Call& c : m_calls)
        n += path.isEmpty() || c.request.path == path;
    return n;
}

void FakeApiGet::answer(Call& call, const Answer& a)
{
    if (call.answered)
        return;
    // Set before the callback, so answering again from inside it does nothing.
    call.answered = true;
    if (call.hadContext && !call.context)
        return; // like the API client: no callback after the requester is gone
    // Copies: the callback may issue further requests, which grow m_calls.
    const ApiGetSuccess onSuccess = call.onSuccess;
    const ApiGetFailure onError = call.onError;
    if (a.kind == Answer::Kind::Success) {
        if (onSuccess)
            onSuccess(a.data);
    } else if (onError) {
        onError(a.error);
    }
}

void FakeApiGet::succeed(int index, const Json& data) { answer(m_calls[index], Answer::success(data)); }

void FakeApiGet::fail(int index, std::int64_t code, const QString& message)
{
    answer(m_calls[index], Answer::failure(code, message));
}

} // namespace tavo::test
