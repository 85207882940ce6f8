// The decode-ahead of one streamed playing. Its decoder runs on the sound decoder's thread and writes the
// frames the playing will play, pass after pass (a start part-way, loops, repeats), into a ring of its
// own, with a mark where each pass ends; whoever renders reads them from there. A playing whose passes
// all fit in the ring (a short sound, or loops over a short stretch of one) has them decoded into it
// once instead, and is played from there as a decoded sound is: how far it plays ahead of the main
// thread is bounded by frames, never by how many passes they make. The two sides share only the ring
// and its counts, through atomics: rendering never decodes and never waits for the decoder, and the
// decoder takes no lock that a caller or the mixer holds. Private to the platform.
#pragma once

#include "platform/AudioDecoder.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace platform {

class StreamFeed {
public:
    /// Frames the ring holds, 1.49 s at MIX_RATE. A playing decoded ahead has more than CAPACITY − CHUNK
    /// (1.39 s) in hand whenever the main thread last asked for more (wantsMore): the longest stall of
    /// the main thread it plays through, which the README states.
    static constexpr std::int64_t CAPACITY = std::int64_t{1} << 16;
    /// Frames the decoder writes at a time.
    static constexpr std::int64_t CHUNK = 4096;
    /// What decidedFrames() gives for a playing whose decoding has ended: nothing more is to come.
    static constexpr std::int64_t ALL = std::numeric_limits<std::int64_t>::max();

    /// The frames a playing that holds its passes whole (holdsAll) has decoded so far.
    struct Held {
        /// Stereo interleaved, the sound's frames from `first` on.
        const float* frames = nullptr;
        std::int64_t first = 0;
        std::int64_t count = 0;
        /// Every frame is decoded: the sound ends after them.
        bool complete = false;
        /// Decoding failed after them: the playing ends there.
        bool failed = false;
    };

    /// Where a pass ends among the frames written: the next pass follows from the sound's frame `next`,
    /// or, when last, nothing does.
    struct PassEnd {
        std::uint64_t at = 0;
        std::int64_t next = 0;
        bool last = false;
    };

    /// The playing of source (streamed) from startFrame (within the sound), then `loops` more passes
    /// from there, or, with repeat, from the sound's first frame at every end until it is let go.
    StreamFeed(std::shared_ptr<const SoundSource> source, std::int64_t startFrame, int loops, bool repeat);
    /// Gives the decoder back to its sound for its next playing, unless it failed.
    ~StreamFeed();
    StreamFeed(const StreamFeed&) = delete;
    StreamFeed& operator=(const StreamFeed&) = delete;

    /// Not on the audio's thread: has the sound decoder decode ahead for feed, unless it is asked
    /// already, has no room or is done. It then asks again for itself while the ring has room.
    static void request(const std::shared_ptr<StreamFeed>& feed);
    /// Whether a request would find room to fill.
    bool wantsMore() const;
    /// The playing is let go of: the decoder stops at its next step.
    void cancel() { _cancelled.store(true, std::memory_order_relaxed); }

    // ---- For whoever renders: one thread at a time ----

    /// Whether the playing's passes are decoded once and held whole (held()), rather than decoded ahead
    /// pass after pass (the calls below).
    bool holdsAll() const { return _holdsAll; }
    /// What is decoded of a playing that holds its passes whole.
    Held held() const;

    /// The pass end at the next frame to read, once the decoder has written it.
    std::optional<PassEnd> passEndHere() const;
    /// Moves past the pass end passEndHere() gave.
    void takePassEnd();
    /// Up to max frames decoded and not yet read, all of one pass and side by side in the ring (stereo
    /// interleaved); how many, 0 while none is decoded.
    std::int64_t readable(std::int64_t max, const float*& frames) const;
    /// Moves past frames that readable() gave.
    void consume(std::int64_t frames);

    // ---- For a driver that may wait (tests, the manual backend), never the device's thread ----

    /// Frames that can be read now with what follows the last of them known; ALL once decoding ended.
    std::int64_t decidedFrames() const;
    /// Counts every change the decoder makes, for awaitChange.
    std::uint64_t changes() const { return _changes.load(std::memory_order_acquire); }
    /// Returns once changes() has moved past seen.
    void awaitChange(std::uint64_t seen) const;

private:
    // Decodes a few chunks ahead, then lets other jobs run; the body of a request.
    void decodeAhead(const std::shared_ptr<StreamFeed>& self);
    // One chunk, or one pass end; false when there is no room or nothing more to do.
    bool step();
    bool endPass();
    void fail(const std::string& why);
    void publishPassEnd(PassEnd end);
    void changed();
    std::int64_t freeFrames() const;
    std::uint64_t freePassEnds() const;

    // Room for the pass ends in the ring: passes shorter than the ring are held whole, so all but a first
    // pass part-way are longer, unless decoding finds the sound shorter than it was counted.
    static constexpr std::uint64_t PASS_ENDS = 64;

    std::shared_ptr<const SoundSource> _source;
    // Only the decoder's side (one job at a time) touches these.
    std::unique_ptr<OggStream> _stream;
    std::int64_t _start; // where a loop goes back to; repeating, the sound's first frame
    std::int64_t _at;    // the frame of the sound decoded next
    std::int64_t _end;   // where a pass ends: the counted length, or where the decoder found less
    int _loopsLeft;
    bool _repeat;
    bool _holdsAll; // the frames of every pass, from _start (repeating: from 0) to _end, fit in the ring
    bool _seekNeeded = true;

    // CAPACITY stereo frames, left unfilled: the decoder writes each before it is read, and filling
    // 512 KB would cost the caller starting the playing a good part of a millisecond.
    std::unique_ptr<float[]> _ring;
    std::array<PassEnd, PASS_ENDS> _passEnds{};
    std::atomic<std::uint64_t> _written{0};     // frames, ever
    std::atomic<std::uint64_t> _read{0};        // frames, ever
    std::atomic<std::uint64_t> _endsWritten{0}; // pass ends, ever
    std::atomic<std::uint64_t> _endsRead{0};    // pass ends, ever
    std::atomic<bool> _finished{false};         // the last pass end is written, or every frame held
    std::atomic<bool> _failed{false};           // decoding failed: the frames written are the last
    std::atomic<bool> _queued{false};           // a request is posted and not yet done
    std::atomic<bool> _cancelled{false};
    std::atomic<std::uint64_t> _changes{0};
    mutable std::mutex _changeLock; // only for awaitChange's sleep, never held while decoding
    mutable std::condition_variable _changed;
};

} // namespace platform
