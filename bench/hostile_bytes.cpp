// Time and memory of files that state sizes beyond what they hold, each of which once cost seconds and
// gigabytes. Each run loads its file in a process of its own (forked), and reports its time, "cpu_ms"
// (the process's, every thread's), "peak_bytes", the most bytes allocated at once during the run (every
// malloc of the process counts, the sound decoder's thread included), "main_ms", the longest sound call
// on the calling thread that does not wait for the sound decoder (making a sound, starting a playing,
// one started part-way (a seek), stopping one), timed after the process has warmed up on tiny sounds
// of its own (see warmUp),
// "refused", 1 when loading the file threw (or, drawn, it was drawn as nothing), "committed_bytes", the
// memory the run made the system commit (its page faults: room reserved and never touched is not
// counted there, while peak_bytes counts it), and "crashed", 1 when the process died.
// - BM_WavAtOneHertz: a 9.7 KB WAV whose header says 1 Hz, loaded and measured.
// - BM_OggAtOneHertz: a 5.8 KB OGG at 1 Hz, loaded and measured (decoded whole).
// - BM_StreamedOggAtOneHertz: the same OGG streamed, and two seconds of it mixed.
// - BM_OggClaiming2To40Frames: a 12 KB OGG whose last page says 2^40 frames, decoded whole.
// - BM_StreamedOggClaiming2To62Frames: the same saying 2^62 frames, streamed and measured ("length_ms").
// - BM_OggCodebookOf8388607Entries: a 206-byte OGG whose setup header declares one codebook of
//   8,388,607 entries, loaded and measured (decoded whole); BM_OggSixteenHugeCodebooks: 16 of them, only
//   made into a sound (its headers checked).
// - BM_OggCodebooksAtTheBounds/N: N links, each with a book of 65,536 entries (half of what a link may
//   build), decoded whole: the costliest codebooks accepted.
// - BM_StreamedOggLinks/N: N minimal links chained (2,000: 380 KB), streamed: made, measured and played.
// - BM_OggChannels/N: N channels of 8192-sample blocks in 8.6 KB of silent packets, decoded whole.
// - BM_OggSharedHeaderPage/N: N books of 8,388,607 entries in a setup header on its stream's first page
//   with the other two headers, then another stream's first page (N = 1: the 391-byte crash layout).
// - BM_OggIdentificationPages/N: N pages, each beginning a stream with only an identification header.
// - BM_OggResidueLooks: 64 residues on one classbook of 65,536 entries of 16 dimensions (1.2 KB).
// - BM_OggCouplingSteps: 256 coupling steps on 2 channels (9.3 KB); BM_OggFloor0Order255: floor 0 of
//   order 255 on 8 channels (9 KB); BM_OggSilentEightChannelsAt8kHz/S: 9 KB of silent 8-channel
//   packets at 8 kHz, decoded whole (S = 0) or streamed (S = 1). Each loaded, measured, played a second.
// - BM_OggSilentEightChannelsSteps/K: where the time of its whole decode goes, in this process: K = 0
//   the pass through its pages, 1 the pass and libvorbis's decode of every link, 2 all of the sound's
//   decode (with downmixing and resampling to the mixer's rate).
// - BM_OggCaptureFlood: valid headers then 1 MB of "OggS\xff\xff\xff", streamed, three playings at once.
// - BM_OggRealChain: oggenc's 64-link chain of tests/data/audio/real, streamed and played.
// - BM_ThemeSecondPlaying: theme.ogg streamed; main_ms is the second of two playings at once.
// - The OGG files on which the pass's count, the decoders and the mixer once parted (support/HostileOgg.h),
//   each run three ways (/W): W = 0 decoded whole and W = 1 streamed, each made as Sound::fromBytes
//   makes it and played from its start on a mixer rendered in real time by a thread standing in for the
//   device's (one Mixer::render of 1,024 frames every 23.2 ms, until it ends or for 4 s at most) while
//   the caller asks its position and services the mixer every 2 ms, with "render_worst_ms" and
//   "render_median_ms" the longest and the median render while it played, main_ms every call on the
//   caller's thread but the wait for the sound decoder; an exception out of a render ends the process,
//   as on the device's thread it would ("crashed"); W = 2 only counts its frames: "whole_frames"
//   (decodeSound), "measured_frames" (measureStream) and "streamed_frames" (an OggStream read to its
//   end), -1 when refused, -2 when reading threw. The files:
//   BM_OggSecondLinkRefused: a plain link, then one with a codebook of three one-bit entries, which
//   libvorbis refuses (the crash of the audio thread); BM_OggLowestGranules: the real 3 s sound
//   (tests/data/audio/tone441_3s.ogg) with every granule INT64_MIN; BM_OggRefusedLongPackets: 2,000
//   one-byte long-block packets that libvorbis refuses before the real 3 s link; BM_OggHeaderOnlyLinks:
//   1 MB of links of headers alone before the real 3 s link; BM_OggOnePacketLinks: 1 MB of links of one
//   packet before the real 3 s link; BM_OggLinksAtTheSetupBound: 64 links each building the most codebook
//   entries a link may; BM_OggEmptyCommentEntries/W/M: a comment of M MB (1 and 10) of empty entries;
//   BM_OggOBytesBetweenHeaderPages: 1 MB of 'O' between the first header page and the next.
// - BM_PngTextClaiming2GB: a 150-byte PNG whose text chunk claims 0x7F000000 bytes, through fromPNG and
//   fromPNGOnDemand.
// - BM_PngHugeHeaderWhole and BM_PngHugeHeaderBands: a header of 16384 × 16384 pixels over 150 rows of
//   grey, read whole (fromPNG) and by the band reader (withRows).
// - BM_PngHugeHeaderDrawn: the same drawn at its size in a headless frame of 100 × 100 pixels.
// - BM_PngOneBitSquareOverNoiseWhole and BM_PngOneBitSquareOverNoiseOnDemand: a 1-bit grey header of
//   16384 × 16384 pixels over 32.6 KB of noise, enough for the 32 MB of its samples, read whole
//   (fromPNG) and when first needed (fromPNGOnDemand, then a pixel read).
// - BM_PngOneBitSixteenRowsWhole: the same header over 16 good rows (33 KB), read whole.
// - BM_PngOneBitValidWhole: for comparison, a whole 1-bit grey picture of 4096 × 4096 pixels (2 MB of
//   noise), read whole: what reading its rows before making room for its pixels adds.
// - BM_PngZerosAfterLastRow/P: a 16 × 16 RGBA picture whose image data goes on with 1 GB of zeros
//   (1 MB compressed, in IDAT chunks of 64 KB), read on path P: 0 whole, 1 when first needed, 2 in
//   bands, 3 drawn at its size in a headless frame.
// - BM_PngCompressedTexts: a 16 × 16 RGBA picture after 50 zTXt chunks, each of 100 MB of text (100 KB
//   compressed), read when first needed (fromPNGOnDemand over the bytes, then a pixel read: fromPNG
//   would count a copy of the file).
// - BM_PngSuggestedPalettes: the same after 20 sPLT chunks of 4 MB (an 80 MB file).
// - BM_PngSixteenBitSquare/I: a valid 16384 × 16384 16-bit RGBA picture (I = 1 interlaced, 0 its
//   non-interlaced twin), read when first needed (fromPNGOnDemand, then a pixel read). Its 2 GB of
//   samples are compressed when the benchmark starts, which takes a while.
// - BM_PngWholeRead and BM_PngOneDecode: a 4096 × 4096 RGBA picture of smooth noise (filtered as an
//   encoder does), read whole (fromPNG), and, for comparison, decoded once by libpng's row interface
//   into room for the whole picture: a whole read should cost no more than that one decode.
// - BM_PngTinyChunks/K/P: a 16 × 16 RGBA picture with many empty chunks, read on path P (0 whole, 1
//   when first needed, 2 in bands, 3 drawn at its size in a headless frame): K = 0 a million empty
//   ancillary chunks before its image data (12 MB), 1 eight million of them (96 MB), 2 a million empty
//   IDAT chunks before its one IDAT of data.
// - BM_PngLateRefusal/S/F: an RGBA picture of S × S pixels of zeros but for a block ending its last
//   row but one and repeated at the start of the last (2048: 16 KB, 16384: 1 MB), in IDAT chunks of 4 KB,
//   that libpng refuses only at its last rows: F = 0 the last IDAT's check sum broken, 1 a text chunk before
//   the last IDAT, 2 a zlib header declaring a window of 256 bytes; F = 3 is its valid twin. Drawn at its
//   size in a headless frame (its texture filled a band at a time, and dropped at the fault): the bytes
//   and time spent before the refusal, which should be no more than the valid twin's.
// - BM_PngLateRefusalInterlaced/S: the same interlaced, its last check sum broken, read when first
//   needed (an interlaced picture is decoded whole).
#include "platform/Audio.h"
#include "platform/AudioDecoder.h"
#include "platform/BitmapData.h"
#include "platform/DisplayObject.h"
#include "platform/Graphics.h"
#include "platform/Headless.h"
#include "platform/Lib.h"
#include "platform/Mixer.h"
#include "platform/OggIndex.h"
#include "platform/Sound.h"
#include "platform/SoundChannel.h"

