#pragma once

#include "platform/status.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace simbar {

// The bar's audio module as seen through the extension unit: it takes an
// image in numbered packets after command 0x30, then reports its progress.
class AudioModule {
public:
    // Command 0x30: a new image follows.
    void startUpgrade();
    // Selector 6: one 32-byte packet; a packet of 0 data bytes ends the image.
    Status receivePacket(const std::uint8_t* packet, std::size_t length);
    // Selector 7: 0 finished, 1..128 working, above 128 failed.
    std::uint8_t pollStatus();

    // How the next upgrade ends, and after how many status polls.
    void setOutcome(bool succeeds, int workingPolls);
    bool succeeds() const { return m_succeeds; }
    int workingPolls() const { return m_workingPolls; }
    const std::vector<std::uint8_t>& receivedImage() const { return m_image; }

private:
    enum class State { Idle, Receiving, Working, Finished, Failed };

    State m_state = State::Idle;
    std::vector<std::uint8_t> m_image;
    bool m_outOfOrder = false;
    bool m_succeeds = true;
    int m_workingPolls = 3;
    int m_pollsLeft = 0;
};

}  // namespace simbar
