/*
 * Turns the tagged text into Dynamic values by recursive descent: read dispatches on a one-letter
 * tag, scalars are parsed in place with from_chars, and arrays and objects call read again for
 * each element until their closing letter. All readers advance one shared cursor, _pos, and draw
 * on one memory budget and one null count, so the limits hold across the whole text and across
 * successive unserialize calls on one reader. Strings read directly are kept in _strings so that
 * later 'R' tags can refer back to them by index. Every fault goes through fail, which throws with
 * a byte position.
 */
#include "platform/Unserializer.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace platform {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// These are the characters that may occur in a decimal number; readFloat takes the longest run of
// them and lets parseDecimal judge the whole, so '1-2' is taken in full and then refused.
bool isFloatChar(char c) {
    return isDigit(c) || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
}

// Gives the value of one hex digit in either case, e.g. 'b' gives 11, or -1 so that decode refuses
// the escape.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Names a character for an error message: printable ASCII is quoted, and anything else is written
// as two hex digits, e.g. a tab as byte 0x09.
std::string describe(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7F) return std::string("'") + c + "'";
    static constexpr char HEX[] = "0123456789ABCDEF";
    return std::string("byte 0x") + HEX[u >> 4] + HEX[u & 15];
}

// A number text that from_chars finds out of range is either beyond the largest double or below the
// smallest one; the power of ten of its first significant digit plus its exponent tells which.
bool overflows(std::string_view number) {
    if (!number.empty() && (number[0] == '+' || number[0] == '-')) number.remove_prefix(1);
    std::size_t e = number.find_first_of("eE");
    std::string_view mantissa = number.substr(0, e);
    std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    std::size_t first = mantissa.find_first_of("123456789");
    // With no nonzero digit the number is zero, which cannot lie beyond the largest double.
    if (first == std::string_view::npos) return false;
    // Gives the power of ten of the first significant digit, e.g. "1.5" gives 0 and "0.001" gives
    // -(4-1) = -3.
    long long power =
        first < point ? static_cast<long long>(point - first) - 1 : -static_cast<long long>(first - point);
    long long exponent = 0;
    if (e != std::string_view::npos) {
        std::string_view text = number.substr(e + 1);
        bool negative = !text.empty() && text[0] == '-';
        if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.remove_prefix(1);
        for (char c : text)
            exponent = std::min<long long>(exponent * 10 + (c - '0'), 1'000'000'000);
        if (negative) exponent = -exponent;
    }
    // For example, "1.5e308" gives 0 + 308 and so infinity, while "0.001e-400" gives -403 and so
    // zero.
    return power + exponent >= 0;
}

} // namespace

Unserializer::Unserializer(std::string_view text, std::size_t memoryLimit)
    : _text(text), _budget(memoryLimit) {}

// Uses the default memory limit, and discards the final position together with anything after the
// first value.
Dynamic Unserializer::run(std::string_view text) {
    Unserializer reader(text);
    return reader.unserialize();
}

// Starts at depth 0, so a top-level container is at depth 1; the budget, the null count and the
// string table carry over from earlier calls.
Dynamic Unserializer::unserialize() {
    return read(0);
}

void Unserializer::fail(const std::string& message, std::size_t at) const {
    throw SerializationError(message + " at position " + std::to_string(at));
}

// Compares before subtracting, so the unsigned budget never wraps below zero.
void Unserializer::charge(std::size_t bytes) {
    if (bytes > _budget) fail("Data takes more memory than allowed", _pos);
    _budget -= bytes;
}

