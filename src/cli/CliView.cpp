#include "cli/CliView.h"

#include "obd/DecodeAnswer.h"

namespace Cli {

CliView::CliView()
{
    Views::installRoles(this);
}

CliView::~CliView()
{
    Views::removeRoles(this);
}

MessageBox::Answer CliView::messageDue(const MessageBox::Request &request)
{
    lastMessage = request.text;
    return Presenter::messageDue(request);
}

void CliView::vehicleIdFrame(bool first, const QString &characters)
{
    vin = (first ? QString() : vin) + characters;
}

void CliView::infoListFrame(InfoList list, bool first, const InfoFrame &bytes)
{
    if (list == InfoList::InUse)
        return;
    const bool calIds = list == InfoList::CalibrationIds;
    QStringList &items = calIds ? calibrationIds : cvns;
    QString &edit = calIds ? m_calIdEdit : m_cvnEdit;
    if (first) {
        items.clear();
        edit.clear();
    }
    // The item being built carries over to the next frame, as in the vehicle data page's lists.
    int counter = InfoItemCounter;
    items += (calIds ? calIdFrame : cvnFrame)(counter, edit, bytes);
    InfoItemCounter = qint16(counter);
}

void CliView::troubleCode(bool pending, int row, const QString &code)
{
    (pending ? pendingCodes : storedCodes).insert(row, code);
}

} // namespace Cli