#include "support/HostileOgg.h"
#include "support/LiveBytes.h"
#include "support/PngBytes.h"
#include "support/SoundBytes.h"
#include "support/VorbisBytes.h"

#include <benchmark/benchmark.h>
#include <png.h>
#include <zlib.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

/// The process's minor page faults so far: each commits a page.
double minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_minflt);
}

/// What one run of a load in a process of its own gave back.
struct Run {
    double wallSeconds = 0;
    double cpuSeconds = 0;  // of the whole process: the sound decoder's thread too
    double mainSeconds = 0; // the longest sound call made on the calling thread (see mainCall)
    std::int64_t peak = 0;  // bytes
    double committed = 0;   // bytes
    double result = 0;
    int refused = 0;
    int crashed = 0; // the process died (a signal) before reporting
    // Sound files played (see playedInRealTime): the longest and the median mix of 1,024 frames.
    int played = 0;
    double renderWorstSeconds = 0;
    double renderMedianSeconds = 0;
    // Sound files counted (see framesEachWay), when counted = 1.
    int counted = 0;
    double wholeFrames = 0, measuredFrames = 0, streamedFrames = 0;
};

Run* g_run = nullptr;

/// What a process does once before any file's sound calls are timed: tiny unrelated sounds (a WAV, an
/// OGG decoded whole and streamed) loaded, played, mixed and stopped, and one refused, so that starting
/// the sound decoder's thread, the allocator's first arenas, the mixer's set-up, the first calls into
/// the codec libraries and the first exception's unwinding tables are not charged to the file.
void warmUp() {
    platform::Audio::useManualBackend();
    test::VorbisLayout layout;
    layout.packets = test::onlyChannel(1, 0, 3);
    const std::vector<std::uint8_t> ogg = test::vorbisStream(layout);
    std::vector<std::shared_ptr<platform::Sound>> sounds = {
        platform::Sound::fromBytes(test::constantWav(1000, 4410), "", false),
        platform::Sound::fromBytes(ogg, "", false), platform::Sound::fromBytes(ogg, "", true)};
    std::vector<std::shared_ptr<platform::SoundChannel>> channels;
    for (const auto& sound : sounds) {
        benchmark::DoNotOptimize(sound->get_length());
        channels.push_back(sound->play());
    }
    benchmark::DoNotOptimize(platform::Audio::mix(1024).data());
    for (const auto& channel : channels)
        if (channel) channel->stop();
    benchmark::DoNotOptimize(platform::Audio::mix(1024).data());
    platform::Audio::service();
    try {
        platform::Sound::fromBytes({'n', 'o'}, "", false);
    } catch (const std::exception&) {
    }
}

/// Runs call on the calling thread, the main one of the run, and keeps the longest such call.
template <typename Call> auto mainCall(const Call& call) {
    const auto start = std::chrono::steady_clock::now();
    struct Note {
        std::chrono::steady_clock::time_point start;
        ~Note() {
            const double took =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (g_run) g_run->mainSeconds = std::max(g_run->mainSeconds, took);
        }
    } note{start};
    return call();
}

