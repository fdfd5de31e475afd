#pragma once

#include <QString>

class AudioOutputPort;

// The master playback volume, in percent, of the video bar's speaker: the
// playback device whose name contains the filter ("Speakerphone"). The
// port reports percent; on Linux it maps percent linearly onto the ALSA
// mixer element's raw range (0 % its minimum, 100 % its maximum).
class SpeakerVolume {
public:
    static constexpr int kMinimum = 0;
    static constexpr int kMaximum = 100;
    static bool inRange(int percent) { return percent >= kMinimum && percent <= kMaximum; }

    SpeakerVolume(const QString& filter, AudioOutputPort* outputs);

    // The volume of the first matching device that yields one, 0..100;
    // -100 when no device matches or none yields a level.
    int getVolume();
    // Clamps to 0..100 and sets every matching device. 0 when at least one
    // device matched and every one of them took the level, otherwise -1.
    int setVolume(int percent);

private:
    QString m_filter;
    AudioOutputPort* m_outputs;  // null: no playback device at all
};
