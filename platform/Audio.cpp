#include "platform/Audio.h"

#include "platform/Lib.h"
#include "platform/Mixer.h"
#include "platform/SoundChannel.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <unordered_map>

namespace platform {

namespace {

// Set when the audio state is destroyed at process exit; a plain flag, so it is readable after that.
bool g_audioGone = false;

void SDLCALL fillDeviceBuffer(void* mixer, Uint8* stream, int bytes) {
    // The device was opened for exactly our format, so its buffer is interleaved float stereo.
    static_cast<Mixer*>(mixer)->render(reinterpret_cast<float*>(stream),
                                       bytes / (2 * static_cast<int>(sizeof(float))));
}

struct AudioState {
    Mixer mixer;
    Audio::Backend backend = Audio::Backend::NONE;
    SDL_AudioDeviceID device = 0;
    bool sdlAudioStarted = false;
    double clockAt = 0;    // the clock reading the CLOCK backend has mixed up to
    double clockCarry = 0; // the part of a frame not yet mixed
    std::unordered_map<std::uint64_t, std::shared_ptr<SoundChannel>> channels; // by voice, while playing
    std::vector<Mixer::Completion> completed; // the service's list, kept for its room
    bool servicing = false;                   // while the service dispatches from that list

    AudioState() { completed.reserve(Mixer::MAX_VOICES); }

    ~AudioState() {
        closeDevice(); // the device's thread must not outlive the mixer
        g_audioGone = true;
    }

