#include "platform/PngOutline.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cstring>
#include <new>
#include <stdexcept>
#include <vector>

namespace platform::png {

namespace {

std::uint32_t bigEndian32(const std::uint8_t* bytes) {
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 |
           bytes[3];
}

bool isChunk(const std::uint8_t* type, const char* name) {
    return std::memcmp(type, name, 4) == 0;
}

// The letters libpng allows in a chunk's name.
bool isLetter(std::uint8_t c) {
    return static_cast<std::uint8_t>((c | 0x20) - 'a') < 26;
}

bool validName(const std::uint8_t* type) {
    return isLetter(type[0]) && isLetter(type[1]) && isLetter(type[2]) && isLetter(type[3]);
}

// A chunk's name as libpng's messages write it: any byte but a letter as its value in brackets.
std::string libpngName(const std::uint8_t* type) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string name;
    for (int i = 0; i < 4; ++i) {
        if (isLetter(type[i]))
            name += static_cast<char>(type[i]);
        else
            name += {'[', HEX[type[i] >> 4], HEX[type[i] & 0xF], ']'};
    }
    return name;
}

// Our own messages name a chunk in letters alone.
std::string chunkName(const std::uint8_t* type) {
    std::string name(type, type + 4);
    for (char& c : name)
        if (!std::isalpha(static_cast<unsigned char>(c))) c = '?';
    return name;
}

int channelsOf(int colorType) {
    constexpr int CHANNELS[] = {1, 0, 3, 1, 2, 0, 4};
    return colorType >= 0 && colorType <= 6 ? CHANNELS[colorType] : 0;
}

// True for the chunks the engine has no use for: ancillary ones (a small first letter) but
// transparency, gamma and sRGB, which change pixels. libpng never sees them, so that it neither reads,
// sums, inflates nor keeps them (text, profiles, suggested palettes of megabytes); critical chunks
// it does not know it sees, and refuses.
bool ofNoUse(const std::uint8_t* type) {
    return (type[0] & 0x20) && !isChunk(type, "tRNS") && !isChunk(type, "gAMA") && !isChunk(type, "sRGB");
}

/// libpng's reading of a file's image data, row after row of every pass and on to where the row reader
/// stops it, replayed with the same inflater, fed in the same pieces and asked for the same rows, so
/// that it meets each fault where libpng would. Nothing is kept of what it inflates.
class ImageDataReplay {
public:
    ImageDataReplay(const std::uint8_t* bytes, std::size_t size, const PngOutline& outline)
        : _bytes(bytes), _size(size), _outline(outline), _chunk(outline.imageData),
          _next(outline.imageData + 8), _unread(bigEndian32(bytes + outline.imageData)),
          _imageDataLimit(lengthLimit(outline)) {
        assert(isChunk(bytes + outline.imageData + 4, "IDAT"));
    }
    ~ImageDataReplay() {
        if (_inflating) inflateEnd(&_stream);
    }
    ImageDataReplay(const ImageDataReplay&) = delete;
    ImageDataReplay& operator=(const ImageDataReplay&) = delete;

    /// The first fault libpng meets in the image data; empty when there is none.
    std::string fault() {
        // libpng inflates image data with the window its zlib header declares.
        if (inflateInit2(&_stream, 0) != Z_OK) throw std::bad_alloc();
        _inflating = true;
        const std::uint64_t pixelBits =
            static_cast<std::uint64_t>(channelsOf(_outline.colorType) * _outline.depth);
        auto rowBytes = [pixelBits](std::uint64_t columns) { return 1 + (columns * pixelBits + 7) / 8; };
        std::vector<std::uint8_t> row(rowBytes(_outline.width));
        const int passes = _outline.interlace == PNG_INTERLACE_ADAM7 ? 7 : 1;
        for (int pass = 0; pass < passes; ++pass) {
            const std::uint32_t columns = passes == 1 ? _outline.width : PNG_PASS_COLS(_outline.width, pass);
            const std::uint32_t rows = passes == 1 ? _outline.height : PNG_PASS_ROWS(_outline.height, pass);
            if (columns == 0) continue;
            for (std::uint32_t y = 0; y < rows; ++y) {
                if (std::string fault = readRow(row.data(), rowBytes(columns)); !fault.empty()) return fault;
                // libpng refuses a row whose filter it does not know, once it has the row.
                if (row[0] >= PNG_FILTER_VALUE_LAST) return "bad adaptive filter value";
            }
        }
        _afterLastRow = true;
        if (std::string fault = finish(); !fault.empty()) return fault;
        return sumFault(_chunk);
    }

