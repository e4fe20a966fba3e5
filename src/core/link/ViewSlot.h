// One role's observer: the installed one, else the silent default.
#pragma once

template <class Role>
struct ViewSlot
{
    Role fallback;
    Role *installed = nullptr;
    Role &get() { return installed ? *installed : fallback; }
    void remove(Role *view)
    {
        if (installed == view)
            installed = nullptr;
    }
};
