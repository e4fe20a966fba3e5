#include "obd/DTCTextSelectors.h"

namespace DTCTextSelectors {

const QStringList &languages()
{
    static const QStringList kList{"ENGLISH", "GERMAN", "FRENCH"};
    return kList;
}

const QStringList &manufacturers()
{
    static const QStringList kList{
        "GENERIC", "ACURA",    "BMW",   "CITROEN", "CORVETTE", "CHRYSLER",   "DODGE",  "FORD",
        "FIAT",    "GM",       "HONDA", "HYUNDAI", "INFINITI", "ISUZU",      "JEEP",   "KIA",
        "LANDROVER", "LEXUS",  "MAZDA", "MERCEDES", "MINI",    "MITSUBISHI", "NISSAN", "OPEL",
        "PEUGEOT", "SUBARU",   "TOYOTA", "VW"};
    return kList;
}

const QStringList &fuels()
{
    static const QStringList kList{"UNKNOWN", "GASOLINE", "DIESEL"};
    return kList;
}

QString languageKey(const QString &language)
{
    if (language == QLatin1String("German"))
        return QStringLiteral("GERMAN");
    if (language == QLatin1String("French"))
        return QStringLiteral("FRENCH");
    return QStringLiteral("ENGLISH");
}

} // namespace DTCTextSelectors
