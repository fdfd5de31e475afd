#pragma once

#include <cstdint>

// The pipe protocol between the program and oria-sg-helper, the small
// privileged program that sends the boot loader's vendor commands for a
// user without CAP_SYS_RAWIO. Native byte order (both ends are one machine).
namespace sghelper {

// The program writes a request, then `length` data bytes for a write.
struct Request {
    std::uint8_t cdb[16];
    std::uint8_t cdbLength;
    std::uint8_t dataIn;  // 1: the device sends `length` bytes
    std::uint8_t reserved[2];
    std::uint32_t length;
    std::uint32_t timeoutMs;
};

// The helper answers, then `length` data bytes for a read that succeeded.
struct Reply {
    std::int32_t error;  // 0, or the errno of the failure (EINVAL: refused)
    std::uint8_t senseLength;
    std::uint8_t sense[32];
    std::uint8_t reserved[3];
    std::uint32_t length;
};

constexpr std::uint32_t MaxLength = 65536;
constexpr std::uint32_t MaxTimeoutMs = 120000;

// Exit codes of the helper before it serves requests.
enum Exit {
    ExitUsage = 2,      // arguments not "/dev/sgN"
    ExitOpen = 3,       // the node cannot be opened by the calling user, or is no sg node
    ExitNotTheBar = 4,  // INQUIRY failed, or another vendor or no boot stage
};

}  // namespace sghelper
