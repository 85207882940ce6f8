// The mixer: the voices that play, each one sound read on from a start frame with a left and a right
// gain, summed in float and passed once through a soft limiter when written out. A voice is heard from
// its first frame at the gains it starts with; new gains, and a stop, are reached along a ramp of 10 ms
// instead, since a step in a sounding wave clicks (a stopped voice fades out unseen by the API). Whoever
// drives the audio (the device's thread, the clock, a test) calls render(); the main thread starts, stops
// and retunes voices and collects the completed ones. One mutex guards the voices, held only for moments:
// render never decodes. A streamed voice is decoded ahead on the sound decoder's thread (StreamFeed), and
// render mixes only the frames already there. Private to the platform.
#pragma once

#include "platform/AudioDecoder.h"
#include "platform/SoundTransform.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace platform {

class StreamFeed;

/// The gain of each side.
struct Gains {
    float left = 1;
    float right = 1;
};

/// The gains of a transform: its volume (negative or non-finite gives silence) with a linear balance:
/// a pan towards one side lowers the other side only.
Gains gainsOf(const SoundTransform& transform);

class Mixer {
public:
    /// How many voices may play at once; starting one more fails. As many stopped ones may fade out
    /// besides.
    static constexpr int MAX_VOICES = 64;
    /// The frames (10 ms) over which a voice reaches new gains, and a stopped voice silence.
    static constexpr int RAMP_FRAMES = 441;

    /// A voice that played to its end, and the frame where it ended; or, for a repeating voice that
    /// plays on, how many passes it finished since the last collection.
    struct Completion {
        std::uint64_t voice;
        std::int64_t frame;
        /// 0 when the voice ended; otherwise the passes of a repeating voice that ended meanwhile.
        int passes = 0;
    };

    Mixer();
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    /// Starts source at startFrame (clamped to the sound), playing `loops` more passes from there after
    /// the first; returns the voice, or 0 when every voice is busy. A streamed sound is decoded ahead on
    /// the sound decoder's thread (by a decoder an earlier playing left, or one opened there), and heard
    /// from startFrame once its first frames are decoded.
    std::uint64_t start(std::shared_ptr<const SoundSource> source, std::int64_t startFrame, int loops,
                        Gains gains);
    /// Starts source at startFrame (clamped to the sound) and plays it until stopped, going back to the
    /// sound's first frame at every end without a gap; each end is reported as a pass. Returns the
    /// voice, or 0 when every voice is busy.
    std::uint64_t startRepeating(std::shared_ptr<const SoundSource> source, std::int64_t startFrame,
                                 Gains gains);
    /// Ends a voice and drops its completion if not yet collected; the frame it had reached, or nullopt
    /// for a voice the mixer does not know. The voice is gone for every other call at once, while it
    /// fades out over RAMP_FRAMES in the frames rendered next.
    std::optional<std::int64_t> stop(std::uint64_t voice);
    /// Moves the gains of a playing voice to these over the next RAMP_FRAMES rendered frames.
    void setGains(std::uint64_t voice, Gains gains);
    /// The frame a voice has reached in its sound, also for one that completed and was not collected. A
    /// streamed voice whose next frames are not decoded yet holds its place, silent, and goes on from
    /// there once they are: late decoding delays a sound, it never skips any of it.
    std::optional<std::int64_t> position(std::uint64_t voice) const;
    /// Up to this level (−1 dBFS) the output is the sum of the voices itself; above it the limiter
    /// bends each sample smoothly towards full scale, which it never passes.
    static constexpr float LIMIT_THRESHOLD = 0.8912509f;

    /// Mixes the next frames into out (interleaved stereo, limited to −1…1), or with a null out only
    /// moves the voices on by that many frames (a streamed one by its sound's counted length, without its
    /// frames: a mixer is rendered either with out or without, never both). Decodes nothing, allocates
    /// nothing (the room for what it notes of a voice is made as the voice starts) and waits for no decoder;
    /// a decoding error has ended its voice on the decoder's side, so nothing is thrown.
    void render(float* out, std::int64_t frames) noexcept;
    /// On the main thread, every frame: has the sound decoder top up every streamed voice's frames.
    void feedStreams();
    /// For a driver that may wait (never the device's thread): returns how many of the next frames (at
    /// most frames, at least 1) render can mix with every streamed voice's frames decoded, waiting for the
    /// decoder until that is at least 1.
    std::int64_t awaitDecodeAhead(std::int64_t frames);
    /// Replaces the contents of completed with the voices that completed since the last call, in the
    /// order they ended, and the repeating voices that finished passes (one entry each, however many).
    /// Called on one thread (the main one); reuses its storage and that of the list.
    void takeCompleted(std::vector<Completion>& completed);
    /// Ends every voice at once, the fading ones too, with no completions.
    void clear();
    /// How many voices play.
    int activeVoices() const;

private:
    class GainRamp;
    struct Voice;
    struct Frames;
    static std::unique_ptr<Voice> makeVoice(std::shared_ptr<const SoundSource> source,
                                            std::int64_t startFrame, int loops, bool repeat, Gains gains);
    std::uint64_t add(std::unique_ptr<Voice> voice);
    void makeRoomForVoice();
    // Mixes a voice on; true when it ended. passes counts the ends a repeating voice went back from, heard
    // the frames it moved on by.
    static bool mixVoice(Voice& voice, float* out, std::int64_t frames, int& passes, std::int64_t& heard);
    static bool mixDecodedAhead(Voice& voice, float* out, std::int64_t frames, int& passes,
                                std::int64_t& heard);
    static Frames heldFrames(Voice& voice);
    static std::int64_t decodedAhead(Voice& voice);
    void notePasses(std::uint64_t voice, std::int64_t frame, int passes);
    void mixFading(float* out, std::int64_t frames);

    mutable std::mutex _mutex;
    std::vector<std::unique_ptr<Voice>> _voices;
    std::vector<std::unique_ptr<Voice>> _fading;  // stopped, heard until their gains reach 0
    std::vector<std::unique_ptr<Voice>> _retired; // ended or faded while rendering; freed by the main thread
    std::vector<std::unique_ptr<Voice>> _freeing; // the main thread's side of _retired, kept for its room
    std::vector<Completion> _completed;
    std::uint64_t _nextVoice = 1;
    std::vector<std::shared_ptr<StreamFeed>> _wanting; // feedStreams' list, kept for its room
};

} // namespace platform
