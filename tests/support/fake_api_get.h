#pragma once
// A scripted stand-in for the GET seam of the services: records every request and answers it
// at once from a handler, or holds it until the test answers.
#include "net/api_get.h"
#include "base/json_reader.h"

#include <QList>
#include <QPointer>
#include <functional>
#include <optional>

namespace tavo::test {

class FakeApiGet {
public:
    struct Answer {
        enum class Kind { Success, Failure, Hold } kind = Kind::Success;
        Json data;
        ApiError error;
        static Answer success(Json data) { return {Kind::Success, std::move(data), {}}; }
        static Answer failure(std::int64_t code, const QString& message)
        {
            ApiError e;
            e.code = code;
            e.message = message;
            return {Kind::Failure, nullptr, e};
        }
        static Answer hold() { return {Kind::Hold, nullptr, {}}; }
    };
    struct Call {
        ApiGetRequest request;
        QPointer<QObject> context;
        bool hadContext = false;
        ApiGetSuccess onSuccess;
        ApiGetFailure onError;
        bool answered = false;
        QString queryValue(const QString& name) const;
        bool hasQuery(const QString& name) const;
    };
    using Handler = std::function<Answer(const ApiGetRequest&)>;

    explicit FakeApiGet(Handler handler = {}) : m_handler(std::move(handler)) {}
    void setHandler(Handler handler) { m_handler = std::move(handler); }

    // The seam to hand to a service; it must not outlive this object.
    ApiGet get();

    QList<Call>& calls() { return m_calls; }
    int count(const QString& path = QString()) const;
    // Answers the held call number `index`.
    void succeed(int index, const Json& data);
    void fail(int index, std::int64_t code, const QString& message);

private:
    void answer(Call& call, const Answer& answer);
    Handler m_handler;
    QList<Call> m_calls;
};

} // namespace tavo::test