    /// The first IDAT chunk from `at` on, one after another, whose check sum is wrong or cut off, as
    /// libpng's message names it; empty when there is none.
    static std::string sumFault(const std::uint8_t* bytes, std::size_t size, std::size_t at) {
        for (; size - at >= 8 && isChunk(bytes + at + 4, "IDAT");
             at += 12 + std::size_t{bigEndian32(bytes + at)}) {
            const std::size_t length = bigEndian32(bytes + at);
            if (size - at - 8 < length + 4) return "read beyond end of data";
            if (!sumIsRight(bytes + at)) return "IDAT: CRC error";
        }
        return "";
    }

private:
    std::string sumFault(std::size_t at) const { return sumFault(_bytes, _size, at); }

    // Whether the IDAT chunk at chunk, whole in the file, has the check sum of its type and data.
    static bool sumIsRight(const std::uint8_t* chunk) {
        static const auto TYPE_SUM =
            static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>("IDAT"), 4));
        const std::uint32_t length = bigEndian32(chunk);
        const auto sum = length ? static_cast<std::uint32_t>(crc32(TYPE_SUM, chunk + 8, length)) : TYPE_SUM;
        return sum == bigEndian32(chunk + 8 + length);
    }

    // png_read_IDAT_data asked for a row.
    std::string readRow(std::uint8_t* row, std::uint64_t bytes) {
        _stream.next_out = row;
        _stream.avail_out = static_cast<uInt>(bytes);
        do {
            if (_stream.avail_in == 0) {
                if (std::string fault = takeInput(); !fault.empty()) return fault;
            }
            const int status = inflateAsLibpng();
            if (status == Z_STREAM_END) break;
            if (status != Z_OK) return "IDAT: " + zlibMessage(status);
        } while (_stream.avail_out > 0);
        return _stream.avail_out > 0 ? "Not enough image data" : "";
    }

    // png_read_finish_IDAT: the rest of the stream inflated, its faults now only warnings, then the
    // check sum of the chunk in hand. Stopped, as the row reader stops libpng, after AFTER_LAST_ROW bytes.
    std::string finish() {
        if (!_ended) {
            std::uint8_t rest[1024];
            std::uint64_t extra = 0;
            do {
                if (_stream.avail_in == 0) {
                    std::string fault = takeInput();
                    if (!fault.empty() || _stopped) return fault;
                }
                _stream.next_out = rest;
                _stream.avail_out = sizeof rest;
                const int status = inflateAsLibpng();
                extra += sizeof rest - _stream.avail_out;
                if (status != Z_OK) break;
            } while (extra > 0);
        }
        return finishChunk();
    }

    // libpng's inflate, which refuses a zlib header declaring a window over 32 KB before zlib sees it.
    int inflateAsLibpng() {
        if (_first && _stream.avail_in > 0) {
            if ((*_stream.next_in >> 4) > 7) {
                _stream.msg = const_cast<char*>("invalid window size (libpng)");
                return Z_DATA_ERROR;
            }
            _first = false;
        }
        const int status = inflate(&_stream, Z_NO_FLUSH);
        if (status == Z_STREAM_END) _ended = true;
        return status;
    }

    // What png_zstream_error says of a status zlib gave no message for.
    std::string zlibMessage(int status) const {
        if (_stream.msg) return _stream.msg;
        switch (status) {
        case Z_NEED_DICT:
            return "missing LZ dictionary";
        case Z_DATA_ERROR:
            return "damaged LZ stream";
        case Z_MEM_ERROR:
            return "insufficient memory";
        case Z_BUF_ERROR:
            return "truncated";
        default:
            return "unexpected zlib return code";
        }
    }

    // The next piece of image data, from the chunk in hand or, once that is read, from the next.
    std::string takeInput() {
        while (_unread == 0) {
            std::string fault = finishChunk();
            if (fault.empty() && !_stopped) fault = nextChunk();
            if (!fault.empty() || _stopped) return fault;
        }
        const std::size_t piece = std::min(IDAT_READ_SIZE, _unread);
        if (!count(piece)) return "";
        _stream.next_in = const_cast<std::uint8_t*>(_bytes + _next);
        _stream.avail_in = static_cast<uInt>(piece);
        _next += piece;
        _unread -= piece;
        return "";
    }

    // png_crc_finish: what is left of the chunk in hand, then its check sum.
    std::string finishChunk() {
        if (!count(_unread)) return "";
        _next += _unread;
        _unread = 0;
        if (!count(4)) return "";
        if (_size - _next < 4) return "read beyond end of data";
        _next += 4;
        return sumIsRight(_bytes + _chunk) ? "" : "IDAT: CRC error";
    }

    // png_read_chunk_header, inside the image data: any chunk but an IDAT ends it.
    std::string nextChunk() {
        if (!count(8)) return "";
        if (_size - _next < 8) return "read beyond end of data";
        const std::uint8_t* type = _bytes + _next + 4;
        const std::uint32_t length = bigEndian32(_bytes + _next);
        if (length > PNG_UINT_31_MAX) return "PNG unsigned integer out of range";
        if (!validName(type)) return libpngName(type) + ": invalid chunk type";
        if (length > (isChunk(type, "IDAT") ? _imageDataLimit : CHUNK_MALLOC_MAX))
            return libpngName(type) + ": chunk data is too large";
        if (!isChunk(type, "IDAT")) return "Not enough image data";
        _chunk = _next;
        _next += 8;
        _unread = length;
        return "";
    }

    // The longest IDAT chunk libpng reads: what the rows could take, or CHUNK_MALLOC_MAX if more.
    static std::uint64_t lengthLimit(const PngOutline& outline) {
        std::uint64_t rowFactor = std::uint64_t{outline.width} *
                                      static_cast<std::uint64_t>(channelsOf(outline.colorType)) *
                                      (outline.depth > 8 ? 2 : 1) +
                                  1 + (outline.interlace ? 6 : 0);
        std::uint64_t limit =
            outline.height > 0xFFFFFFFFu / rowFactor ? PNG_UINT_31_MAX : outline.height * rowFactor;
        rowFactor = std::min<std::uint64_t>(rowFactor, 32566);
        limit = std::min<std::uint64_t>(limit + 6 + 5 * (limit / rowFactor + 1), PNG_UINT_31_MAX);
        return std::max<std::uint64_t>(limit, CHUNK_MALLOC_MAX);
    }

    // Counts bytes libpng reads after the last row; false once the row reader would have stopped it.
    bool count(std::size_t bytes) {
        if (!_afterLastRow) return true;
        _readAfterLastRow += bytes;
        _stopped = _readAfterLastRow > AFTER_LAST_ROW;
        return !_stopped;
    }

    const std::uint8_t* _bytes;
    std::size_t _size;
    const PngOutline& _outline;
    std::size_t _chunk;  // the IDAT chunk in hand, at its length field
    std::size_t _next;   // the next byte libpng reads
    std::size_t _unread; // of the chunk in hand's data
    std::uint64_t _imageDataLimit;
    z_stream _stream{};
    bool _inflating = false;
    bool _first = true; // before the stream's first byte
    bool _ended = false;
    bool _afterLastRow = false;
    std::size_t _readAfterLastRow = 0;
    bool _stopped = false; // where the row reader stops libpng, after the last row
};

} // namespace

