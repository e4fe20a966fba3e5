/*
 * Keeps one discard function per key and runs them all on request.
 */
#include "platform/OneInstance.h"

#include <QCoreApplication>
#include <QHash>

namespace {
QHash<void *, std::function<void()>> &unloaders()
{
    static QHash<void *, std::function<void()>> all;
    return all;
}
} // namespace

namespace Forms {

void registerUnloader(void *key, std::function<void()> unloader)
{
    unloaders().insert(key, std::move(unloader));
}

void forgetUnloader(void *key)
{
    unloaders().remove(key);
}

void unloadAll()
{
    // A copy, because OneInstance's unload() removes its own entry during the loop.
    const auto all = unloaders().values();
    for (const auto &unload : all)
        unload();
    // Deletes now what deleteLater() only queued.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace Forms
