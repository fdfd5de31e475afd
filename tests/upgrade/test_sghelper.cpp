// oria-sg-helper's refusals: paths, nodes the user may not open, devices
// that are not a bar's boot loader, and every command but the upgrade's.
#include "platform/linux/sghelper/sghelpercore.h"

#include <QProcess>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <scsi/sg.h>
#include <unistd.h>

namespace {

// Implements the four kernel calls the helper core makes, opening, the sg check, SG_IO and
// closing, so a test can control what the device answers and see every CDB that reached it.
class FakeKernel : public sghelper::Kernel {
public:
    // sgIo copies 36 bytes from here on every INQUIRY, so each test must set at least 36 bytes.
    QByteArray inquiry;      // 36 bytes
    // When nonzero, openNode returns its negation and leaves openNodes unchanged, so EACCES gives
    // -13.
    int openError = 0;
    bool scsiGeneric = true;
    QVector<QByteArray> sent;  // CDBs that reached the device
    // Goes up on each successful open and down on each close; nodes() expects 1 after an accepted
    // node and 0 after a refused one.
    int openNodes = 0;

    int openNode(const std::string&) override
    {
        if (openError) return -openError;
        ++openNodes;
        // Every open yields descriptor 7; servesTheUpgradeAndRefusesTheRest passes the same 7 to
        // serve.
        return 7;
    }
    bool isScsiGeneric(int) override { return scsiGeneric; }
    int sgIo(int, sg_io_hdr* header) override
    {
        // The CDB is recorded before any answer is given, so a refused-then-sent command would
        // still show up in sent.
        sent.append(QByteArray(reinterpret_cast<const char*>(header->cmdp), header->cmd_len));
        auto* data = static_cast<std::uint8_t*>(header->dxferp);
        // INQUIRY (0x12) gets the configured identity; any other read gets the four-byte status
        // word the serve test expects; writes get no data back.
        if (header->cmdp[0] == 0x12)
            std::memcpy(data, inquiry.constData(), 36);
        else if (header->dxfer_direction == SG_DXFER_FROM_DEV)
            std::memcpy(data, "\x0D\x00\x00\x00", 4);
        return 0;
    }
    void closeNode(int) override { --openNodes; }
};

// Vendor goes at offset 8 and product at offset 16, with zeros elsewhere; inquiry("QX", "UBOOT")
// sets bytes 8–9 and 16–20.
QByteArray inquiry(const char* vendor, const char* product)
{
    QByteArray data(36, '\0');
    data.replace(8, int(std::strlen(vendor)), vendor);
    data.replace(16, int(std::strlen(product)), product);
    return data;
}

// Builds a vendor command 0xE8 with the sub-command in byte 1 and the length big-endian in bytes
// 6–9; 32768 gives 00 00 80 00. The memset zeroes the reserved bytes, which refusal checks, and
// any padding, which serve reads off the pipe.
sghelper::Request request(std::uint8_t sub, std::uint32_t length, bool in)
{
    sghelper::Request r;
    std::memset(&r, 0, sizeof r);
    r.cdb[0] = 0xE8;
    r.cdb[1] = sub;
    r.cdb[6] = std::uint8_t(length >> 24);
    r.cdb[7] = std::uint8_t(length >> 16);
    r.cdb[8] = std::uint8_t(length >> 8);
    r.cdb[9] = std::uint8_t(length);
    r.cdbLength = 10;
    r.dataIn = in ? 1 : 0;
    r.length = length;
    r.timeoutMs = 120000;
    return r;
}

}  // namespace

// Needed so Request can be a QTest data column.
Q_DECLARE_METATYPE(sghelper::Request)

class TestSgHelper : public QObject {
    Q_OBJECT

private slots:
    void nodes_data();
    void nodes();
    void requests_data();
    void requests();
    void servesTheUpgradeAndRefusesTheRest();
    void programRefusesWhatItCannotServe_data();
    void programRefusesWhatItCannotServe();
};