    void closeDevice() {
        if (device) SDL_CloseAudioDevice(device); // waits for a running callback to return
        device = 0;
        if (sdlAudioStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        sdlAudioStarted = false;
    }

    bool startSdlAudio() {
        if (!sdlAudioStarted) sdlAudioStarted = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        return sdlAudioStarted;
    }

    bool openDevice() {
        if (!startSdlAudio()) return false;
        SDL_AudioSpec want;
        std::memset(&want, 0, sizeof want);
        want.freq = Audio::SAMPLE_RATE;
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = 1024;
        want.callback = fillDeviceBuffer;
        want.userdata = &mixer;
        SDL_AudioSpec have;
        // No changes allowed: SDL converts to whatever the hardware wants, and we always mix our format.
        device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (!device) {
            closeDevice();
            return false;
        }
        SDL_PauseAudioDevice(device, 0);
        return true;
    }

    void useClock() {
        backend = Audio::Backend::CLOCK;
        clockAt = Clock::now();
        clockCarry = 0;
    }

    // Stops every channel (each keeps the position it had reached) and empties the mixer.
    void stopAll() {
        std::unordered_map<std::uint64_t, std::shared_ptr<SoundChannel>> playing;
        playing.swap(channels);
        for (auto& [voice, channel] : playing)
            channel->stop();
        mixer.clear();
    }

    void chooseBackend() {
        if (startSdlAudio()) {
            // SDL's disk driver is no sound card, but it records the mix to a file: it gets the device.
            const char* driver = SDL_GetCurrentAudioDriver();
            bool silent = !driver || std::strcmp(driver, "dummy") == 0;
            if (!silent && openDevice()) {
                backend = Audio::Backend::DEVICE;
                return;
            }
            closeDevice();
        }
        // Nothing to hear through: the game still needs its sounds to take time and end.
        useClock();
    }

    void advanceClock() {
        double now = Clock::now();
        if (now < clockAt) clockAt = now; // a clock set back (a test clock): sounds wait for it
        double exact = (now - clockAt) * Audio::SAMPLE_RATE / 1000.0 + clockCarry;
        double whole = std::floor(exact);
        clockCarry = exact - whole;
        clockAt = now;
        mixer.render(nullptr, static_cast<std::int64_t>(whole));
    }
};

AudioState& state() {
    static AudioState s;
    return s;
}

} // namespace

void Audio::service() {
    AudioState& s = state();
    if (s.backend == Backend::CLOCK) s.advanceClock();
    s.mixer.feedStreams();
    // A listener that services the audio again (a frame stepped from inside one) gets a list of its own,
    // so that the outer walk's list stays as it is.
    const bool outer = !s.servicing;
    std::vector<Mixer::Completion> nested;
    std::vector<Mixer::Completion>& completed = outer ? s.completed : nested;
    s.servicing = true;
    s.mixer.takeCompleted(completed);
    for (const Mixer::Completion& done : completed) {
        auto it = s.channels.find(done.voice);
        if (it == s.channels.end()) continue;
        std::shared_ptr<SoundChannel> channel = it->second; // alive through its listeners
        if (done.passes > 0) {
            // A repeating voice plays on: its channel stays, and hears of every pass that ended.
            for (int pass = 0; pass < done.passes && channel->playing(); ++pass) {
                Lib::guard([&channel] {
                    Event event(Event::SOUND_COMPLETE);
                    channel->dispatchEvent(event);
                });
            }
            continue;
        }
        s.channels.erase(it);
        channel->markComplete(done.frame);
        Lib::guard([&channel] {
            Event event(Event::SOUND_COMPLETE);
            channel->dispatchEvent(event);
        });
    }
    if (outer) s.servicing = false;
}

void Audio::useManualBackend() {
    AudioState& s = state();
    s.stopAll();
    s.closeDevice();
    s.backend = Backend::MANUAL;
}

bool Audio::useDeviceBackend() {
    AudioState& s = state();
    s.stopAll();
    s.closeDevice();
    if (s.openDevice()) {
        s.backend = Backend::DEVICE;
        return true;
    }
    s.useClock();
    return false;
}

void Audio::useClockBackend() {
    AudioState& s = state();
    s.stopAll();
    s.closeDevice();
    s.useClock();
}

Audio::Backend Audio::backend() {
    return state().backend;
}

std::vector<float> Audio::mix(int frames) {
    AudioState& s = state();
    if (s.backend != Backend::MANUAL) throw std::logic_error("The audio is not on the manual backend.");
    std::vector<float> out(static_cast<std::size_t>(std::max(frames, 0)) * 2);
    // A test hears every frame as if the decoder kept up: mixed in blocks, each once its streamed
    // voices' frames are decoded. The device never waits so.
    for (std::int64_t done = 0; done < frames;) {
        const std::int64_t block = s.mixer.awaitDecodeAhead(frames - done);
        s.mixer.render(out.data() + 2 * done, block);
        done += block;
    }
    return out;
}

int Audio::activeVoices() {
    return state().mixer.activeVoices();
}

void Audio::shutdown() {
    AudioState& s = state();
    s.stopAll();
    s.closeDevice();
    s.backend = Backend::NONE;
}

std::uint64_t Audio::startVoice(std::shared_ptr<const SoundSource> source, std::int64_t startFrame, int loops,
                                const SoundTransform& transform) {
    if (g_audioGone) return 0;
    AudioState& s = state();
    if (s.backend == Backend::NONE) s.chooseBackend();
    return s.mixer.start(std::move(source), startFrame, loops, gainsOf(transform));
}

std::uint64_t Audio::startRepeatingVoice(std::shared_ptr<const SoundSource> source, std::int64_t startFrame,
                                         const SoundTransform& transform) {
    if (g_audioGone) return 0;
    AudioState& s = state();
    if (s.backend == Backend::NONE) s.chooseBackend();
    return s.mixer.startRepeating(std::move(source), startFrame, gainsOf(transform));
}

std::optional<std::int64_t> Audio::voicePosition(std::uint64_t voice) {
    if (g_audioGone) return std::nullopt;
    return state().mixer.position(voice);
}

std::optional<std::int64_t> Audio::stopVoice(std::uint64_t voice) {
    if (g_audioGone) return std::nullopt;
    return state().mixer.stop(voice);
}

void Audio::retuneVoice(std::uint64_t voice, const SoundTransform& transform) {
    if (!g_audioGone) state().mixer.setGains(voice, gainsOf(transform));
}

void Audio::adopt(std::uint64_t voice, std::shared_ptr<SoundChannel> channel) {
    if (!g_audioGone) state().channels[voice] = std::move(channel);
}

void Audio::release(std::uint64_t voice) {
    if (!g_audioGone) state().channels.erase(voice);
}

} // namespace platform