/// Runs load once per iteration, each time in a process of its own (forked before anything is loaded,
/// so that no earlier file's memory, caches or threads count), and reports its time (the iteration's,
/// as manual time), CPU, largest peak of live bytes, longest main-thread sound call, whether it threw
/// or the process died, and what it returned.
template <typename Load> void measure(benchmark::State& state, const Load& load) {
    Run worst;
    for (auto _ : state) {
        int fds[2];
        if (pipe(fds) != 0) {
            state.SkipWithError("pipe");
            return;
        }
        const pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            warmUp();
            Run run;
            g_run = &run;
            const auto start = std::chrono::steady_clock::now();
            const std::int64_t before = bench::startPeak();
            const double faultsBefore = minorFaults();
            try {
                run.result = load();
            } catch (const std::exception&) {
                run.refused = 1;
            }
            run.peak = bench::peakBytes() - before;
            run.committed = (minorFaults() - faultsBefore) * static_cast<double>(sysconf(_SC_PAGESIZE));
            run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            rusage usage{};
            getrusage(RUSAGE_SELF, &usage);
            run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                             static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
            ssize_t written = write(fds[1], &run, sizeof run);
            _exit(written == static_cast<ssize_t>(sizeof run) ? 0 : 1);
        }
        close(fds[1]);
        Run run;
        if (read(fds[0], &run, sizeof run) != static_cast<ssize_t>(sizeof run)) run.crashed = 1;
        close(fds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        state.SetIterationTime(run.wallSeconds);
        worst.wallSeconds = std::max(worst.wallSeconds, run.wallSeconds);
        worst.cpuSeconds = std::max(worst.cpuSeconds, run.cpuSeconds);
        worst.mainSeconds = std::max(worst.mainSeconds, run.mainSeconds);
        worst.peak = std::max(worst.peak, run.peak);
        worst.committed = std::max(worst.committed, run.committed);
        worst.refused |= run.refused;
        worst.crashed |= run.crashed;
        worst.result = run.result;
        worst.played |= run.played;
        worst.renderWorstSeconds = std::max(worst.renderWorstSeconds, run.renderWorstSeconds);
        worst.renderMedianSeconds = std::max(worst.renderMedianSeconds, run.renderMedianSeconds);
        if (run.counted) {
            worst.counted = 1;
            worst.wholeFrames = run.wholeFrames;
            worst.measuredFrames = run.measuredFrames;
            worst.streamedFrames = run.streamedFrames;
        }
    }
    if (worst.played) {
        state.counters["render_worst_ms"] = worst.renderWorstSeconds * 1000;
        state.counters["render_median_ms"] = worst.renderMedianSeconds * 1000;
    }
    if (worst.counted) {
        state.counters["whole_frames"] = worst.wholeFrames;
        state.counters["measured_frames"] = worst.measuredFrames;
        state.counters["streamed_frames"] = worst.streamedFrames;
    }
    state.counters["peak_bytes"] = static_cast<double>(worst.peak);
    state.counters["committed_bytes"] = worst.committed;
    state.counters["cpu_ms"] = worst.cpuSeconds * 1000;
    state.counters["main_ms"] = worst.mainSeconds * 1000;
    state.counters["refused"] = worst.refused;
    state.counters["crashed"] = worst.crashed;
    state.counters["length_ms"] = worst.result;
}

std::vector<std::uint8_t> wavAtOneHertz() {
    std::vector<std::uint8_t> wav = test::sourceFile("assets/audio/hand_grab.wav"); // 16-bit mono
    const std::uint32_t rate = 1, byteRate = 2;
    for (std::size_t i = 0; i < 4; ++i) {
        wav[24 + i] = static_cast<std::uint8_t>(rate >> (8 * i));
        wav[28 + i] = static_cast<std::uint8_t>(byteRate >> (8 * i));
    }
    return wav;
}

double length(const std::vector<std::uint8_t>& bytes, bool stream) {
    // The bytes are copied before the call, as a program moves in what it has read: copying them is
    // the caller's work, not the sound's.
    std::vector<std::uint8_t> copy = bytes;
    auto sound = mainCall([&] { return platform::Sound::fromBytes(std::move(copy), "", stream); });
    return sound->get_length(); // waits for the sound decoder, whose work cpu_ms counts
}

void BM_WavAtOneHertz(benchmark::State& state) {
    const std::vector<std::uint8_t> wav = wavAtOneHertz();
    measure(state, [&] { return length(wav, false); });
}

void BM_OggAtOneHertz(benchmark::State& state) {
    const auto ogg = test::oggWithRate(test::sourceFile("assets/audio/flip.ogg"), 1);
    measure(state, [&] { return length(ogg, false); });
}

void BM_StreamedOggAtOneHertz(benchmark::State& state) {
    const auto ogg = test::oggWithRate(test::sourceFile("assets/audio/flip.ogg"), 1);
    platform::Audio::useManualBackend();
    measure(state, [&] {
        auto sound = platform::Sound::fromBytes(ogg, "", true);
        auto channel = sound->play();
        benchmark::DoNotOptimize(platform::Audio::mix(2 * platform::Audio::SAMPLE_RATE).data());
        if (channel) channel->stop();
        return sound->get_length();
    });
    platform::Audio::shutdown();
}

void BM_OggClaiming2To40Frames(benchmark::State& state) {
    const auto ogg = test::oggWithLastGranule(test::sourceFile("assets/audio/button_press.ogg"), 1LL << 40);
    measure(state, [&] { return length(ogg, false); });
}

void BM_StreamedOggClaiming2To62Frames(benchmark::State& state) {
    const auto ogg = test::oggWithLastGranule(test::sourceFile("assets/audio/button_press.ogg"), 1LL << 62);
    measure(state, [&] { return length(ogg, true); });
}

test::VorbisLayout withHugeCodebooks(int books) {
    test::VorbisLayout layout;
    // 1 code of 22 bits and 8,388,606 of 23: a complete code.
    layout.extraBooks.assign(
        static_cast<std::size_t>(books),
        test::VorbisBook{
            .dimensions = 1, .entries = 8'388'607, .runs = {1, 8'388'606}, .firstLength = 22, .lookup = 0});
    layout.packets = test::onlyChannel(1, 0, 3);
    return layout;
}

void BM_OggCodebookOf8388607Entries(benchmark::State& state) {
    const auto ogg = test::vorbisStream(withHugeCodebooks(1));
    measure(state, [&] { return length(ogg, false); });
}

void BM_OggSixteenHugeCodebooks(benchmark::State& state) {
    const auto ogg = test::vorbisStream(withHugeCodebooks(16));
    measure(state, [&] {
        platform::Sound::fromBytes(ogg, "", false);
        return 0.0;
    });
}

void BM_OggCodebooksAtTheBounds(benchmark::State& state) {
    std::vector<std::vector<std::uint8_t>> links;
    for (std::int64_t serial = 1; serial <= state.range(0); ++serial) {
        test::VorbisLayout link;
        link.serial = static_cast<std::uint32_t>(serial);
        link.extraBooks.assign(
            1, test::VorbisBook{
                   .dimensions = 1, .entries = 65'536, .runs = {65'536}, .firstLength = 16, .lookup = 0});
        link.packets = test::onlyChannel(1, 0, 3);
        links.push_back(test::vorbisStream(link));
    }
    const auto ogg = test::chainedOgg(links);
    measure(state, [&] { return length(ogg, false); });
}

void BM_StreamedOggLinks(benchmark::State& state) {
    std::vector<std::vector<std::uint8_t>> links;
    for (std::int64_t serial = 1; serial <= state.range(0); ++serial) {
        test::VorbisLayout link;
        link.serial = static_cast<std::uint32_t>(serial);
        link.packets = test::onlyChannel(1, 0, 2);
        links.push_back(test::vorbisStream(link));
    }
    const auto ogg = test::chainedOgg(links);
    state.counters["file_bytes"] = static_cast<double>(ogg.size());
    platform::Audio::useManualBackend();
    measure(state, [&] {
        auto sound = platform::Sound::fromBytes(ogg, "", true);
        auto channel = sound->play();
        benchmark::DoNotOptimize(platform::Audio::mix(1024).data());
        if (channel) channel->stop();
        // The stopped voice fades out, then the service frees it.
        benchmark::DoNotOptimize(platform::Audio::mix(1024).data());
        platform::Audio::service();
        return sound->get_length();
    });
    platform::Audio::shutdown();
}

