/*
 * Carries strategy events from whoever posts them to the subscribed listeners through one Qt
 * signal on a shared object. Each listener is wrapped on subscription, so an exception it throws
 * ends in the log.
 */
#include "strategy/model/strategy_change_bus.h"

#include "platform/logger.h"

namespace tavo {

// Created on first use and not deleted, so it stays valid while other static objects are destroyed
// at exit.
StrategyChangeBus& StrategyChangeBus::instance()
{
    static StrategyChangeBus* bus = new StrategyChangeBus;
    return *bus;
}

void StrategyChangeBus::post(const StrategyChangeEvent& event)
{
    Q_EMIT strategyChanged(event);
}

QMetaObject::Connection StrategyChangeBus::subscribe(QObject* context, std::function<void(const StrategyChangeEvent&)> listener)
{
    // The direct connection runs listeners in the posting thread, before post returns; destroying
    // context disconnects them.
    return connect(this, &StrategyChangeBus::strategyChanged, context,
                   [listener = std::move(listener)](const StrategyChangeEvent& e) {
                       // One failing listener must not stop the others or turn a save into an error.
                       try {
                           listener(e);
                       } catch (const std::exception& ex) {
                           Log::error(QStringLiteral("StrategyChangeBus"), QString::fromUtf8(ex.what()));
                       } catch (...) {
                           Log::error(QStringLiteral("StrategyChangeBus"), QStringLiteral("listener failed"));
                       }
                   },
                   Qt::DirectConnection);
}

void emitStrategyEvent(const StrategyChangeEvent& event)
{
    StrategyChangeBus::instance().post(event);
}

} // namespace tavo