PngOutline outlinePNG(const std::uint8_t* bytes, std::size_t size) {
    PngOutline outline;
    bool inImageData = false, imageDataEnded = false;
    std::size_t at = 8;
    for (; size >= at + 8;) {
        const std::uint32_t length = bigEndian32(bytes + at);
        const std::uint8_t* type = bytes + at + 4;
        const std::uint8_t* data = bytes + at + 8;
        const std::size_t following = size - at - 8; // the chunk's data and check sum, as far as they go
        if (following < 4 + std::size_t{length}) {
            // The file's last few bytes, too few for a check sum, holding all the (tiny) data they
            // claim: libpng fails reading the sum, at no cost.
            if (following < 4 && length <= following) break;
            throw std::runtime_error("Invalid PNG data: the " + chunkName(type) + " chunk claims " +
                                     std::to_string(length) + " bytes, more than the file holds.");
        }
        if (isChunk(type, "IEND")) break;
        if (isChunk(type, "IHDR") && length == 13 && at == 8) {
            outline.hasHeader = true;
            outline.width = bigEndian32(data);
            outline.height = bigEndian32(data + 4);
            outline.depth = data[8];
            outline.colorType = data[9];
            outline.interlace = data[12];
        }
        if (outline.imageData == 0 && outline.hasHeader && at > 8 && ofNoUse(type) && validName(type)) {
            auto& runs = outline.passedOverRuns;
            int& count = outline.passedOverRunCount;
            if (count > 0 && runs[count - 1].second == at)
                runs[count - 1].second = at + 12 + length;
            else if (count < static_cast<int>(runs.size()))
                runs[count++] = {at, at + 12 + length};
        }
        if (isChunk(type, "IDAT")) {
            if (!inImageData && !imageDataEnded) outline.imageData = at;
            inImageData = !imageDataEnded;
            if (inImageData) outline.imageDataBytes += length;
        } else if (inImageData) {
            inImageData = false;
            imageDataEnded = true;
        }
        at += 12 + std::size_t{length};
    }
    if (outline.imageData == 0) outline.imageData = std::min(at, size);
    return outline;
}

