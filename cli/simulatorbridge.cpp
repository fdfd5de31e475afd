/*
 * Carries oriactl commands to a running simulator process over a local socket and returns the
 * answers. The server side accepts connections and reads one newline-terminated JSON request
 * holding the arguments and a language flag. It runs that request through runOriactl against the
 * window's Platform, writes one compact JSON line with status, out and err, and disconnects. The
 * client side, runOnSimulatorWindow, connects, writes the same request shape, waits for one reply
 * line and replays its streams and status. listen must succeed before any connection is served,
 * and socketPath is the one address both sides compute.
 */
#include "cli/simulatorbridge.h"

#include "app/translation.h"
#include "cli/oriactl.h"
#include "cli/oriactllanguage.h"
#include "upgrade/barlock.h"

#include <QDebug>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QCoreApplication>
#include <QPointer>
#include <QTranslator>

namespace {

// How long the client waits for more reply data. Each waitForReadyRead gets the full timeout, so a
// reply that arrives in several pieces can take longer in total.
constexpr int kAnswerTimeoutMs = 30000;
// Cap in bytes on one request line. The server aborts a connection that has buffered more than
// this without a newline, and reads at most this much as the line.
constexpr int kLargestRequest = 64 * 1024;
// Matched against every argument, not only the first, so any argument equal to one of these words
// refuses the whole request.
const QStringList kRefused{QStringLiteral("upgrade"), QStringLiteral("recover"), QStringLiteral("watch")};

// The reply shape runOnSimulatorWindow reads back; it treats a reply without "status" as no answer
// at all.
QJsonObject answer(int status, const QString& out, const QString& err)
{
    return {{QStringLiteral("status"), status}, {QStringLiteral("out"), out}, {QStringLiteral("err"), err}};
}

// The oriactl that asks chose its language from its locale: the answer is
// in that language, whatever the window's.
class RequestLanguage {
public:
    // Swaps the process-wide oriactl translator for the span of one request, and the destructor
    // restores the previous one, so the window's own setting returns after each answer.
    explicit RequestLanguage(bool chinese) : m_before(OriactlLanguage::translator())
    {
        // Created at most once per process and parented to the application object. A failed load
        // is not retried and leaves the translator empty; an empty translator is never installed,
        // which gives English.
        static QTranslator* translation = nullptr;
        if (chinese && !translation) {
            translation = new QTranslator(QCoreApplication::instance());
            if (!loadChineseTranslation(*translation, QCoreApplication::applicationDirPath()))
                qWarning() << "oria-sim: cannot load zh_tr.qm, oriactl --sim-window answers in English";
        }
        OriactlLanguage::setTranslator(chinese && !translation->isEmpty() ? translation : nullptr);
    }
    ~RequestLanguage() { OriactlLanguage::setTranslator(m_before); }

private:
    const QTranslator* m_before;
};

QJsonObject runRequest(const QByteArray& line, Platform& platform, int family)
{
    // Malformed JSON yields an empty object, hence no arguments, which ends in the usage answer
    // below.
    const QJsonObject request = QJsonDocument::fromJson(line).object();
    const RequestLanguage language(request.value(QStringLiteral("chinese")).toBool());
    QStringList arguments;
    for (const QJsonValue& value : request.value(QStringLiteral("arguments")).toArray())
        arguments.append(value.toString());
    if (arguments.isEmpty())
        return answer(ExitStatus::Usage, QString(), QStringLiteral("oriactl: %1\n").arg(oriactlText("oria-sim got no command")));
    for (const QString& argument : arguments) {
        if (kRefused.contains(argument))
            return answer(ExitStatus::Usage, QString(),
                          QStringLiteral("oriactl: %1\n").arg(oriactlText("%1 does not run on oria-sim's bars").arg(argument)));
    }
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    // The commands run on the Simulator window's bars, --simulate or not.
    const auto simulatorBars = [&platform](bool, const QStringList&) -> Platform& { return platform; };
    qInfo().noquote() << "oriactl (through oria-sim):" << arguments.join(QLatin1Char(' '));
    // Upgrades are refused on the Simulator window's bars: no package folder.
    const int status = runOriactl(arguments, outStream, errStream, simulatorBars, family, false, UpgradeSetup());
    // QTextStream buffers its writes, so both streams are flushed before their strings are copied
    // into the reply; otherwise the tail of the output could be missing.
    outStream.flush();
    errStream.flush();
    return answer(status, out, err);
}

}  // namespace

