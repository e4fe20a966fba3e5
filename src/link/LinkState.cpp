/*
 * Fills the speed tables, where BrdDivisor[i] belongs to BaudSettings[i], and scales time-outs.
 */
#include "link/LinkState.h"

void FillSpeedTables()
{
    static const char *const speeds[] = {"9600", "38400", "56000", "57600", "115200",
                                         "128000", "230400", "256000", "500000"};
    static const char *const divisors[] = {"68", "47", "45", "23", "1F", "11", "10", "08"};
    BaudSettings[0] = QStringLiteral("9600,N,8,1");
    for (int i = 1; i <= 8; ++i) {
        // The divisor list lacks an entry for 9600, hence i - 1: "68" goes with 38400.
        BrdDivisor[i] = QString::fromLatin1(divisors[i - 1]);
        BaudSettings[i] = QString::fromLatin1(speeds[i]) + QStringLiteral(",N,8,1");
    }
    BaudSettings[9] = QStringLiteral("38400,N,8,1");
}

int scaledTimeout(int ms)
{
    // At least 1 ms, however small the scale.
    return qMax(1, int(ms * TimeoutScale));
}
