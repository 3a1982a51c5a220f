#pragma once
// A print service for tests: records what it is asked to print and answers
// as told, since no test can answer the desktop's print dialog.
// InstalledPrinter makes one the service of the run for its lifetime.

#include "core/platform/print_service.h"

#include <QList>
#include <memory>

class RecordingPrinter : public PrintService {
public:
    struct Job {
        QByteArray pdf;
        QString name;
    };
    struct State {
        QList<Job> jobs;
        Outcome answer{Outcome::Kind::Printed, {}};
    };
    explicit RecordingPrinter(std::shared_ptr<State> state) : m_state(std::move(state)) {}
    QCoro::Task<Outcome> print(const QByteArray& pdf, const QString& jobName) override
    {
        m_state->jobs.append({pdf, jobName});
        Outcome answer = m_state->answer;
        co_return answer;
    }

private:
    std::shared_ptr<State> m_state;
};

struct InstalledPrinter {
    std::shared_ptr<RecordingPrinter::State> state = std::make_shared<RecordingPrinter::State>();
    InstalledPrinter() { PrintService::setInstance(std::make_unique<RecordingPrinter>(state)); }
    ~InstalledPrinter() { PrintService::setInstance(nullptr); }
};