void BM_OggChannels(benchmark::State& state) {
    test::VorbisLayout layout;
    layout.channels = static_cast<int>(state.range(0));
    layout.longBits = 13;
    // As many silent packets as fill 8.6 KB: each is a bit for every channel and four more.
    const std::size_t packetBytes = static_cast<std::size_t>(layout.channels + 4 + 7) / 8 + 1;
    layout.packets = test::onlyChannel(layout.channels, -1, static_cast<int>(8000 / packetBytes));
    const auto ogg = test::vorbisStream(layout);
    state.counters["file_bytes"] = static_cast<double>(ogg.size());
    measure(state, [&] { return length(ogg, false); });
}

// ---- The OGG files of the pass through the pages ----

// Loaded, measured and played a second: streamed, three playings at once (the second and third need
// decoders of their own), as music is.
double played(const std::vector<std::uint8_t>& bytes, bool stream, int playings = 1) {
    platform::Audio::useManualBackend();
    // The bytes are copied before the call, as a program moves in what it has read: copying them is
    // the caller's work, not the sound's.
    std::vector<std::uint8_t> copy = bytes;
    auto sound = mainCall([&] { return platform::Sound::fromBytes(std::move(copy), "", stream); });
    const double ms = sound->get_length(); // waits for the sound decoder, whose work cpu_ms counts
    std::vector<std::shared_ptr<platform::SoundChannel>> channels;
    for (int i = 0; i < playings; ++i)
        channels.push_back(mainCall([&] { return sound->play(); }));
    benchmark::DoNotOptimize(platform::Audio::mix(platform::Audio::SAMPLE_RATE).data());
    // One more playing from the middle (a seek), then every playing stopped.
    channels.push_back(mainCall([&] { return sound->play(ms / 2); }));
    benchmark::DoNotOptimize(platform::Audio::mix(1024).data());
    for (const auto& channel : channels)
        if (channel) mainCall([&] { channel->stop(); });
    return ms;
}

void BM_OggSharedHeaderPage(benchmark::State& state) {
    // Three headers on the first page, then another stream's first page: 391 bytes that crashed.
    const auto ogg = test::sharedHeaderPage(test::hugeBooksLayout(static_cast<int>(state.range(0))),
                                            test::AfterSharedPage::OtherStreamsStart);
    state.counters["file_bytes"] = static_cast<double>(ogg.size());
    measure(state, [&] { return played(ogg, false); });
}

void BM_OggIdentificationPages(benchmark::State& state) {
    const auto ogg = test::identificationPages(static_cast<int>(state.range(0)));
    state.counters["file_bytes"] = static_cast<double>(ogg.size());
    measure(state, [&] { return played(ogg, false); });
}

void BM_OggResidueLooks(benchmark::State& state) {
    const auto ogg = test::vorbisStream(test::residueLooksLayout(64));
    state.counters["file_bytes"] = static_cast<double>(ogg.size());
    measure(state, [&] { return played(ogg, false); });
}

void BM_OggCouplingSteps(benchmark::State& state) {
    const auto ogg = test::vorbisStream(test::couplingLayout(256, 2, 9000));
    state.counters["file_bytes"] = static_cast<double>(ogg.size());
    measure(state, [&] { return played(ogg, false); });
}

void BM_OggFloor0Order255(benchmark::State& state) {
    const auto ogg = test::vorbisStream(test::floor0Layout(255, 8, 9000));
    state.counters["file_bytes"] = static_cast<double>(ogg.size());
    measure(state, [&] { return played(ogg, false); });
}

void BM_OggSilentEightChannelsAt8kHz(benchmark::State& state) {
    const auto ogg = test::vorbisStream(test::silentLayout(8, 8000, 9000));
    state.counters["file_bytes"] = static_cast<double>(ogg.size());
    measure(state, [&] { return played(ogg, state.range(0) != 0); });
}

void BM_OggSilentEightChannelsSteps(benchmark::State& state) {
    const auto ogg = test::vorbisStream(test::silentLayout(8, 8000, 9000));
    for (auto _ : state) {
        switch (state.range(0)) {
        case 0:
            benchmark::DoNotOptimize(platform::indexOgg(ogg));
            break;
        case 1:
            benchmark::DoNotOptimize(platform::decodeOggLinks(ogg));
            break;
        default:
            benchmark::DoNotOptimize(platform::decodeSound(ogg));
            break;
        }
    }
}

void BM_OggCaptureFlood(benchmark::State& state) {
    // Valid headers, then 1 MB of "OggS\xff\xff\xff": streamed and played three times at once.
    const auto ogg = test::captureFlood(1 << 20);
    measure(state, [&] { return played(ogg, true, 3); });
}

void BM_OggRealChain(benchmark::State& state) {
    // 64 links of oggenc's stereo output, streamed and played.
    const auto ogg = test::sourceFile("tests/data/audio/real/oggenc_chain64.ogg");
    measure(state, [&] { return played(ogg, true); });
}

void BM_ThemeSecondPlaying(benchmark::State& state) {
    // theme.ogg streamed: the second of two playings at once opens a decoder of its own (main_ms).
    const auto ogg = test::sourceFile("assets/audio/theme.ogg");
    measure(state, [&] {
        platform::Audio::useManualBackend();
        auto sound = platform::Sound::fromBytes(ogg, "", true);
        const double ms = sound->get_length();
        auto first = sound->play();
        if (g_run) g_run->mainSeconds = 0; // only the second playing counts
        auto second = mainCall([&] { return sound->play(); });
        return ms;
    });
}

// ---- The OGG files on which the pass's count, the decoders and the mixer once parted

/// What the caller's service does for the mixer besides collecting completions: on a mixer whose
/// streamed voices are decoded ahead, has the sound decoder top them up. (Mixers before that have none.)
template <typename M> void feedStreams(M& mixer) {
    if constexpr (requires(M & m) { m.feedStreams(); }) mixer.feedStreams();
}

