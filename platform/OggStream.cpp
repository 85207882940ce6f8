// OggStream: libvorbis's own decoding calls, fed only the packets the pass through the file took out
// and checked, link after link, with a seek by the pass's page index.
#include "platform/AudioDecoder.h"

#include "platform/Downmix.h"
#include "platform/OggIndex.h"
#include "platform/Resampler.h"

#include <vorbis/codec.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace platform {

namespace {

std::atomic<std::uint64_t> g_streamsOpened{0};
thread_local std::uint64_t t_streamsOpened = 0;

} // namespace

std::uint64_t oggStreamsOpened() {
    return g_streamsOpened;
}

std::uint64_t oggStreamsOpenedOnThisThread() {
    return t_streamsOpened;
}

// One link's decoder in libvorbis, readied from its three headers. The pass saw libvorbis accept them
// and counted the link's frames from the very same packets; were they refused now all the same, the link
// would give no frames, which ends the sound there: nothing is thrown while a sound plays.
class LinkDecoder {
public:
    LinkDecoder(const std::vector<std::uint8_t>& bytes, const OggLink& link)
        : _packets(bytes, link), _channels(link.channels), _headers(link.parsed) {
        ogg_packet headers[3];
        std::vector<unsigned char> copies[3];
        for (int i = 0; i < 3; ++i) {
            if (!_packets.next(headers[i])) return;
            // Copied out of libogg's buffer, which the next page may move; of the comment header, which
            // may be megabytes, only its verdict.
            if (_headers) continue;
            const VorbisPacket packet{headers[i].packet, static_cast<std::size_t>(headers[i].bytes)};
            const VorbisPacket kept =
                i != 1 ? packet : commentVerdict(commentLengthsFit(packet), isWholeVorbisComment(packet));
            copies[i].assign(kept.data, kept.data + kept.bytes);
        }
        if (!_headers) {
            auto of = [](const std::vector<unsigned char>& h) { return VorbisPacket{h.data(), h.size()}; };
            _headers = parseVorbisHeaders(of(copies[0]), of(copies[1]), of(copies[2]));
            if (!_headers) return;
        }
        // Shared and only read, once its codebooks are built (parseVorbisHeaders).
        if (vorbis_synthesis_init(&_dsp, const_cast<vorbis_info*>(&_headers->info)) != 0) return;
        _dspReady = true;
        vorbis_block_init(&_dsp, &_block);
        _blockReady = true;
    }
    ~LinkDecoder() {
        if (_blockReady) vorbis_block_clear(&_block);
        if (_dspReady) vorbis_dsp_clear(&_dsp);
    }
    LinkDecoder(const LinkDecoder&) = delete;
    LinkDecoder& operator=(const LinkDecoder&) = delete;

    int channels() const { return _channels; }

    /// Decodes the next packet; false at the end of the link. Its frames are then pcm() until taken.
    bool decodeNext() {
        if (!_blockReady) return false;
        ogg_packet packet;
        for (;;) {
            if (!_packets.next(packet)) return false;
            // Without granules libvorbis trims nothing: the link ends where the pass counted it to.
            packet.granulepos = -1;
            if (vorbis_synthesis(&_block, &packet) != 0) continue; // not audio, or broken: libvorbis skips it
            vorbis_synthesis_blockin(&_dsp, &_block);
            return true;
        }
    }
    /// Frames decoded and not yet taken, and their channels' planes.
    int pcm(float**& planes) { return vorbis_synthesis_pcmout(&_dsp, &planes); }
    void take(int frames) { vorbis_synthesis_read(&_dsp, frames); }
    /// Goes on from the first packet that begins on the page, as after a gap.
    void restartAt(std::size_t page) {
        vorbis_synthesis_restart(&_dsp);
        _packets.restartAt(page);
    }

private:
    OggLinkPackets _packets;
    int _channels;
    std::shared_ptr<const ParsedVorbisHeaders> _headers; // outlives _dsp, which points into it
    vorbis_dsp_state _dsp{};
    vorbis_block _block{};
    bool _dspReady = false, _blockReady = false;
};

struct OggStream::Impl {
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
    std::shared_ptr<const OggIndex> index;
    // Each link is resampled to MIX_RATE on its own, as a file of its own would be: a chain plays as
    // its links heard one after another, whatever their rates.
    std::vector<std::int64_t> linkFrames; // of each link played, at its own rate
    std::vector<std::int64_t> mixStarts;  // where each link starts in the sound at MIX_RATE, and its end

