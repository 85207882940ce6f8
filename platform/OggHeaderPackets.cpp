/*
 * Gathers a Vorbis stream's three header packets by walking each page's lacing table. add hands
 * every lacing value to segment, and _whole (headers ended so far) chooses where the bytes go: the
 * identification and setup headers are appended whole, while the comment header keeps only its
 * length, its first COMMENT_HEAD_BYTES and the four bytes at commentCountAt. _partial marks a
 * packet still open, which dropPartial throws away when a page arrives out of sequence.
 */
#include "platform/OggHeaderPackets.h"

#include <ogg/ogg.h>

#include <algorithm>
#include <cassert>

namespace platform {

namespace {

// Copies what of a span of a packet, starting `from` bytes into it, falls within [at, at + size) of it.
void copyOverlap(unsigned char* out, std::size_t at, std::size_t size, const unsigned char* data,
                 std::size_t from, std::size_t bytes) {
    const std::size_t begin = std::max(at, from);
    const std::size_t end = std::min(at + size, from + bytes);
    // For example, at 10, size 4, from 8 and bytes 5 give begin 10 and end 12, so data[2..4) lands
    // in out[0..2); a span with no overlap copies nothing.
    if (begin < end) std::copy(data + (begin - from), data + (end - from), out + (begin - at));
}

} // namespace

bool OggHeaderPackets::add(const unsigned char* page, std::size_t headerSize) {
    if (_whole == 3) return true;
    // libogg reads a page's own fields through an ogg_page; the body is not touched.
    ogg_page view{const_cast<unsigned char*>(page), static_cast<long>(headerSize), nullptr, 0};
    const long sequence = ogg_page_pageno(&view);
    // The first page never matches -1, but nothing is partial then, so nothing is dropped.
    if (sequence != _expectedPage) dropPartial(); // a gap: the packet it cut is lost
    _expectedPage = sequence + 1;
    const std::size_t segments = page[26];
    const unsigned char* body = page + headerSize;
    std::size_t first = 0;
    // A continued page with nothing open starts inside a packet lost earlier.
    if (ogg_page_continued(&view) && !_partial) {
        // The end of a packet whose start was never seen is skipped, up to its last segment.
        while (first < segments && page[27 + first] == 255)
            body += page[27 + first++];
        if (first < segments) body += page[27 + first++];
    }
    for (std::size_t i = first; i < segments && _whole < 3; ++i) {
        const std::size_t bytes = page[27 + i];
        // A lacing value under 255 ends its packet.
        segment(body, bytes, bytes < 255);
        body += bytes;
    }
    return _whole == 3;
}

void OggHeaderPackets::segment(const unsigned char* data, std::size_t bytes, bool ends) {
    if (_whole == 1) {
        copyOverlap(_commentHead.data(), 0, COMMENT_HEAD_BYTES, data, _commentBytes, bytes);
        const std::size_t headEnd = _commentBytes + bytes;
        if (headEnd >= COMMENT_HEAD_BYTES) {
            // The count's offset is known only once the head is complete; copyOverlap takes
            // whatever part of those four bytes this segment holds.
            copyOverlap(_commentCount.data(), commentCountAt(_commentHead.data()), 4, data, _commentBytes,
                        bytes);
        }
        _commentBytes = headEnd;
    } else {
        std::vector<unsigned char>& packet = _whole == 0 ? _identification : _setup;
        packet.insert(packet.end(), data, data + bytes);
    }
    _partial = !ends;
    if (!ends) return;
    if (_whole == 1) {
        const std::size_t countAt =
            _commentBytes >= COMMENT_HEAD_BYTES ? commentCountAt(_commentHead.data()) : _commentBytes;
        // With the head incomplete, countAt equals _commentBytes, so counted is false.
        const bool counted = countAt <= _commentBytes && _commentBytes - countAt >= 4;
        _commentFits =
            commentLengthsFit(_commentBytes, _commentHead.data(), counted ? _commentCount.data() : nullptr);
    }
    ++_whole;
}

void OggHeaderPackets::dropPartial() {
    if (!_partial) return;
    _partial = false;
    if (_whole == 1) {
        _commentBytes = 0;
        _commentHead = {};
        _commentCount = {};
    } else {
        (_whole == 0 ? _identification : _setup).clear();
    }
}

VorbisPacket OggHeaderPackets::identification() const {
    assert(_whole == 3);
    return VorbisPacket{_identification.data(), _identification.size()};
}

VorbisPacket OggHeaderPackets::comment() const {
    assert(_whole == 3);
    // Only the verdict stands in for the comment, for both of commentVerdict's arguments.
    return commentVerdict(_commentFits, _commentFits);
}

VorbisPacket OggHeaderPackets::setup() const {
    assert(_whole == 3);
    return VorbisPacket{_setup.data(), _setup.size()};
}

} // namespace platform
