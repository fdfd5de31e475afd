#pragma once

#include "platform/sim/bar/faultplan.h"
#include "platform/sim/bar/simbar.h"
#include "platform/status.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace simbar {

// The stages of the bar's boot loader, as its INQUIRY product identification
// names them.
enum class BootStage { Rom, Updater, UBoot };

// The simulated bar's boot loader as a mass-storage device: the standard
// INQUIRY and the vendor command set of the upgrade. In ROM it takes the
// first-stage loader as raw data and becomes the Updater; the Updater takes
// "u-boot.bin" with its header and restarts into u-Boot; u-Boot runs script
// commands and takes images, and "reset" boots the bar with the firmware the
// images carried. Thread-safe. Its fault plan fails the commands to come,
// answers garbage (a bad status word) or corrupts the data sent (a bad
// image), or drops it off the bus after some commands.
class BootLoader : public FaultPlan {
public:
    // Reported when "reset" has booted the bar back as a camera, with the
    // firmware version of the loaded images (unchanged when none names one).
    using BootListener = std::function<void(VersionTriple firmware)>;

    BootLoader(int productFamily, BootStage stage, VersionTriple firmware);

    // One SCSI command with `length` data bytes.
    Status execute(const std::uint8_t* cdb, std::size_t cdbLength, bool dataIn, std::uint8_t* data,
                   std::uint32_t length);

    // The INQUIRY data the computer's system read when the device arrived
    // (36 bytes): no command is sent and no fault is taken.
    void storedInquiry(std::uint8_t* data) const;

    // Whether the device is on the bus. A restarting loader is absent for a
    // number of listings of the mass-storage devices, each call one listing.
    bool listed();
    // Off the bus for the next `listings` listings, as a device still
    // starting up.
    void arriveAfterListings(int listings);
    // Its cable is pulled: off the bus for good, whatever it was doing.
    void pullCable();
    void setBootListener(BootListener listener);

    BootStage stage() const;
    std::vector<std::string> commands() const;  // the script commands received, in any stage
    struct Image {
        std::uint32_t address;
        QByteArray data;
    };
    std::vector<Image> images() const;  // the images it acknowledged
    QByteArray rawImage() const;        // what the boot ROM received

private:
    enum class Answer { None, Good, Bad };
    Status inquiry(std::uint8_t* data, std::uint32_t length) const;
    Status vendor(std::uint8_t subCommand, bool dataIn, std::uint8_t* data, std::uint32_t length,
                  bool corrupt);
    void receiveData(std::uint8_t subCommand, const std::uint8_t* data, std::uint32_t length, bool corrupt);
    void runCommand(const std::string& line);
    void restartInto(BootStage stage);
    VersionTriple versionOfImages() const;

    mutable std::mutex m_mutex;
    const int m_family;
    BootStage m_stage;
    VersionTriple m_firmware;
    bool m_present = true;
    int m_absentListings = 0;
    static constexpr int RestartListings = 2;  // a restarting loader is off the bus this long
    bool m_bootPending = false;  // "reset": comes back as the camera
    bool m_restartAfterStatus = false;  // the Updater's image was good
    BootListener m_listener;
    Answer m_answer = Answer::None;
    bool m_expectingImage = false;
    std::uint32_t m_imageAddress = 0;
    std::uint32_t m_imageSize = 0;
    QByteArray m_imageDigest;
    QByteArray m_received;
    QByteArray m_raw;
    std::vector<std::string> m_commands;
    std::vector<Image> m_images;
    std::uint32_t m_noise = 0x9E3779B9;
};

}  // namespace simbar