void TestSgHelper::nodes_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("openError");
    QTest::addColumn<bool>("scsiGeneric");
    QTest::addColumn<QByteArray>("answer");
    // 2 means the path is refused, 3 means the node cannot be opened or is not sg, and 4 means the
    // INQUIRY identity is not accepted.
    QTest::addColumn<int>("exitCode");  // 0: served
    const QByteArray uBoot = inquiry("QX", "UBOOT");
    QTest::newRow("bar in u-Boot") << "/dev/sg2" << 0 << true << uBoot << 0;
    QTest::newRow("boot ROM") << "/dev/sg2" << 0 << true << inquiry("GC", "") << 0;
    QTest::newRow("other branding's Updater") << "/dev/sg2" << 0 << true << inquiry("OR", "UPDATER") << 0;
    QTest::newRow("another vendor's disk") << "/dev/sg0" << 0 << true << inquiry("ATA", "Samsung SSD") << 4;
    QTest::newRow("bar in no boot stage") << "/dev/sg2" << 0 << true << inquiry("QX", "DISK") << 4;
    QTest::newRow("node the user may not open") << "/dev/sg2" << EACCES << true << uBoot << 3;
    QTest::newRow("not an sg device") << "/dev/sg2" << 0 << false << uBoot << 3;
    QTest::newRow("another path") << "/dev/sda" << 0 << true << uBoot << 2;
    // Starts with /dev/sg but is still refused, so the path is judged as a whole rather than by
    // its prefix.
    QTest::newRow("a path that climbs") << "/dev/sg1/../sda" << 0 << true << uBoot << 2;
}

void TestSgHelper::nodes()
{
    QFETCH(QString, path);
    QFETCH(int, openError);
    QFETCH(bool, scsiGeneric);
    QFETCH(QByteArray, answer);
    QFETCH(int, exitCode);
    FakeKernel kernel;
    kernel.openError = openError;
    kernel.scsiGeneric = scsiGeneric;
    kernel.inquiry = answer;
    std::string why;
    const int fd = sghelper::openBar(kernel, path.toStdString(), why);
    // openBar returns the descriptor on success and the negated exit code on refusal, so both map
    // onto the exitCode column.
    QCOMPARE(fd < 0 ? -fd : 0, exitCode);
    // Nothing but INQUIRY ever reaches a device before it is accepted.
    for (const QByteArray& cdb : kernel.sent)
        QCOMPARE(cdb.at(0), char(0x12));
    QCOMPARE(kernel.openNodes, exitCode == 0 ? 1 : 0);  // a refused node is closed again
}

void TestSgHelper::requests_data()
{
    QTest::addColumn<sghelper::Request>("request");
    QTest::addColumn<bool>("refused");
    QTest::newRow("command text") << request(6, 27, false) << false;
    QTest::newRow("status word") << request(2, 4, true) << false;
    QTest::newRow("chunk") << request(1, 32768, false) << false;
    // 65536 is the largest accepted length; the row "length beyond the bound" refuses 65537.
    QTest::newRow("last chunk at the bound") << request(4, 65536, false) << false;
    QTest::newRow("image header") << request(5, 24, false) << false;
    QTest::newRow("empty last chunk") << request(4, 0, false) << false;

    sghelper::Request write10 = request(6, 5, false);
    write10.cdb[0] = 0x2A;
    QTest::newRow("another opcode") << write10 << true;
    QTest::newRow("another sub-command") << request(3, 4, false) << true;
    QTest::newRow("length beyond the bound") << request(1, 65537, false) << true;
    sghelper::Request mismatch = request(1, 16, false);
    // The CDB still encodes 16 while the transfer claims 32, which must be refused.
    mismatch.length = 32;
    QTest::newRow("length not the CDB's") << mismatch << true;
    QTest::newRow("status written") << request(2, 4, false) << true;
    QTest::newRow("command read") << request(6, 5, true) << true;
    sghelper::Request reserved = request(6, 5, false);
    reserved.cdb[3] = 1;
    QTest::newRow("reserved byte set") << reserved << true;
    sghelper::Request longCdb = request(6, 5, false);
    longCdb.cdbLength = 12;
    QTest::newRow("CDB of 12 bytes") << longCdb << true;
    sghelper::Request slow = request(6, 5, false);
    slow.timeoutMs = 3600000;
    QTest::newRow("an hour's timeout") << slow << true;
}