bool passedOver(const std::uint8_t* bytes, std::size_t size, const PngOutline& outline, std::size_t at) {
    if (!outline.hasHeader || at <= 8 || at >= outline.imageData || size - at < 12) return false;
    const std::uint8_t* type = bytes + at + 4;
    // A chunk libpng would refuse for its name is given to it, which refuses it with its reason.
    return ofNoUse(type) && validName(type) && size - at - 12 >= bigEndian32(bytes + at);
}

void checkImageDataCanHold(const PngOutline& outline) {
    // Deflate makes at most 1032 bytes of one (a match of 258 bytes in two bits), so image data of n
    // bytes inflates to at most 1032 n bytes of samples.
    constexpr std::uint64_t MAX_INFLATION = 1032;
    const std::uint64_t sampleBytes =
        std::uint64_t{outline.width} * outline.height *
        static_cast<std::uint64_t>(channelsOf(outline.colorType) * outline.depth) / 8;
    if (outline.imageDataBytes * MAX_INFLATION < sampleBytes) {
        throw std::runtime_error("Invalid PNG data: " + std::to_string(outline.imageDataBytes) +
                                 " bytes of image data cannot hold " + std::to_string(outline.width) + "x" +
                                 std::to_string(outline.height) + " pixels.");
    }
}

std::string imageDataFault(const std::uint8_t* bytes, std::size_t size, const PngOutline& outline,
                           bool rows) {
    // The sums alone say nothing of a file whose rows libpng refuses before it reads them.
    if (!rows && ImageDataReplay::sumFault(bytes, size, outline.imageData).empty()) return "";
    return ImageDataReplay(bytes, size, outline).fault();
}

} // namespace platform::png
