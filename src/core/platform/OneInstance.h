// Objects made once, on first use, and discarded together: the windows (FirstUse) and the link
// register here, so that a test can discard all of them between cases and the next touch makes
// each afresh.
#pragma once

#include <QPointer>
#include <functional>

namespace Forms {
// Called on every creation so that tests can unload all windows and the link between cases.
void registerUnloader(void *key, std::function<void()> unloader);
void forgetUnloader(void *key);
void unloadAll();
} // namespace Forms

// A QObject class T deriving from OneInstance<T> is made by the first instance() call and
// discarded by unload() or Forms::unloadAll().
template <class T>
class OneInstance
{
public:
    static T &instance()
    {
        if (!s_instance) {
            T *t = new T();
            s_instance = t;
            Forms::registerUnloader(&s_instance, [] { unload(); });
        }
        return *s_instance;
    }
    static bool isLoaded() { return !s_instance.isNull(); }
    static void unload()
    {
        if (T *t = s_instance.data()) {
            s_instance.clear();
            Forms::forgetUnloader(&s_instance);
            t->deleteLater();
        }
    }

private:
    inline static QPointer<T> s_instance;
};