void TestSgHelper::requests()
{
    QFETCH(sghelper::Request, request);
    QFETCH(bool, refused);
    // A null refusal means the request is served; any other value is the reason it is refused.
    QCOMPARE(sghelper::refusal(request) != nullptr, refused);
}

void TestSgHelper::servesTheUpgradeAndRefusesTheRest()
{
    FakeKernel kernel;
    int toHelper[2];
    int fromHelper[2];
    QCOMPARE(::pipe(toHelper), 0);
    QCOMPARE(::pipe(fromHelper), 0);
    // A command, a refused opcode, a status read, then the end of input.
    QByteArray input;
    const auto add = [&input](const sghelper::Request& r, const QByteArray& data) {
        // Each request goes on the wire as the raw Request struct followed by its outgoing data;
        // reads carry no data.
        input += QByteArray(reinterpret_cast<const char*>(&r), sizeof r) + data;
    };
    add(request(6, 5, false), "reset");
    sghelper::Request other = request(6, 5, false);
    other.cdb[0] = 0xE9;
    add(other, "xxxxx");
    add(request(2, 4, true), QByteArray());
    // All input is written and the write end closed before serve runs, so serve meets end of input
    // and returns instead of blocking.
    QCOMPARE(::write(toHelper[1], input.constData(), size_t(input.size())), ssize_t(input.size()));
    ::close(toHelper[1]);
    QCOMPARE(sghelper::serve(kernel, 7, toHelper[0], fromHelper[1]), 0);
    ::close(fromHelper[1]);
    QByteArray output(4096, '\0');
    // A single read is enough because serve has already returned, so every reply is already in the
    // pipe.
    const ssize_t got = ::read(fromHelper[0], output.data(), size_t(output.size()));
    ::close(toHelper[0]);
    ::close(fromHelper[0]);
    // That is three replies plus the 4 data bytes of the status read.
    QCOMPARE(int(got), int(3 * sizeof(sghelper::Reply) + 4));
    const auto reply = [&output](int index) {
        sghelper::Reply r;
        std::memcpy(&r, output.constData() + index * sizeof r, sizeof r);
        return r;
    };
    QCOMPARE(reply(0).error, 0);
    // The refused command's five data bytes are still consumed, otherwise the status read after it
    // would be parsed out of step.
    QCOMPARE(reply(1).error, EINVAL);
    QCOMPARE(reply(2).error, 0);
    QCOMPARE(output.mid(3 * sizeof(sghelper::Reply), 4), QByteArray("\x0D\x00\x00\x00", 4));
    // The two entries are the reset command and the status read.
    QCOMPARE(kernel.sent.size(), 2);  // the refused one never reached the device
    QCOMPARE(kernel.sent.at(0).left(2), QByteArray("\xE8\x06", 2));
}

void TestSgHelper::programRefusesWhatItCannotServe_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    // These are the same exit codes as openBar: 2 for a path refused before opening, 3 for a node
    // that cannot be opened.
    QTest::newRow("no node") << QStringList{} << 2;
    QTest::newRow("a file") << QStringList{"/etc/passwd"} << 2;
    QTest::newRow("a missing node") << QStringList{"/dev/sg987"} << 3;
}

void TestSgHelper::programRefusesWhatItCannotServe()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QProcess helper;
    helper.start(QStringLiteral(ORIA_SG_HELPER), arguments);
    // Ten seconds, so a helper that hangs fails the row instead of stalling the suite.
    QVERIFY(helper.waitForFinished(10000));
    QCOMPARE(helper.exitCode(), exitCode);
}

QTEST_GUILESS_MAIN(TestSgHelper)
#include "test_sghelper.moc"
