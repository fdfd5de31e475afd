// The ALSA part of the real system: sound cards and their playback volume.
#include "platform/linux/linuxsystem.h"

#include <alsa/asoundlib.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Lets unique_ptr close a mixer on every return path of openMixer and the volume functions.
struct MixerCloser {
    void operator()(snd_mixer_t* mixer) const { snd_mixer_close(mixer); }
};
using MixerHandle = std::unique_ptr<snd_mixer_t, MixerCloser>;

MixerHandle openMixer(int card)
{
    snd_mixer_t* raw = nullptr;
    if (snd_mixer_open(&raw, 0) < 0)
        return nullptr;
    // Wrapped at once, so each failure below closes the mixer on return.
    MixerHandle mixer(raw);
    const QByteArray name = "hw:" + QByteArray::number(card);
    // Any failed step gives null, which both volume functions treat as a card without a playback
    // element.
    if (snd_mixer_attach(raw, name.constData()) < 0 || snd_mixer_selem_register(raw, nullptr, nullptr) < 0
        || snd_mixer_load(raw) < 0)
        return nullptr;
    return mixer;
}

// The element a desktop volume control shows for the card: the first of
// these names that the card has, otherwise its first playback volume.
snd_mixer_elem_t* playbackElement(snd_mixer_t* mixer)
{
    static const char* const preferred[] = {"Master", "Speaker", "PCM", "Headphone"};
    const int unranked = int(sizeof preferred / sizeof preferred[0]);
    snd_mixer_elem_t* best = nullptr;
    // Starts above every rank, so the first active playback element wins even with an unlisted
    // name (rank 4); a listed name replaces it later: with Speaker and Master present, Master
    // wins.
    int bestRank = unranked + 1;
    for (snd_mixer_elem_t* element = snd_mixer_first_elem(mixer); element; element = snd_mixer_elem_next(element)) {
        if (!snd_mixer_selem_is_active(element) || !snd_mixer_selem_has_playback_volume(element))
            continue;
        int rank = unranked;
        for (int i = 0; i < unranked; ++i) {
            if (std::strcmp(snd_mixer_selem_get_name(element), preferred[i]) == 0)
                rank = i;
        }
        // Strictly lower, so among equal ranks the first element stays.
        if (rank < bestRank) {
            best = element;
            bestRank = rank;
        }
    }
    return best;
}

}  // namespace

QList<SoundCard> RealLinuxSystem::soundCards()
{
    QList<SoundCard> cards;
    int card = -1;
    // snd_card_next starts from -1 and sets card to -1 after the last card, which ends the loop.
    while (snd_card_next(&card) == 0 && card >= 0) {
        char* name = nullptr;
        // A card whose name cannot be read is left out of the list.
        if (snd_card_get_name(card, &name) < 0)
            continue;
        cards.append({card, QString::fromUtf8(name)});
        // ALSA allocated the name, hence free.
        free(name);
    }
    return cards;
}

bool RealLinuxSystem::readPlaybackVolume(int card, MixerLevel* level)
{
    const MixerHandle mixer = openMixer(card);
    snd_mixer_elem_t* element = mixer ? playbackElement(mixer.get()) : nullptr;
    if (!element)
        return false;
    long minimum = 0, maximum = 0, value = 0;
    // Only the front-left channel is read as the element's level, while writePlaybackVolume sets
    // every channel at once.
    if (snd_mixer_selem_get_playback_volume_range(element, &minimum, &maximum) < 0
        || snd_mixer_selem_get_playback_volume(element, SND_MIXER_SCHN_FRONT_LEFT, &value) < 0)
        return false;
    *level = {minimum, maximum, value};
    return true;
}

bool RealLinuxSystem::writePlaybackVolume(int card, long value)
{
    const MixerHandle mixer = openMixer(card);
    snd_mixer_elem_t* element = mixer ? playbackElement(mixer.get()) : nullptr;
    // The value is in the element's own range units, as readPlaybackVolume reports them.
    return element && snd_mixer_selem_set_playback_volume_all(element, value) >= 0;
}
