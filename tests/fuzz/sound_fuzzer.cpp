// Fuzz target of the sound decoders. Any bytes must either be refused with std::runtime_error or decode
// to at most ten minutes of sound, never crash, hang, trip a sanitizer or ask for room their frames
// could not fill (the run's malloc limit fails on that). An OGG file must also hold together: refused
// or accepted alike whole, measured and streamed; its measured length, never negative, is the frames its
// whole decode and its streamed decode give; a seek gives what decoding from the start gives; and
// nothing its decoding throws comes out of the mixer. A broken rule aborts with a message saying which.
// Mutations go through pages (ogg_page_mutator.h), so that they reach past the pages' checksums.
#include "platform/AudioDecoder.h"
#include "platform/Mixer.h"
#include "platform/OggIndex.h"
#include "platform/WorkerThread.h"

#include "tests/fuzz/ogg_page_mutator.h"

#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

[[noreturn]] void broken(const char* format, ...) {
    std::fprintf(stderr, "sound_fuzzer: invariant broken: ");
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fprintf(stderr, "\n");
    std::abort();
}

long long ll(std::int64_t value) {
    return static_cast<long long>(value);
}

/// Frames read at a time: an odd count, so that reads end inside packets and links.
constexpr int READ_FRAMES = 1000;
/// Frames compared after each seek.
constexpr int SEEK_FRAMES = 1024;
/// Frames rendered at a time by the mixer, as the device asks for them.
constexpr int RENDER_FRAMES = 1024;
/// Frames the mixer plays from each of its starts: the streamed decode has already read them all.
constexpr std::int64_t MIXED_FRAMES = 8 * RENDER_FRAMES;
/// A sound longer than this (47 s) is read streamed only over its last LONG_SOUND_TAIL frames, after a
/// seek: ten minutes decoded twice under the sanitizers cost a run some 30 s on a busy machine, and the
/// whole decode and the pass already count all of it.
constexpr std::int64_t LONG_SOUND = std::int64_t{1} << 21;
constexpr std::int64_t LONG_SOUND_TAIL = std::int64_t{1} << 16;

/// The first frame where two runs of interleaved stereo differ, or -1. Bit for bit: a broken floor
/// can decode to NaN, which is the same sound whichever way it is read.
std::int64_t firstDifference(const float* a, const float* b, std::int64_t frames) {
    if (frames <= 0 || std::memcmp(a, b, static_cast<std::size_t>(frames) * 2 * sizeof(float)) == 0)
        return -1;
    for (std::int64_t i = 0; i < 2 * frames; ++i)
        if (std::memcmp(a + i, b + i, sizeof(float)) != 0) return i / 2;
    return -1;
}

/// Seeks compare samples only where every link is at the mixer's rate: a link at another rate is
/// resampled from wherever decoding starts, so a seek into it comes out close to, not equal to, the
/// frames a decode from the start gives.
bool everyLinkAtMixRate(const platform::OggIndex& index) {
    for (const platform::OggLink& link : index.links)
        if (link.rate != platform::MIX_RATE) return false;
    return true;
}

/// Reads the stream from frame `from` to its end, comparing what it reads with the whole decode when
/// samplesAgree; returns the frame it ended at. Any exception is a finding: a streamed sound is read
/// on the audio side, where nothing may throw.
std::int64_t readToEnd(platform::OggStream& stream, std::int64_t from, const std::vector<float>& whole,
                       bool samplesAgree) {
    const auto wholeFrames = static_cast<std::int64_t>(whole.size() / 2);
    std::vector<float> chunk(2 * READ_FRAMES);
    std::int64_t frame = from;
    try {
        if (from > 0) stream.seek(from);
        for (;;) {
            const int got = stream.read(chunk.data(), READ_FRAMES);
            if (got < 0 || got > READ_FRAMES)
                broken("OggStream::read gave %d frames of %d", got, READ_FRAMES);
            const std::int64_t compared = std::clamp<std::int64_t>(wholeFrames - frame, 0, got);
            const std::int64_t differs = firstDifference(chunk.data(), whole.data() + 2 * frame, compared);
            if (samplesAgree && differs >= 0)
                broken("the streamed decode differs from the whole at frame %lld", ll(frame + differs));
            frame += got;
            if (got < READ_FRAMES) break;
            if (frame > platform::MAX_SOUND_FRAMES)
                broken("the streamed decode goes past %lld frames", ll(platform::MAX_SOUND_FRAMES));
        }
    } catch (const std::exception& e) {
        broken("the streamed decode threw at frame %lld: %s", ll(frame), e.what());
    }
    return frame;
}

