// A sound ready to play: decoded into memory, or, for music, kept compressed and decoded while it
// plays, a little ahead of the mixer on the platform's sound decoder thread. play() hands it to the platform's mixer (see Audio) and returns the SoundChannel that
// controls that one playing.
#pragma once

#include "platform/SoundTransform.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class SoundChannel;
struct SoundSource;

class Sound {
public:
    /// Reads OGG Vorbis bytes of one to eight channels (those beyond two mixed down to stereo by where
    /// Vorbis places them) or 16-bit PCM WAV bytes in mono or stereo, at 8,000 to 192,000 Hz; a sound
    /// ends after ten minutes, whatever its file holds beyond. With stream, OGG bytes stay compressed and
    /// each playing decodes them as it goes, on that thread (a playing whose file fails to decode further
    /// ends there, traced once); otherwise they are decoded whole. That decoding (or
    /// measuring) is done on a thread of the platform's (here, when none can start); the first playing
    /// or length asked for waits for it, and a sound let go of before its turn is never decoded. url
    /// names where the bytes came from. Throws std::runtime_error when the bytes are no such sound; one
    /// whose audio then fails to decode is traced once and plays as nothing.
    static std::shared_ptr<Sound> fromBytes(std::vector<std::uint8_t> bytes, std::string url = "",
                                            bool stream = false);

    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;
    ~Sound();

    /// Length in milliseconds.
    double get_length() const;
    /// Where the sound came from; empty when nobody said.
    const std::string& get_url() const { return _url; }
    /// True when the sound is decoded while it plays.
    bool streamed() const;

    /// Plays from startTime milliseconds (clamped to the sound), going back to startTime `loops` more
    /// times after the first pass (0 or less: once), with the volume and pan of transform. Returns the
    /// channel, or null when every voice of the mixer is busy or the sound failed to decode.
    std::shared_ptr<SoundChannel> play(double startTime = 0, int loops = 0,
                                       const SoundTransform& transform = SoundTransform()) const;
    /// Plays from startTime milliseconds (clamped to the sound) to the end, then from the start again
    /// without a gap, until the channel is stopped. The channel dispatches "soundComplete" after every
    /// pass and plays on. Returns the channel, or null when every voice of the mixer is busy or the
    /// sound failed to decode.
    std::shared_ptr<SoundChannel> playRepeating(double startTime = 0,
                                                const SoundTransform& transform = SoundTransform()) const;

private:
    // The source once it holds the whole sound; a failed decoding is traced the first time.
    const SoundSource& decoded() const;
    // The channel of a voice just started (null for none), kept alive by the platform while it plays.
    static std::shared_ptr<SoundChannel> channelOf(std::uint64_t voice, double startMs,
                                                   const SoundTransform& transform);

    // Only fromBytes can name it, so only fromBytes makes sounds.
    struct Key {
        explicit Key() = default;
    };

public:
    /// Made by fromBytes.
    Sound(Key, std::shared_ptr<const SoundSource> source, std::string url);

private:
    std::shared_ptr<const SoundSource> _source;
    std::string _url;
    // Said once for each sound rather than once a run: every sound decodes bytes of its own, so another
    // made from the same file fails anew and says so, while the plays and lengths asked of this one
    // meet the same failure again and say nothing more. It goes with the sound, so no reset clears it.
    mutable bool _failureTraced = false;
};

} // namespace platform
