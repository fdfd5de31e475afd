/*
 * Runs a checked plan on the bar through the SCSI transport, one step at a time. runPlan logs
 * every step, sends commands with runCommand and images with downloadImage, and stops at the first
 * failure or after an unanswered reset or saveenv. Each image is read again through readChecked,
 * so only bytes that still match the planned size and digest are sent, behind a header naming
 * address, size and digest. Progress goes to the m_sent callback and is taken back when an image
 * attempt starts over; unacknowledged turns the transport's state into a Failure.
 */
#include "upgrade/scriptrunner.h"

#include "upgrade/scriptparser.h"
#include "upgrade/scriptplan.h"
#include "upgrade/scsiprotocol.h"
#include "upgrade/scsitransport.h"

#include <QCryptographicHash>
#include <QDebug>

namespace {

constexpr int CommandAttempts = 2;
constexpr int ImageAttempts = 5;
constexpr std::uint32_t ImageChunk = 32768;
constexpr std::uint32_t RawImageChunk = 1024;
// Used only to wait before reading an image's status: 20 MiB (20971520 bytes) waits 1024 ms, and
// an image under 20480 bytes waits 0.
constexpr int BytesPerMillisecond = 20480;  // the bar writes an image at about 20 MB/s

void putLittleEndian32(char* at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<char>(value >> (8 * i));
}

// Little-endian address at offset 0, image size at 4, then the 16-byte digest from offset 8; any
// further bytes stay zero. Example: address 0x20000000 is written 00 00 00 20.
QByteArray imageHeader(std::uint32_t address, const QByteArray& image, const QByteArray& digest)
{
    QByteArray header(scsi::ImageHeaderLength, '\0');
    putLittleEndian32(header.data(), address);
    putLittleEndian32(header.data() + 4, static_cast<std::uint32_t>(image.size()));
    header.replace(8, 16, digest);
    return header;
}

const std::uint8_t* bytes(const QByteArray& data)
{
    return reinterpret_cast<const std::uint8_t*>(data.constData());
}

}  // namespace

ScriptRunner::ScriptRunner(ScsiTransport& transport, const QString& packageFolder)
    : m_transport(transport)
    , m_packageFolder(packageFolder)
{
}

// Plans from the package folder and runs the plan; -1 on a refused plan or any failed step, 0
// otherwise.
int ScriptRunner::runScript(const QByteArray& path)
{
    const script::Plan plan = script::planScript(m_packageFolder, path);
    if (!plan.ok()) {
        qDebug("parse script fail: %s (%s)\n", path.constData(), qPrintable(plan.refusal));
        return -1;
    }
    return runPlan(plan).failed() ? -1 : 0;
}

Failure ScriptRunner::runPlan(const script::Plan& plan)
{
    if (!plan.ok())
        return Failure::of(Failure::Kind::BadFile, QStringLiteral("script: ") + plan.refusal);
    for (const script::Step& step : plan.steps) {
        qDebug("%s\n", step.text.constData());
        switch (step.kind) {
        case script::Step::Kind::Nested:
            break;
        case script::Step::Kind::Download:
            if (const Failure failure = downloadImage(plan.images.value(step.file), step.file, step.address);
                failure.failed()) {
                qDebug("load file fail: %s\n", step.file.constData());
                return failure;
            }
            break;
        case script::Step::Kind::Command: {
            bool ends = false;
            const Failure failure = runCommand(step.text, &ends);
            // reset and saveenv end the run with success: the lines after them are not sent.
            if (failure.failed() || ends)
                return failure;
            break;
        }
        }
    }
    return Failure();
}

Failure ScriptRunner::runCommand(const QByteArray& line, bool* ends)
{
    const QString command = QString::fromLatin1(line);
    // Checked again here whatever built the plan, so an over-long line is never sent.
    if (line.size() > script::MaxCommandLength) {
        qDebug("command is too long to support. cmd: %s\n", line.constData());
        return Failure::of(Failure::Kind::BadFile, QStringLiteral("command too long"), command);
    }
    for (int attempt = 1; attempt <= CommandAttempts; ++attempt) {
        m_transport.sendCommandText(line.constData(), line.size());
        std::uint8_t word[scsi::StatusWordLength];
        m_transport.readStatus(word, sizeof word);
        if (scsi::isGoodStatus(word))
            return Failure();
        qDebug("%s [retry %d]\n", line.constData(), attempt);
    }
    // A command the computer was not allowed to send did not reach the bar.
    if (m_transport.accessDenied()) {
        qDebug("%s: not sent, a permission is missing\n", line.constData());
        return unacknowledged(QStringLiteral("command"), command);
    }
    // A bar that reboots or writes its environment does not answer.
    if (line == "reset" || line == "saveenv") {
        qDebug("Think ok.\n");
        *ends = true;
        return Failure();
    }
    qDebug("USB scsi run cmd timeout.\n");
    return unacknowledged(QStringLiteral("command"), command);
}

