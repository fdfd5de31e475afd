// What mass-storage devices answer: any INQUIRY data, status words and
// failed commands leave the transport and the script runner in their rules:
// a probe sets a boot stage only for an accepted vendor, a foreign device
// gets nothing but INQUIRY, every call returns one of its results.
//
// Input: one byte of product family (0-2) and device count (bits 2-3),
// then one record per command: a flags byte (bit 0: the command fails)
// followed, for data read from the device, by that data.
#include "tests/fuzz/fuzzinput.h"
#include "upgrade/scriptrunner.h"
#include "upgrade/scsiprotocol.h"
#include "platform/pause.h"
#include "upgrade/scsitransport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <cstring>

namespace {

struct Answers {
    FuzzInput* input;
    int family;
    // Devices whose latest INQUIRY answer the family does not accept; one that
    // answers again with accepted data is no longer foreign.
    QStringList foreign;
};

class ScriptedDevice : public MassStorageDevice {
public:
    ScriptedDevice(Answers& answers, QString name) : m_answers(answers), m_name(std::move(name)) {}
    Failure execute(const ScsiCommand& command, std::uint8_t* data, std::uint32_t length) override
    {
        if (command.cdb[0] != scsi::InquiryOpcode && m_answers.foreign.contains(m_name))
            std::abort();  // only INQUIRY for a device of another vendor
        if (length > scsi::MaxDataLength || (length > 0 && data == nullptr))
            std::abort();
        const bool fails = m_answers.input->byte() & 1;
        if (command.direction == ScsiCommand::Direction::In) {
            const QByteArray reply = m_answers.input->bytes(length);
            std::memcpy(data, reply.constData(), std::size_t(reply.size()));
            if (command.cdb[0] == scsi::InquiryOpcode && !fails) {
                m_answers.foreign.removeAll(m_name);
                if (!scsi::judgeInquiry(m_answers.family, data, length).isBootLoader())
                    m_answers.foreign.append(m_name);
            }
        }
        return fails ? Failure::ofStatus(QStringLiteral("SCSI command"), m_name, status::GeneralFailure) : Failure();
    }

private:
    Answers& m_answers;
    QString m_name;
};

class ScriptedPort : public MassStoragePort {
public:
    ScriptedPort(Answers& answers, int count) : m_answers(answers), m_count(count) {}
    QStringList deviceNames() override
    {
        QStringList names;
        for (int i = 0; i < m_count; ++i) names << QStringLiteral("/dev/sg%1").arg(i);
        return names;
    }
    Failure open(const QString& name, std::unique_ptr<MassStorageDevice>& device) override
    {
        device = std::make_unique<ScriptedDevice>(m_answers, name);
        return Failure();
    }

private:
    Answers& m_answers;
    int m_count;
};

QTemporaryDir* packageFolder()
{
    static QTemporaryDir folder;
    return &folder;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    silenceLog();
    const QString folder = packageFolder()->path();
    QFile script(folder + "/auto_update.txt");
    QFile image(folder + "/kernel");
    if (!script.open(QIODevice::WriteOnly) || !image.open(QIODevice::WriteOnly))
        std::abort();
    script.write("setenv ota_upgrade_status 1\ntftp 0x21000000 kernel\nsaveenv\nreset\n");
    image.write(QByteArray(40000, 'k'));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    const std::uint8_t setup = input.byte();
    Answers answers{&input, (setup & 0x03) % 3, {}};
    ScriptedPort port(answers, 1 + ((setup >> 2) & 0x03));
    ScsiTransport transport(port);
    Pause noWait([](int) {});  // the retries' pauses take no time
    noWait.begin();
    transport.setPause(noWait);
    DeviceState state = DeviceStateRom;
    const bool found = transport.probeDevice(answers.family, state);
    if (state < DeviceStateRom || state > DeviceStateUnrecognised || (!found && state != DeviceStateUnrecognised))
        std::abort();
    if (!found)
        return 0;
    std::uint8_t word[4];
    if (transport.readStatus(word, 4) != 0)
        std::abort();
    ScriptRunner runner(transport, packageFolder()->path());
    const int result = runner.runScript("auto_update.txt");
    if (result != 0 && result != -1)
        std::abort();
    return 0;
}
