// A home and settings store of the bench's own, set up before the application object exists, so a
// bench run never reads or clears the user's settings.
#pragma once

#include <QTemporaryDir>

class BenchHome
{
public:
    BenchHome();

private:
    QTemporaryDir m_home;
};
