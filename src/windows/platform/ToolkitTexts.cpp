#include "platform/ToolkitTexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QString>
#include <QTranslator>
#include <array>
#include <memory>
#include <utility>

namespace ToolkitTexts {

namespace {

// The language tables and the languages of the toolkit's translations.
constexpr std::array<std::pair<const char *, const char *>, 5> kLocales = {
    {{"German", "de"}, {"Italiano", "it"}, {"French", "fr"}, {"Czech", "cs"}, {"Rumanian", "ro"}}};

std::unique_ptr<QTranslator> &installed()
{
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

} // namespace

void useLanguage(const QString &languageTable)
{
    if (std::unique_ptr<QTranslator> &previous = installed()) {
        QCoreApplication::removeTranslator(previous.get());
        previous.reset();
    }
    for (const auto &[table, locale] : kLocales) {
        if (languageTable != QLatin1String(table))
            continue;
        auto translator = std::make_unique<QTranslator>();
        if (translator->load(QStringLiteral("qtbase_") + QLatin1String(locale),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QCoreApplication::installTranslator(translator.get());
            installed() = std::move(translator);
        }
        return;
    }
}

} // namespace ToolkitTexts
