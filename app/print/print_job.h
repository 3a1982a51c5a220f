#pragma once
// The print helper's work: a PDF file, the desktop's print dialog (a widget,
// so under a QApplication), then the chosen pages drawn on the printer.

#include "print_answer.h"

#include <QString>
#include <QWindow>

class QPdfDocument;
class QPrinter;

namespace PrintJob {

// Prints the PDF at `pdfPath` as a job named `jobName`; the dialog is kept
// above the window `above` (0: none). Returns once the dialog is answered
// and the pages drawn; refuses a PDF that does not load or has no page
// before any dialog.
PrintAnswer run(const QString& pdfPath, const QString& jobName, WId above);

// What follows the dialog: pages [from, to] (1-based, within the document)
// drawn on `printer`, each fitted to its printable area. "" once drawn,
// else why not.
QString drawPages(QPdfDocument& document, QPrinter& printer, int from, int to);

} // namespace PrintJob