    std::size_t link = 0; // the link being decoded
    long rate = 0;        // its rate
    std::unique_ptr<LinkDecoder> linkDecoder;
    std::unique_ptr<Resampler> resampler; // only when its rate is not MIX_RATE
    bool ended = false;                   // its decoder gave all it has
    bool flushed = false;                 // and the resampler was told so
    std::vector<float> decoded;           // the last packet, stereo at its rate
    std::size_t readyAt = 0;              // frames of decoded already handed out (without resampler)
    std::size_t readyFrames = 0;
    std::int64_t mixAt = 0;     // the frame in the link at MIX_RATE handed out next
    std::int64_t decodedTo = 0; // the frame in the link at its rate decoded next
    // Counted as its decoder gives them, those the link's first granule trims included.
    std::int64_t linkAt = 0;    // the decoder's next frame
    std::int64_t from = 0;      // the first frame handed out: a seek's
    bool decoderAtStart = true; // the link's decoder has decoded nothing since it started

    const OggLink& current() const { return index->links[link]; }
    std::int64_t mixFrames() const { return mixStarts[link + 1] - mixStarts[link]; }

    // The link's decoder back at its first packet.
    void restartDecoder() {
        linkDecoder.reset();
        linkDecoder = std::make_unique<LinkDecoder>(*bytes, current());
        linkAt = 0;
        from = 0;
        decoderAtStart = true;
    }

    // Decoding and resampling readied for the link, from its start; the link's own decoder is kept
    // wherever it is, for seekInLink to place.
    void enterLink(std::size_t which) {
        const bool sameRate = index->links[which].rate == rate;
        if (which != link || !linkDecoder) {
            link = which;
            restartDecoder();
        }
        rate = current().rate;
        from = 0;
        if (rate == MIX_RATE)
            resampler.reset();
        else if (sameRate && resampler)
            resampler->clear();
        else
            resampler = std::make_unique<Resampler>(static_cast<int>(rate));
        ended = flushed = false;
        readyAt = readyFrames = 0;
        mixAt = decodedTo = 0;
    }

    // The link's decoder placed to give the frame `at` of the link next: resumed from the last page
    // where the pass counted a frame at or before it, decoding on to it.
    void seekInLink(std::int64_t at) {
        const std::int64_t target = current().decodedFrame(at);
        const std::vector<OggSeekPoint>& points = current().seekPoints;
        auto after = std::partition_point(points.begin(), points.end(),
                                          [&](const OggSeekPoint& point) { return point.frame <= target; });
        if (after == points.begin()) {
            if (!decoderAtStart) restartDecoder();
        } else {
            const OggSeekPoint& point = *(after - 1);
            linkDecoder->restartAt(point.page);
            decoderAtStart = false;
            linkAt = point.frame;
        }
        from = target;
    }

    // Decodes the link's next packet into decoded; returns its frames, 0 at the link's end (or on a
    // broken stream).
    int decodeMore() {
        for (;;) {
            const OggLink& l = current();
            const std::int64_t end = l.decodedFrame(linkFrames[link]);
            if (linkAt >= end || !linkDecoder->decodeNext()) {
                // Fewer frames than the pass counted would end the link here too.
                ended = true;
                return 0;
            }
            decoderAtStart = false;
            float** pcm = nullptr;
            const int got = linkDecoder->pcm(pcm);
            linkDecoder->take(got);
            // Of the packet's frames, those from `from` on, but for those the first granule trims.
            const std::int64_t first = std::max(linkAt, from);
            const std::int64_t last = std::min<std::int64_t>(linkAt + got, end);
            const std::int64_t pieces[2][2] = {{first, std::min(last, l.trimAt)},
                                               {std::max(first, l.trimAt + l.trimmed), last}};
            std::int64_t n = 0;
            decoded.resize(static_cast<std::size_t>(std::max<std::int64_t>(last - first, 0)) * 2);
            for (const auto& [lo, hi] : pieces) {
                if (hi <= lo) continue;
                const float* planes[MAX_SOUND_CHANNELS];
                for (int c = 0; c < linkDecoder->channels(); ++c)
                    planes[c] = pcm[c] + (lo - linkAt);
                downmix(planes, linkDecoder->channels(), static_cast<long>(hi - lo), decoded.data() + 2 * n);
                n += hi - lo;
            }
            linkAt = last;
            if (n == 0) continue;
            decoded.resize(static_cast<std::size_t>(n) * 2);
            decodedTo = l.playedBefore(linkAt);
            return static_cast<int>(n);
        }
    }

