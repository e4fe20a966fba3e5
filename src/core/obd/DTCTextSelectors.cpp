#include "obd/DTCTextSelectors.h"

namespace DTCTextSelectors {

namespace {

struct CodeLanguage
{
    const char *program; // the program's language, as the setting "Language" names it
    const char *key;
    // Its code texts are stored in Windows-1250: the languages of the @codepage line of
    // data/tables/Codes.tbl, which the two lists must keep naming alike.
    bool windows1250;
};

// In the order of the language selector's list.
constexpr CodeLanguage kLanguages[] = {
    {"English", "ENGLISH", false}, {"German", "GERMAN", false}, {"French", "FRENCH", false},
    {"Italiano", "ITALIANO", false}, {"Czech", "CZECH", true},  {"Rumanian", "RUMANIAN", true},
};

} // namespace

const QStringList &languages()
{
    static const QStringList kList = [] {
        QStringList keys;
        for (const CodeLanguage &l : kLanguages)
            keys << QString::fromLatin1(l.key);
        return keys;
    }();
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
    for (const CodeLanguage &l : kLanguages) {
        if (language == QLatin1String(l.program))
            return QString::fromLatin1(l.key);
    }
    return QString::fromLatin1(kLanguages[0].key);
}

bool textsInWindows1250(const QString &languageKey)
{
    for (const CodeLanguage &l : kLanguages) {
        if (languageKey == QLatin1String(l.key))
            return l.windows1250;
    }
    return false;
}

} // namespace DTCTextSelectors
