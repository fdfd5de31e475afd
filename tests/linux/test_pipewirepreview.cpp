// The preview through PipeWire, on a private daemon (its own runtime folder,
// session bus and session manager) with a camera node published by the
// test: the bar's node is found by its V4L2 path or USB identity, two
// previews read the camera at the same time, a stop at any moment of a
// worker's life is honoured at once, and an unplugged camera ends the
// preview. Skipped where PipeWire, WirePlumber or dbus-daemon is missing.
#include <QtTest>

#include <functional>
#include <memory>

#include "../logcapture.h"
#include "app/workerrunner.h"
#include "bench/syntheticclip.h"
#include "pipewiretestcamera.h"
#include "platform/linux/pipewirecameras.h"
#include "preview/videostreamthread.h"

namespace {

const int kStartMs = 5000;    // for a daemon to start
const int kBoundMs = 15000;   // generous: the machine may be busy
const int kStopBoundMs = 1000;  // a stop is honoured within 50 ms; the rest is the busy machine's
const QString kCameraPath = QStringLiteral("/dev/video-oria-test");

bool waitForFile(const QString& path, int timeoutMs)
{
    return QTest::qWaitFor([&] { return QFileInfo::exists(path); }, timeoutMs);
}

const int kDaemonLifeSeconds = 300;  // should this test die before it ends them

// pipewire, wireplumber and a session bus for them, for this test alone.
// Each runs under `timeout`, which passes the end on to it and ends it
// after a while should this test itself be killed.
class PrivateDaemons
{
public:
    ~PrivateDaemons()
    {
        for (QProcess* process : {&m_wireplumber, &m_pipewire, &m_bus}) {
            process->terminate();
            if (!process->waitForFinished(3000)) {
                process->kill();
                process->waitForFinished(3000);
            }
        }
    }

    QString start()
    {
        for (const char* program : {"pipewire", "wireplumber", "dbus-daemon", "timeout"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
                return QStringLiteral("%1 is not installed").arg(QString::fromLatin1(program));
        if (!m_dir.isValid())
            return QStringLiteral("no temporary folder");
        const QString runtime = m_dir.filePath(QStringLiteral("run"));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QString bus = m_dir.filePath(QStringLiteral("bus"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"PIPEWIRE_REMOTE", "PIPEWIRE_RUNTIME_DIR", "PIPEWIRE_CONFIG_DIR", "DISPLAY"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_STATE_HOME"), m_dir.filePath(QStringLiteral("state")));
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + bus);
        // This process reaches the same daemon.
        for (const QString& name : {QStringLiteral("PIPEWIRE_REMOTE"), QStringLiteral("PIPEWIRE_RUNTIME_DIR")})
            qunsetenv(name.toLatin1().constData());
        qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());

        for (QProcess* process : {&m_bus, &m_pipewire, &m_wireplumber}) {
            process->setProcessEnvironment(environment);
            process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            process->setStandardOutputFile(QProcess::nullDevice());
        }
        start(m_bus, {QStringLiteral("dbus-daemon"), QStringLiteral("--session"), QStringLiteral("--nofork"),
                      QStringLiteral("--address=unix:path=") + bus});
        if (!waitForFile(bus, kStartMs))
            return QStringLiteral("the session bus did not start");
        start(m_pipewire, {QStringLiteral("pipewire")});
        if (!waitForFile(runtime + QStringLiteral("/pipewire-0"), kStartMs))
            return QStringLiteral("pipewire did not start");
        start(m_wireplumber, {QStringLiteral("wireplumber")});
        if (!m_wireplumber.waitForStarted(kStartMs))
            return QStringLiteral("wireplumber did not start");
        return QString();
    }

private:
    static void start(QProcess& process, const QStringList& command)
    {
        process.start(QStringLiteral("timeout"),
                      QStringList{QStringLiteral("--kill-after=5"), QString::number(kDaemonLifeSeconds)} + command);
    }

    QTemporaryDir m_dir;
    QProcess m_bus, m_pipewire, m_wireplumber;
};

// Publishes the test camera and waits until the daemon lists its node.
bool publishedAndListed(PipeWireTestCamera& camera, const QString& path)
{
    return camera.publish() &&
           QTest::qWaitFor(
               [&] { return findCameraNode(listPipeWireCameras(1000, {}), PipeWireCameraMatch{path, {}, {}, {}}); },
               kBoundMs);
}

SharedCameraOpener openerFor(const PipeWireCameraMatch& camera)
{
    return [camera](const std::function<bool()>& stopped) { return openPipeWireCamera(camera, stopped); };
}

// One preview worker on the camera at `path`, through PipeWire where it
// offers it, as the Linux platform gives it to the preview.
struct Preview
{
    VideoStreamThread* worker;
    WorkerRunner runner;
    int pictures = 0;
    QImage last;

    explicit Preview(const QString& path)
        : worker(new VideoStreamThread(QStringLiteral("test camera"),
                                       PreviewInput{QStringLiteral("video4linux2"), path, nullptr, {},
                                                    openerFor(PipeWireCameraMatch{path, {}, {}, {}})}))
        , runner(worker, QStringLiteral("preview"))
    {
        worker->handOver()->setDisplaySize(QSize(480, 270));
        QObject::connect(worker, &VideoStreamThread::onReader, &runner,
                         [this, handOver = worker->handOver()](const QPixmap& pixmap) {
                             if (!handOver->take())
                                 return;
                             ++pictures;
                             last = pixmap.toImage();
                         });
    }
};

}  // namespace

class TestPipeWirePreview : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void findsTheBarsNode_data();
    void findsTheBarsNode();
    void twoReadersShareTheCamera();
    void stopAtAnyMoment_data();
    void stopAtAnyMoment();
    void unpluggedCameraEndsThePreview();
    void rawOnlyCameraIsConverted_data();
    void rawOnlyCameraIsConverted();
    void withoutDaemonTheCameraIsReadDirectly();
    void cleanupTestCase();

private:
    std::unique_ptr<PrivateDaemons> m_daemons;
    std::unique_ptr<PipeWireTestCamera> m_camera;
    QList<QByteArray> m_pictures;
};

void TestPipeWirePreview::initTestCase()
{
    m_daemons = std::make_unique<PrivateDaemons>();
    const QString missing = m_daemons->start();
    if (!missing.isEmpty())
        QSKIP(qPrintable(missing));
    m_pictures = SyntheticClip::make(3);
    QCOMPARE(m_pictures.size(), 3);
    m_camera = std::make_unique<PipeWireTestCamera>(m_pictures, QStringLiteral("oria-test-camera"), kCameraPath);
    QVERIFY(publishedAndListed(*m_camera, kCameraPath));
}

void TestPipeWirePreview::findsTheBarsNode_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("vendor");
    QTest::addColumn<QString>("product");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<bool>("found");
    QTest::newRow("by V4L2 path") << kCameraPath << QString() << QString() << QString() << true;
    QTest::newRow("by USB identity") << QStringLiteral("/dev/video99") << "1d6b" << "010e" << "TEST0001" << true;
    QTest::newRow("USB identity without serial") << QString() << "1D6B" << "010E" << QString() << true;
    QTest::newRow("another serial") << QStringLiteral("/dev/video99") << "1d6b" << "010e" << "OTHER" << false;
    QTest::newRow("another camera") << QStringLiteral("/dev/video99") << "046d" << "0825" << QString() << false;
}

