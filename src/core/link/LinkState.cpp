/*
 * Fills the serial-speed tables, reads settings texts and chip identifications, and keeps the
 * table of control-unit headers. ECUSearch decides whether RecordUnitHeader adds an entry or
 * refreshes entry ECUCount, and unitAddress supplies the key that tells one unit from another.
 * FillSpeedTables has to run before either speed table is read.
 */
#include "link/LinkState.h"

#include <QRegularExpression>
#include <QVersionNumber>

void FillSpeedTables()
{
    static const char *const speeds[] = {"9600", "38400", "56000", "57600", "115200",
                                         "128000", "230400", "256000", "500000"};
    static const char *const divisors[] = {"68", "47", "45", "23", "1F", "11", "10", "08"};
    BaudSettings[0] = QStringLiteral("9600,N,8,1");
    // Both tables share the index, so slot 4 pairs "115200,N,8,1" with divisor "23". Slot 0 gets
    // no divisor, hence the i - 1.
    for (int i = 1; i <= 8; ++i) {
        BrdDivisor[i] = QString::fromLatin1(divisors[i - 1]);
        BaudSettings[i] = QString::fromLatin1(speeds[i]) + QStringLiteral(",N,8,1");
    }
    BaudSettings[9] = QStringLiteral("38400,N,8,1");
}

int scaledTimeout(int ms)
{
    // The conversion cuts off the fraction; the lower bound keeps a tiny scale from giving a
    // time-out of 0.
    return qMax(1, int(ms * TimeoutScale));
}

QString speedOf(const QString &settings)
{
    // Cuts the six characters of ",N,8,1", so the text has to end in a part of that length.
    return settings.left(settings.size() - 6);
}

std::optional<bool> elm327FromVersion12(const QString &chipId)
{
    static const QRegularExpression re(QStringLiteral("^ELM327v(\\d+)\\.(\\d+)"));
    const QRegularExpressionMatch m = re.match(chipId);
    if (!m.hasMatch())
        return std::nullopt;
    // The parts compare as whole numbers: 1.10 counts as later than 1.2.
    return QVersionNumber(m.captured(1).toInt(), m.captured(2).toInt()) >= QVersionNumber(1, 2);
}

std::optional<QString> unitAddress(const QString &protocolClass, const QString &header1, const QString &header2,
                                   const QString &header3)
{
    if (protocolClass == QLatin1String("CAN11"))
        return header1 + header2;
    if (protocolClass == QLatin1String("NOCAN") || protocolClass == QLatin1String("CAN29"))
        return header3;
    return std::nullopt;
}

void RecordUnitHeader(QStringView header1View, QStringView header2View, QStringView header3View)
{
    if (!ECUSearch) {
        // Every line of a run carries the same header: it is stored only when it changed.
        const int slot = qBound(0, ECUCount, kMaxUnits);
        // Some clones write their hex digits in lower case: the fields are kept in upper case, as
        // the unit list names the units.
        auto store = [](QString &field, QStringView header) {
            if (field != header && field.compare(header, Qt::CaseInsensitive) != 0)
                field = header.toString().toUpper();
        };
        store(ECUHeader1[slot], header1View);
        store(ECUHeader2[slot], header2View);
        store(ECUHeader3[slot], header3View);
        return;
    }
    const QString header1 = header1View.toString().toUpper();
    const QString header2 = header2View.toString().toUpper();
    const QString header3 = header3View.toString().toUpper();
    // A unit answering with several lines, or a seventeenth unit, must not add or overwrite one.
    const std::optional<QString> address = unitAddress(ProtocolClass, header1, header2, header3);
    // Without the test of address, two empty results would compare equal and a unit of another
    // protocol class would pass for a known one.
    for (int k = 1; k <= qMin(ECUCount, kMaxUnits); ++k)
        if (address && unitAddress(ProtocolClass, ECUHeader1[k], ECUHeader2[k], ECUHeader3[k]) == address)
            return;
    if (ECUCount >= kMaxUnits)
        return;
    // Counted up first, because the units found by a search start at entry 1.
    ++ECUCount;
    ECUHeader1[ECUCount] = header1;
    ECUHeader2[ECUCount] = header2;
    ECUHeader3[ECUCount] = header3;
}

void FreezeFrameChosen(const QString &selection)
{
    // chosenFreezeFrame() cuts the digits out at position 7, so the text must keep its "Frame #"
    // prefix.
    FreezeFrameSelection = selection;
}
