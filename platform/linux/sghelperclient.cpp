/*
 * Runs oria-sg-helper as a child process and presents it as a MassStorageDevice. execute writes a
 * Request, with any outgoing data, to the helper's input and reads a Reply, with any incoming
 * data, from its output. Each wait is bounded by the command's own timeout plus a margin, so a
 * stuck helper turns into NotConnected instead of a hang. The helper's error output is forwarded
 * to this program's, and the destructor ends it by closing its input.
 */
#include "platform/linux/sghelperclient.h"

#include "platform/linux/errnostatus.h"
#include "platform/linux/sghelperprotocol.h"

#include <QDebug>
#include <QFileInfo>
#include <QProcess>

#include <cstring>

namespace {

constexpr int StartBoundMs = 5000;
constexpr int ReplyMarginMs = 5000;  // beyond the command's own timeout

class SgHelperDevice : public MassStorageDevice {
public:
    SgHelperDevice(std::unique_ptr<QProcess> process, const QString& node)
        : m_process(std::move(process))
        , m_node(node)
    {
    }
    // Closing input ends the helper's serve loop; the kill comes only after StartBoundMs without
    // an exit.
    ~SgHelperDevice() override
    {
        m_process->closeWriteChannel();
        if (!m_process->waitForFinished(StartBoundMs))
            m_process->kill();
        m_process->waitForFinished(StartBoundMs);
    }

    Status execute(const ScsiCommand& command, std::uint8_t* data, std::uint32_t length) override
    {
        sghelper::Request request;
        std::memset(&request, 0, sizeof request);
        std::memcpy(request.cdb, command.cdb, sizeof request.cdb);
        request.cdbLength = command.cdbLength;
        request.dataIn = command.direction == ScsiCommand::Direction::In ? 1 : 0;
        request.length = length;
        request.timeoutMs = command.timeoutMs;
        QByteArray message(reinterpret_cast<const char*>(&request), sizeof request);
        // Outgoing data follows the request in one write, the order in which the helper reads
        // them.
        if (!request.dataIn && length > 0)
            message.append(reinterpret_cast<const char*>(data), static_cast<int>(length));
        m_process->write(message);
        const int bound = static_cast<int>(command.timeoutMs) + ReplyMarginMs;
        sghelper::Reply reply;
        // Example: a 10000 ms command waits up to 15000 ms for each wait of the reply.
        if (!readExactly(reinterpret_cast<char*>(&reply), sizeof reply, bound)) {
            qWarning().noquote() << "scsi:" << m_node << "oria-sg-helper stopped answering; exit code"
                                 << m_process->exitCode();
            return status::NotConnected;
        }
        if (reply.error != 0) {
            qWarning().noquote() << "scsi:" << m_node << "oria-sg-helper: command" << QByteArray(reinterpret_cast<const char*>(command.cdb), 2).toHex(' ')
                                 << "failed:" << std::strerror(reply.error) << "sense"
                                 << QByteArray(reinterpret_cast<const char*>(reply.sense),
                                               std::min<int>(reply.senseLength, sizeof reply.sense))
                                        .toHex(' ');
            return statusFromErrno(reply.error);
        }
        if (request.dataIn && reply.length > 0) {
            // A reply longer than the caller's buffer is not read into it and fails the command.
            if (reply.length > length || !readExactly(reinterpret_cast<char*>(data), reply.length, bound))
                return status::GeneralFailure;
        }
        return status::Ok;
    }

private:
    bool readExactly(char* into, qint64 size, int boundMs)
    {
        qint64 done = 0;
        while (done < size) {
            // Waits only when nothing is buffered; the bound holds per wait, so bytes trickling in
            // can take longer in all.
            if (m_process->bytesAvailable() == 0 && !m_process->waitForReadyRead(boundMs))
                return false;
            const qint64 read = m_process->read(into + done, size - done);
            if (read < 0)
                return false;
            done += read;
        }
        return true;
    }

    std::unique_ptr<QProcess> m_process;
    QString m_node;
};

}  // namespace

std::unique_ptr<MassStorageDevice> startSgHelperProcess(const QString& helperPath, const QString& sgNode)
{
    // A missing or non-executable helper gives null without a log line.
    if (!QFileInfo(helperPath).isExecutable())
        return nullptr;
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(helperPath, {sgNode});
    if (!process->waitForStarted(StartBoundMs)) {
        qWarning().noquote() << "scsi: cannot start" << helperPath << ":" << process->errorString();
        return nullptr;
    }
    return std::make_unique<SgHelperDevice>(std::move(process), sgNode);
}
