// SDL's resampler from another rate to MIX_RATE, for interleaved float stereo fed and read in pieces.
// Our own files are all at MIX_RATE already; this only keeps a file at another rate from playing at
// the wrong speed and pitch. Private to the platform.
#pragma once

#include "platform/AudioDecoder.h"

#include <SDL.h>

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

/// Bytes of one frame of interleaved float stereo.
constexpr int FRAME_BYTES = 2 * static_cast<int>(sizeof(float));

class Resampler {
public:
    explicit Resampler(int fromRate)
        : _stream(SDL_NewAudioStream(AUDIO_F32SYS, 2, fromRate, AUDIO_F32SYS, 2, MIX_RATE)),
          _fromRate(fromRate), _block(static_cast<std::size_t>(std::max(fromRate / 2, 4096))) {
        if (!_stream) throw std::runtime_error(std::string("Cannot resample the sound: ") + SDL_GetError());
    }
    ~Resampler() { SDL_FreeAudioStream(_stream); }
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    void put(const float* frames, std::size_t count) {
        _pending.insert(_pending.end(), frames, frames + count * 2);
        std::size_t whole = _pending.size() / 2 / _block * _block;
        send(whole);
    }
    /// The input has ended: everything up to its last frame comes out. SDL's flush keeps back the
    /// resampler's last few hundred frames, so silence goes in first to push them out; the reader
    /// stops at the sound's own length.
    void finish() {
        _pending.resize(_pending.size() + static_cast<std::size_t>(std::max(4096, _fromRate / 10)) * 2, 0.0f);
        send(_pending.size() / 2);
        SDL_AudioStreamFlush(_stream);
    }
    int get(float* out, int count) {
        int bytes = SDL_AudioStreamGet(_stream, out, count * FRAME_BYTES);
        return bytes > 0 ? bytes / FRAME_BYTES : 0;
    }
    void clear() {
        _pending.clear();
        SDL_AudioStreamClear(_stream);
    }

private:
    // Hands the first frames of _pending to SDL. Its resampler drifts when fed many small pieces
    // (a 48 kHz tone fed 1024 frames at a time comes out 0.1 % short, its phase wandering), but not
    // when fed half a second at a time, so it gets whole blocks of that size until the input ends.
    void send(std::size_t frames) {
        for (std::size_t at = 0; at < frames; at += _block) {
            int bytes = static_cast<int>(std::min(_block, frames - at)) * FRAME_BYTES;
            if (SDL_AudioStreamPut(_stream, _pending.data() + 2 * at, bytes) != 0)
                throw std::runtime_error(std::string("Cannot resample the sound: ") + SDL_GetError());
        }
        _pending.erase(_pending.begin(), _pending.begin() + static_cast<std::ptrdiff_t>(frames * 2));
    }

    SDL_AudioStream* _stream;
    int _fromRate;
    std::size_t _block;          // frames SDL is given at a time
    std::vector<float> _pending; // input not yet given to SDL
};

} // namespace platform
