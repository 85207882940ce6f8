#include "platform/OggIndex.h"

#include "platform/AudioDecoder.h"
#include "platform/OggHeaderPackets.h"

#include <ogg/ogg.h>

#include <array>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>

namespace platform {

namespace {

/// The set-up cost (see MAX_LINK_SETUP_COST) each byte of a file may bring, beyond one link's worth:
/// each link makes libvorbis build its codebooks anew. Measured: 18 a byte for a chain of 64 short
/// links from oggenc (3 to 4 KB of headers a link), 22 for ffmpeg's.
constexpr std::uint64_t MAX_SETUP_COST_PER_BYTE = 64;

/// A page of the file, in place.
struct Page {
    std::size_t at = 0;
    std::size_t headerSize = 0;
    std::size_t bodySize = 0;

    std::size_t end() const { return at + headerSize + bodySize; }
};

/// libogg's view of a page in place; it only reads what the pointers lead to.
ogg_page viewOf(const std::vector<std::uint8_t>& bytes, std::size_t at, std::size_t headerSize,
                std::size_t bodySize) {
    auto* start = const_cast<unsigned char*>(bytes.data() + at);
    return ogg_page{start, static_cast<long>(headerSize), start + headerSize, static_cast<long>(bodySize)};
}

std::size_t headerSizeAt(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return 27 + std::size_t{bytes[at + 26]};
}

std::size_t bodySizeAt(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    std::size_t body = 0;
    for (std::size_t i = 27; i < headerSizeAt(bytes, at); ++i)
        body += bytes[at + i];
    return body;
}

// The pages of a file in order, as libogg's reader finds them: from one page to the next, and past
// bytes that start no page to the next capture pattern. A pattern is tested by its fixed fields before
// its checksum, and the checksums that fail may cost no more than the file's size in all: past that,
// the file ends for the reader.
class PageScanner {
public:
    explicit PageScanner(const std::vector<std::uint8_t>& bytes)
        : _bytes(bytes), _checkBudget(bytes.size() + (1 << 16)) {}

    std::optional<Page> next() {
        const std::uint8_t* start = _bytes.data();
        while (_at < _bytes.size()) {
            // The whole capture pattern: a file of 'O' bytes costs no more than any other.
            const void* found = memmem(start + _at, _bytes.size() - _at, "OggS", 4);
            if (!found) break;
            _at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - start);
            if (std::optional<Page> page = pageAt(_at)) {
                _at = page->end();
                return page;
            }
            if (_checkBudget == 0) break;
            ++_at;
        }
        _at = _bytes.size();
        return std::nullopt;
    }

private:
    std::optional<Page> pageAt(std::size_t at) {
        constexpr std::size_t FIXED = 27;
        if (_bytes.size() - at < FIXED || std::memcmp(_bytes.data() + at, "OggS", 4) != 0)
            return std::nullopt;
        if (_bytes[at + 4] != 0 || _bytes[at + 5] > 7) return std::nullopt; // version 0, three flags
        Page page;
        page.at = at;
        page.headerSize = headerSizeAt(_bytes, at);
        if (_bytes.size() - at < page.headerSize) return std::nullopt;
        page.bodySize = bodySizeAt(_bytes, at);
        if (_bytes.size() - at - page.headerSize < page.bodySize) return std::nullopt;
        std::array<unsigned char, FIXED + 255> header{};
        std::memcpy(header.data(), _bytes.data() + at, page.headerSize);
        ogg_page copy{header.data(), static_cast<long>(page.headerSize),
                      const_cast<unsigned char*>(_bytes.data() + at + page.headerSize),
                      static_cast<long>(page.bodySize)};
        ogg_page_checksum_set(&copy);
        if (std::memcmp(header.data() + 22, _bytes.data() + at + 22, 4) == 0) return page;
        const std::size_t spent = page.headerSize + page.bodySize;
        _checkBudget -= std::min(_checkBudget, spent);
        return std::nullopt;
    }