/// Makes bytes into a sound's source (decoded whole, or streamed) as Sound::fromBytes does, and plays it
/// from its start on a mixer of its own, rendered as the device would from a thread of its own: 1,024
/// frames every 23.2 ms, until it ends or for 4 s. The caller meanwhile asks where it plays (as
/// SoundChannel::get_position does) and services the mixer, every 2 ms. The mixer is the platform's
/// own, not Audio's, so that a render is timed alone: Audio::mix may wait for decoding before it.
double playedInRealTime(const std::vector<std::uint8_t>& bytes, bool stream) {
    std::vector<std::uint8_t> copy = bytes; // the caller's work, as in played()
    auto source = mainCall([&] {
        platform::checkSound(copy);
        return platform::decodeLater(std::move(copy), stream);
    });
    source->waitDecoded(); // as get_length does: the sound decoder's work, which cpu_ms counts
    platform::Mixer mixer;
    const std::uint64_t voice = mainCall([&] { return mixer.start(source, 0, 0, platform::Gains{}); });
    std::vector<double> renders;
    std::atomic<bool> done{false};
    std::thread device([&] {
        constexpr int FRAMES = 1024;
        std::vector<float> out(2 * FRAMES);
        const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(double{FRAMES} / platform::MIX_RATE));
        auto next = std::chrono::steady_clock::now();
        for (int i = 0; i < 4 * platform::MIX_RATE / FRAMES && mixer.activeVoices() > 0; ++i) {
            const auto start = std::chrono::steady_clock::now();
            try {
                mixer.render(out.data(), FRAMES);
            } catch (const std::exception& e) {
                // As on the device's thread, where it ends the program.
                std::fprintf(stderr, "an exception left the mixer: %s\n", e.what());
                std::abort();
            }
            renders.push_back(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            next += period;
            std::this_thread::sleep_until(next);
        }
        done = true;
    });
    std::vector<platform::Mixer::Completion> completed;
    while (!done) {
        benchmark::DoNotOptimize(mainCall([&] { return mixer.position(voice); }));
        mainCall([&] {
            feedStreams(mixer);
            mixer.takeCompleted(completed);
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    device.join();
    mainCall([&] { return mixer.stop(voice); });
    if (g_run && !renders.empty()) {
        g_run->played = 1;
        g_run->renderWorstSeconds = *std::max_element(renders.begin(), renders.end());
        std::nth_element(renders.begin(), renders.begin() + static_cast<std::ptrdiff_t>(renders.size() / 2),
                         renders.end());
        g_run->renderMedianSeconds = renders[renders.size() / 2];
    }
    return static_cast<double>(source->frames) * 1000.0 / platform::MIX_RATE;
}

/// The frames of bytes decoded whole, as the pass measures them and streamed to the end: -1 when
/// refused, -2 when reading threw.
double framesEachWay(const std::vector<std::uint8_t>& bytes) {
    auto shared = std::make_shared<const std::vector<std::uint8_t>>(bytes);
    auto count = [](const auto& read) {
        try {
            return static_cast<double>(read());
        } catch (const std::exception&) {
            return -1.0;
        }
    };
    g_run->counted = 1;
    g_run->wholeFrames = count([&] { return platform::decodeSound(bytes).size() / 2; });
    g_run->measuredFrames = count([&] { return platform::measureStream(shared); });
    g_run->streamedFrames = count([&] {
        platform::OggStream stream(shared);
        std::vector<float> chunk(2 * 8192);
        std::int64_t frames = 0;
        try {
            while (const int got = stream.read(chunk.data(), 8192))
                frames += got;
        } catch (const std::exception&) {
            return std::int64_t{-2};
        }
        return frames;
    });
    return g_run->wholeFrames;
}

void soundCase(benchmark::State& state, const std::vector<std::uint8_t>& bytes) {
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
    if (state.range(0) == 2)
        measure(state, [&] { return framesEachWay(bytes); });
    else
        measure(state, [&] { return playedInRealTime(bytes, state.range(0) == 1); });
}

void BM_OggSecondLinkRefused(benchmark::State& state) {
    soundCase(state, test::plainThen(test::refusedSecondLinks().front().layout));
}

void BM_OggLowestGranules(benchmark::State& state) {
    soundCase(state, test::realWithLowestGranules());
}

void BM_OggRefusedLongPackets(benchmark::State& state) {
    soundCase(state, test::refusedLongPacketsThenReal(2000));
}

void BM_OggHeaderOnlyLinks(benchmark::State& state) {
    soundCase(state, test::chainedOgg({test::tinyLinks(1 << 20, 0), test::realThreeSeconds()}));
}

void BM_OggOnePacketLinks(benchmark::State& state) {
    // The real link after them makes a sound that plays, whose first render meets them all.
    soundCase(state, test::chainedOgg({test::tinyLinks(1 << 20, 1), test::realThreeSeconds()}));
}

void BM_OggLinksAtTheSetupBound(benchmark::State& state) {
    soundCase(state, test::linksAtTheSetupBound(64));
}

void BM_OggEmptyCommentEntries(benchmark::State& state) {
    soundCase(state, test::emptyCommentEntries(static_cast<std::size_t>(state.range(1)) << 20));
}

void BM_OggOBytesBetweenHeaderPages(benchmark::State& state) {
    soundCase(state, test::oBytesBetweenHeaderPages(1 << 20));
}

/// The sound files are played in real time: one run each says enough, and takes seconds.
void onceInRealTime(benchmark::internal::Benchmark* benchmark) {
    benchmark->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}

void BM_PngTextClaiming2GB(benchmark::State& state) {
    const auto png = test::withChunkLength(
        test::makePng(test::PngLayout{.width = 4, .height = 4, .chunks = {{"tEXt", {'a', 0, 'b'}}}}), "tEXt",
        0x7F000000);
    measure(state, [&] {
        try {
            platform::BitmapData::fromPNG(png);
        } catch (const std::exception&) {
        }
        return platform::BitmapData::fromPNGOnDemand(nullptr, png.data(), png.size())->width();
    });
}

std::vector<std::uint8_t> hugeHeader() {
    return test::withDeclaredSize(
        test::makePng(test::PngLayout{.width = 16384, .height = 150, .colorType = 0}), 16384, 16384);
}

void BM_PngHugeHeaderWhole(benchmark::State& state) {
    const auto png = hugeHeader();
    measure(state, [&] { return platform::BitmapData::fromPNG(png)->width(); });
}

void BM_PngHugeHeaderBands(benchmark::State& state) {
    const auto png = hugeHeader();
    measure(state, [&] {
        auto picture = platform::BitmapData::fromPNGOnDemand(nullptr, png.data(), png.size());
        picture->withRows([](int, int, const std::uint32_t* rows) { benchmark::DoNotOptimize(rows); });
        return picture->width();
    });
}

/// A headless frame of 100 × 100 pixels with a sprite to draw pictures into, for as long as it lives.
class DrawingStage {
public:
    DrawingStage() {
        platform::Headless::setRenderEveryStep(true);
        platform::Headless::start(100, 100, [this] {
            _sprite = std::make_shared<platform::Sprite>();
            platform::Lib::current()->addChild(_sprite);
        });
    }
    ~DrawingStage() {
        _sprite->graphics().clear();
        platform::Headless::shutdown();
        platform::Headless::setRenderEveryStep(false);
    }
    DrawingStage(const DrawingStage&) = delete;
    DrawingStage& operator=(const DrawingStage&) = delete;

    /// Draws picture at its size in a frame; throws when it was drawn as nothing (its pixels refused).
    void draw(const std::shared_ptr<platform::BitmapData>& picture) {
        _sprite->graphics().clear();
        platform::Tilesheet sheet(picture);
        std::vector<double> record{0, 0, 0, 0, double(picture->width()), double(picture->height()),
                                   1, 0, 0, 1};
        sheet.drawTiles(_sprite->graphics(), record, true,
                        platform::Tilesheet::TILE_RECT | platform::Tilesheet::TILE_TRANS_2x2);
        platform::Headless::step();
        if (platform::Headless::lastFrameStats().textureBytes == 0)
            throw std::runtime_error("drawn as nothing");
    }

private:
    std::shared_ptr<platform::Sprite> _sprite;
};

void BM_PngHugeHeaderDrawn(benchmark::State& state) {
    const auto png = hugeHeader();
    DrawingStage stage;
    measure(state, [&] {
        auto picture = platform::BitmapData::fromPNGOnDemand(nullptr, png.data(), png.size());
        stage.draw(picture);
        return picture->width();
    });
}

std::vector<std::uint8_t> oneBitSquare(const std::vector<std::uint8_t>& imageData) {
    const auto png = test::withDeclaredSize(
        test::makePng(test::PngLayout{.width = 16384, .height = 16, .colorType = 0, .depth = 1}), 16384,
        16384);
    return imageData.empty() ? png : test::withChunkData(png, "IDAT", imageData);
}

std::vector<std::uint8_t> noise(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = test::sampleByte(static_cast<std::uint32_t>(i), 3000, 0);
    return bytes;
}

void BM_PngOneBitSquareOverNoiseWhole(benchmark::State& state) {
    const auto png = oneBitSquare(noise(32600));
    measure(state, [&] { return platform::BitmapData::fromPNG(png)->width(); });
}

void BM_PngOneBitSquareOverNoiseOnDemand(benchmark::State& state) {
    const auto png = oneBitSquare(noise(32600));
    measure(state, [&] {
        auto picture = platform::BitmapData::fromPNGOnDemand(nullptr, png.data(), png.size());
        return static_cast<double>(picture->getPixel32(0, 0));
    });
}

void BM_PngOneBitSixteenRowsWhole(benchmark::State& state) {
    const auto png = oneBitSquare({});
    measure(state, [&] { return platform::BitmapData::fromPNG(png)->width(); });
}

void BM_PngOneBitValidWhole(benchmark::State& state) {
    const auto png =
        test::makePng(test::PngLayout{.width = 4096, .height = 4096, .colorType = 0, .depth = 1});
    measure(state, [&] { return platform::BitmapData::fromPNG(png)->width(); });
}

/// Deflates what make hands over, a piece at a time, into a zlib stream.
class Deflater {
public:
    explicit Deflater(int level) {
        if (deflateInit(&_stream, level) != Z_OK) throw std::bad_alloc();
    }
    ~Deflater() { deflateEnd(&_stream); }
    void add(const std::uint8_t* bytes, std::size_t size, bool last = false) {
        _stream.next_in = const_cast<std::uint8_t*>(bytes);
        _stream.avail_in = static_cast<uInt>(size);
        int status = Z_OK;
        do {
            std::uint8_t chunk[64 * 1024];
            _stream.next_out = chunk;
            _stream.avail_out = sizeof chunk;
            status = deflate(&_stream, last ? Z_FINISH : Z_NO_FLUSH);
            _out.insert(_out.end(), chunk, _stream.next_out);
        } while (_stream.avail_in > 0 || (last && status != Z_STREAM_END));
    }
    std::vector<std::uint8_t>& out() { return _out; }

private:
    z_stream _stream{};
    std::vector<std::uint8_t> _out;
};

/// A PNG of the header fields given, the chunks before its image data, and a zlib stream of image
/// data cut into IDAT chunks of piece bytes.
std::vector<std::uint8_t> pngOf(std::uint32_t width, std::uint32_t height, int depth, int colorType,
                                bool interlaced,
                                const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& chunks,
                                const std::vector<std::uint8_t>& imageData, std::size_t piece = 64 * 1024) {
    std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    test::putBigEndian32(header, width);
    test::putBigEndian32(header, height);
    header.insert(header.end(), {static_cast<std::uint8_t>(depth), static_cast<std::uint8_t>(colorType), 0, 0,
                                 static_cast<std::uint8_t>(interlaced ? 1 : 0)});
    test::putPngChunk(png, "IHDR", header);
    for (const auto& [type, data] : chunks)
        test::putPngChunk(png, type, data);
    for (std::size_t at = 0; at < imageData.size(); at += piece) {
        const auto from = imageData.begin() + static_cast<std::ptrdiff_t>(at);
        test::putPngChunk(
            png, "IDAT",
            std::vector<std::uint8_t>(from, from + static_cast<std::ptrdiff_t>(
                                                       std::min<std::size_t>(piece, imageData.size() - at))));
    }
    test::putPngChunk(png, "IEND", {});
    return png;
}

/// The 16 rows of a 16 × 16 RGBA picture, each with its filter byte.
std::vector<std::uint8_t> smallRows() {
    std::vector<std::uint8_t> rows;
    for (std::uint32_t y = 0; y < 16; ++y) {
        rows.push_back(0);
        for (std::uint32_t i = 0; i < 64; ++i)
            rows.push_back(test::sampleByte(i, y, 0));
    }
    return rows;
}

/// zlib at level 9 of size zeros.
std::vector<std::uint8_t> deflatedZeros(Deflater& deflater, std::uint64_t size, bool last) {
    const std::vector<std::uint8_t> zeros(1 << 20);
    for (std::uint64_t done = 0; done < size; done += zeros.size())
        deflater.add(zeros.data(), zeros.size(), last && done + zeros.size() >= size);
    return deflater.out();
}

/// Reads png on path (0 whole, 1 when first needed, 2 in bands, 3 drawn at its size on stage).
double readOnPath(const std::vector<std::uint8_t>& png, std::int64_t path, DrawingStage* stage) {
    if (path == 0) return static_cast<double>(platform::BitmapData::fromPNG(png)->getPixel32(0, 0));
    auto picture = platform::BitmapData::fromPNGOnDemand(nullptr, png.data(), png.size());
    if (path == 1) return static_cast<double>(picture->getPixel32(0, 0));
    if (path == 2) {
        picture->withRows([](int, int, const std::uint32_t* rows) { benchmark::DoNotOptimize(rows); });
        return 0.0;
    }
    stage->draw(picture);
    return 0.0;
}

const std::vector<std::uint8_t>& zerosAfterLastRow() {
    static const std::vector<std::uint8_t> png = [] {
        Deflater deflater(9);
        const std::vector<std::uint8_t> rows = smallRows();
        deflater.add(rows.data(), rows.size());
        return pngOf(16, 16, 8, 6, false, {}, deflatedZeros(deflater, 1ull << 30, true));
    }();
    return png;
}

void BM_PngZerosAfterLastRow(benchmark::State& state) {
    const std::vector<std::uint8_t>& png = zerosAfterLastRow();
    const std::int64_t path = state.range(0);
    std::unique_ptr<DrawingStage> stage = path == 3 ? std::make_unique<DrawingStage>() : nullptr;
    measure(state, [&] { return readOnPath(png, path, stage.get()); });
}

/// A 16 × 16 RGBA picture after the chunks given.
std::vector<std::uint8_t>
smallAfter(const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& chunks) {
    Deflater deflater(9);
    const std::vector<std::uint8_t> rows = smallRows();
    deflater.add(rows.data(), rows.size(), true);
    return pngOf(16, 16, 8, 6, false, chunks, deflater.out());
}

double firstPixel(const std::vector<std::uint8_t>& png) {
    return static_cast<double>(
        platform::BitmapData::fromPNGOnDemand(nullptr, png.data(), png.size())->getPixel32(0, 0));
}

void BM_PngCompressedTexts(benchmark::State& state) {
    static const std::vector<std::uint8_t> png = [] {
        Deflater deflater(9);
        std::vector<std::uint8_t> text{'k', 0, 0}; // keyword, its end, deflate
        const std::vector<std::uint8_t> zeros = deflatedZeros(deflater, 100ull << 20, true);
        text.insert(text.end(), zeros.begin(), zeros.end());
        return smallAfter(std::vector<std::pair<std::string, std::vector<std::uint8_t>>>(50, {"zTXt", text}));
    }();
    measure(state, [&] { return firstPixel(png); });
}

void BM_PngSuggestedPalettes(benchmark::State& state) {
    static const std::vector<std::uint8_t> png = [] {
        std::vector<std::uint8_t> palette{'p', 0, 8}; // name, its end, 8-bit entries of 6 bytes
        for (std::uint32_t i = 0; palette.size() + 6 <= (4u << 20); ++i)
            for (std::uint32_t c = 0; c < 6; ++c)
                palette.push_back(test::sampleByte(i, 7, c));
        return smallAfter(
            std::vector<std::pair<std::string, std::vector<std::uint8_t>>>(20, {"sPLT", palette}));
    }();
    measure(state, [&] { return firstPixel(png); });
}

/// A 16-bit RGBA picture of side × side pixels, each sample from x, y and the channel, unfiltered.
std::vector<std::uint8_t> sixteenBitSquare(std::uint32_t side, bool interlaced) {
    Deflater deflater(1);
    // Adam7's passes as (first column, first row, column step, row step); one pass without interlacing.
    const std::vector<std::array<std::uint32_t, 4>> passes =
        interlaced ? std::vector<std::array<std::uint32_t, 4>>{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8},
                                                               {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2},
                                                               {0, 1, 1, 2}}
                   : std::vector<std::array<std::uint32_t, 4>>{{0, 0, 1, 1}};
    std::vector<std::uint8_t> row;
    for (const auto& [x0, y0, dx, dy] : passes) {
        for (std::uint32_t y = y0; y < side; y += dy) {
            row.assign(1, 0);
            for (std::uint32_t x = x0; x < side; x += dx) {
                const std::uint8_t samples[8] = {static_cast<std::uint8_t>(x >> 6),
                                                 static_cast<std::uint8_t>(x),
                                                 static_cast<std::uint8_t>(y >> 6),
                                                 static_cast<std::uint8_t>(y),
                                                 static_cast<std::uint8_t>((x + y) >> 7),
                                                 0,
                                                 0xFF,
                                                 0xFF};
                row.insert(row.end(), samples, samples + 8);
            }
            deflater.add(row.data(), row.size());
        }
    }
    deflater.add(nullptr, 0, true);
    return pngOf(side, side, 16, 6, interlaced, {}, deflater.out());
}

void BM_PngSixteenBitSquare(benchmark::State& state) {
    const std::vector<std::uint8_t> png = sixteenBitSquare(16384, state.range(0) != 0);
    measure(state, [&] {
        auto picture = platform::BitmapData::fromPNGOnDemand(nullptr, png.data(), png.size());
        return static_cast<double>(picture->getPixel32(16383, 16383));
    });
}

/// A 4096 × 4096 RGBA picture of smooth noise, written by libpng with its filters chosen as it likes.
const std::vector<std::uint8_t>& largePicture() {
    static const std::vector<std::uint8_t> png = [] {
        auto picture = std::make_shared<platform::BitmapData>(4096, 4096, true, 0);
        std::vector<std::uint32_t>& pixels = picture->mutablePixels();
        for (std::uint32_t y = 0; y < 4096; ++y)
            for (std::uint32_t x = 0; x < 4096; ++x)
                pixels[y * 4096 + x] = 0xFF000000u | (x * 255 / 4095) << 16 | (y * 255 / 4095) << 8 |
                                       (test::sampleByte(x / 4, y / 4, 0) & 0x3F);
        return picture->encodePNG();
    }();
    return png;
}

void BM_PngWholeRead(benchmark::State& state) {
    const std::vector<std::uint8_t>& png = largePicture();
    measure(state, [&] { return static_cast<double>(platform::BitmapData::fromPNG(png)->getPixel32(1, 1)); });
}

void BM_PngOneDecode(benchmark::State& state) {
    const std::vector<std::uint8_t>& png = largePicture();
    measure(state, [&] {
        png_structp read = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(read);
        struct Source {
            const std::uint8_t* next;
        } source{png.data()};
        png_set_read_fn(read, &source, [](png_structp p, png_bytep out, std::size_t need) {
            auto* from = static_cast<Source*>(png_get_io_ptr(p));
            std::memcpy(out, from->next, need);
            from->next += need;
        });
        png_read_info(read, info);
        png_set_bgr(read);
        png_read_update_info(read, info);
        const std::size_t rowBytes = png_get_rowbytes(read, info);
        std::vector<png_byte> pixels(rowBytes * png_get_image_height(read, info));
        for (png_uint_32 y = 0; y < png_get_image_height(read, info); ++y)
            png_read_row(read, pixels.data() + y * rowBytes, nullptr);
        png_destroy_read_struct(&read, &info, nullptr);
        return static_cast<double>(pixels[4]);
    });
}

/// The 16 × 16 RGBA picture with count empty chunks of type before its one IDAT of data.
std::vector<std::uint8_t> tinyChunks(const std::string& type, std::size_t count) {
    std::vector<std::uint8_t> one;
    test::putPngChunk(one, type, {});
    const std::vector<std::uint8_t> png = smallAfter({});
    const std::size_t imageData = test::pngChunkAt(png, "IDAT");
    std::vector<std::uint8_t> out(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(imageData));
    out.reserve(png.size() + count * one.size());
    for (std::size_t i = 0; i < count; ++i)
        out.insert(out.end(), one.begin(), one.end());
    out.insert(out.end(), png.begin() + static_cast<std::ptrdiff_t>(imageData), png.end());
    return out;
}

void BM_PngTinyChunks(benchmark::State& state) {
    const std::int64_t kind = state.range(0);
    const std::vector<std::uint8_t> png =
        kind == 2 ? tinyChunks("IDAT", 1000000) : tinyChunks("teXt", kind == 0 ? 1000000 : 8000000);
    const std::int64_t path = state.range(1);
    std::unique_ptr<DrawingStage> stage = path == 3 ? std::make_unique<DrawingStage>() : nullptr;
    measure(state, [&] { return readOnPath(png, path, stage.get()); });
}

/// The RGBA picture of side × side pixels described at BM_PngLateRefusal, with its fault.
std::vector<std::uint8_t> lateRefusal(std::uint32_t side, int fault, bool interlaced) {
    Deflater deflater(9);
    const std::uint64_t rowBytes = 1 + std::uint64_t{side} * 4;
    const std::uint64_t all = interlaced ? 0 : rowBytes * side; // interlaced: counted below
    std::uint64_t before = all - rowBytes;
    if (interlaced) {
        constexpr std::uint32_t X0[] = {0, 4, 0, 2, 0, 1, 0}, DX[] = {8, 8, 4, 4, 2, 2, 1};
        constexpr std::uint32_t Y0[] = {0, 0, 4, 0, 2, 0, 1}, DY[] = {8, 8, 8, 4, 4, 2, 2};
        std::uint64_t total = 0;
        for (int pass = 0; pass < 7; ++pass)
            total += (side - Y0[pass] + DY[pass] - 1) / DY[pass] *
                     (1 + (side - X0[pass] + DX[pass] - 1) / DX[pass] * 4);
        before = total - rowBytes;
    }
    // The last two rows: 300 bytes of noise ending the first, and the same beginning the second, which
    // zlib reaches back for across the rows (within a row, it would not look at the window).
    const std::vector<std::uint8_t> zeros(1 << 20);
    for (std::uint64_t left = before - rowBytes; left > 0;) {
        const std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(left, zeros.size()));
        deflater.add(zeros.data(), piece);
        left -= piece;
    }
    std::vector<std::uint8_t> last(2 * rowBytes, 0);
    for (std::uint32_t i = 0; i < 300; ++i)
        last[rowBytes - 300 + i] = last[rowBytes + 1 + i] = test::sampleByte(i, 4000, 0);
    deflater.add(last.data(), last.size(), true);
    std::vector<std::uint8_t> data = deflater.out();
    if (fault == 2) {
        data[0] = 0x08; // a window of 256 bytes; the header's check bits made anew
        const int level = data[1] & 0xE0;
        data[1] = static_cast<std::uint8_t>(level | (31 - (0x08 * 256 + level) % 31) % 31);
    }
    std::vector<std::uint8_t> png = pngOf(side, side, 8, 6, interlaced, {}, data, 4096);
    const std::size_t end = png.size() - 12; // IEND
    std::size_t lastImageData = test::pngChunkAt(png, "IDAT");
    while (lastImageData + test::pngChunkSize(png, lastImageData) < end)
        lastImageData += test::pngChunkSize(png, lastImageData);
    if (fault == 0) png[end - 1] ^= 0xFF;
    if (fault == 1) {
        std::vector<std::uint8_t> text;
        test::putPngChunk(text, "tEXt", {'k', 0, 'v'});
        png.insert(png.begin() + static_cast<std::ptrdiff_t>(lastImageData), text.begin(), text.end());
    }
    return png;
}

void BM_PngLateRefusal(benchmark::State& state) {
    const std::vector<std::uint8_t> png =
        lateRefusal(static_cast<std::uint32_t>(state.range(0)), static_cast<int>(state.range(1)), false);
    DrawingStage stage;
    measure(state, [&] { return readOnPath(png, 3, &stage); });
    state.counters["file_bytes"] = static_cast<double>(png.size());
}

void BM_PngLateRefusalInterlaced(benchmark::State& state) {
    const std::vector<std::uint8_t> png = lateRefusal(static_cast<std::uint32_t>(state.range(0)), 0, true);
    measure(state, [&] { return readOnPath(png, 1, nullptr); });
    state.counters["file_bytes"] = static_cast<double>(png.size());
}

} // namespace

