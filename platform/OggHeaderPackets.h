// The three header packets of a Vorbis stream, read from its pages' lacing values as libogg would take
// them out, without libogg putting them together: the comment header, which may be megabytes of empty
// entries, is kept only as far as its length check reads it. For the check made as a sound is made,
// on the caller's thread. Private to the platform.
#pragma once

#include "platform/VorbisHeaders.h"

#include <array>
#include <cstddef>
#include <vector>

namespace platform {

class OggHeaderPackets {
public:
    /// Takes the next page of the stream (in place, its checksum checked): its sequence number, its
    /// continued flag and its segments, as ogg_stream_pagein and ogg_stream_packetout read them. True
    /// once the three headers are whole; pages after that are not read.
    bool add(const unsigned char* page, std::size_t headerSize);

    /// Valid once add returned true, until the object goes.
    VorbisPacket identification() const;
    /// Stands for the file's comment header: commentLengthsFit judges it as it judges the file's (its
    /// entries are not read, so isWholeVorbisComment judges it at most by its lengths).
    VorbisPacket comment() const;
    VorbisPacket setup() const;

private:
    void segment(const unsigned char* data, std::size_t bytes, bool ends);
    void dropPartial();

    long _expectedPage = -1; // libogg's count: none before the first page
    bool _partial = false;   // a packet begun and not yet ended
    std::size_t _whole = 0;  // headers ended
    std::vector<unsigned char> _identification, _setup;
    std::size_t _commentBytes = 0;
    std::array<unsigned char, COMMENT_HEAD_BYTES> _commentHead{};
    std::array<unsigned char, 4> _commentCount{};
    bool _commentFits = false;
};

} // namespace platform
