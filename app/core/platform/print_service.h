#pragma once
// Printing a PDF through the desktop's print dialog. The desktop one shows
// the dialog (printer, pages, copies) and draws each chosen page of the PDF
// on the printer; tests install one that records what it was given, since
// no test can answer a dialog.
//
// The dialog is a widget: it needs the application object to be a
// QApplication (main makes it one). It is created only when asked for.

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <memory>

class QPdfDocument;
class QPrinter;

class PrintService {
public:
    struct Outcome {
        enum class Kind { Printed, Cancelled, Failed };
        Kind kind = Kind::Cancelled;
        QString message; // why it failed
    };

    virtual ~PrintService() = default;

    // Prints the PDF file's bytes as a job named `jobName`. Throws nothing.
    virtual QCoro::Task<Outcome> print(const QByteArray& pdf, const QString& jobName) = 0;

    // The service of the run (the desktop one unless a test set another).
    static PrintService& instance();
    static void setInstance(std::unique_ptr<PrintService> service); // nullptr: the desktop one
};

// QPrintDialog over a QPrinter; the pages rendered by Qt PDF.
class DesktopPrintService : public PrintService {
public:
    QCoro::Task<Outcome> print(const QByteArray& pdf, const QString& jobName) override;

    // What follows the dialog: pages [from, to] (1-based, within the
    // document) drawn on `printer`, each fitted to its printable area.
    // "" once drawn, else why not.
    static QString drawPages(QPdfDocument& document, QPrinter& printer, int from, int to);
};