BENCHMARK(BM_WavAtOneHertz)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OggAtOneHertz)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamedOggAtOneHertz)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OggClaiming2To40Frames)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamedOggClaiming2To62Frames)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OggCodebookOf8388607Entries)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OggSixteenHugeCodebooks)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OggCodebooksAtTheBounds)->Arg(1)->Arg(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamedOggLinks)
    ->Arg(64)
    ->Arg(2000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OggChannels)->Arg(2)->Arg(8)->Arg(255)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OggSharedHeaderPage)
    ->Arg(1)
    ->Arg(100)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OggIdentificationPages)
    ->Arg(1000)
    ->Arg(8000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OggResidueLooks)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OggCouplingSteps)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OggFloor0Order255)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OggSilentEightChannelsAt8kHz)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OggSilentEightChannelsSteps)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OggCaptureFlood)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OggRealChain)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThemeSecondPlaying)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OggSecondLinkRefused)->DenseRange(0, 2)->Apply(onceInRealTime);
BENCHMARK(BM_OggLowestGranules)->DenseRange(0, 2)->Apply(onceInRealTime);
BENCHMARK(BM_OggRefusedLongPackets)->DenseRange(0, 2)->Apply(onceInRealTime);
BENCHMARK(BM_OggHeaderOnlyLinks)->DenseRange(0, 2)->Apply(onceInRealTime);
BENCHMARK(BM_OggOnePacketLinks)->DenseRange(0, 2)->Apply(onceInRealTime);
BENCHMARK(BM_OggLinksAtTheSetupBound)->DenseRange(0, 2)->Apply(onceInRealTime);
BENCHMARK(BM_OggEmptyCommentEntries)->ArgsProduct({{0, 1, 2}, {1, 10}})->Apply(onceInRealTime);
BENCHMARK(BM_OggOBytesBetweenHeaderPages)->DenseRange(0, 2)->Apply(onceInRealTime);
BENCHMARK(BM_PngTextClaiming2GB)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngHugeHeaderWhole)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngHugeHeaderBands)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngHugeHeaderDrawn)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngOneBitSquareOverNoiseWhole)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngOneBitSquareOverNoiseOnDemand)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngOneBitSixteenRowsWhole)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngOneBitValidWhole)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngZerosAfterLastRow)->DenseRange(0, 3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngCompressedTexts)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngSuggestedPalettes)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngSixteenBitSquare)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngWholeRead)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngOneDecode)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngTinyChunks)
    ->ArgsProduct({{0, 2}, {0, 1, 2, 3}})
    ->Args({1, 1})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngLateRefusal)
    ->ArgsProduct({{2048, 16384}, {0, 1, 2, 3}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngLateRefusalInterlaced)
    ->Arg(2048)
    ->Arg(16384)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