    // Hands out up to count frames of the link at MIX_RATE; fewer only at its end.
    int readLink(float* out, int count) {
        int done = 0;
        while (done < count) {
            if (readyAt < readyFrames) {
                int n = static_cast<int>(
                    std::min<std::size_t>(readyFrames - readyAt, static_cast<std::size_t>(count - done)));
                std::memcpy(out + done * 2, decoded.data() + readyAt * 2,
                            static_cast<std::size_t>(n) * FRAME_BYTES);
                readyAt += static_cast<std::size_t>(n);
                mixAt += n;
                done += n;
                continue;
            }
            if (resampler) {
                // The silence that pushed the last frames out is not part of the link, which ends with
                // its decoder's frames.
                const std::int64_t end =
                    flushed ? std::min(mixFrames(), framesAtMixRate(decodedTo, rate)) : mixFrames();
                auto wanted = std::min<std::int64_t>(count - done, end - mixAt);
                if (wanted <= 0) break;
                int got = resampler->get(out + done * 2, static_cast<int>(wanted));
                done += got;
                mixAt += got;
                if (got > 0) continue;
            }
            if (ended) {
                if (!resampler || flushed) break;
                resampler->finish();
                flushed = true;
                continue;
            }
            int n = decodeMore();
            if (n == 0) continue;
            if (resampler) {
                resampler->put(decoded.data(), static_cast<std::size_t>(n));
            } else {
                readyAt = 0;
                readyFrames = static_cast<std::size_t>(n);
            }
        }
        return done;
    }
};

OggStream::OggStream(std::shared_ptr<const std::vector<std::uint8_t>> bytes)
    : OggStream(std::move(bytes), nullptr) {}

OggStream::OggStream(std::shared_ptr<const std::vector<std::uint8_t>> bytes,
                     std::shared_ptr<const OggIndex> index)
    : _impl(std::make_unique<Impl>()) {
    Impl& s = *_impl;
    s.bytes = std::move(bytes);
    if (!s.bytes) throw std::runtime_error("The OGG sound has no data.");
    s.index = index ? std::move(index) : indexOgg(*s.bytes);
    if (s.index->links.empty()) throw std::runtime_error("The OGG sound is not Vorbis audio.");
    ++g_streamsOpened;
    ++t_streamsOpened;
    // The links that start within MAX_SOUND_FRAMES, the last cut to end there.
    s.mixStarts.push_back(0);
    for (const OggLink& link : s.index->links) {
        const std::int64_t left = MAX_SOUND_FRAMES - s.mixStarts.back();
        if (left <= 0) break;
        const std::int64_t frames = std::min(link.frames, left * link.rate / MIX_RATE);
        s.linkFrames.push_back(frames);
        s.mixStarts.push_back(s.mixStarts.back() + framesAtMixRate(frames, link.rate));
    }
    s.enterLink(0);
    _frames = s.mixStarts.back();
}

OggStream::~OggStream() = default;

void OggStream::seek(std::int64_t frame) {
    Impl& s = *_impl;
    frame = std::clamp<std::int64_t>(frame, 0, _frames);
    // The link holding the frame: the last that starts at or before it.
    std::size_t link = 0;
    while (link + 1 < s.linkFrames.size() && frame >= s.mixStarts[link + 1])
        ++link;
    s.enterLink(link);
    const std::int64_t within = frame - s.mixStarts[link];
    const auto at = std::min(
        static_cast<std::int64_t>(static_cast<double>(within) * static_cast<double>(s.rate) / MIX_RATE),
        s.linkFrames[link]);
    s.seekInLink(at);
    s.decodedTo = at;
    s.mixAt = within;
    _atStart = frame == 0;
}

int OggStream::read(float* out, int count) {
    Impl& s = *_impl;
    int done = 0;
    while (done < count) {
        done += s.readLink(out + 2 * done, count - done);
        if (done == count || s.link + 1 >= s.linkFrames.size()) break;
        s.enterLink(s.link + 1);
    }
    if (done > 0) _atStart = false;
    return done;
}

std::vector<DecodedLink> decodeOggLinks(const std::vector<std::uint8_t>& bytes) {
    std::shared_ptr<const OggIndex> index = indexOgg(bytes);
    std::vector<DecodedLink> out;
    for (const OggLink& link : index->links) {
        LinkDecoder decoder(bytes, link);
        DecodedLink& decoded = out.emplace_back();
        decoded.channels = link.channels;
        decoded.rate = link.rate;
        const std::int64_t end = link.decodedFrame(link.frames);
        std::int64_t frames = 0; // as the decoder gives them, those the first granule trims included
        while (frames < end && decoder.decodeNext()) {
            float** pcm = nullptr;
            const int got = decoder.pcm(pcm);
            const std::int64_t n = std::min<std::int64_t>(got, end - frames);
            for (std::int64_t i = 0; i < n; ++i) {
                if (frames + i >= link.trimAt && frames + i < link.trimAt + link.trimmed) continue;
                for (int c = 0; c < link.channels; ++c)
                    decoded.samples.push_back(pcm[c][i]);
            }
            decoder.take(got);
            frames += n;
        }
    }
    return out;
}

} // namespace platform
