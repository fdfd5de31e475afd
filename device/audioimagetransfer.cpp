// The audio-module upgrade over the extension unit: the camera takes the
// module's image in small packets, passes it on and reports how the module
// fared.
#include "device/uvcextensionunit.h"

#include "platform/knownguids.h"

#include <QDebug>
#include <QFile>

#include <algorithm>
#include <array>

namespace {

// With StatusPollLimit this bounds the wait for the module to about 150 pauses of one second, plus
// the time the requests take.
constexpr int StatusPollInterval = 1000;  // milliseconds between two status requests
constexpr int StatusPollLimit = 150;      // waits before the module counts as failed
// Failed status requests in a row that mean the bar is gone: a bar that is
// there answers every request, working or not.
constexpr int UnansweredLimit = 3;

// Logged when any packet fails, data or end.
const char TransferFailed[] = "Tran Xmos file Failed!!!";

using AudioPacket = std::array<std::uint8_t, xu::AudioPacketSize>;

// A packet of `count` image bytes at `offset`; with no bytes, the end packet.
AudioPacket audioPacket(const std::uint8_t* data, std::uint32_t count, std::uint32_t offset)
{
    // Zero-filled, so an end packet is the marker followed by zeros. A data packet holds the
    // count's low byte at 1, the offset at 4 to 7, and the data from byte 8.
    AudioPacket packet{};
    packet[0] = xu::AudioPacketMarker;
    if (count == 0) return packet;
    packet[1] = static_cast<std::uint8_t>(count);
    // Least significant byte first: offset 600 (0x258) gives bytes 4 to 7 as 58 02 00 00.
    for (int i = 0; i < 4; ++i) packet[4 + i] = static_cast<std::uint8_t>(offset >> (8 * i));
    // The caller caps count at xu::AudioPacketDataSize.
    std::copy(data, data + count, packet.begin() + 8);
    return packet;
}

}  // namespace

void UVCExtensionUnit::setCameraOpenCheck(std::function<bool()> cameraOpen)
{
    m_cameraOpen = std::move(cameraOpen);
}

void UVCExtensionUnit::setPause(Pause* pause)
{
    m_pause = pause;
}

void UVCExtensionUnit::setStopCheck(std::function<bool()> stopped)
{
    m_stopCheck = std::move(stopped);
}

void UVCExtensionUnit::setAudioProgress(std::function<void(std::uint32_t bytes)> sent)
{
    m_audioProgress = std::move(sent);
}

bool UVCExtensionUnit::stopRequested()
{
    // When no stop check is set, the transfer is never counted as stopped.
    if (!m_stopCheck || !m_stopCheck()) return false;
    qDebug() << "Audio module upgrade stopped; without the end packet the module keeps its firmware.";
    return true;
}

bool UVCExtensionUnit::cameraClosed()
{
    // When no check is set, the camera counts as open.
    if (!m_cameraOpen || m_cameraOpen()) return false;
    qDebug() << "Tran Xmos file Failed--g_bOpenCamera!!!";
    return true;
}

void UVCExtensionUnit::pauseBeforeNextStatusRequest()
{
    // A Pause that was set governs the wait; without one, a new Pause sleeps the full interval.
    if (m_pause)
        m_pause->wait(StatusPollInterval);
    else
        Pause().sleep(StatusPollInterval);
}

Status UVCExtensionUnit::sendAudioPacket(const std::uint8_t* data, std::uint32_t count, std::uint32_t offset)
{
    AudioPacket packet = audioPacket(data, count, offset);
    std::uint32_t bytesReturned = 0;
    // Sent with FlagsSet; bytesReturned is not used afterwards.
    return SetGetExtensionUnit(knownguids::ExtensionUnitPropertySet, xu::SelectorAudioImage, FlagsSet,
                               packet.data(), static_cast<std::uint32_t>(packet.size()), bytesReturned);
}

// Why the transfer or the wait ends early: a stop, or the camera closed.
Failure UVCExtensionUnit::interruption(const QString& what)
{
    // A closed camera is reported ahead of a stop when both hold; the empty Failure means carry
    // on.
    if (cameraClosed())
        return Failure::of(Failure::Kind::Gone, what + QStringLiteral(": camera closed"), m_symbolicLink);
    if (stopRequested())
        return Failure::of(Failure::Kind::Stopped, what, m_symbolicLink);
    return Failure();
}

Failure UVCExtensionUnit::SendAudioImage(const QByteArray& path)
{
    const QString what = QStringLiteral("audio image");
    QFile file(QString::fromUtf8(path));
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug("Couldn't open file given as argument: '%s'\n", path.constData());
        return Failure::of(Failure::Kind::BadFile, what + QStringLiteral(": ") + file.errorString(), file.fileName());
    }
    const qint64 size = file.size();
    // Checked before reading, so an empty or oversized file is refused with its byte count in the
    // message.
    if (size <= 0 || size > xu::MaxAudioImageSize) {
        qDebug("Audio image has no usable size (%lld bytes): '%s'", static_cast<long long>(size), path.constData());
        return Failure::of(Failure::Kind::BadFile, what + QStringLiteral(": %1 bytes").arg(size), file.fileName());
    }
    const QByteArray image = file.read(size);
    // A short read counts as a bad file.
    if (image.size() != size) {
        qDebug("Couldn't read the audio image: '%s'", path.constData());
        return Failure::of(Failure::Kind::BadFile, what + QStringLiteral(": ") + file.errorString(), file.fileName());
    }
    return SendAudioImageData(image);
}

