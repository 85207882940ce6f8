// The platform's audio. Sounds play on one mixer of float stereo at 44.1 kHz, fed to SDL's audio
// device from its own thread (SDL's disk driver, SDL_AUDIODRIVER=disk, writes that mix to the file
// SDL_DISKAUDIOFILE). With no device, or SDL's dummy driver, the mixer is moved on by the platform
// clock instead, so sounds still play silently: positions advance and completions come as with sound. Tests
// pick a manual backend that they step and read. Completions travel from the mixer to the main thread, where
// service() (called by the event loop every frame, before "enterFrame") dispatches each channel's
// "soundComplete".
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

class Sound;
class SoundChannel;
struct SoundSource;
struct SoundTransform;

class Audio {
public:
    Audio() = delete;

    /// The rate of the mixer, in frames per second.
    static constexpr int SAMPLE_RATE = 44100;

    /// What drives the mixer.
    enum class Backend {
        NONE,   ///< nothing yet; the first sound played chooses DEVICE or CLOCK
        DEVICE, ///< SDL's audio device, from its own thread
        CLOCK,  ///< the platform clock, read by service(); nothing is heard
        MANUAL, ///< only mix(), which tests call
    };

    /// Once per frame on the main thread: moves the CLOCK backend on to the clock's reading, has the
    /// sound decoder top up the streamed sounds' decoded frames, then dispatches "soundComplete" on every
    /// channel whose sound ended since the last call.
    static void service();

    /// Stops every sound and switches to the manual backend.
    static void useManualBackend();
    /// Stops every sound and opens SDL's audio device, even that of the dummy driver; false (and the
    /// CLOCK backend) when no device opens.
    static bool useDeviceBackend();
    /// Stops every sound and lets the platform clock move the mixer on.
    static void useClockBackend();
    /// The backend in use.
    static Backend backend();

    /// On the manual backend: mixes the next frames and returns them, interleaved left and right,
    /// limited to −1…1, each once the streamed sounds' frames are decoded (it waits for the sound
    /// decoder, so that a test hears what a decoder that keeps up gives). Throws std::logic_error on
    /// another backend.
    static std::vector<float> mix(int frames);
    /// How many sounds play now.
    static int activeVoices();

    /// Stops every sound, closes the device and forgets the backend (the next sound chooses again).
    static void shutdown();

private:
    friend class Sound;
    friend class SoundChannel;

    // What sounds and channels ask of the mixer. After the audio has been torn down at process exit
    // they do nothing, so that sounds held in statics may still be stopped then.

    /// Starts a voice, choosing a backend first when none is chosen yet; 0 when every voice is busy.
    static std::uint64_t startVoice(std::shared_ptr<const SoundSource> source, std::int64_t startFrame,
                                    int loops, const SoundTransform& transform);
    /// Starts a voice that goes back to the sound's first frame at every end until stopped; 0 when every
    /// voice is busy.
    static std::uint64_t startRepeatingVoice(std::shared_ptr<const SoundSource> source,
                                             std::int64_t startFrame, const SoundTransform& transform);
    /// The frame a voice has reached, if the mixer knows it.
    static std::optional<std::int64_t> voicePosition(std::uint64_t voice);
    /// Ends a voice; the frame it had reached, if the mixer knew it.
    static std::optional<std::int64_t> stopVoice(std::uint64_t voice);
    /// Gives a playing voice new gains.
    static void retuneVoice(std::uint64_t voice, const SoundTransform& transform);
    /// Keeps a channel alive while its voice plays, so that it can hear its completion.
    static void adopt(std::uint64_t voice, std::shared_ptr<SoundChannel> channel);
    /// Lets go of the channel of a voice that was stopped.
    static void release(std::uint64_t voice);
};

} // namespace platform