void TestPipeWirePreview::findsTheBarsNode()
{
    QFETCH(QString, path);
    QFETCH(QString, vendor);
    QFETCH(QString, product);
    QFETCH(QString, serial);
    QFETCH(bool, found);
    const PipeWireCameraList list = listPipeWireCameras(kStartMs, {});
    QVERIFY(list.daemonFound);
    const PipeWireCameraNode* node = findCameraNode(list, PipeWireCameraMatch{path, vendor, product, serial});
    QCOMPARE(node != nullptr, found);
    if (node)
        QCOMPARE(node->name, QStringLiteral("oria-test-camera"));
}

// The program's preview does not keep the camera from anyone else: two
// previews take its pictures at the same time.
void TestPipeWirePreview::twoReadersShareTheCamera()
{
    LogCapture log;
    Preview first(kCameraPath), second(kCameraPath);
    first.runner.start();
    second.runner.start();
    QVERIFY2(QTest::qWaitFor([&] { return first.pictures >= 10 && second.pictures >= 10; }, kBoundMs),
             qPrintable(QStringLiteral("%1 and %2 pictures; the log:\n%3")
                            .arg(first.pictures)
                            .arg(second.pictures)
                            .arg(log.lines().join(QLatin1Char('\n')))));
    QVERIFY(first.runner.stop());
    QVERIFY(second.runner.stop());
    QCOMPARE(log.count(QStringLiteral("preview through PipeWire: node oria-test-camera of /dev/video-oria-test")), 2);
}

void TestPipeWirePreview::stopAtAnyMoment_data()
{
    QTest::addColumn<int>("afterMs");
    QTest::newRow("at once") << 0;
    QTest::newRow("while looking for the node") << 2;
    QTest::newRow("while the stream connects") << 20;
    QTest::newRow("while the input opens") << 150;
    QTest::newRow("while running") << 1500;
}