Dynamic Unserializer::read(int depth) {
    if (_pos >= _text.size()) fail("Unexpected end of data", _pos);
    // Every value, scalar or container, costs one Dynamic up front, before its tag is even
    // checked.
    charge(sizeof(Dynamic));
    // The start is kept so that an unknown-tag message points at the tag itself, after _pos has
    // moved past it.
    std::size_t start = _pos;
    char tag = _text[_pos++];
    switch (tag) {
    case 'n':
        return Dynamic();
    case 't':
        return Dynamic(true);
    case 'f':
        return Dynamic(false);
    case 'z':
        return Dynamic(0);
    case 'i':
        return Dynamic(readInt());
    case 'd':
        return Dynamic(readFloat());
    case 'k':
        return Dynamic(std::numeric_limits<double>::quiet_NaN());
    case 'p':
        return Dynamic(std::numeric_limits<double>::infinity());
    case 'm':
        return Dynamic(-std::numeric_limits<double>::infinity());
    case 'y':
    case 'R':
        return Dynamic(readString(tag));
    // A container passes depth+1, and its elements are read at that same depth, so each level of
    // nesting adds one.
    case 'a':
        return readArray(depth + 1);
    case 'o':
        return readObject(depth + 1);
    default:
        fail("Unknown tag " + describe(tag), start);
    }
}

// from_chars accepts '-' but not '+' and stops at the first non-digit, so 'i42h' reads 42 and
// leaves _pos at 'h'.
int Unserializer::readInt() {
    const char* first = _text.data() + _pos;
    const char* last = _text.data() + _text.size();
    int value = 0;
    auto result = std::from_chars(first, last, value);
    if (result.ec == std::errc::result_out_of_range) fail("Integer out of the 32-bit range", _pos);
    if (result.ec != std::errc()) fail("Invalid integer", _pos);
    _pos += static_cast<std::size_t>(result.ptr - first);
    return value;
}

bool Unserializer::parseDecimal(std::string_view text, double& value) {
    // from_chars takes no leading '+' (the exponent's sign is fine).
    std::string_view digits = text;
    if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
    // After one '+' has been dropped, a second sign is refused, and so is a '-' that followed the
    // '+' ('+-1'): text and digits then differ in length.
    if (digits.empty() || digits[0] == '+' || (digits[0] == '-' && digits.size() != text.size()))
        return false;
    double parsed = 0;
    auto result = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
    bool outOfRange = result.ec == std::errc::result_out_of_range;
    // The whole text must be consumed, so "1.5x" or "1e" is refused even though from_chars reads a
    // prefix of it.
    if ((result.ec != std::errc() && !outOfRange) || result.ptr != digits.data() + digits.size())
        return false;
    if (outOfRange) {
        // The largest doubles, written with 15 digits, round to a text just beyond the range: such a
        // number reads as infinity, and one too small to represent reads as zero.
        parsed = overflows(digits) ? std::numeric_limits<double>::infinity() : 0.0;
        // overflows stripped the sign, so it is restored here.
        if (digits[0] == '-') parsed = -parsed;
    }
    value = parsed;
    return true;
}

// The extent of the number is found before parsing: 'd1.5e3h' gives "1.5e3" and stops at 'h'.
double Unserializer::readFloat() {
    std::size_t start = _pos;
    while (_pos < _text.size() && isFloatChar(_text[_pos]))
        ++_pos;
    double value = 0;
    if (!parseDecimal(_text.substr(start, _pos - start), value)) fail("Invalid number", start);
    return value;
}

std::size_t Unserializer::readCount(const char* what) {
    const char* first = _text.data() + _pos;
    const char* last = _text.data() + _text.size();
    std::size_t value = 0;
    // Parsing into an unsigned type means a leading '-' is reported as invalid, not as a negative
    // count.
    auto result = std::from_chars(first, last, value);
    if (result.ec == std::errc::result_out_of_range) fail(std::string(what) + " too large", _pos);
    if (result.ec != std::errc()) fail(std::string("Invalid ") + what, _pos);
    _pos += static_cast<std::size_t>(result.ptr - first);
    return value;
}

