#include "support/Golden.h"

#include <QFile>

namespace {
QString pathOf(const QString &name)
{
    return QStringLiteral(KELVARO_TEST_DATA "/") + name;
}
} // namespace

namespace Golden {

QByteArray read(const QString &name)
{
    QFile file(pathOf(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool matches(const QString &name, const QByteArray &actual)
{
    if (qEnvironmentVariableIsSet("KELVARO_UPDATE_GOLDEN")) {
        QFile file(pathOf(name));
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(actual) == actual.size();
    }
    return read(name) == actual;
}

} // namespace Golden
