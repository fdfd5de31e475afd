/*
 * Simulates the audio module's upgrade as a state machine. startUpgrade opens reception,
 * receivePacket appends data until an empty packet starts the working phase, and pollStatus counts
 * working polls down before settling on finished or failed, as setOutcome planned.
 */
#include "platform/sim/bar/audiomodule.h"

#include "platform/extensionunitprotocol.h"

namespace simbar {

namespace {
constexpr std::uint8_t StatusFailed = 0x81;
constexpr std::uint8_t StatusWorking = 1;
}  // namespace

void AudioModule::startUpgrade()
{
    m_state = State::Receiving;
    m_image.clear();
    m_outOfOrder = false;
}

Status AudioModule::receivePacket(const std::uint8_t* packet, std::size_t length)
{
    // Data begins at byte 8.
    if (length != xu::AudioPacketSize || packet[0] != xu::AudioPacketMarker
        || packet[1] > xu::AudioPacketDataSize)
        return status::InvalidArgument;
    if (m_state != State::Receiving) return status::GeneralFailure;
    const std::size_t count = packet[1];
    if (count == 0) {
        m_state = State::Working;
        m_pollsLeft = m_workingPolls;
        return status::Ok;
    }
    // Bytes 4 to 7 give the little-endian offset of this packet's data; after packets of 10 and 10
    // bytes the next must say 20.
    const std::uint32_t offset = packet[4] | (packet[5] << 8) | (packet[6] << 16)
                                 | (static_cast<std::uint32_t>(packet[7]) << 24);
    // A gap or a repeat spoils the image; the module reports it at the end.
    if (offset != m_image.size()) m_outOfOrder = true;
    m_image.insert(m_image.end(), packet + 8, packet + 8 + count);
    return status::Ok;
}

std::uint8_t AudioModule::pollStatus()
{
    switch (m_state) {
    case State::Receiving:
        return StatusWorking;
    case State::Working:
        if (m_pollsLeft > 0) {
            --m_pollsLeft;
            return StatusWorking;
        }
        // The recursive call returns the byte of the settled state.
        m_state = (m_succeeds && !m_outOfOrder && !m_image.empty()) ? State::Finished : State::Failed;
        return pollStatus();
    case State::Finished:
        return xu::AudioStatusFinished;
    case State::Idle:
    case State::Failed:
        break;
    }
    return StatusFailed;
}

void AudioModule::setOutcome(bool succeeds, int workingPolls)
{
    m_succeeds = succeeds;
    // A negative count is taken as 0.
    m_workingPolls = workingPolls > 0 ? workingPolls : 0;
}

}  // namespace simbar
