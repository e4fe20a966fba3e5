// "One instance, made on first use" for the program's windows, written once.
//
// A window class W derives from FirstUse<W> and has a Form_Load(). The first call of
// W::instance() creates the window hidden in the design font, runs its load and fits its
// captions (CaptionFit);
// later calls return it. unload() discards it, so the next touch loads it afresh (the window's
// load runs again); from then on it hears no more of WindowEvents, also while its discarding waits.
#pragma once

#include "platform/CaptionFit.h"
#include "platform/OneInstance.h"
#include "platform/WindowEvents.h"

#include <QPointer>
#include <QWidget>
#include <functional>

namespace Forms {
// The windows' design font: the platform's font at 8 points, the size the twips layout was drawn
// for. Made the application font once, before the first window is created.
constexpr double kDesignPoints = 8.0;
void useDesignFont();
} // namespace Forms

// Runs reset when the window w goes and no new one of its class has taken its place: a value
// the window keeps while it is loaded goes back to its initial state.
template <class W>
void resetWhenUnloaded(W *w, void (*reset)())
{
    QObject::connect(w, &QObject::destroyed, [reset] {
        if (!W::isLoaded())
            reset();
    });
}

template <class W>
class FirstUse
{
public:
    static W &instance()
    {
        if (!s_instance) {
            Forms::useDesignFont();
            W *w = new W();
            s_instance = w;
            Forms::registerUnloader(&s_instance, [] { unload(); });
            w->Form_Load();
            CaptionFit::fitCaptions(w);
        }
        return *s_instance;
    }
    static bool isLoaded() { return !s_instance.isNull(); }
    static void unload()
    {
        if (W *w = s_instance.data()) {
            s_instance.clear();
            Forms::forgetUnloader(&s_instance);
            QObject::disconnect(&WindowEvents::instance(), nullptr, w, nullptr);
            w->discard();
        }
    }

protected:
    // Default discarding; windows living in a container (an MDI child) override it.
    void discard() { static_cast<W *>(this)->deleteLater(); }

private:
    inline static QPointer<W> s_instance;
};
