#pragma once
// Printing a PDF through the desktop's print dialog. The desktop one hands
// the PDF to the print helper (quorval-print), which shows the dialog
// (printer, pages, copies) and draws each chosen page; tests install one
// that records what it was given when no dialog is wanted.
//
// The dialog is a widget: it lives in the helper, so that the application
// is a QGuiApplication and loads no widget or print library.

#include "print/print_answer.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <chrono>
#include <memory>

class PrintService {
public:
    using Outcome = PrintAnswer; // Printed, Cancelled or Failed with why

    virtual ~PrintService() = default;

    // Prints the PDF file's bytes as a job named `jobName`. Throws nothing.
    virtual QCoro::Task<Outcome> print(const QByteArray& pdf, const QString& jobName) = 0;

    // The service of the run (the desktop one unless a test set another).
    static PrintService& instance();
    static void setInstance(std::unique_ptr<PrintService> service); // nullptr: the desktop one
};

// The PDF in a private temporary file, the helper started on it, its answer
// awaited without blocking the event loop.
class DesktopPrintService : public PrintService {
public:
    // The helper beside the running program, unless `helper` names another.
    explicit DesktopPrintService(QString helper = {});

    QCoro::Task<Outcome> print(const QByteArray& pdf, const QString& jobName) override;

    // A person choosing a printer takes a while: after this the helper is
    // taken for stuck, and ended.
    static constexpr std::chrono::hours kAnswerAtMost{1};
    // Its answer is one short line; more is no answer.
    static constexpr qsizetype kMaxAnswerBytes = 4096;

private:
    QString m_helper;
};