    const std::vector<std::uint8_t>& _bytes;
    std::size_t _at = 0;
    std::size_t _checkBudget;
};

/// A stream's state in libogg, cleared when it goes.
struct Stream {
    ogg_stream_state state{};
    bool open = false;

    ~Stream() { close(); }
    void open_(std::uint32_t serial) {
        close();
        ogg_stream_init(&state, static_cast<int>(serial));
        open = true;
    }
    void close() {
        if (open) ogg_stream_clear(&state);
        open = false;
    }
};

/// libvorbis's account of the frames it hands out when it is given no granules: the first block gives
/// none, each later one the overlap of it and the one before.
class FrameCount {
public:
    /// Frames the packet of this block adds.
    std::int64_t add(int block) {
        const std::int64_t out = _lastBlock != 0 ? _lastBlock / 4 + block / 4 : 0;
        _lastBlock = block;
        _frames += out;
        return out;
    }
    std::int64_t frames() const { return _frames; }

private:
    int _lastBlock = 0;
    std::int64_t _frames = 0;
};

/// What entering a link costs in work (see MAX_WORK_PER_FRAME) beyond its codebooks: reading its
/// headers and readying a decoder, whatever they hold. Measured: the pass through a file of one link of
/// the smallest set-up took 9 µs, about 155 units of decoding (58 ns each, in mono); the margin covers
/// the windows and transforms of larger blocks and more channels.
constexpr std::int64_t LINK_ENTRY_WORK = 4096;
/// What each unit of a link's set-up cost (see MAX_LINK_SETUP_COST) costs in work when libvorbis builds
/// its codebooks. Measured: a link at MAX_LINK_SETUP_COST took 16.6 ms, about 290,000 units (2.2 each).
constexpr std::int64_t WORK_PER_SETUP_UNIT = 4;

// The pass itself: links begin where a page that begins a stream follows one that does not; each
// link's first Vorbis stream is the one it plays, and its packets are taken out as its pages arrive.
class Pass {
public:
    Pass(const std::vector<std::uint8_t>& bytes, bool firstHeadersOnly)
        : _bytes(bytes), _firstHeadersOnly(firstHeadersOnly),
          _setupBudget(bytes.size() * MAX_SETUP_COST_PER_BYTE + MAX_LINK_SETUP_COST),
          _mixFrameBudget(static_cast<std::int64_t>(bytes.size()) * MAX_MIX_FRAMES_PER_BYTE),
          _workBudget(static_cast<std::int64_t>(bytes.size()) * MAX_WORK_PER_BYTE) {}

    void run() {
        PageScanner pages(_bytes);
        bool inHeads = false; // the pages that begin this link's streams
        while (!_done) {
            std::optional<Page> page = pages.next();
            if (!page) break;
            ogg_page view = viewOf(_bytes, page->at, page->headerSize, page->bodySize);
            const auto serial = static_cast<std::uint32_t>(ogg_page_serialno(&view));
            if (ogg_page_bos(&view)) {
                if (!inHeads) endLink();
                inHeads = true;
                if (!_link && beginsVorbis(*page)) beginLink(serial);
                if (_link && _link->serial == serial && _link->pages.empty()) take(*page, view);
                continue;
            }
            inHeads = false;
            if (_link && serial == _link->serial && !_ended) take(*page, view);
        }
        endLink();
    }

    OggIndex& index() { return _index; }
    const std::optional<VorbisSetup>& firstSetup() const { return _firstSetup; }

private:
    bool beginsVorbis(const Page& page) const {
        const std::size_t body = page.at + page.headerSize;
        if (page.bodySize < 7 || _bytes[page.at + 27] < 7) return false;
        return isVorbisIdentification(VorbisPacket{_bytes.data() + body, page.bodySize});
    }

    void beginLink(std::uint32_t serial) {
        _link.emplace();
        _link->serial = serial;
        _stream.open_(serial);
        _headers.clear();
        if (_firstHeadersOnly) _firstHeaders.emplace();
        _setup.reset();
        _count = FrameCount();
        _ended = false;
        _accepted = false;
        _granuleSeen = false;
        _open = false;
        _mark.reset();
        _end.reset();
    }

