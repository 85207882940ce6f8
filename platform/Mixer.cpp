#include "platform/Mixer.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Frames a streamed voice decodes at a time.
constexpr int STREAM_CHUNK = 1024;

// A sample of the summed voices as written out: unchanged up to the threshold, then bent along
// t + (1 − t)·(1 − 1 / (1 + u)), with u the excess in units of the room above t. The bend starts with the
// slope of the straight part and flattens towards full scale, so a loud sum is squeezed instead of cut
// flat, which is what makes clipping crackle.
float softLimit(float x) {
    constexpr float t = Mixer::LIMIT_THRESHOLD;
    constexpr float room = 1 - t;
    float magnitude = std::fabs(x);
    if (!(magnitude > t)) return x;
    float u = (magnitude - t) / room;
    float limited = t + room * (1 - 1 / (1 + u)); // full scale for an infinite sum
    return x < 0 ? -limited : limited;
}

} // namespace

// The gains of a voice. A new setting is reached along a straight line over RAMP_FRAMES frames, as a
// step in the gain of a sounding wave is heard as a click; a voice starts at its gains at once.
class Mixer::GainRamp {
public:
    explicit GainRamp(Gains gains) : _from(gains), _to(gains) {}

    /// True while heading for new gains.
    bool running() const { return _done < RAMP_FRAMES; }
    /// Frames until the ramp arrives.
    int framesLeft() const { return RAMP_FRAMES - _done; }
    /// The gains of the last frame mixed.
    Gains now() const {
        if (!running()) return _to;
        float t = static_cast<float>(_done) / RAMP_FRAMES;
        return {_from.left + (_to.left - _from.left) * t, _from.right + (_to.right - _from.right) * t};
    }
    /// Heads for gains from where the ramp stands now.
    void retarget(Gains gains) {
        _from = now();
        _to = gains;
        _done = 0;
    }
    /// Moves on by frames that are not heard.
    void skip(std::int64_t frames) {
        _done = static_cast<int>(std::min<std::int64_t>(RAMP_FRAMES, _done + frames));
    }
    /// Adds in, scaled by the gains of each frame, to out (both interleaved stereo).
    void addScaled(float* out, const float* in, std::int64_t frames) {
        std::int64_t i = 0;
        for (; i < frames && running(); ++i) {
            ++_done;
            Gains gains = now();
            out[2 * i] += in[2 * i] * gains.left;
            out[2 * i + 1] += in[2 * i + 1] * gains.right;
        }
        const float left = _to.left;
        const float right = _to.right;
        for (; i < frames; ++i) {
            out[2 * i] += in[2 * i] * left;
            out[2 * i + 1] += in[2 * i + 1] * right;
        }
    }

private:
    Gains _from;
    Gains _to;
    int _done = RAMP_FRAMES; // frames of the ramp mixed
};

struct Mixer::Voice {
    std::uint64_t id = 0;
    std::shared_ptr<const SoundSource> source;
    std::unique_ptr<OggStream> stream;      // a streamed sound's own decoder
    std::shared_ptr<StreamOpening> opening; // until it is ready, when none was idle
    std::vector<float> chunk;               // its decoded frames before mixing
    bool seekNeeded = false;                // the decoder is not at `frame`
    std::int64_t start = 0;
    std::int64_t frame = 0;
    std::int64_t end = 0;
    int loopsLeft = 0;
    bool repeat = false; // back to the sound's first frame at every end, until stopped
    GainRamp gains{Gains{}};

    Voice() = default;
    Voice(const Voice&) = delete;
    Voice& operator=(const Voice&) = delete;
    // The decoder goes back to its sound for the next playing, which is spared opening the file anew.
    // Voices are freed on the main thread, never while the lock is held.
    ~Voice() {
        if (opening) {
            std::lock_guard hold(opening->lock);
            opening->abandoned = true;
            stream = std::move(opening->stream);
        }
        if (stream && source) source->keepStream(std::move(stream));
    }
    // True once the voice has its decoder, or has none to wait for.
    bool streamReady() {
        if (!opening) return true;
        if (!opening->ready.load(std::memory_order_acquire)) return false;
        {
            std::lock_guard hold(opening->lock);
            stream = std::move(opening->stream);
        }
        opening.reset();
        return true;
    }
};

Gains gainsOf(const SoundTransform& transform) {
    double volume = std::isfinite(transform.volume) && transform.volume > 0 ? transform.volume : 0;
    double pan = std::isfinite(transform.pan) ? std::clamp(transform.pan, -1.0, 1.0) : 0;
    Gains gains;
    gains.left = static_cast<float>(volume * (pan > 0 ? 1 - pan : 1));
    gains.right = static_cast<float>(volume * (pan < 0 ? 1 + pan : 1));
    return gains;
}

