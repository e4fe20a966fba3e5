#include "link/LinkState.h"

#include <QRegularExpression>
#include <QVersionNumber>

void FillSpeedTables()
{
    static const char *const speeds[] = {"9600", "38400", "56000", "57600", "115200",
                                         "128000", "230400", "256000", "500000"};
    static const char *const divisors[] = {"68", "47", "45", "23", "1F", "11", "10", "08"};
    BaudSettings[0] = QStringLiteral("9600,N,8,1");
    for (int i = 1; i <= 8; ++i) {
        BrdDivisor[i] = QString::fromLatin1(divisors[i - 1]);
        BaudSettings[i] = QString::fromLatin1(speeds[i]) + QStringLiteral(",N,8,1");
    }
    BaudSettings[9] = QStringLiteral("38400,N,8,1");
}

int scaledTimeout(int ms)
{
    return qMax(1, int(ms * TimeoutScale));
}

QString speedOf(const QString &settings)
{
    return settings.left(settings.size() - 6);
}

std::optional<bool> elm327FromVersion12(const QString &chipId)
{
    static const QRegularExpression re(QStringLiteral("^ELM327v(\\d+)\\.(\\d+)"));
    const QRegularExpressionMatch m = re.match(chipId);
    if (!m.hasMatch())
        return std::nullopt;
    return QVersionNumber(m.captured(1).toInt(), m.captured(2).toInt()) >= QVersionNumber(1, 2);
}
