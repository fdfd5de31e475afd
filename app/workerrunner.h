#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QThread;

// Runs one worker object on a QThread of its own. The worker is a QObject
// whose `start()` does the whole work and returns when it ends, and whose
// `stop()` may be called from any thread and makes that work end soon; a
// stop that comes before `start()` must hold (the worker keeps it).
//
// The runner owns both: the worker is deleted on its own thread as soon as
// its work returns, and the thread ends then. A stop may come at any moment
// (before the thread starts, while the work opens or runs, after it ended):
// it reaches the worker only while the worker exists, never while it is
// being deleted. The owner waits a bounded time for the end; a thread that
// outlasts the wait is left to end and delete itself on its own.
class WorkerRunner : public QObject
{
    Q_OBJECT

public:
    // Takes `worker` (no parent); `name` tells the worker apart in the log.
    template <typename Worker>
    WorkerRunner(Worker* worker, const QString& name, QObject* parent = nullptr)
        : WorkerRunner(worker, [worker] { worker->start(); }, [worker] { worker->stop(); }, name, parent)
    {
    }
    // Stops the worker and waits up to the default bound.
    ~WorkerRunner() override;

    // The default bound of the owner's wait: a worker sees a stop within one
    // short wait, this only guards the owner against the unforeseen.
    static constexpr int kStopWaitMs = 3000;

    // Starts the thread, which runs the worker's `start()`. Once only.
    void start();
    // Asks the worker to stop; any thread, any moment, any number of times.
    void requestStop();
    // Asks the worker to stop and waits at most `waitMs` for its thread to
    // end. True when it ended (or never started); false when it is left to
    // end on its own.
    bool stop(int waitMs = kStopWaitMs);
    // Calls `use` with the worker while it exists, under the lock that keeps
    // it from being deleted meanwhile; false when it is gone.
    bool withWorker(const std::function<void(QObject*)>& use);
    // True from start() until the worker has been deleted.
    bool isRunning() const;

signals:
    // The worker has been deleted and its thread ended (sent to the thread
    // the runner lives in).
    void finished();

private:
    struct Shared;
    WorkerRunner(QObject* worker, std::function<void()> run, std::function<void()> stopWorker,
                 const QString& name, QObject* parent);
    static void runOnThread(const std::shared_ptr<Shared>& shared);

    std::shared_ptr<Shared> m_shared;
    QThread* m_thread = nullptr;  // null once ended or left to end on its own
    bool m_started = false;
};
