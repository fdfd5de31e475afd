#include "upgrade/scriptrunner.h"

#include "upgrade/scriptparser.h"
#include "upgrade/scriptplan.h"
#include "upgrade/scsiprotocol.h"
#include "upgrade/scsitransport.h"
#include "upgrade/upgradesleep.h"

#include <QCryptographicHash>
#include <QDebug>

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
            if (loadImage(plan.images.value(step.file), step.file, step.address) != 0) {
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

int ScriptRunner::loadImage(const script::Image& checked, const QByteArray& name, std::uint32_t address)
{
    const QByteArray image = script::readChecked(checked, name, &m_packageChanged);
    if (image.isNull())
        return -1;
    // The digest the check took: readChecked found the content still matches it.
    const QByteArray header = imageHeader(address, image, checked.digest);
    for (int attempt = 1; attempt <= ImageAttempts; ++attempt) {
        qint64 sent = 0;
        m_transport.sendImageHeader(bytes(header), header.size());
        const int result = m_transport.sendData(bytes(image), static_cast<std::uint32_t>(image.size()), ImageChunk,
                                                [&](std::uint32_t chunk) {
                                                    sent += chunk;
                                                    reportSent(chunk);
                                                });
        if (result == 0) {
            upgradeSleep(image.size() / BytesPerMillisecond);
            std::uint8_t word[scsi::StatusWordLength];
            m_transport.readStatus(word, sizeof word);
            if (scsi::isGoodStatus(word))
                return 0;
            qDebug("load image %s: no good status [attempt %d]\n", name.constData(), attempt);
        }
        reportSent(-sent);  // sent again from its start
    }
    // An image the bar never acknowledged must not let the script go on to
    // write flash from a memory that does not hold it.
    return -1;
}

int ScriptRunner::sendRawImage(const script::Image& checked, const QByteArray& name)
{
    const QByteArray image = script::readChecked(checked, name, &m_packageChanged);
    if (image.isNull())
        return -1;
    m_transport.sendData(bytes(image), static_cast<std::uint32_t>(image.size()), RawImageChunk,
                         [this](std::uint32_t chunk) { reportSent(chunk); });
    return 0;
}

int ScriptRunner::loadImage(const QByteArray& name, std::uint32_t address)
{
    return loadImage(imageAsItIs(name), name, address);
}

int ScriptRunner::sendRawImage(const QByteArray& name)
{
    return sendRawImage(imageAsItIs(name), name);
}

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
    if (m_sent)
        m_sent(bytes);
}
