// A worker on its own thread: a stop at each moment of its life ends it, the
// owner's wait is bounded, the worker and its thread end on every path, and
// a stop never reaches a worker that is being deleted.
#include <QElapsedTimer>
#include <QPointer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>

#include "app/workerrunner.h"

namespace {

// What a worker did, kept apart from the worker so that it can be read after
// the worker was deleted.
struct Record
{
    std::atomic<bool> startCalled{false};
    std::atomic<bool> opened{false};
    std::atomic<int> stopCalls{0};
    std::atomic<int> deleted{0};
    QSemaphore openingEntered;
    QSemaphore running;
    QSemaphore releaseStubborn;  // a stubborn worker ends only once given this
    std::atomic<bool> deletedWhileStopping{false};
};

// Keeps a stop that comes before its start, as every worker must. Its work
// opens (a wait that looks at the stop every millisecond, up to `openMs`),
// then runs until stopped, or for `runMs` when that is set.
class FakeWorker : public QObject
{
    Q_OBJECT

public:
    FakeWorker(std::shared_ptr<Record> record, int openMs, int runMs, bool stubborn = false)
        : m_record(std::move(record)), m_openMs(openMs), m_runMs(runMs), m_stubborn(stubborn)
    {
    }
    ~FakeWorker() override { ++m_record->deleted; }

public slots:
    void start()
    {
        m_record->startCalled = true;
        int notStarted = 0;
        m_state.compare_exchange_strong(notStarted, 1);
        if (m_stubborn) {
            m_record->releaseStubborn.acquire();
            return;
        }
        m_record->openingEntered.release();
        QElapsedTimer clock;
        clock.start();
        while (m_state == 1 && clock.elapsed() < m_openMs)
            QThread::usleep(200);
        if (m_state != 1)
            return;
        m_record->opened = true;
        m_record->running.release();
        clock.restart();
        while (m_state == 1 && (m_runMs < 0 || clock.elapsed() < m_runMs))
            QThread::usleep(200);
    }
    void stop()
    {
        m_state = 2;
        ++m_record->stopCalls;
    }

private:
    std::shared_ptr<Record> m_record;
    std::atomic<int> m_state{0};  // not started, running, stopped
    int m_openMs;
    int m_runMs;
    bool m_stubborn;
};

const int kBoundMs = 5000;  // generous: the machine may be busy
const int kForever = -1;

}  // namespace

class TestWorkerRunner : public QObject
{
    Q_OBJECT

private slots:
    void stopAtEachMoment_data();
    void stopAtEachMoment();
    void boundedWaitLeavesAStubbornWorkerToEndOnItsOwn();
    void unstartedWorkerIsDeletedWithItsRunner();
    void stopRacingTheWorkersOwnEnd();
    void workerIsNotDeletedWhileItsStopRuns();
};

void TestWorkerRunner::stopAtEachMoment_data()
{
    QTest::addColumn<QString>("moment");
    // Whether the worker's start() ran: 0 no, 1 yes, -1 either (a race).
    QTest::addColumn<int>("workBegins");
    QTest::newRow("before the thread starts") << "before" << 0;
    QTest::newRow("as the thread starts") << "at start" << -1;
    QTest::newRow("while opening") << "opening" << 1;
    QTest::newRow("while running") << "running" << 1;
    QTest::newRow("after its end") << "after" << 1;
}

void TestWorkerRunner::stopAtEachMoment()
{
    QFETCH(QString, moment);
    QFETCH(int, workBegins);
    auto record = std::make_shared<Record>();
    const int openMs = moment == "opening" ? 60000 : 0;
    const int runMs = moment == "after" ? 0 : kForever;
    WorkerRunner runner(new FakeWorker(record, openMs, runMs), QStringLiteral("fake"));
    QSignalSpy finished(&runner, &WorkerRunner::finished);

    if (moment == "before")
        runner.requestStop();
    runner.start();
    QVERIFY(runner.isRunning() || moment == "before" || moment == "after");
    if (moment == "opening")
        QVERIFY(record->openingEntered.tryAcquire(1, kBoundMs));
    if (moment == "running")
        QVERIFY(record->running.tryAcquire(1, kBoundMs));
    if (moment == "after")
        QVERIFY(finished.wait(kBoundMs));

    QElapsedTimer clock;
    clock.start();
    QVERIFY(runner.stop(kBoundMs));
    QVERIFY(clock.elapsed() < kBoundMs);
    QVERIFY(!runner.isRunning());
    QCOMPARE(record->deleted.load(), 1);
    if (workBegins >= 0)
        QCOMPARE(record->startCalled.load(), workBegins == 1);
    if (moment == "opening")
        QVERIFY(!record->opened);
    // Once deleted, the worker is never asked again.
    if (moment == "after")
        QCOMPARE(record->stopCalls.load(), 0);
    else
        QVERIFY(record->stopCalls > 0);
    QTRY_COMPARE(finished.count(), 1);
}