void checkSeeks(const std::shared_ptr<const Bytes>& bytes,
                const std::shared_ptr<const platform::OggIndex>& index, const std::vector<float>& whole,
                bool samplesAgree) {
    const auto total = static_cast<std::int64_t>(whole.size() / 2);
    if (total == 0) return;
    // The middle, the last frame, past the first 16,384 frames (where seeking leaves decoding from the
    // link's start for the page index), and one that the bytes choose.
    const std::int64_t points[] = {total / 2, total - 1, std::min<std::int64_t>(total - 1, 16384 + 4097),
                                   static_cast<std::int64_t>((bytes->size() * 2654435761u) % total)};
    platform::OggStream stream(bytes, index);
    std::vector<float> out(2 * SEEK_FRAMES);
    for (const std::int64_t at : points) {
        int got = 0;
        try {
            stream.seek(at);
            got = stream.read(out.data(), SEEK_FRAMES);
        } catch (const std::exception& e) {
            broken("reading after a seek to frame %lld threw: %s", ll(at), e.what());
        }
        const std::int64_t expected = std::min<std::int64_t>(SEEK_FRAMES, total - at);
        if (got != expected)
            broken("a seek to frame %lld of %lld read %d frames, not %lld", ll(at), ll(total), got,
                   ll(expected));
        const std::int64_t differs = firstDifference(out.data(), whole.data() + 2 * at, got);
        if (samplesAgree && differs >= 0)
            broken("a seek to frame %lld of %lld differs from the whole decode at frame %lld", ll(at),
                   ll(total), ll(at + differs));
    }
}

/// Plays the sound streamed through the mixer from its start for a while, then from near its end (a
/// short sound: from its start) to its end, where the voice must end at the measured length. Each
/// start costs a decoder's opening and its ring filled ahead, so there are two; the seeks cover the
/// middle. An exception out of render would end the program on the audio thread.
void checkMixer(const std::shared_ptr<const Bytes>& bytes,
                const std::shared_ptr<const platform::OggIndex>& index, std::int64_t frames) {
    auto source = std::make_shared<platform::SoundSource>();
    source->compressed = bytes;
    source->index = index;
    source->frames = frames;
    platform::Mixer mixer;
    std::vector<float> out(2 * RENDER_FRAMES);
    std::vector<platform::Mixer::Completion> completed;
    const std::int64_t tail = std::max<std::int64_t>(0, frames - MIXED_FRAMES);
    for (const std::int64_t start : {std::int64_t{0}, tail}) {
        const bool toTheEnd = start == tail;
        const std::uint64_t voice = mixer.start(source, start, 0, platform::Gains{});
        // To the end, a voice ends within a block of it.
        const std::int64_t enough = toTheEnd ? frames - start + RENDER_FRAMES : MIXED_FRAMES;
        for (std::int64_t rendered = 0; rendered < enough && mixer.activeVoices() > 0;) {
            // As a test drives the mixer: each block once the voice's frames are decoded, so that
            // every run renders alike.
            const std::int64_t block = mixer.awaitDecodeAhead(RENDER_FRAMES);
            try {
                mixer.render(out.data(), block);
            } catch (const std::exception& e) {
                broken("Mixer::render threw from frame %lld: %s", ll(start + rendered), e.what());
            } catch (...) {
                broken("Mixer::render threw from frame %lld", ll(start + rendered));
            }
            rendered += block;
        }
        mixer.takeCompleted(completed);
        if (toTheEnd) {
            if (mixer.activeVoices() > 0) broken("a voice plays on past the sound's %lld frames", ll(frames));
            for (const platform::Mixer::Completion& done : completed)
                if (done.voice == voice && done.frame != frames)
                    broken("a voice ended at frame %lld of a sound of %lld", ll(done.frame), ll(frames));
        }
        mixer.clear();
        if (toTheEnd) break;
    }
    // Decoding ahead for a voice may go on after it is gone: done before the next input, so that no
    // input's allocations run into the next one's (libFuzzer would take them for a leak and run it again).
    platform::soundDecoder().wait();
}