// The server is a child of this object and goes with it; connections are handled on this object's
// thread as they arrive.
SimulatorCommandServer::SimulatorCommandServer(Platform& platform, int productFamily, QObject* parent)
    : QObject(parent), m_server(new QLocalServer(this)), m_platform(platform), m_family(productFamily)
{
    // Restricts the socket to the current user, so other accounts cannot send commands to this
    // window.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SimulatorCommandServer::serveNext);
}

QString SimulatorCommandServer::socketPath()
{
    // Built from the runtime folder RuntimeLock uses; server and client compute it the same way,
    // so they meet without any setting.
    return RuntimeLock(QStringLiteral("velquarin-oria-sim.socket")).path();
}

bool SimulatorCommandServer::listen()
{
    QString problem;
    if (!RuntimeLock::prepareFolder(&problem)) {
        qWarning().noquote() << "oria-sim: cannot serve oriactl --sim-window:" << problem;
        return false;
    }
    // A socket left by an oria-sim that crashed; one that answers is another
    // oria-sim's, and this one does without.
    QLocalSocket probe;
    // A short connection attempt tells a live server from a stale file. Only a stale or absent
    // socket reaches removeServer; a leftover file would otherwise make listen fail.
    probe.connectToServer(socketPath());
    if (probe.waitForConnected(200)) {
        qInfo() << "oria-sim: another oria-sim serves oriactl --sim-window";
        return false;
    }
    QLocalServer::removeServer(socketPath());
    if (!m_server->listen(socketPath())) {
        qWarning().noquote() << "oria-sim: cannot serve oriactl --sim-window:" << m_server->errorString();
        return false;
    }
    return true;
}

void SimulatorCommandServer::serveNext()
{
    // Drains every pending connection, since one newConnection signal can stand for several.
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        // Each socket deletes itself once it disconnects, from either side; nothing else frees it.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // A partial line waits for more data. The abort keeps a sender that never writes a
            // newline from growing the buffer past kLargestRequest.
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > kLargestRequest)
                    socket->abort();
                return;
            }
            // Only the first line is used: the reply is written and the connection closed, so each
            // connection carries one request. runRequest runs on the event loop, and the window
            // waits until the command ends.
            const QJsonObject reply = runRequest(socket->readLine(kLargestRequest), m_platform, m_family);
            socket->write(QJsonDocument(reply).toJson(QJsonDocument::Compact) + '\n');
            socket->disconnectFromServer();
        });
    }
}

int runOnSimulatorWindow(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    QLocalSocket socket;
    socket.connectToServer(SimulatorCommandServer::socketPath());
    // Two seconds to connect. On failure the socket path is printed, so the user sees where the
    // client looked.
    if (!socket.waitForConnected(2000)) {
        err << "oriactl: " << oriactlText("no oria-sim is running (%1)").arg(SimulatorCommandServer::socketPath()) << "\n";
        return ExitStatus::Failed;
    }
    const QJsonObject request{{QStringLiteral("arguments"), QJsonArray::fromStringList(arguments)},
                              {QStringLiteral("chinese"), OriactlLanguage::chinese()}};
    socket.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
    QByteArray line;
    // Waits until a whole line has arrived or one wait times out. A timeout or a closed socket
    // leaves a partial or empty line, which parses to an object without "status".
    while (!socket.canReadLine() && socket.waitForReadyRead(kAnswerTimeoutMs)) {
    }
    line = socket.readLine();
    const QJsonObject reply = QJsonDocument::fromJson(line).object();
    if (!reply.contains(QStringLiteral("status"))) {
        err << "oriactl: " << oriactlText("oria-sim did not answer") << "\n";
        return ExitStatus::Failed;
    }
    out << reply.value(QStringLiteral("out")).toString();
    err << reply.value(QStringLiteral("err")).toString();
    return reply.value(QStringLiteral("status")).toInt();
}