void TestPipeWirePreview::stopAtAnyMoment()
{
    QFETCH(int, afterMs);
    LogCapture log;
    Preview preview(kCameraPath);
    preview.runner.start();
    QTest::qWait(afterMs);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(preview.runner.stop());
    QVERIFY2(clock.elapsed() < kStopBoundMs, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(log.count(QStringLiteral("preview worker deleted")), 1);
}

// The camera leaves the daemon (unplugged): the preview ends by itself.
void TestPipeWirePreview::unpluggedCameraEndsThePreview()
{
    const QString path = QStringLiteral("/dev/video-oria-test-2");
    PipeWireTestCamera camera(m_pictures, QStringLiteral("oria-test-camera-2"), path);
    QVERIFY(publishedAndListed(camera, path));
    LogCapture log;
    Preview preview(path);
    preview.runner.start();
    QVERIFY(QTest::qWaitFor([&] { return preview.pictures >= 3; }, kBoundMs));
    camera.unplug();
    QVERIFY(QTest::qWaitFor([&] { return !preview.runner.isRunning(); }, kBoundMs));
    QCOMPARE(log.count(QStringLiteral("Couldn't read a frame.")), 1);
}

// Red in each raw layout taken (limited range: Y 0x51, U 0x5a, V 0xf0).
void TestPipeWirePreview::rawOnlyCameraIsConverted_data()
{
    const QSize size(640, 360);
    const int pixels = size.width() * size.height();
    const QByteArray luma(pixels, '\x51');
    QByteArray yuy2, uyvy;
    for (int pair = 0; pair < pixels / 2; ++pair) {
        yuy2.append("\x51\x5a\x51\xf0", 4);
        uyvy.append("\x5a\x51\xf0\x51", 4);
    }
    QByteArray nv12 = luma;
    for (int pair = 0; pair < pixels / 4; ++pair)
        nv12.append("\x5a\xf0", 2);
    QTest::addColumn<int>("format");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QByteArray>("picture");
    const QByteArray i420 = luma + QByteArray(pixels / 4, '\x5a') + QByteArray(pixels / 4, '\xf0');
    QTest::newRow("YUY2") << int(SPA_VIDEO_FORMAT_YUY2) << size << yuy2;
    QTest::newRow("UYVY") << int(SPA_VIDEO_FORMAT_UYVY) << size << uyvy;
    QTest::newRow("I420") << int(SPA_VIDEO_FORMAT_I420) << size << i420;
    QTest::newRow("NV12") << int(SPA_VIDEO_FORMAT_NV12) << size << nv12;
}

// A node that offers raw pictures only: FFmpeg takes them as they come,
// told their layout, and the preview shows them in their colour (planes
// read in the wrong order or layout would not give red).
void TestPipeWirePreview::rawOnlyCameraIsConverted()
{
    QFETCH(int, format);
    QFETCH(QSize, size);
    QFETCH(QByteArray, picture);
    const QString name = QStringLiteral("oria-test-camera-raw-%1").arg(QString::fromLatin1(QTest::currentDataTag()));
    const QString path = QStringLiteral("/dev/video-%1").arg(name);
    PipeWireTestCamera camera({picture}, name, path, size, spa_video_format(format));
    QVERIFY(publishedAndListed(camera, path));
    LogCapture log;
    Preview preview(path);
    preview.runner.start();
    QVERIFY(QTest::qWaitFor([&] { return preview.pictures >= 3; }, kBoundMs));
    QVERIFY(preview.runner.stop());
    QCOMPARE(preview.last.size(), QSize(480, 270));
    const QRgb centre = preview.last.pixel(240, 135);
    QVERIFY2(qRed(centre) > 230 && qGreen(centre) < 30 && qBlue(centre) < 30,
             qPrintable(QStringLiteral("(%1, %2, %3)").arg(qRed(centre)).arg(qGreen(centre)).arg(qBlue(centre))));
    QCOMPARE(log.count(QStringLiteral("preview through PipeWire: node %1").arg(name)), 1);
}

// No daemon for this user: the lookup says so at once and the preview
// reads the capture device (here: none, so its open fails).
void TestPipeWirePreview::withoutDaemonTheCameraIsReadDirectly()
{
    QTemporaryDir empty;
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", empty.path().toUtf8());
    LogCapture log;
    QElapsedTimer clock;
    clock.start();
    const SharedCameraLookup lookup = openPipeWireCamera(PipeWireCameraMatch{kCameraPath, {}, {}, {}}, {});
    QVERIFY(clock.elapsed() < kStopBoundMs);
    QVERIFY(!lookup.daemonFound);
    QVERIFY(!lookup.stream);
    Preview preview(kCameraPath);
    preview.runner.start();
    QVERIFY(QTest::qWaitFor([&] { return !preview.runner.isRunning(); }, kBoundMs));
    qputenv("XDG_RUNTIME_DIR", runtime);
    QCOMPARE(log.count(QStringLiteral("preview: no PipeWire for this user; the camera is read directly: "
                                      "/dev/video-oria-test")),
             1);
    QCOMPARE(log.count(QStringLiteral("Couldn't open input stream.")), 1);
}

void TestPipeWirePreview::cleanupTestCase()
{
    m_camera.reset();
    m_daemons.reset();
}

QTEST_MAIN(TestPipeWirePreview)
#include "test_pipewirepreview.moc"