    void take(const Page& page, ogg_page& view) {
        _link->pages.push_back(page.at);
        // Pages of the stream after its last are not read, whichever way its headers are read.
        if (ogg_page_eos(&view)) _ended = true;
        if (_firstHeadersOnly) {
            // Read from the lacing values: libogg would put the comment header together first, and
            // copying megabytes on the caller's thread costs it more than the rest of the check.
            if (_firstHeaders->add(_bytes.data() + page.at, page.headerSize))
                headers(_firstHeaders->identification(), _firstHeaders->comment(), _firstHeaders->setup());
            return;
        }
        if (ogg_stream_pagein(&_stream.state, &view) != 0) return;
        // Decoding resumed from a page begins with its first segment's packet only on a page of audio
        // that continues no packet; until a packet of it is decoded the page has no frame to resume at.
        const std::size_t segments = _bytes[page.at + 26];
        if (segments > 0) {
            if (_setup && !_open && !ogg_page_continued(&view)) _mark = _link->pages.size() - 1;
            _open = _bytes[page.at + 26 + segments] == 255;
        }
        ogg_packet packet;
        for (int got; !_done && _link && (got = ogg_stream_packetout(&_stream.state, &packet)) != 0;) {
            if (got < 0) continue; // a gap: libvorbis goes on with what follows it
            if (!_setup) {
                header(packet);
            } else {
                audio(packet);
            }
        }
    }

    // The sound ends before the link being read.
    void endBeforeLink() {
        _link.reset();
        _done = true;
    }

    // Spends work on the link's set-up; false (and the sound ends before the link) past the budget.
    bool spend(std::int64_t work) {
        if (work > _workBudget) {
            endBeforeLink();
            return false;
        }
        _workBudget -= work;
        return true;
    }

    void header(const ogg_packet& packet) {
        const VorbisPacket whole{packet.packet, static_cast<std::size_t>(packet.bytes)};
        // The comment header is judged as libogg hands it out and only its verdict kept: it may be
        // megabytes, which libvorbis is not given.
        const VorbisPacket kept = _headers.size() != 1
                                      ? whole
                                      : commentVerdict(commentLengthsFit(whole), isWholeVorbisComment(whole));
        _headers.emplace_back(kept.data, kept.data + kept.bytes);
        if (_headers.size() == 3) headers(of(0), of(1), of(2));
    }

    void headers(VorbisPacket identification, VorbisPacket comment, VorbisPacket setupPacket) {
        const bool first = _index.links.empty() && !_firstSetup;
        if (!first && !spend(LINK_ENTRY_WORK)) return;
        std::optional<VorbisSetup> checked;
        if (first) {
            checked = checkVorbisHeaders(identification, comment, setupPacket);
        } else {
            try {
                checked = checkVorbisHeaders(identification, comment, setupPacket);
            } catch (const std::runtime_error&) {
                endBeforeLink(); // a later link refused ends the sound, which is not refused for it
                return;
            }
        }
        VorbisSetup setup = std::move(*checked);
        if (first) {
            checkSoundRate(setup.rate, "OGG");
            _firstSetup = setup;
            if (_firstHeadersOnly) {
                _done = true;
                return;
            }
            _link->parsed = parseVorbisHeaders(identification, comment, setupPacket);
            if (!_link->parsed) throw std::runtime_error("The OGG sound is not Vorbis audio.");
            _accepted = true;
            _headers.clear();
        } else if (setup.rate < MIN_SOUND_RATE || setup.rate > MAX_SOUND_RATE) {
            endBeforeLink(); // a link no encoder makes ends the file
            return;
        }
        if (setup.setupCost > _setupBudget) { // the sound ends before a link it cannot afford
            endBeforeLink();
            return;
        }
        _setupBudget -= setup.setupCost;
        _link->channels = setup.channels;
        _link->rate = setup.rate;
        _setup = std::move(setup);
    }

