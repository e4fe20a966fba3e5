/*
 * Translates between positions in the shown language list and language table names; entryOf()
 * finds its entry by asking tableAt() about each position in turn.
 */
#include "tools/utilities/LanguageList.h"

#include <array>
#include <utility>

namespace LanguageList {

QStringList entries(const QStringList &rows)
{
    QStringList shown;
    for (const QString &row : rows) {
        if (row == QLatin1String("Reserved"))
            break;
        shown << row;
    }
    return shown;
}

std::optional<QString> tableAt(int position, int count)
{
    static const std::array<std::pair<int, const char *>, 6> tables = {
        {{0, "English"}, {1, "German"}, {2, "Italiano"}, {6, "French"}, {10, "Czech"}, {13, "Rumanian"}}};
    // The list length limits the fixed table: position 6 is French in a list of 7 entries, but
    // nothing in one of 6.
    if (position < 0 || position >= count)
        return std::nullopt;
    for (const auto &[at, name] : tables)
        if (at == position)
            return QString::fromLatin1(name);
    return std::nullopt;
}

QString entryOf(const QString &table, const QStringList &shown)
{
    // A position without a table gives an empty optional, which equals no name.
    for (int position = 0; position < shown.size(); ++position)
        if (tableAt(position, int(shown.size())) == table)
            return shown.at(position);
    return table;
}

} // namespace LanguageList