// Three outcomes: a denied permission, a transport that worked but never got a good status word
// (Refused), or the transport's own failure, kept with its kind and code.
Failure ScriptRunner::unacknowledged(const QString& what, const QString& subject) const
{
    if (m_transport.accessDenied())
        return Failure::of(Failure::Kind::AccessDenied, what, subject, status::AccessDenied);
    const Failure& exchange = m_transport.failure();
    // The exchanges went through, but the status word never said yes.
    if (!exchange.failed())
        return Failure::of(Failure::Kind::Refused, what + QStringLiteral(": no good status"), subject);
    return Failure::of(exchange.kind, what + QStringLiteral(": ") + exchange.what, subject, exchange.code);
}

Failure ScriptRunner::readImage(const script::Image& checked, const QByteArray& name, QByteArray* image)
{
    bool changed = false;
    *image = script::readChecked(checked, name, &changed);
    if (!image->isNull())
        return Failure();
    // readChecked sets changed only when the file no longer matches the check, which becomes
    // FileChanged; any other null read is BadFile.
    return Failure::of(changed ? Failure::Kind::FileChanged : Failure::Kind::BadFile, QStringLiteral("image"),
                       QString::fromUtf8(name));
}

Failure ScriptRunner::downloadImage(const script::Image& checked, const QByteArray& name, std::uint32_t address)
{
    QByteArray image;
    if (const Failure failure = readImage(checked, name, &image); failure.failed())
        return failure;
    // The digest the check took: readChecked found the content still matches it.
    const QByteArray header = imageHeader(address, image, checked.digest);
    for (int attempt = 1; attempt <= ImageAttempts; ++attempt) {
        // Bytes reported in this attempt alone, so that a retry takes back exactly what it
        // reported: 65536 bytes reported before a failure are reported again as -65536.
        qint64 sent = 0;
        m_transport.sendImageHeader(bytes(header), header.size());
        const int result = m_transport.sendData(bytes(image), static_cast<std::uint32_t>(image.size()), ImageChunk,
                                                [&](std::uint32_t chunk) {
                                                    sent += chunk;
                                                    reportSent(chunk);
                                                });
        if (result == 0) {
            // Gives the bar time to take the image before its status is read.
            m_transport.pause().sleep(image.size() / BytesPerMillisecond);
            std::uint8_t word[scsi::StatusWordLength];
            m_transport.readStatus(word, sizeof word);
            if (scsi::isGoodStatus(word))
                return Failure();
            qDebug("load image %s: no good status [attempt %d]\n", name.constData(), attempt);
        }
        reportSent(-sent);  // sent again from its start
    }
    // An image the bar never acknowledged must not let the script go on to
    // write flash from a memory that does not hold it.
    return unacknowledged(QStringLiteral("image"), QString::fromUtf8(name));
}

Failure ScriptRunner::sendRawData(const script::Image& checked, const QByteArray& name)
{
    QByteArray image;
    if (const Failure failure = readImage(checked, name, &image); failure.failed())
        return failure;
    // Sends the bytes alone in 1024-byte chunks, with no header and no status read.
    m_transport.sendData(bytes(image), static_cast<std::uint32_t>(image.size()), RawImageChunk,
                         [this](std::uint32_t chunk) { reportSent(chunk); });
    return Failure();
}

int ScriptRunner::loadImage(const QByteArray& name, std::uint32_t address)
{
    // The image is examined now rather than taken from a plan, so readChecked compares it with
    // what was read a moment before.
    return downloadImage(imageAsItIs(name), name, address).failed() ? -1 : 0;
}

int ScriptRunner::sendRawImage(const QByteArray& name)
{
    return sendRawData(imageAsItIs(name), name).failed() ? -1 : 0;
}

// On a failed examination the refusal is only logged; readImage then finds no path and gives
// BadFile.
script::Image ScriptRunner::imageAsItIs(const QByteArray& name) const
{
    script::Image image;
    QString why;
    if (!script::examineImage(m_packageFolder, name, script::MaxImageSize, &image, &why))
        qWarning().noquote() << "upgrade:" << why;
    return image;  // without a path when it cannot be sent
}

void ScriptRunner::reportSent(qint64 bytes)
{
    // Progress is optional: with no callback set, the counts are dropped.
    if (m_sent)
        m_sent(bytes);
}