    VorbisPacket of(std::size_t header) const {
        return VorbisPacket{_headers[header].data(), _headers[header].size()};
    }

    // A later link is shown to libvorbis once it has a frame to give, and playing enters it again: a
    // link that libvorbis refuses ends the sound where it starts.
    bool accept() {
        if (!spend(2 *
                   (LINK_ENTRY_WORK + static_cast<std::int64_t>(_setup->setupCost) * WORK_PER_SETUP_UNIT)))
            return false;
        const bool accepted = parseVorbisHeaders(of(0), of(1), of(2)) != nullptr;
        _headers.clear();
        if (!accepted) endBeforeLink();
        _accepted = accepted;
        return accepted;
    }

    void audio(const ogg_packet& packet) {
        const auto bytes = static_cast<std::size_t>(packet.bytes);
        const int block = _setup->blockOf(packet.packet, bytes);
        if (block == 0) return; // libvorbis skips it
        const std::int64_t before = _count.frames();
        const std::int64_t out = _count.add(block);
        if (out > 0 && !_accepted && !accept()) return;
        const std::int64_t work = std::int64_t{block} / 2 * _setup->workOf(packet.packet, bytes);
        const std::int64_t frames = out * MIX_RATE / _setup->rate + 1;
        if (work > _workBudget || frames > _mixFrameBudget) {
            // Past the bounds the link, and the sound, end before this packet.
            _end = before;
            _done = true;
            return;
        }
        _workBudget -= work;
        _mixFrameBudget -= frames;
        if (_mark) {
            _link->seekPoints.push_back(OggSeekPoint{*_mark, _count.frames()});
            _mark.reset();
        }
        if (packet.granulepos == -1) return;
        // Granules are only compared with the frames counted, never subtracted from: any value a page
        // states is harmless. The first one places the link's start, as libvorbis places it when given
        // the granule: frames it falls short of come before the start (Vorbis I, A.2), all of its
        // packet's at most; when it also ends the stream, it trims the end instead.
        const bool first = !_granuleSeen;
        _granuleSeen = true;
        if (first && !packet.e_o_s && packet.granulepos < _count.frames()) {
            _link->trimAt = before;
            _link->trimmed = packet.granulepos >= before ? _count.frames() - packet.granulepos : out;
        }
        // The stream's last page may end it within its last packet's frames, as libvorbis trims it
        // when given the granule, which counts the frames played from then on: a granule outside them
        // is no trim.
        const std::int64_t trim = _link->trimmed;
        if (packet.e_o_s && packet.granulepos >= before - trim && packet.granulepos < _count.frames() - trim)
            _end = trim + packet.granulepos;
    }

    void endLink() {
        if (_link && _setup) {
            _link->frames = _link->playedBefore(_end ? *_end : _count.frames());
            if (_link->frames > 0) _index.links.push_back(std::move(*_link));
        }
        _link.reset();
        _setup.reset();
        _headers.clear();
        _stream.close();
    }

    const std::vector<std::uint8_t>& _bytes;
    const bool _firstHeadersOnly;
    std::uint64_t _setupBudget;
    std::int64_t _mixFrameBudget;
    std::int64_t _workBudget;
    OggIndex _index;
    std::optional<VorbisSetup> _firstSetup;
    std::optional<OggLink> _link;
    std::optional<VorbisSetup> _setup; // of the link being read: one link's at a time
    std::vector<std::vector<unsigned char>> _headers;
    std::optional<OggHeaderPackets> _firstHeaders; // when only the first link's headers are read
    Stream _stream;
    FrameCount _count;
    bool _ended = false;              // the link's stream has had its last page
    bool _accepted = false;           // libvorbis accepted the link's headers
    bool _granuleSeen = false;        // a packet of the link's audio stated its granule
    bool _open = false;               // the link's last page ends within a packet
    std::optional<std::size_t> _mark; // a page to resume at, until its first packet is decoded
    std::optional<std::int64_t> _end; // where the link ends before its last frame counted
    bool _done = false;
};

} // namespace

