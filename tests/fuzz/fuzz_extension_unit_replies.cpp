// The camera's answers on the extension unit, over the scripted media
// source: every query of the command set and the audio module's status
// polling decode whatever reply blocks the camera gives back (of any length,
// or after a failed call) without a fault.
//
// Input: records of one operation byte (bits 0-3 the query, bit 7 a failed
// reply call), one length byte (0-8 bytes answered) and the reply bytes.
#include "device/uvcextensionunit.h"
#include "tests/device/fakemediasource.h"
#include "tests/fuzz/fuzzinput.h"

#include <functional>

namespace {

const QString BarId = QStringLiteral("vid_343b&pid_010e&mi_00#6&1a2b3c4d&0&0000");
const QString BarName = QStringLiteral("Velquarin Oria KX10");

using Query = std::function<void(UVCExtensionUnit&)>;

template <typename Value>
Query queryOf(bool (UVCExtensionUnit::*method)(Value&))
{
    return [method](UVCExtensionUnit& unit) {
        Value value{};
        (unit.*method)(value);
    };
}

const std::vector<Query>& queries()
{
    static const std::vector<Query> all{
        queryOf(&UVCExtensionUnit::QueryHdr),
        queryOf(&UVCExtensionUnit::QueryAntiFlicker),
        queryOf(&UVCExtensionUnit::QueryState84),
        queryOf(&UVCExtensionUnit::QueryShut),
        queryOf(&UVCExtensionUnit::QueryMirror),
        queryOf(&UVCExtensionUnit::QueryHdMode),
        queryOf(&UVCExtensionUnit::QueryTrackingMode),
        queryOf(&UVCExtensionUnit::QueryTrackingEffect),
        queryOf(&UVCExtensionUnit::QueryTrackingSpeed),
        queryOf(&UVCExtensionUnit::QueryAgc),
        queryOf(&UVCExtensionUnit::QueryMaxZoom),
        queryOf(&UVCExtensionUnit::QueryFirmwareVersion),
        queryOf(&UVCExtensionUnit::QueryAudioVersion),
        [](UVCExtensionUnit& unit) { unit.WaitAudioUpgradeResult(); },
    };
    return all;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    silenceLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FakeMediaWorld world;
    world.devices.push_back({BarName, QStringLiteral("\\\\?\\usb#%1#{e5323777-f976-4f5b-9b55-b94699c46e44}\\global").arg(BarId)});
    FakeMediaSourcePort port(world);
    UVCExtensionUnit unit(port);
    Pause noWait([](int) {});
    noWait.begin();
    unit.setPause(&noWait);
    if (!unit.InitVideoDevice(BarId, BarName))
        return 0;

    FuzzInput input(data, size);
    while (!input.atEnd()) {
        const std::uint8_t operation = input.byte();
        const QByteArray reply = input.bytes(input.byte() % (xu::BlockSize + 1));
        // The query writes its code first, then reads the reply.
        world.results = {status::Ok, (operation & 0x80) ? status::Fail : status::Ok};
        world.replies = {reply};
        queries()[(operation & 0x0F) % queries().size()](unit);
    }
    return 0;
}
