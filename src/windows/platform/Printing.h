// Print jobs: the system's default printer and the print preview. Tests send the jobs to a PDF
// file instead, or act as if no printer were installed.
#pragma once

#include <QString>
#include <functional>
#include <memory>

class QPrinter;
class QWidget;

namespace Printing {

enum class Target { SystemDefault, PdfFile, NoPrinter };

// Where the following jobs go; pdfPath names the file of the PdfFile target.
void setTarget(Target target, const QString &pdfPath = QString());

// A printer for one job on the default printer; null, with failure saying why, when there is none.
std::unique_ptr<QPrinter> defaultPrinter(QString &failure);

// Shows the print preview of the document that paint draws on the printer it is given, modal;
// the user prints from there. With the PdfFile target the document is printed into the file at
// once; with NoPrinter nothing happens.
void preview(QWidget *parent, const std::function<void(QPrinter *)> &paint);

} // namespace Printing
