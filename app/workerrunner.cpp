#include "app/workerrunner.h"

#include <QDebug>
#include <QThread>

#include <atomic>
#include <mutex>
#include <utility>

namespace {

// A thread whose whole run is one function: the worker's work, then its
// deletion. No event loop is needed; nothing is posted to the worker.
class RunnerThread : public QThread
{
public:
    explicit RunnerThread(std::function<void()> body) : m_body(std::move(body)) {}

protected:
    void run() override { m_body(); }

private:
    std::function<void()> m_body;
};

}  // namespace

// What the owner's thread and the worker's thread share; it outlives the
// runner when a thread is left to end on its own.
struct WorkerRunner::Shared
{
    // A standard mutex: ThreadSanitizer sees it (Qt's own is outside its view).
    std::mutex mutex;
    QObject* worker = nullptr;  // null once deleted; guarded by `mutex`
    bool stopRequested = false;  // guarded by `mutex`
    std::function<void()> run;
    std::function<void()> stopWorker;
    QString name;
    std::atomic<bool> running{false};
};

WorkerRunner::WorkerRunner(QObject* worker, std::function<void()> run, std::function<void()> stopWorker,
                           const QString& name, QObject* parent)
    : QObject(parent), m_shared(std::make_shared<Shared>())
{
    m_shared->worker = worker;
    m_shared->run = std::move(run);
    m_shared->stopWorker = std::move(stopWorker);
    m_shared->name = name;
}

WorkerRunner::~WorkerRunner()
{
    if (m_started) {
        stop();
        return;
    }
    // Never started: the worker is still this thread's.
    const std::lock_guard<std::mutex> lock(m_shared->mutex);
    delete m_shared->worker;
    m_shared->worker = nullptr;
}

void WorkerRunner::start()
{
    if (m_started || !m_shared->worker)
        return;
    m_started = true;
    std::shared_ptr<Shared> shared = m_shared;
    m_thread = new RunnerThread([shared] { runOnThread(shared); });
    m_thread->setObjectName(m_shared->name);
    m_shared->worker->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, this, &WorkerRunner::finished);
    m_shared->running = true;
    m_thread->start();
}

void WorkerRunner::runOnThread(const std::shared_ptr<Shared>& shared)
{
    bool stopped;
    {
        const std::lock_guard<std::mutex> lock(shared->mutex);
        stopped = shared->stopRequested;
    }
    // A stop after this point reaches the worker, which keeps it even when
    // it comes before its start() has begun.
    if (stopped)
        qDebug().noquote() << shared->name << "worker stopped before it began";
    else
        shared->run();
    QObject* worker;
    {
        const std::lock_guard<std::mutex> lock(shared->mutex);
        worker = shared->worker;
        shared->worker = nullptr;
    }
    delete worker;
    qDebug().noquote() << shared->name << "worker deleted";
    shared->running = false;
}

void WorkerRunner::requestStop()
{
    const std::lock_guard<std::mutex> lock(m_shared->mutex);
    m_shared->stopRequested = true;
    if (m_shared->worker)
        m_shared->stopWorker();
}

bool WorkerRunner::stop(int waitMs)
{
    requestStop();
    if (!m_thread)
        return true;
    if (m_thread->wait(static_cast<unsigned long>(qMax(0, waitMs)))) {
        delete m_thread;
        m_thread = nullptr;
        return true;
    }
    qWarning().noquote() << m_shared->name << "worker's thread still running after" << waitMs
                         << "ms, left to end on its own";
    // The thread deletes itself once it ends; it may have ended just now.
    disconnect(m_thread, nullptr, this, nullptr);
    connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
    if (m_thread->isFinished())
        m_thread->deleteLater();
    m_thread = nullptr;
    return false;
}

bool WorkerRunner::withWorker(const std::function<void(QObject*)>& use)
{
    const std::lock_guard<std::mutex> lock(m_shared->mutex);
    if (!m_shared->worker)
        return false;
    use(m_shared->worker);
    return true;
}

bool WorkerRunner::isRunning() const
{
    return m_shared->running;
}
