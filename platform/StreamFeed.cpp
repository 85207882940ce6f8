#include "platform/StreamFeed.h"

#include "platform/Lib.h"
#include "platform/ReportOnce.h"
#include "platform/TestSeams.h"
#include "platform/WorkerThread.h"

#include <algorithm>
#include <cassert>
#include <exception>

namespace platform {

namespace {

// Chunks a request decodes before the sound decoder's other jobs (other playings, sounds being loaded)
// get their turn: about 0.4 s of sound, a few milliseconds of an ordinary file's decoding.
constexpr int CHUNKS_PER_REQUEST = 4;

} // namespace

StreamFeed::StreamFeed(std::shared_ptr<const SoundSource> source, std::int64_t startFrame, int loops,
                       bool repeat)
    : _source(std::move(source)), _start(repeat ? 0 : startFrame), _at(startFrame), _end(_source->frames),
      _loopsLeft(std::max(loops, 0)), _repeat(repeat), _holdsAll(_end - _start <= CAPACITY),
      _ring(std::make_unique_for_overwrite<float[]>(static_cast<std::size_t>(2 * CAPACITY))) {
    assert(_source->compressed && "only a streamed sound is decoded ahead");
    // Held whole, a repeating playing's first pass part-way is among the frames of the others.
    if (_holdsAll) _at = _start;
}

StreamFeed::~StreamFeed() {
    if (_stream && !_failed.load(std::memory_order_relaxed)) _source->keepStream(std::move(_stream));
}

void StreamFeed::request(const std::shared_ptr<StreamFeed>& feed) {
    if (!feed->wantsMore() || feed->_queued.exchange(true)) return;
    soundDecoder().post([feed] { feed->decodeAhead(feed); });
}

std::int64_t StreamFeed::freeFrames() const {
    // Frames held whole stay for the next pass: reading them frees nothing.
    const std::uint64_t read = _holdsAll ? 0 : _read.load(std::memory_order_acquire);
    return CAPACITY - static_cast<std::int64_t>(_written.load(std::memory_order_relaxed) - read);
}

std::uint64_t StreamFeed::freePassEnds() const {
    return PASS_ENDS -
           (_endsWritten.load(std::memory_order_relaxed) - _endsRead.load(std::memory_order_acquire));
}

bool StreamFeed::wantsMore() const {
    if (_finished.load(std::memory_order_acquire) || _cancelled.load(std::memory_order_relaxed)) return false;
    // A ring all but full is left until a chunk fits: a request for a few frames costs more than they do.
    // Frames held whole are all decoded in one go, and there is room for them.
    return _holdsAll || (freeFrames() >= CHUNK && freePassEnds() >= 2);
}

void StreamFeed::decodeAhead(const std::shared_ptr<StreamFeed>& self) {
    for (int chunk = 0; chunk < CHUNKS_PER_REQUEST && step(); ++chunk) {
    }
    _queued.store(false);
    request(self);
}

bool StreamFeed::step() {
    if (_cancelled.load(std::memory_order_relaxed) || _finished.load(std::memory_order_relaxed)) return false;
    // The caller of render must never meet what a broken file throws: it ends the playing here instead.
    try {
        if (!_stream) {
            _stream = _source->takeStream();
            if (!_stream) _stream = std::make_unique<OggStream>(_source->compressed, _source->index);
        }
        if (_at >= _end) return endPass();
        const std::int64_t room = freeFrames();
        if (room <= 0 || freePassEnds() < 2) return false;
        if (_seekNeeded) {
            // A decoder that played before is wherever it stopped.
            if (_at > 0 || !_stream->atStart()) _stream->seek(_at);
            _seekNeeded = false;
        }
        const std::uint64_t written = _written.load(std::memory_order_relaxed);
        const auto into = static_cast<std::int64_t>(written % CAPACITY);
        const int want = static_cast<int>(std::min({CHUNK, _end - _at, room, CAPACITY - into}));
        seams::streamDecodingStep();
        const int got = _stream->read(_ring.get() + 2 * into, want);
        _written.store(written + static_cast<std::uint64_t>(got), std::memory_order_release);
        _at += got;
        if (got < want) _end = _at; // the decoder knows the true end
        changed();
        return _at < _end || endPass();
    } catch (const std::exception& error) {
        fail(error.what());
    } catch (...) {
        fail("an unknown error");
    }
    return false;
}

// The same rules as a voice of decoded frames follows (see Mixer::mixVoice), which also plays the frames
// held whole: those end with their last frame.
bool StreamFeed::endPass() {
    if (_holdsAll) {
        _finished.store(true, std::memory_order_release);
        changed();
        return false;
    }
    if (freePassEnds() < 2) return false; // the last slot is kept for a failure's end
    PassEnd end;
    end.at = _written.load(std::memory_order_relaxed);
    if (_repeat && _end > 0) {
        end.next = 0;
    } else if (!_repeat && _loopsLeft > 0 && _end > _start) {
        --_loopsLeft;
        end.next = _start;
    } else {
        end.last = true;
    }
    publishPassEnd(end);
    if (end.last) return false;
    _at = end.next;
    _seekNeeded = true;
    return true;
}

void StreamFeed::fail(const std::string& why) {
    _failed.store(true, std::memory_order_relaxed);
    const std::string& url = _source->url;
    const std::string message = "Cannot decode the sound " +
                                (url.empty() ? std::string("without a name") : url) +
                                " further, which ends there: " + why;
    if (firstReport("streamed sound failed", message)) PLATFORM_TRACE(message);
    if (_holdsAll) {
        _finished.store(true, std::memory_order_release);
        changed();
        return;
    }
    PassEnd end;
    end.at = _written.load(std::memory_order_relaxed);
    end.last = true;
    publishPassEnd(end);
}

void StreamFeed::publishPassEnd(PassEnd end) {
    const std::uint64_t ends = _endsWritten.load(std::memory_order_relaxed);
    _passEnds[ends % PASS_ENDS] = end;
    _endsWritten.store(ends + 1, std::memory_order_release);
    if (end.last) _finished.store(true, std::memory_order_release);
    changed();
}

void StreamFeed::changed() {
    {
        std::lock_guard lock(_changeLock);
        _changes.fetch_add(1, std::memory_order_release);
    }
    _changed.notify_all();
}

StreamFeed::Held StreamFeed::held() const {
    assert(_holdsAll);
    Held held;
    // Finished first: once it is, every frame written is seen.
    const bool finished = _finished.load(std::memory_order_acquire);
    held.frames = _ring.get();
    held.first = _start;
    held.count = static_cast<std::int64_t>(_written.load(std::memory_order_acquire));
    held.failed = finished && _failed.load(std::memory_order_relaxed);
    held.complete = finished && !held.failed;
    return held;
}

std::optional<StreamFeed::PassEnd> StreamFeed::passEndHere() const {
    const std::uint64_t ends = _endsRead.load(std::memory_order_relaxed);
    if (ends == _endsWritten.load(std::memory_order_acquire)) return std::nullopt;
    const PassEnd& end = _passEnds[ends % PASS_ENDS];
    if (end.at != _read.load(std::memory_order_relaxed)) return std::nullopt;
    return end;
}

void StreamFeed::takePassEnd() {
    _endsRead.store(_endsRead.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

std::int64_t StreamFeed::readable(std::int64_t max, const float*& frames) const {
    // Written frames first: a pass end among them was written before them, so it is seen too.
    const std::uint64_t written = _written.load(std::memory_order_acquire);
    const std::uint64_t read = _read.load(std::memory_order_relaxed);
    auto n = static_cast<std::int64_t>(written - read);
    const std::uint64_t ends = _endsRead.load(std::memory_order_relaxed);
    if (ends != _endsWritten.load(std::memory_order_acquire))
        n = std::min(n, static_cast<std::int64_t>(_passEnds[ends % PASS_ENDS].at - read));
    const auto from = static_cast<std::int64_t>(read % CAPACITY);
    n = std::min({n, max, CAPACITY - from});
    frames = _ring.get() + 2 * from;
    return std::max<std::int64_t>(n, 0);
}

void StreamFeed::consume(std::int64_t frames) {
    _read.store(_read.load(std::memory_order_relaxed) + static_cast<std::uint64_t>(frames),
                std::memory_order_release);
}

std::int64_t StreamFeed::decidedFrames() const {
    if (_finished.load(std::memory_order_acquire)) return ALL;
    const std::uint64_t written = _written.load(std::memory_order_acquire);
    const auto frames = static_cast<std::int64_t>(written - _read.load(std::memory_order_relaxed));
    // Whether a pass ends after the last frame written is known once a pass end stands there, or once
    // the frame after it is written; until then the last frame waits.
    const std::uint64_t ends = _endsWritten.load(std::memory_order_acquire);
    for (std::uint64_t i = _endsRead.load(std::memory_order_relaxed); i < ends; ++i)
        if (_passEnds[i % PASS_ENDS].at == written) return frames;
    return std::max<std::int64_t>(frames - 1, 0);
}

void StreamFeed::awaitChange(std::uint64_t seen) const {
    std::unique_lock lock(_changeLock);
    _changed.wait(lock, [&] { return _changes.load(std::memory_order_acquire) != seen; });
}

} // namespace platform
