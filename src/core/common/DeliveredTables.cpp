/*
 * Sorts a data table into a State: codeTable and languageTable pair a path in the program folder
 * with its expected checksum, and stateOf judges that pair.
 */
#include "common/DeliveredTables.h"

#include "common/ExpectedChecksums.h"
#include "common/TextLoader.h"
#include "platform/Checksum.h"
#include "platform/ProgramFolder.h"

#include <QFileInfo>
#include <QStringList>

namespace DeliveredTables {

namespace {

State stateOf(const QString &path, const QString &expected)
{
    const QFileInfo info(path);
    if (!info.exists())
        return State::Missing;
    // Must come before the checksum: reading a FIFO could block for good.
    if (!info.isFile())
        return State::NotRegular;
    if (expected.isEmpty())
        return State::NotDelivered;
    return FileChecksum(path) == expected ? State::Delivered : State::Changed;
}

} // namespace

State codeTable()
{
    return stateOf(ProgramFolder::delivered(QStringLiteral("Codes.dbf")), ExpectedChecksums::codeTable());
}

State languageTable(const QString &language)
{
    // Tested before the name becomes part of a path, so "../x" is Missing without a look at the
    // disk.
    if (!isPlainTableName(language))
        return State::Missing;
    return stateOf(ProgramFolder::delivered(language + QStringLiteral(".dbf")), ExpectedChecksums::languageTable(language));
}

QString deliveredLanguages()
{
    const QStringList names{QStringLiteral("English"), QStringLiteral("German"), QStringLiteral("Italiano"),
                            QStringLiteral("French"), QStringLiteral("Czech")};
    return names.join(QStringLiteral(", ")) + QStringLiteral(" or Rumanian");
}

} // namespace DeliveredTables