Mixer::Mixer() {
    // Room for every voice up front, so that rendering never allocates in the usual case.
    _voices.reserve(MAX_VOICES);
    _fading.reserve(MAX_VOICES);
    _retired.reserve(2 * MAX_VOICES);
    _freeing.reserve(2 * MAX_VOICES);
    _completed.reserve(MAX_VOICES);
}

Mixer::~Mixer() = default;

std::unique_ptr<Mixer::Voice> Mixer::makeVoice(std::shared_ptr<const SoundSource> source,
                                               std::int64_t startFrame, Gains gains) {
    auto voice = std::make_unique<Voice>();
    if (source->compressed) {
        voice->stream = source->takeStream();
        voice->chunk.resize(STREAM_CHUNK * 2);
        voice->end = voice->stream ? voice->stream->frames() : source->frames;
    } else {
        voice->end = static_cast<std::int64_t>(source->pcm.size() / 2);
    }
    voice->source = std::move(source);
    voice->start = voice->frame = std::clamp<std::int64_t>(startFrame, 0, voice->end);
    // A decoder that played before is wherever it stopped. Seeking here keeps its cost out of the lock.
    if (voice->stream && (voice->start > 0 || !voice->stream->atStart())) voice->stream->seek(voice->start);
    // Opening one would hold up the caller (the main thread) by as much as the file's set-up costs: it
    // is opened on the sound decoder's thread, and the voice starts once it is ready.
    if (voice->source->compressed && !voice->stream) voice->opening = voice->source->openStream(voice->start);
    voice->gains = GainRamp(gains);
    return voice;
}

std::uint64_t Mixer::start(std::shared_ptr<const SoundSource> source, std::int64_t startFrame, int loops,
                           Gains gains) {
    auto voice = makeVoice(std::move(source), startFrame, gains);
    voice->loopsLeft = std::max(loops, 0);
    return add(std::move(voice));
}

std::uint64_t Mixer::startRepeating(std::shared_ptr<const SoundSource> source, std::int64_t startFrame,
                                    Gains gains) {
    auto voice = makeVoice(std::move(source), startFrame, gains);
    voice->repeat = true;
    return add(std::move(voice));
}

std::uint64_t Mixer::add(std::unique_ptr<Voice> voice) {
    std::lock_guard lock(_mutex);
    if (static_cast<int>(_voices.size()) >= MAX_VOICES) return 0;
    voice->id = _nextVoice++;
    std::uint64_t id = voice->id;
    _voices.push_back(std::move(voice));
    return id;
}

std::optional<std::int64_t> Mixer::stop(std::uint64_t id) {
    std::unique_ptr<Voice> ended; // freed after the lock is let go
    std::optional<std::int64_t> frame;
    {
        std::lock_guard lock(_mutex);
        auto it = std::find_if(_voices.begin(), _voices.end(), [id](const auto& v) { return v->id == id; });
        if (it != _voices.end()) {
            frame = (*it)->frame;
            Voice& voice = **it;
            Gains heard = voice.gains.now();
            // Cut off mid-wave, a sound clicks: it fades out instead, unless silent or with no room left.
            if ((heard.left != 0 || heard.right != 0) && static_cast<int>(_fading.size()) < MAX_VOICES) {
                voice.gains.retarget(Gains{0, 0});
                _fading.push_back(std::move(*it));
            } else {
                ended = std::move(*it);
            }
            _voices.erase(it);
        }
        auto done = std::find_if(_completed.begin(), _completed.end(),
                                 [id](const Completion& c) { return c.voice == id; });
        if (done != _completed.end()) {
            if (!frame) frame = done->frame; // a voice that ended; one still playing told where it is
            _completed.erase(done);
        }
    }
    return frame;
}

void Mixer::setGains(std::uint64_t id, Gains gains) {
    std::lock_guard lock(_mutex);
    for (auto& voice : _voices) {
        if (voice->id == id) voice->gains.retarget(gains);
    }
}

std::optional<std::int64_t> Mixer::position(std::uint64_t id) const {
    std::lock_guard lock(_mutex);
    for (const auto& voice : _voices) {
        if (voice->id == id) return voice->frame;
    }
    for (const Completion& c : _completed) {
        if (c.voice == id) return c.frame;
    }
    return std::nullopt;
}