ParsedVorbisHeaders::ParsedVorbisHeaders() {
    vorbis_info_init(&info);
}

ParsedVorbisHeaders::~ParsedVorbisHeaders() {
    vorbis_info_clear(&info);
}

std::shared_ptr<const ParsedVorbisHeaders> parseVorbisHeaders(VorbisPacket identification,
                                                              VorbisPacket comment, VorbisPacket setup) {
    // libvorbis reads the setup header only after a comment header, which it needs for nothing else:
    // it is handed one without entries once the file's is found whole as libvorbis reads it, so that
    // millions of empty entries cost no allocation each.
    if (!isWholeVorbisComment(comment)) return nullptr;
    const VorbisPacket noComments = commentVerdict(true, true);
    auto parsed = std::make_shared<ParsedVorbisHeaders>();
    struct Comment {
        vorbis_comment held{};
        Comment() { vorbis_comment_init(&held); }
        ~Comment() { vorbis_comment_clear(&held); }
    } comments;
    const VorbisPacket headers[3] = {identification, noComments, setup};
    for (int i = 0; i < 3; ++i) {
        ogg_packet packet{};
        packet.packet = const_cast<unsigned char*>(headers[i].data);
        packet.bytes = static_cast<long>(headers[i].bytes);
        packet.b_o_s = i == 0 ? 1 : 0;
        packet.packetno = i;
        if (vorbis_synthesis_headerin(&parsed->info, &comments.held, &packet) != 0) return nullptr;
    }
    // libvorbis builds a link's codebooks into its vorbis_info when the first decoder of it starts, and
    // leaves them there for every later one: built here, before the headers are shared, no decoder
    // writes to them.
    vorbis_dsp_state dsp{};
    if (vorbis_synthesis_init(&dsp, &parsed->info) != 0) return nullptr;
    vorbis_dsp_clear(&dsp);
    return parsed;
}

std::shared_ptr<const OggIndex> indexOgg(const std::vector<std::uint8_t>& bytes) {
    Pass pass(bytes, false);
    pass.run();
    if (!pass.firstSetup()) throw std::runtime_error("The OGG sound is not Vorbis audio.");
    std::int64_t frames = 0;
    for (const OggLink& link : pass.index().links)
        frames += link.frames;
    if (frames == 0) throw std::runtime_error("The OGG sound holds no audio.");
    return std::make_shared<const OggIndex>(std::move(pass.index()));
}

VorbisSetup checkOggStart(const std::vector<std::uint8_t>& bytes) {
    Pass pass(bytes, true);
    pass.run();
    if (!pass.firstSetup()) throw std::runtime_error("The OGG sound is not Vorbis audio.");
    return *pass.firstSetup();
}

// ---- OggLinkPackets ----

struct OggLinkPackets::State {
    Stream stream;
};

OggLinkPackets::OggLinkPackets(const std::vector<std::uint8_t>& bytes, const OggLink& link)
    : _bytes(bytes), _link(link), _state(std::make_unique<State>()) {
    _state->stream.open_(link.serial);
}

OggLinkPackets::~OggLinkPackets() = default;

bool OggLinkPackets::next(ogg_packet& packet) {
    for (;;) {
        const int got = ogg_stream_packetout(&_state->stream.state, &packet);
        if (got > 0) return true;
        if (got < 0) continue;
        if (_nextPage >= _link.pages.size()) return false;
        const std::size_t at = _link.pages[_nextPage++];
        ogg_page view = viewOf(_bytes, at, headerSizeAt(_bytes, at), bodySizeAt(_bytes, at));
        ogg_stream_pagein(&_state->stream.state, &view);
    }
}

void OggLinkPackets::restartAt(std::size_t page) {
    ogg_stream_reset(&_state->stream.state);
    _nextPage = page;
}

} // namespace platform