Failure UVCExtensionUnit::SendAudioImageData(const QByteArray& image)
{
    const QString what = QStringLiteral("audio image");
    if (image.isEmpty() || image.size() > xu::MaxAudioImageSize) {
        qDebug("Audio image has no usable size (%lld bytes)", static_cast<long long>(image.size()));
        return Failure::of(Failure::Kind::BadFile, what + QStringLiteral(": %1 bytes").arg(image.size()));
    }
    const auto total = static_cast<std::uint32_t>(image.size());
    const auto* data = reinterpret_cast<const std::uint8_t*>(image.constData());
    // With 56 data bytes per packet, a 130-byte image goes as 56, 56 and 18 bytes at offsets 0, 56
    // and 112.
    for (std::uint32_t offset = 0; offset < total;) {
        const std::uint32_t count = std::min<std::uint32_t>(xu::AudioPacketDataSize, total - offset);
        // Checked before each data packet but not after the last one, so a stop or a closed camera
        // after the final data packet still lets the end packet go.
        if (const Failure interrupted = interruption(what); interrupted.failed())
            return interrupted;
        if (const Status sent = sendAudioPacket(data + offset, count, offset); sent != status::Ok) {
            qDebug() << TransferFailed;
            return Failure::ofStatus(what + QStringLiteral(": packet at %1").arg(offset), m_symbolicLink, sent);
        }
        offset += count;
        // The callback gets only this packet's byte count, not the running total.
        if (m_audioProgress) m_audioProgress(count);
    }
    // The end packet goes out even if the camera was closed meanwhile: the
    // transfer itself then fails.
    if (const Status sent = sendAudioPacket(nullptr, 0, 0); sent != status::Ok) {
        qDebug() << TransferFailed;
        return Failure::ofStatus(what + QStringLiteral(": end packet"), m_symbolicLink, sent);
    }
    qDebug() << "begin upgrade xmos...";
    return Failure();
}

Failure UVCExtensionUnit::WaitAudioUpgradeResult()
{
    const QString what = QStringLiteral("audio module's verdict");
    if (cameraClosed())
        return Failure::of(Failure::Kind::Gone, what + QStringLiteral(": camera closed"), m_symbolicLink);
    // Later requests carry the previous reply behind the request code.
    xu::Block block{xu::AudioStatusRequest, 0, 0, 0, 0, 0, 0, 0};
    for (int count = 0, unanswered = 0;;) {
        block[0] = xu::AudioStatusRequest;
        std::uint32_t bytesReturned = 0;
        const Status answer = SetGetExtensionUnit(knownguids::ExtensionUnitPropertySet, xu::SelectorAudioStatus,
                                                  FlagsGet, block.data(), static_cast<std::uint32_t>(block.size()),
                                                  bytesReturned);
        // Counts failures in a row only; any answered request resets it, so fail, fail, ok, fail
        // leaves it at 1.
        unanswered = answer == status::Ok ? 0 : unanswered + 1;
        if (unanswered == UnansweredLimit) {
            qDebug() << "Xmos Upgrade failed!!! The camera answers no status request:" << answer;
            return Failure::of(Failure::Kind::Gone, what + QStringLiteral(": no answer"), m_symbolicLink, answer);
        }
        if (answer == status::Ok) {
            // The module's state is byte 2 of the reply. Finished is tested first, values above
            // AudioStatusLastWorking are failures, and any other value means it is still working.
            const std::uint8_t moduleStatus = block[2];
            qDebug() << "Upgrad Result:" << int(moduleStatus);
            if (moduleStatus == xu::AudioStatusFinished) {
                qDebug() << "Xmos Upgrade finished!!!";
                return Failure();
            }
            if (moduleStatus > xu::AudioStatusLastWorking) {
                qDebug() << "Xmos Upgrade failed!!!";
                return Failure::of(Failure::Kind::Refused, what + QStringLiteral(": module status %1").arg(moduleStatus),
                                   m_symbolicLink);
            }
        }
        // Still working, or the request failed: wait for the next one.
        qDebug() << "Xmos Upgrade Checking...";
        qDebug() << "Upgrad count:" << count;
        // Every round counts, answered or not.
        if (++count > StatusPollLimit) {
            qDebug() << "Xmos Upgrade failed!!!";
            return Failure::of(Failure::Kind::TimedOut, what, m_symbolicLink);
        }
        pauseBeforeNextStatusRequest();
        // Checked after each wait, so a stop or a closed camera ends the wait within about one
        // interval.
        if (const Failure interrupted = interruption(what); interrupted.failed())
            return interrupted;
    }
}