bool Mixer::mixVoice(Voice& v, float* out, std::int64_t frames, int& passes) {
    if (!v.streamReady()) return false; // it starts, from its first frame, once its decoder is ready
    if (v.source->compressed && !v.stream) return true; // none could be opened: it ends unheard
    std::int64_t done = 0;
    while (done < frames) {
        std::int64_t left = v.end - v.frame;
        if (left <= 0) {
            if (v.repeat && v.end > 0) {
                ++passes;
                v.frame = 0;
                v.seekNeeded = v.stream != nullptr;
                continue;
            }
            if (v.repeat || v.loopsLeft == 0 || v.end <= v.start) return true;
            --v.loopsLeft;
            v.frame = v.start;
            v.seekNeeded = v.stream != nullptr;
            continue;
        }
        std::int64_t n = std::min(frames - done, left);
        if (!out) {
            // Nothing to hear: only time passes, and a decoder catches up when it is next heard.
            v.seekNeeded = v.stream != nullptr;
            v.gains.skip(n);
        } else if (!v.stream) {
            v.gains.addScaled(out + 2 * done, v.source->pcm.data() + 2 * v.frame, n);
        } else {
            if (v.seekNeeded) {
                v.stream->seek(v.frame);
                v.seekNeeded = false;
            }
            int want = static_cast<int>(std::min<std::int64_t>(n, STREAM_CHUNK));
            int got = v.stream->read(v.chunk.data(), want);
            v.gains.addScaled(out + 2 * done, v.chunk.data(), got);
            if (got < want) v.end = v.frame + got; // the decoder knows the true end
            n = got;
        }
        v.frame += n;
        done += n;
    }
    if (v.repeat && v.frame >= v.end && v.end > 0) {
        // A pass that ended on the last frame asked for is over now, not at the next call.
        ++passes;
        v.frame = 0;
        v.seekNeeded = v.stream != nullptr;
    }
    return !v.repeat && v.frame >= v.end && v.loopsLeft == 0;
}

void Mixer::render(float* out, std::int64_t frames) {
    if (frames <= 0) return;
    std::lock_guard lock(_mutex);
    if (out) std::fill(out, out + 2 * frames, 0.0f);
    for (std::size_t i = 0; i < _voices.size();) {
        int passes = 0;
        bool ended = mixVoice(*_voices[i], out, frames, passes);
        if (passes > 0) notePasses(_voices[i]->id, _voices[i]->end, passes);
        if (ended) {
            _completed.push_back({_voices[i]->id, _voices[i]->frame});
            _retired.push_back(std::move(_voices[i]));
            _voices.erase(_voices.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    mixFading(out, frames);
    if (out) {
        for (std::int64_t i = 0; i < 2 * frames; ++i)
            out[i] = softLimit(out[i]);
    }
}

// A stopped voice is heard to the end of its fade (or of its sound), and completes nothing.
void Mixer::mixFading(float* out, std::int64_t frames) {
    for (std::size_t i = 0; i < _fading.size();) {
        Voice& voice = *_fading[i];
        int passes = 0;
        bool ended = mixVoice(voice, out, std::min<std::int64_t>(frames, voice.gains.framesLeft()), passes);
        if (ended || !voice.gains.running()) {
            _retired.push_back(std::move(_fading[i]));
            _fading.erase(_fading.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

// One entry per repeating voice, however many passes end before the main thread collects them, so that
// the list never grows past its room (one entry for every voice) while rendering.
void Mixer::notePasses(std::uint64_t voice, std::int64_t frame, int passes) {
    for (Completion& c : _completed) {
        if (c.voice == voice && c.passes > 0) {
            c.passes += passes;
            c.frame = frame;
            return;
        }
    }
    _completed.push_back({voice, frame, passes});
}

void Mixer::takeCompleted(std::vector<Completion>& completed) {
    {
        std::lock_guard lock(_mutex);
        completed.assign(_completed.begin(), _completed.end());
        _completed.clear();
        // Both lists keep room for every voice, so the swap leaves rendering its room.
        _retired.swap(_freeing);
    }
    _freeing.clear(); // frees the voices, after the lock is let go
}

void Mixer::clear() {
    std::vector<std::unique_ptr<Voice>> voices;
    std::vector<std::unique_ptr<Voice>> fading;
    std::vector<std::unique_ptr<Voice>> retired;
    {
        std::lock_guard lock(_mutex);
        voices.swap(_voices);
        fading.swap(_fading);
        retired.swap(_retired);
        _voices.reserve(MAX_VOICES);
        _fading.reserve(MAX_VOICES);
        _retired.reserve(2 * MAX_VOICES);
        _completed.clear();
    }
}

int Mixer::activeVoices() const {
    std::lock_guard lock(_mutex);
    return static_cast<int>(_voices.size());
}

} // namespace platform
