/*
 * Routes print jobs by one shared choice, which setTarget() stores and defaultPrinter() and
 * preview() read afresh at each call. The PDF target gives a high-resolution printer writing to
 * the stored path; the system default gives the installed printer or the preview dialog.
 */
#include "platform/Printing.h"

#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

struct Choice {
    Printing::Target target = Printing::Target::SystemDefault;
    QString pdfPath;
};

Choice &choice()
{
    static Choice c;
    return c;
}

std::unique_ptr<QPrinter> pdfPrinter()
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(choice().pdfPath);
    return printer;
}

} // namespace

namespace Printing {

void setTarget(Target target, const QString &pdfPath)
{
    choice() = {target, pdfPath};
}

std::unique_ptr<QPrinter> defaultPrinter(QString &failure)
{
    switch (choice().target) {
    case Target::PdfFile:
        return pdfPrinter();
    case Target::NoPrinter:
        break;
    case Target::SystemDefault: {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (!info.isNull())
            return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
        break;
    }
    }
    // Reached for NoPrinter and for a system without a default printer; on success failure is left
    // untouched.
    failure = QStringLiteral("No default printer is installed.");
    return nullptr;
}

void preview(QWidget *parent, const std::function<void(QPrinter *)> &paint)
{
    switch (choice().target) {
    case Target::PdfFile:
        // The temporary printer is destroyed at the end of this statement, so paint must not keep
        // the pointer.
        paint(pdfPrinter().get());
        return;
    case Target::NoPrinter:
        return;
    case Target::SystemDefault:
        break;
    }
    QPrintPreviewDialog dialog(parent);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, paint);
    dialog.exec();
}

} // namespace Printing
