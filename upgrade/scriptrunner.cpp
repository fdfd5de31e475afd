#include "upgrade/scriptrunner.h"

#include "upgrade/packagepath.h"
#include "upgrade/scriptparser.h"
#include "upgrade/scriptplan.h"
#include "upgrade/scsiprotocol.h"
#include "upgrade/scsitransport.h"
#include "upgrade/upgradesleep.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QFile>

namespace {

constexpr int CommandAttempts = 2;
constexpr int ImageAttempts = 5;
constexpr std::uint32_t ImageChunk = 32768;
constexpr std::uint32_t RawImageChunk = 1024;
constexpr int BytesPerMillisecond = 20480;  // the bar writes an image at about 20 MB/s

void putLittleEndian32(char* at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<char>(value >> (8 * i));
}

QByteArray imageHeader(std::uint32_t address, const QByteArray& image)
{
    QByteArray header(scsi::ImageHeaderLength, '\0');
    putLittleEndian32(header.data(), address);
    putLittleEndian32(header.data() + 4, static_cast<std::uint32_t>(image.size()));
    header.replace(8, 16, QCryptographicHash::hash(image, QCryptographicHash::Md5));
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

int ScriptRunner::runScript(const QByteArray& path)
{
    const script::Plan plan = script::planScript(m_packageFolder, path);
    if (!plan.ok()) {
        qDebug("parse script fail: %s (%s)\n", path.constData(), qPrintable(plan.refusal));
        return -1;
    }
    return runPlan(plan);
}

int ScriptRunner::runPlan(const script::Plan& plan)
{
    if (!plan.ok())
        return -1;
    for (const script::Step& step : plan.steps) {
        qDebug("%s\n", step.text.constData());
        switch (step.kind) {
        case script::Step::Kind::Nested:
            break;
        case script::Step::Kind::Download:
            if (loadImage(step.file, step.address) != 0) {
                qDebug("load file fail: %s\n", step.file.constData());
                return -1;
            }
            break;
        case script::Step::Kind::Command: {
            const int result = runCommand(step.text);
            if (result != 1)
                return result;
            break;
        }
        }
    }
    return 0;
}

// 1: acknowledged, go on; 0: the script ends successfully; -1: it fails.
int ScriptRunner::runCommand(const QByteArray& line)
{
    if (line.size() > script::MaxCommandLength) {
        qDebug("command is too long to support. cmd: %s\n", line.constData());
        return -1;
    }
    for (int attempt = 1; attempt <= CommandAttempts; ++attempt) {
        m_transport.sendCommandText(line.constData(), line.size());
        std::uint8_t word[scsi::StatusWordLength];
        m_transport.readStatus(word, sizeof word);
        if (scsi::isGoodStatus(word))
            return 1;
        qDebug("%s [retry %d]\n", line.constData(), attempt);
    }
    // A command the computer was not allowed to send did not reach the bar.
    if (m_transport.accessDenied()) {
        qDebug("%s: not sent, a permission is missing\n", line.constData());
        return -1;
    }
    // A bar that reboots or writes its environment does not answer.
    if (line == "reset" || line == "saveenv") {
        qDebug("Think ok.\n");
        return 0;
    }
    qDebug("USB scsi run cmd timeout.\n");
    return -1;
}

int ScriptRunner::loadImage(const QByteArray& path, std::uint32_t address)
{
    const QByteArray image = readWholeFile(resolveInPackage(m_packageFolder, path));
    if (image.isNull())
        return -1;
    const QByteArray header = imageHeader(address, image);
    for (int attempt = 1; attempt <= ImageAttempts; ++attempt) {
        m_transport.sendImageHeader(bytes(header), header.size());
        if (m_transport.sendData(bytes(image), static_cast<std::uint32_t>(image.size()), ImageChunk) != 0)
            continue;
        upgradeSleep(image.size() / BytesPerMillisecond);
        std::uint8_t word[scsi::StatusWordLength];
        m_transport.readStatus(word, sizeof word);
        if (scsi::isGoodStatus(word))
            return 0;
        qDebug("load image %s: no good status [attempt %d]\n", path.constData(), attempt);
    }
    // An image the bar never acknowledged must not let the script go on to
    // write flash from a memory that does not hold it.
    return -1;
}

int ScriptRunner::sendRawImage(const QByteArray& path)
{
    const QByteArray image = readWholeFile(resolveInPackage(m_packageFolder, path));
    if (image.isNull())
        return -1;
    m_transport.sendData(bytes(image), static_cast<std::uint32_t>(image.size()), RawImageChunk);
    return 0;
}

QByteArray ScriptRunner::readWholeFile(const QString& path, qint64 minimumSize)
{
    if (path.isEmpty())
        return QByteArray();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    const qint64 size = file.size();
    if (size > script::MaxImageSize || minimumSize > script::MaxImageSize) {
        qWarning().noquote() << "upgrade: file too large to load:" << path << size;
        return QByteArray();
    }
    QByteArray data = file.read(size);
    if (data.size() != size)
        return QByteArray();
    if (data.size() < minimumSize)
        data.append(QByteArray(static_cast<int>(minimumSize - data.size()), '\0'));
    // An empty file is an image of 0 bytes, not a failure.
    if (data.isNull())
        data = QByteArray("", 0);
    return data;
}
