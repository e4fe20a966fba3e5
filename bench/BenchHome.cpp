/*
 * Points HOME and XDG_CONFIG_HOME at a temporary directory, with Qt's offscreen platform unless
 * one is set.
 */
#include "BenchHome.h"

#include <QByteArray>
#include <QtGlobal>

BenchHome::BenchHome()
{
    qputenv("HOME", m_home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (m_home.path() + QStringLiteral("/.config")).toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}