void checkOgg(const Bytes& data) {
    auto bytes = std::make_shared<const Bytes>(data);
    std::vector<float> whole;
    std::string wholeError;
    try {
        whole = platform::decodeSound(*bytes);
    } catch (const std::runtime_error& e) {
        wholeError = e.what();
    }
    std::int64_t measured = -1;
    std::string measureError;
    try {
        measured = platform::measureStream(bytes);
    } catch (const std::runtime_error& e) {
        measureError = e.what();
    }
    if (wholeError.empty() != measureError.empty())
        broken("decoded whole: %s; measured: %s", wholeError.empty() ? "accepted" : wholeError.c_str(),
               measureError.empty() ? std::to_string(measured).c_str() : measureError.c_str());
    if (!wholeError.empty()) return;

    const auto wholeFrames = static_cast<std::int64_t>(whole.size() / 2);
    if (measured < 0 || measured > platform::MAX_SOUND_FRAMES)
        broken("the measured length is %lld frames", ll(measured));
    if (wholeFrames > platform::MAX_SOUND_FRAMES) broken("decoded whole to %lld frames", ll(wholeFrames));
    if (measured != wholeFrames)
        broken("measured %lld frames, decoded whole %lld", ll(measured), ll(wholeFrames));

    const std::shared_ptr<const platform::OggIndex> index = platform::indexOgg(*bytes);
    platform::OggStream stream(bytes, index);
    if (stream.frames() != measured)
        broken("a stream says %lld frames, the measuring %lld", ll(stream.frames()), ll(measured));
    const bool samplesAgree = everyLinkAtMixRate(*index);
    const std::int64_t from = measured > LONG_SOUND ? measured - LONG_SOUND_TAIL : 0;
    const std::int64_t streamedEnd = readToEnd(stream, from, whole, samplesAgree);
    if (streamedEnd != measured)
        broken("measured %lld frames, the streamed decode ended at %lld (from %lld)", ll(measured),
               ll(streamedEnd), ll(from));

    checkSeeks(bytes, index, whole, samplesAgree);
    checkMixer(bytes, index, measured);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Bytes bytes(data, data + size);
    try {
        platform::checkSound(bytes);
    } catch (const std::runtime_error& e) {
        if (platform::sniffSoundFormat(bytes) != platform::SoundFormat::OGG) return 0;
        // The check made as a sound is made reads the first link's headers its own way: the pass
        // through the file refuses them too, and for the same reason.
        std::string passError;
        try {
            platform::indexOgg(bytes);
        } catch (const std::runtime_error& f) {
            passError = f.what();
        }
        if (passError != e.what())
            broken("refused as made: %s; by the pass: %s", e.what(),
                   passError.empty() ? "accepted" : passError.c_str());
        return 0;
    }
    if (platform::sniffSoundFormat(bytes) == platform::SoundFormat::OGG) {
        checkOgg(bytes);
        return 0;
    }
    try {
        const std::vector<float> pcm = platform::decodeSound(bytes);
        if (pcm.size() / 2 > static_cast<std::size_t>(platform::MAX_SOUND_FRAMES))
            broken("decoded %zu frames", pcm.size() / 2);
    } catch (const std::runtime_error&) {
    }
    return 0;
}

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned int seed) {
    return fuzz::mutateOgg(data, size, maxSize, seed);
}

extern "C" std::size_t LLVMFuzzerCustomCrossOver(const std::uint8_t* data1, std::size_t size1,
                                                 const std::uint8_t* data2, std::size_t size2,
                                                 std::uint8_t* out, std::size_t maxOutSize,
                                                 unsigned int seed) {
    return fuzz::crossOverOgg(data1, size1, data2, size2, out, maxOutSize, seed);
}
