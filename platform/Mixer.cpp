#include "platform/Mixer.h"

#include "platform/StreamFeed.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace platform {

namespace {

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
    std::shared_ptr<StreamFeed> feed; // a streamed sound's frames, decoded ahead
    std::int64_t start = 0;
    std::int64_t frame = 0;
    std::int64_t end = 0;
    int loopsLeft = 0;
    bool repeat = false; // back to the sound's first frame at every end, until stopped
    GainRamp gains{Gains{}};

    Voice() = default;
    Voice(const Voice&) = delete;
    Voice& operator=(const Voice&) = delete;
    // Its decoder stops at its next step and goes back to its sound, for the next playing.
    ~Voice() {
        if (feed) feed->cancel();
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
    // Room for all that rendering notes of every voice that can play or fade at once; makeRoomForVoice
    // adds to it when voices end faster than the main thread collects them.
    _voices.reserve(MAX_VOICES);
    _fading.reserve(MAX_VOICES);
    _retired.reserve(2 * MAX_VOICES);
    _freeing.reserve(2 * MAX_VOICES);
    _completed.reserve(2 * MAX_VOICES);
}

namespace {

template <typename T> void reserveAtLeast(std::vector<T>& list, std::size_t size) {
    if (size > list.capacity()) list.reserve(std::max(size, 2 * list.capacity()));
}

} // namespace

// Rendering notes at most two completions of a voice (the passes of a repeating one, and its end) and
// retires it once, whatever becomes of it: the room for them is made here, on the caller's side, as the
// voice is added, so that rendering never allocates however many voices end between two collections.
// After a collection the room made at the start covers every voice that can play or fade.
void Mixer::makeRoomForVoice() {
    const std::size_t voices = _voices.size() + 1;
    reserveAtLeast(_completed, _completed.size() + 2 * voices);
    reserveAtLeast(_retired, _retired.size() + voices + _fading.size());
}

Mixer::~Mixer() = default;

std::unique_ptr<Mixer::Voice> Mixer::makeVoice(std::shared_ptr<const SoundSource> source,
                                               std::int64_t startFrame, int loops, bool repeat, Gains gains) {
    auto voice = std::make_unique<Voice>();
    voice->end = source->compressed ? source->frames : static_cast<std::int64_t>(source->pcm.size() / 2);
    voice->start = voice->frame = std::clamp<std::int64_t>(startFrame, 0, voice->end);
    voice->loopsLeft = std::max(loops, 0);
    voice->repeat = repeat;
    // Opening, seeking and decoding would hold up the caller (the main thread) and the audio's thread
    // by as much as the file's set-up and links cost: all of it happens on the sound decoder's thread.
    if (source->compressed)
        voice->feed = std::make_shared<StreamFeed>(source, voice->start, voice->loopsLeft, repeat);
    voice->source = std::move(source);
    voice->gains = GainRamp(gains);
    return voice;
}

std::uint64_t Mixer::start(std::shared_ptr<const SoundSource> source, std::int64_t startFrame, int loops,
                           Gains gains) {
    return add(makeVoice(std::move(source), startFrame, loops, false, gains));
}

std::uint64_t Mixer::startRepeating(std::shared_ptr<const SoundSource> source, std::int64_t startFrame,
                                    Gains gains) {
    return add(makeVoice(std::move(source), startFrame, 0, true, gains));
}

std::uint64_t Mixer::add(std::unique_ptr<Voice> voice) {
    std::shared_ptr<StreamFeed> feed = voice->feed;
    std::uint64_t id = 0;
    {
        std::lock_guard lock(_mutex);
        if (static_cast<int>(_voices.size()) >= MAX_VOICES) return 0; // freed, its feed never asked
        makeRoomForVoice();
        voice->id = _nextVoice++;
        id = voice->id;
        _voices.push_back(std::move(voice));
    }
    if (feed) StreamFeed::request(feed); // posting may start a thread: not under the lock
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

// The frames of a voice's sound in memory: [first, ready) at frames.
struct Mixer::Frames {
    const float* frames = nullptr;
    std::int64_t first = 0;
    std::int64_t ready = 0;
};

// What a streamed voice's feed holds whole, as far as it is decoded. Once all is, the voice ends where
// decoding ended; where it failed, it ends there whatever passes were left.
Mixer::Frames Mixer::heldFrames(Voice& v) {
    const StreamFeed::Held held = v.feed->held();
    if (held.complete || held.failed) v.end = held.first + held.count;
    if (held.failed) {
        v.repeat = false;
        v.loopsLeft = 0;
    }
    return Frames{held.frames, held.first, held.first + held.count};
}

bool Mixer::mixVoice(Voice& v, float* out, std::int64_t frames, int& passes, std::int64_t& heard) {
    // Decoded frames: all of a decoded sound, or those a streamed voice's feed holds whole; or, with
    // nothing to hear, only time passing (a streamed voice then moves on by its sound's counted length
    // and never needs its frames).
    Frames held{v.source->pcm.data(), 0, v.end};
    if (v.feed && out) {
        if (!v.feed->holdsAll()) return mixDecodedAhead(v, out, frames, passes, heard);
        held = heldFrames(v);
    }
    std::int64_t done = 0;
    while (done < frames) {
        std::int64_t left = v.end - v.frame;
        if (left <= 0) {
            if (v.repeat && v.end > 0) {
                ++passes;
                v.frame = 0;
                continue;
            }
            if (v.repeat || v.loopsLeft == 0 || v.end <= v.start) break;
            --v.loopsLeft;
            v.frame = v.start;
            continue;
        }
        std::int64_t n = std::min(frames - done, left);
        if (out) {
            // Frames not decoded yet: silent for the rest of the block, where it is.
            n = std::min(n, held.ready - v.frame);
            if (n <= 0) break;
            v.gains.addScaled(out + 2 * done, held.frames + 2 * (v.frame - held.first), n);
        } else {
            v.gains.skip(n);
        }
        v.frame += n;
        done += n;
    }
    heard = done;
    if (v.repeat && v.frame >= v.end && v.end > 0) {
        // A pass that ended on the last frame asked for is over now, not at the next call.
        ++passes;
        v.frame = 0;
    }
    return v.frame >= v.end && (v.repeat || v.loopsLeft == 0 || v.end <= v.start);
}

// Frames a streamed voice's feed has decoded past where the voice is; StreamFeed::ALL once it is done.
std::int64_t Mixer::decodedAhead(Voice& v) {
    if (!v.feed->holdsAll()) return v.feed->decidedFrames();
    const StreamFeed::Held held = v.feed->held();
    if (held.complete || held.failed) return StreamFeed::ALL;
    return std::max<std::int64_t>(held.first + held.count - v.frame, 0);
}

// Mixes what the decoder has written ahead, pass by pass as it marked them. A voice whose next frames are
// not decoded yet is silent for the rest of the block and holds its place.
bool Mixer::mixDecodedAhead(Voice& v, float* out, std::int64_t frames, int& passes, std::int64_t& heard) {
    StreamFeed& feed = *v.feed;
    std::int64_t done = 0;
    for (;;) {
        // A pass that ended on the last frame asked for is over now, not at the next call.
        while (std::optional<StreamFeed::PassEnd> end = feed.passEndHere()) {
            feed.takePassEnd();
            if (end->last) {
                heard = done;
                return true;
            }
            if (v.repeat) {
                ++passes;
                v.end = v.frame;
            } else {
                --v.loopsLeft;
            }
            v.frame = end->next;
        }
        if (done == frames) break;
        const float* decoded = nullptr;
        const std::int64_t n = feed.readable(frames - done, decoded);
        if (n == 0) break;
        v.gains.addScaled(out + 2 * done, decoded, n);
        feed.consume(n);
        v.frame += n;
        done += n;
    }
    heard = done;
    return false;
}

void Mixer::render(float* out, std::int64_t frames) noexcept {
    if (frames <= 0) return;
    std::lock_guard lock(_mutex);
    if (out) std::fill(out, out + 2 * frames, 0.0f);
    for (std::size_t i = 0; i < _voices.size();) {
        int passes = 0;
        std::int64_t heard = 0;
        bool ended = mixVoice(*_voices[i], out, frames, passes, heard);
        if (passes > 0) notePasses(_voices[i]->id, _voices[i]->end, passes);
        if (ended) {
            assert(_completed.size() < _completed.capacity() && _retired.size() < _retired.capacity());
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
        std::int64_t heard = 0;
        const std::int64_t fade = std::min<std::int64_t>(frames, voice.gains.framesLeft());
        bool ended = mixVoice(voice, out, fade, passes, heard);
        voice.gains.skip(fade - heard); // a fade whose frames are late ends unheard, on time
        if (ended || !voice.gains.running()) {
            assert(_retired.size() < _retired.capacity());
            _retired.push_back(std::move(_fading[i]));
            _fading.erase(_fading.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

// One entry per repeating voice, however many passes end before the main thread collects them, within
// the room made as the voice was added.
void Mixer::notePasses(std::uint64_t voice, std::int64_t frame, int passes) {
    for (Completion& c : _completed) {
        if (c.voice == voice && c.passes > 0) {
            c.passes += passes;
            c.frame = frame;
            return;
        }
    }
    assert(_completed.size() < _completed.capacity());
    _completed.push_back({voice, frame, passes});
}

void Mixer::takeCompleted(std::vector<Completion>& completed) {
    {
        std::lock_guard lock(_mutex);
        completed.assign(_completed.begin(), _completed.end());
        _completed.clear();
        // Both lists keep room for every voice that can play or fade, all the room rendering needs
        // once nothing is left to collect.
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

void Mixer::feedStreams() {
    std::vector<std::shared_ptr<StreamFeed>>& wanting = _wanting;
    {
        std::lock_guard lock(_mutex);
        for (const auto* voices : {&_voices, &_fading})
            for (const auto& voice : *voices)
                if (voice->feed && voice->feed->wantsMore()) wanting.push_back(voice->feed);
    }
    for (const auto& feed : wanting)
        StreamFeed::request(feed);
    wanting.clear();
}

std::int64_t Mixer::awaitDecodeAhead(std::int64_t frames) {
    for (;;) {
        feedStreams();
        std::shared_ptr<StreamFeed> late;
        std::uint64_t seen = 0;
        std::int64_t ready = frames;
        {
            std::lock_guard lock(_mutex);
            for (const auto* voices : {&_voices, &_fading}) {
                for (const auto& voice : *voices) {
                    if (!voice->feed) continue;
                    const std::uint64_t changes = voice->feed->changes();
                    const std::int64_t decided = decodedAhead(*voice);
                    if (decided < ready) ready = decided;
                    if (decided == 0) {
                        late = voice->feed;
                        seen = changes;
                    }
                }
            }
        }
        if (ready > 0 || frames <= 0) return std::max<std::int64_t>(ready, 0);
        late->awaitChange(seen);
    }
}

int Mixer::activeVoices() const {
    std::lock_guard lock(_mutex);
    return static_cast<int>(_voices.size());
}

} // namespace platform