std::string Unserializer::readString(char tag) {
    // The caller has already consumed the tag letter, so the start points back at it.
    std::size_t start = _pos - 1;
    if (tag == 'R') {
        std::size_t index = readCount("string reference");
        if (index >= _strings.size())
            fail("String reference " + std::to_string(index) + " to a string not yet read", start);
        // A back-reference is charged for its bytes again because the returned copy takes new
        // memory; this keeps many references to one long string within the limit.
        charge(_strings[index].size());
        return _strings[index];
    }
    std::size_t length = readCount("string length");
    if (_pos >= _text.size() || _text[_pos] != ':') fail("Missing ':' after the string length", _pos);
    ++_pos;
    // The length is compared with the bytes left rather than added to _pos, so a huge length
    // cannot overflow.
    if (length > _text.size() - _pos)
        fail("String length " + std::to_string(length) + " beyond the end of the data", start);
    // The length counts encoded bytes, so the decoded text may be shorter: '%41' is three encoded
    // bytes and one decoded byte.
    std::string text = decode(_text.substr(_pos, length), _pos);
    _pos += length;
    // The string is kept twice: in the value and for later back-references.
    charge(2 * text.size() + sizeof(std::string));
    // Only directly read strings are added, field names included, so reference indexes count 'y'
    // strings in the order they were read.
    _strings.push_back(text);
    return text;
}

std::string Unserializer::decode(std::string_view encoded, std::size_t start) {
    std::string text;
    text.reserve(encoded.size());
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        char c = encoded[i];
        if (c != '%') {
            text += c;
            continue;
        }
        // Both digits must be present and be hex, so '%4' at the end or '%G1' fails at the
        // position of the '%'.
        int high = i + 1 < encoded.size() ? hexValue(encoded[i + 1]) : -1;
        int low = i + 2 < encoded.size() ? hexValue(encoded[i + 2]) : -1;
        if (high < 0 || low < 0) fail("Invalid escape in a string", start + i);
        // For example, '%2F' gives 2*16 + 15 = 47.
        text += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return text;
}

// An array or object opens one level deeper, at the letter just read.
void Unserializer::enterContainer(int depth) const {
    // Depth counts containers, so MAX_DEPTH nested levels are accepted and one more is refused,
    // reported at its opening letter.
    if (depth > MAX_DEPTH) fail("Data nested deeper than " + std::to_string(MAX_DEPTH) + " levels", _pos - 1);
}

// Whether the array or object being read closes here, taking its closing letter; the data may not end
// before it does.
bool Unserializer::atContainerEnd(char closing, const char* container) {
    // The end is checked before peeking, so after a false result callers may index _text[_pos]
    // directly.
    if (_pos >= _text.size()) fail(std::string("Unexpected end of data in ") + container, _pos);
    if (_text[_pos] != closing) return false;
    ++_pos;
    return true;
}

Dynamic Unserializer::readArray(int depth) {
    enterContainer(depth);
    Dynamic::Array array;
    while (!atContainerEnd('h', "an array")) {
        // A 'u' followed by a count stands for that many nulls in a row; e.g. 'u3' appends three.
        if (_text[_pos] == 'u') {
            ++_pos;
            std::size_t count = readCount("null run");
            // Written this way so that the sum cannot overflow; _nulls never exceeds MAX_NULLS, so
            // the subtraction cannot wrap.
            if (count > MAX_NULLS - _nulls)
                fail("Null run too long: the arrays would hold more than " + std::to_string(MAX_NULLS) +
                         " nulls",
                     _pos);
            _nulls += count;
            charge(count * sizeof(Dynamic));
            array.resize(array.size() + count);
            continue;
        }
        array.push_back(read(depth));
        // Single nulls count against the same shared total as the runs.
        if (array.back().isNull() && ++_nulls > MAX_NULLS)
            fail("The arrays hold more than " + std::to_string(MAX_NULLS) + " nulls", _pos);
    }
    return Dynamic(std::move(array));
}

Dynamic Unserializer::readObject(int depth) {
    enterContainer(depth);
    DynamicObject object;
    while (!atContainerEnd('g', "an object")) {
        char c = _text[_pos];
        // Only a string or a string reference may stand as a field name.
        if (c != 'y' && c != 'R') fail("Field name expected, found " + describe(c), _pos);
        ++_pos;
        std::string name = readString(c);
        // Each field is charged its entry overhead plus the bytes of its name, on top of what
        // readString charged.
        charge(sizeof(DynamicObject::Field) + name.size());
        Dynamic value = read(depth);
        object.set(std::move(name), std::move(value));
    }
    return Dynamic(std::move(object));
}

} // namespace platform
