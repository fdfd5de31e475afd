// The upgrade script as a package carries it: any text runs against the
// simulated bar's boot loader in u-Boot without a fault, every nesting ends,
// and no file outside the package folder is read.
//
// Input: one byte of boot-loader faults (bits 0-2 garbage answers, bits 3-5
// failed transfers), then the text of "auto_update.txt".
#include "platform/sim/bar/bootloader.h"
#include "platform/sim/simmassstorage.h"
#include "tests/fuzz/fuzzinput.h"
#include "upgrade/scriptrunner.h"
#include "platform/pause.h"
#include "upgrade/scsitransport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

class LoaderPort : public MassStoragePort {
public:
    explicit LoaderPort(std::shared_ptr<simbar::BootLoader> loader) : m_loader(std::move(loader)) {}
    QStringList deviceNames() override { return {QStringLiteral("loader")}; }
    Failure open(const QString&, std::unique_ptr<MassStorageDevice>& device) override
    {
        device = bootLoaderDevice(m_loader);
        return Failure();
    }

private:
    std::shared_ptr<simbar::BootLoader> m_loader;
};

QTemporaryDir* packageFolder()
{
    static QTemporaryDir folder;
    return &folder;
}

// An image beside the package folder. No file a script can write or name
// inside the folder holds these bytes (no text, no line), so the bar can only
// receive them when the runner reads outside its folder.
const QByteArray& outsideImage()
{
    static const QByteArray image(3000, char(0xA5));
    return image;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    silenceLog();
    const QString folder = packageFolder()->path();
    writeFuzzFile(folder + "/kernel", QByteArray(70000, 'k'));
    writeFuzzFile(folder + "/cis.bin", QByteArray());
    writeFuzzFile(folder + "/scripts/flash.txt", "tftp 0x21000000 kernel\nestar scripts/flash.txt\n");
    // Files beside the package folder that no script may reach.
    writeFuzzFile(folder + "/../outside.bin", outsideImage());
    writeFuzzFile(folder + "/../outside.txt", "tftp 0x21000000 ../outside.bin\n");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    const std::uint8_t faults = input.byte();
    const QByteArray script = input.bytes(size);
    const QString folder = packageFolder()->path();
    writeFuzzFile(folder + "/auto_update.txt", script);

    auto loader = std::make_shared<simbar::BootLoader>(1, simbar::BootStage::UBoot, simbar::VersionTriple{1, 0, 0});
    LoaderPort port(loader);
    ScsiTransport transport(port);
    Pause noWait([](int) {});  // the retries' pauses take no time
    noWait.begin();
    transport.setPause(noWait);
    DeviceState state;
    if (!transport.probeDevice(1, state) || state != DeviceStateUBoot)
        std::abort();
    loader->answerGarbage(faults & 0x07);
    loader->failNextTransfers((faults >> 3) & 0x07, status::GeneralFailure);
    ScriptRunner runner(transport, folder);
    const int result = runner.runScript("auto_update.txt");
    if (result != 0 && result != -1)
        std::abort();
    // A command longer than the limit never reaches the bar.
    for (const std::string& command : loader->commands())
        if (command.size() > 1023)
            std::abort();
    for (const simbar::BootLoader::Image& image : loader->images())
        if (image.data == outsideImage())
            std::abort();
    return 0;
}