// The owner gives up after its bound; the worker and its thread still end
// and are deleted once the work returns, with the runner long gone.
void TestWorkerRunner::boundedWaitLeavesAStubbornWorkerToEndOnItsOwn()
{
    auto record = std::make_shared<Record>();
    auto* worker = new FakeWorker(record, 0, kForever, true);
    QPointer<QThread> thread;
    {
        WorkerRunner runner(worker, QStringLiteral("stubborn"));
        runner.start();
        QTRY_VERIFY(record->startCalled);
        thread = worker->thread();
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!runner.stop(100));
        QVERIFY(clock.elapsed() < 2000);
        QCOMPARE(record->deleted.load(), 0);
    }
    QVERIFY(thread);
    record->releaseStubborn.release();
    QTRY_COMPARE(record->deleted.load(), 1);
    QTRY_VERIFY(thread.isNull());
}

void TestWorkerRunner::unstartedWorkerIsDeletedWithItsRunner()
{
    auto record = std::make_shared<Record>();
    {
        WorkerRunner runner(new FakeWorker(record, 0, kForever), QStringLiteral("unstarted"));
        QVERIFY(!runner.isRunning());
    }
    QCOMPARE(record->deleted.load(), 1);
    QVERIFY(!record->startCalled);
}

// A worker that ends on its own just as the owner stops it: the stop reaches
// it whole or not at all (the address sanitizer sees any use after free).
void TestWorkerRunner::stopRacingTheWorkersOwnEnd()
{
    for (int round = 0; round < 200; ++round) {
        auto record = std::make_shared<Record>();
        WorkerRunner runner(new FakeWorker(record, 0, round % 3), QStringLiteral("racing"));
        runner.start();
        QThread::usleep(unsigned(round % 7) * 150);
        QVERIFY(runner.stop(kBoundMs));
        QCOMPARE(record->deleted.load(), 1);
    }
}

namespace {

// Its work ends as soon as a stop begins; the stop itself then takes a while,
// watching whether the worker is deleted meanwhile.
class SlowStopWorker : public QObject
{
    Q_OBJECT

public:
    explicit SlowStopWorker(std::shared_ptr<Record> record) : m_record(std::move(record)) {}
    ~SlowStopWorker() override { ++m_record->deleted; }

public slots:
    void start()
    {
        m_record->startCalled = true;
        m_record->running.release();
        while (!m_stopping)
            QThread::usleep(200);
    }
    void stop()
    {
        const std::shared_ptr<Record> record = m_record;  // outlives a worker deleted too early
        m_stopping = true;
        QElapsedTimer clock;
        clock.start();
        while (record->deleted == 0 && clock.elapsed() < 300)
            QThread::usleep(200);
        ++record->stopCalls;
        record->deletedWhileStopping = record->deleted != 0;
    }

private:
    std::shared_ptr<Record> m_record;
    std::atomic<bool> m_stopping{false};
};

}  // namespace

// A stop in progress keeps the worker alive, even when its work ends on its
// own meanwhile: the thread deletes it only once the stop has returned.
void TestWorkerRunner::workerIsNotDeletedWhileItsStopRuns()
{
    auto record = std::make_shared<Record>();
    WorkerRunner runner(new SlowStopWorker(record), QStringLiteral("slow stop"));
    runner.start();
    QVERIFY(record->running.tryAcquire(1, kBoundMs));
    runner.requestStop();
    QVERIFY(!record->deletedWhileStopping);
    QVERIFY(runner.stop(kBoundMs));
    QCOMPARE(record->deleted.load(), 1);
}

QTEST_GUILESS_MAIN(TestWorkerRunner)
#include "test_workerrunner.moc"
