// The speaker volume over ALSA mixers on a fake kernel: which cards are set,
// one failing card, and any mixer range.
#include "device/speakervolume.h"
#include "platform/linux/linuxaudiooutputs.h"
#include "tests/linux/fakekernel.h"

#include <QtTest>

#include <limits>


class TestLinuxAudio : public QObject {
    Q_OBJECT

private slots:
    void speakerVolumeFollowsTheSpeakerphoneCards();
    void oneFailingSpeakerLeavesNoOtherUnset();
    void volumeMapsAnyMixerRange_data();
    void volumeMapsAnyMixerRange();
};

void TestLinuxAudio::speakerVolumeFollowsTheSpeakerphoneCards()
{
    FakeKernel kernel;
    kernel.addSoundCard(QStringLiteral("HDA Intel PCH"), 0, 87, 40);
    kernel.addSoundCard(QStringLiteral("VelQuarin Speakerphone"), 0, 127, 64);
    kernel.addSoundCard(QStringLiteral("Conference Speakerphone"), -20, 80, 80);
    LinuxAudioOutputs outputs(kernel);
    SpeakerVolume speaker(QStringLiteral("Speakerphone"), &outputs);

    QCOMPARE(speaker.getVolume(), 50);  // the first match: 64 of 0..127

    QCOMPARE(speaker.setVolume(30), 0);
    QCOMPARE(speaker.getVolume(), 30);  // a level set is the level read back
    QCOMPARE(kernel.soundCardValue(2), 10L);  // 30 % of -20..80

    QCOMPARE(speaker.setVolume(150), 0);
    QCOMPARE(kernel.soundCardValue(1), 127L);
    QCOMPARE(kernel.soundCardValue(2), 80L);
    QCOMPARE(speaker.setVolume(-5), 0);
    QCOMPARE(kernel.soundCardValue(1), 0L);
    QCOMPARE(kernel.soundCardValue(2), -20L);
    QCOMPARE(kernel.soundCardValue(0), 40L);  // the computer's own card is never touched

    // The filter is case-sensitive, as on Windows.
    SpeakerVolume other(QStringLiteral("speakerphone"), &outputs);
    QCOMPARE(other.getVolume(), -100);
    QCOMPARE(other.setVolume(50), -1);
}

// Every matching speaker is set, even after one that fails; the failure
// is still reported.
void TestLinuxAudio::oneFailingSpeakerLeavesNoOtherUnset()
{
    class Outputs : public AudioOutputPort {
    public:
        QStringList playbackDevices() override { return {"A Speakerphone", "B Speakerphone", "C Speakerphone"}; }
        bool volume(int, int&) override { return false; }
        bool setVolume(int device, int percent) override
        {
            levels[device] = percent;
            return device != 0;
        }
        QMap<int, int> levels;
    } outputs;
    SpeakerVolume speaker(QStringLiteral("Speakerphone"), &outputs);
    QCOMPARE(speaker.setVolume(40), -1);
    QCOMPARE(outputs.levels, (QMap<int, int>{{0, 40}, {1, 40}, {2, 40}}));
}

void TestLinuxAudio::volumeMapsAnyMixerRange_data()
{
    QTest::addColumn<qint64>("minimum");
    QTest::addColumn<qint64>("maximum");
    QTest::addColumn<int>("percent");
    QTest::addColumn<qint64>("raw");
    const qint64 huge = qint64(1) << 62;
    const qint64 lowest = std::numeric_limits<qint64>::min();
    const qint64 highest = std::numeric_limits<qint64>::max();
    QTest::newRow("0..127, 30 %") << qint64(0) << qint64(127) << 30 << qint64(38);
    QTest::newRow("-20..80, 30 %") << qint64(-20) << qint64(80) << 30 << qint64(10);
    QTest::newRow("+-2^62, 100 %") << -huge << huge << 100 << huge;
    QTest::newRow("+-2^62, 0 %") << -huge << huge << 0 << -huge;
    QTest::newRow("+-2^62, 50 %") << -huge << huge << 50 << qint64(0);
    QTest::newRow("whole 64 bits, 100 %") << lowest << highest << 100 << highest;
    QTest::newRow("whole 64 bits, 1 %") << lowest << highest << 1 << qint64(-9038904596117680292LL);
}

// Any range the mixer reports maps without overflow, and a level set is the
// level read back.
void TestLinuxAudio::volumeMapsAnyMixerRange()
{
    QFETCH(qint64, minimum);
    QFETCH(qint64, maximum);
    QFETCH(int, percent);
    QFETCH(qint64, raw);
    FakeKernel kernel;
    kernel.addSoundCard(QStringLiteral("VelQuarin Speakerphone"), minimum, maximum, minimum);
    LinuxAudioOutputs outputs(kernel);
    SpeakerVolume speaker(QStringLiteral("Speakerphone"), &outputs);
    QCOMPARE(speaker.setVolume(percent), 0);
    QCOMPARE(qint64(kernel.soundCardValue(0)), raw);
    QCOMPARE(speaker.getVolume(), percent);
}

QTEST_GUILESS_MAIN(TestLinuxAudio)
#include "test_linuxaudio.moc"
