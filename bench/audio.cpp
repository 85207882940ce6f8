// The cost of the mixer: 32 voices of the game's OGG effects mixed at 44.1 kHz stereo, and the same with
// one of them the streamed music theme, which decodes while it plays. The counter core_share_percent is
// the share of one core that real-time playback of that mix takes (target: under 2); the library prints
// it with an "s" after it, its unit for an inverted rate.
// BM_ThemeMeasure is the one pass through theme.ogg's pages that a streamed sound makes once;
// BM_ThemeOpen is a decoder readied for one of its playings from that pass (what each playing costs).
// BM_LetGo40TitleTracksThenAskForASound is the wait that sounds let go of before they were ready leave
// behind: the program's end, or the next sound asked for, waits until the decoder is through with them.
#include "platform/Audio.h"
#include "platform/AudioDecoder.h"
#include "platform/OggIndex.h"
#include "platform/Sound.h"
#include "platform/SoundChannel.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using platform::Audio;
using platform::Sound;

namespace {

constexpr int VOICES = 32;
constexpr int BLOCK = 1024; // frames per mix, as the device asks for them

std::vector<std::uint8_t> audioFile(const std::string& name) {
    std::filesystem::path path =
        std::filesystem::path(__FILE__).parent_path().parent_path() / "assets/audio" / name;
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("Cannot read " + path.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::shared_ptr<Sound>> effects() {
    std::vector<std::string> names = {
        "clear_piece.ogg",  "clear_piece_finish.ogg", "clear_piece_finish_small.ogg",
        "return_piece.ogg", "set_piece.ogg",          "button_press.ogg",
        "flip.ogg"};
    for (int i = 0; i < 14; ++i)
        names.push_back("sound_" + std::to_string(i) + ".ogg");
    std::vector<std::shared_ptr<Sound>> sounds;
    for (const std::string& name : names)
        sounds.push_back(Sound::fromBytes(audioFile(name), "audio/" + name));
    return sounds;
}

void mixVoices(benchmark::State& state, bool withMusic) {
    Audio::useManualBackend();
    std::vector<std::shared_ptr<Sound>> sounds = effects();
    std::shared_ptr<Sound> music = Sound::fromBytes(audioFile("theme.ogg"), "audio/theme.ogg", true);
    std::vector<std::shared_ptr<platform::SoundChannel>> channels;
    for (int i = 0; i < VOICES; ++i) {
        const Sound& sound =
            withMusic && i == 0 ? *music : *sounds[static_cast<std::size_t>(i) % sounds.size()];
        // Many passes, each voice at its own volume and pan, as a busy board would have them.
        channels.push_back(
            sound.play(0, 1000000, platform::SoundTransform(0.5 + 0.03 * i, (i % 5 - 2) * 0.25)));
        if (!channels.back()) throw std::runtime_error("The mixer refused a voice.");
    }
    for (auto _ : state) {
        std::vector<float> out = Audio::mix(BLOCK);
        benchmark::DoNotOptimize(out.data());
    }
    // Percent of one core = 100 × time spent / seconds of sound made.
    state.counters["core_share_percent"] =
        benchmark::Counter(static_cast<double>(BLOCK) / Audio::SAMPLE_RATE / 100,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["voices"] = Audio::activeVoices();
    Audio::shutdown();
}

void BM_Mix32OggEffects(benchmark::State& state) {
    mixVoices(state, false);
}
void BM_Mix31OggEffectsAndStreamedMusic(benchmark::State& state) {
    mixVoices(state, true);
}

// 40 title tracks loaded and let go of at once, then one short effect asked for its length: the decoder
// works in order, so that waits for whatever it still does for the tracks, as the program's end does.
// Argument 0 loads the tracks as sounds (decoded whole), 1 as music (only measured).
void BM_LetGo40TitleTracksThenAskForASound(benchmark::State& state) {
    const std::vector<std::uint8_t> title = audioFile("title.ogg");
    const std::vector<std::uint8_t> click = audioFile("button_press.ogg");
    const bool streamed = state.range(0) != 0;
    for (auto _ : state) {
        for (int i = 0; i < 40; ++i)
            Sound::fromBytes(title, "audio/title.ogg", streamed);
        benchmark::DoNotOptimize(Sound::fromBytes(click, "audio/button_press.ogg")->get_length());
    }
}

void BM_ThemeMeasure(benchmark::State& state) {
    const std::vector<std::uint8_t> theme = audioFile("theme.ogg");
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::indexOgg(theme));
}

void BM_ThemeOpen(benchmark::State& state) {
    auto theme = std::make_shared<const std::vector<std::uint8_t>>(audioFile("theme.ogg"));
    const std::shared_ptr<const platform::OggIndex> index = platform::indexOgg(*theme);
    for (auto _ : state) {
        platform::OggStream stream(theme, index);
        benchmark::DoNotOptimize(stream.frames());
    }
}

} // namespace

BENCHMARK(BM_Mix32OggEffects);
BENCHMARK(BM_Mix31OggEffectsAndStreamedMusic);
BENCHMARK(BM_ThemeMeasure)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ThemeOpen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LetGo40TitleTracksThenAskForASound)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
