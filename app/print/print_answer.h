#pragma once
// What came of a print, as the print helper tells the application: its exit
// code and one line on standard output, both saying the same. A helper that
// says anything else (or crashes) gave no answer.
//
// Qt Core only: the application reads it without the helper's libraries.

#include <QByteArray>
#include <QString>
#include <optional>

struct PrintAnswer {
    enum class Kind { Printed, Cancelled, Failed };
    Kind kind = Kind::Cancelled;
    QString message; // why it failed

    int exitCode() const { return int(kind); }

    // "printed", "cancelled" or "failed <message>", on one line.
    QByteArray line() const
    {
        switch (kind) {
        case Kind::Printed:
            return "printed\n";
        case Kind::Cancelled:
            return "cancelled\n";
        case Kind::Failed:
            break;
        }
        QString oneLine = message;
        oneLine.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
        return "failed " + oneLine.toUtf8() + '\n';
    }

    // The answer in a helper's exit code and output; nullopt when they are
    // no answer (another code, another word, more than one line).
    static std::optional<PrintAnswer> read(int exitCode, const QByteArray& output)
    {
        if (!output.endsWith('\n') || output.count('\n') != 1)
            return std::nullopt;
        const QByteArray text = output.chopped(1);
        PrintAnswer answer;
        if (text == "printed") {
            answer.kind = Kind::Printed;
        } else if (text == "cancelled") {
            answer.kind = Kind::Cancelled;
        } else if (text.startsWith("failed ") && text.size() > 7) {
            answer.kind = Kind::Failed;
            answer.message = QString::fromUtf8(text.mid(7));
        } else {
            return std::nullopt;
        }
        if (answer.exitCode() != exitCode)
            return std::nullopt;
        return answer;
    }
};
