#!/usr/bin/python3
"""Synthesizes every sound of the game and writes them under assets/audio/.

All sounds are made here from sine, triangle, soft (band-limited) square and gentle FM tones with
smooth envelopes, then given a little room with a convolution reverb whose impulse response is
decaying filtered noise. Effects are levelled to one A-weighted short-term loudness; the fifteen
piece notes share one pentatonic scale; the two music tracks are rendered on a circular time line so
that the last sample runs straight into the first and they loop without a seam.

WAVs are written directly (16-bit PCM); OGGs are written as a temporary 16-bit WAV and encoded with
oggenc (Debian's vorbis-tools) with a fixed stream serial, so that regenerating gives the same bytes.

Usage: gen_sounds.py [--out DIR] [--only NAME[,NAME...]] [--report]
  --out     folder that receives the audio files (default: assets/audio of this checkout)
  --only    make only the named sounds (file names without extension)
  --report  after writing, decode every file again and print its measurements
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import wave

import numpy as np

SR = 44100

# Loudness targets, as the maximum A-weighted RMS over any 100 ms window (dBFS). Effects share one
# target so that none jumps out. The piece notes are always played at volume 1.5 (+3.5 dB), so they
# are written 3.5 dB below the effects: at 1.5 they land at the effects' loudness, and their peak
# ceiling is lowered by the same 3.5 dB so that even at 1.5 they stay under -1 dBFS.
#
# Every level sits well below full scale because sounds add up in the mixer: each placement starts a
# note at 1.5 and the set sound together, over the music. The targets are chosen so that the worst
# such sum (the loudest note and the set sound at their common peak, plus the music's loudest sample)
# stays under PLACEMENT_CEILING_DB; main() checks it on every full run.
EFFECT_LOUDNESS_DB = -24.5
NOTE_PLAY_VOLUME = 1.5
NOTE_HEADROOM_DB = 20 * np.log10(NOTE_PLAY_VOLUME)  # 3.52 dB
MUSIC_LOUDNESS_DB = EFFECT_LOUDNESS_DB - 5.0  # A-weighted RMS over the whole loop; under the effects
PEAK_CEILING_DB = -1.5     # before encoding; Vorbis can overshoot a few tenths of a dB
# The music's limiter only tames its rare coincident attacks, 19 dB above its loudness.
MUSIC_PEAK_CEILING_DB = MUSIC_LOUDNESS_DB + 19.0
# A placement over the music, before encoding; the game's mix must stay under -1 dBFS after it.
PLACEMENT_CEILING_DB = -1.5

OGG_QUALITY = 4
MUSIC_OGG_QUALITY = 3
OGG_SERIAL = 20261214

# C major pentatonic (C D E G A): every note of the piece set and every melody note comes from it.
PENTATONIC = (0, 2, 4, 7, 9)


def ns(seconds):
    """Number of samples in a duration."""
    return int(round(seconds * SR))


def midi_hz(m):
    return 440.0 * 2.0 ** ((m - 69) / 12.0)


def db(x):
    return 20 * np.log10(max(x, 1e-12))


# ---------------------------------------------------------------------------------------------
# Oscillators and envelopes

def phase_of(freq, n):
    """Phase in radians of a tone whose frequency (scalar or per-sample array) may glide."""
    if np.isscalar(freq):
        return 2 * np.pi * freq * np.arange(n) / SR
    f = np.asarray(freq, dtype=float)
    # Phase starts at 0 for the first sample so every tone starts at a zero crossing.
    return 2 * np.pi * np.concatenate(([0.0], np.cumsum(f[:-1]))) / SR


def harmonic_tone(freq, n, amps):
    """Sum of harmonics k = 1.. with the given amplitudes; harmonics that would pass 16 kHz at the
    highest frequency reached are left out, so glides never alias."""
    ph = phase_of(freq, n)
    top = float(np.max(freq))
    out = np.zeros(n)
    for k, a in enumerate(amps, start=1):
        if a == 0 or k * top > 16000:
            continue
        out += a * np.sin(k * ph)
    return out


def sine(freq, n):
    return np.sin(phase_of(freq, n))


def triangle(freq, n, harmonics=15):
    """Band-limited triangle: odd harmonics at 1/k², alternating sign."""
    amps = [0.0] * harmonics
    for k in range(1, harmonics + 1, 2):
        amps[k - 1] = (8 / np.pi ** 2) * (-1) ** ((k - 1) // 2) / k ** 2
    return harmonic_tone(freq, n, amps)


def soft_square(freq, n, cutoff_ratio=3.0, harmonics=15):
    """Square wave with its harmonics rolled off by a gentle low-pass at cutoff_ratio × the
    fundamental: hollow and woody instead of buzzy."""
    amps = [0.0] * harmonics
    for k in range(1, harmonics + 1, 2):
        amps[k - 1] = (4 / np.pi) / k / np.sqrt(1 + (k / cutoff_ratio) ** 4)
    return harmonic_tone(freq, n, amps)


def fm_tone(freq, n, index_start, index_end, index_tau, ratio=1.0):
    """Two-operator FM with a decaying index: bright at the strike, mellow as it rings."""
    t = np.arange(n) / SR
    index = index_end + (index_start - index_end) * np.exp(-t / index_tau)
    ph = phase_of(freq, n)
    return np.sin(ph + index * np.sin(ratio * ph))


def raised_cos_in(m):
    """Fade from exactly 0 to 1 over m samples."""
    if m <= 1:
        return np.ones(max(m, 0))
    return 0.5 - 0.5 * np.cos(np.pi * np.arange(m) / (m - 1))


def perc_env(n, attack, tau, release=0.0, hold=0.0):
    """Short raised-cosine attack, optional hold, exponential decay with time constant tau, and a
    raised-cosine release over the last `release` seconds that ends exactly at 0."""
    t = np.arange(n) / SR
    env = np.exp(-np.maximum(t - attack - hold, 0) / tau)
    a = min(ns(attack), n)
    env[:a] *= raised_cos_in(a)
    r = min(ns(release), n)
    if r > 0:
        env[n - r:] *= raised_cos_in(r)[::-1]
    return env


def note_env(n_note, n_total, attack, decay_tau, sustain):
    """Envelope of a held note: attack, decay towards the sustain level while held, then a smooth
    release after the note's end (n_note samples), reaching 0 by n_total samples."""
    t = np.arange(n_total) / SR
    env = sustain + (1 - sustain) * np.exp(-np.maximum(t - attack, 0) / decay_tau)
    a = min(ns(attack), n_total)
    env[:a] *= raised_cos_in(a)
    r = n_total - n_note
    if r > 0:
        env[n_note:] *= raised_cos_in(r)[::-1]
    return env


def finish(x, fade_in=0.002, fade_out=0.01):
    """Forces a sound to begin and end at exact silence with short raised-cosine edges."""
    x = np.array(x, dtype=float)
    n = x.shape[-1]
    a, r = min(ns(fade_in), n), min(ns(fade_out), n)
    if a > 0:
        x[..., :a] *= raised_cos_in(a)
    if r > 0:
        x[..., n - r:] *= raised_cos_in(r)[::-1]
    return x


def place(buf, start, sig):
    """Adds a mono or stereo signal into buf from sample `start`, dropping what runs past the end."""
    end = min(buf.shape[-1], start + sig.shape[-1])
    if end > start:
        buf[..., start:end] += sig[..., :end - start]


def pan(mono, p):
    """Constant-power pan, p in [-1, 1]."""
    angle = (p + 1) * np.pi / 4
    return np.vstack((np.cos(angle) * mono, np.sin(angle) * mono)) * np.sqrt(2)


# ---------------------------------------------------------------------------------------------
# Filters and reverb (zero-phase, in the frequency domain)

def fft_filter(x, response, circular=False):
    """Filters along the last axis by multiplying the spectrum with response(freqs). Linear
    filtering pads the signal; circular filtering keeps a loop a loop."""
    n = x.shape[-1]
    size = n if circular else int(2 ** np.ceil(np.log2(n + ns(0.5))))
    spectrum = np.fft.rfft(x, size)
    spectrum *= response(np.fft.rfftfreq(size, 1 / SR))
    return np.fft.irfft(spectrum, size)[..., :n]


def lowpass(fc, order=2):
    return lambda f: 1 / np.sqrt(1 + (f / fc) ** (2 * order))


def highpass(fc, order=2):
    return lambda f: 1 / np.sqrt(1 + (fc / np.maximum(f, 1e-9)) ** (2 * order))


def reverb_ir(seconds, t60, seed, predelay=0.012, damping=4500.0):
    """Stereo impulse response: decorrelated noise per channel, dark and decaying, with the high
    band dying faster than the low band as in a soft-furnished room."""
    n = ns(seconds)
    t = np.arange(n) / SR
    rng = np.random.default_rng(seed)
    irs = []
    for _ in range(2):
        noise = rng.standard_normal(n)
        low = fft_filter(noise, lowpass(damping, 1))
        high = noise - low
        ir = low * 10 ** (-3 * t / t60) + 0.4 * high * 10 ** (-3 * t / (0.35 * t60))
        ir = fft_filter(ir, lowpass(9000, 2))
        pd = ns(predelay)
        ir = np.concatenate((np.zeros(pd), ir[:n - pd]))
        ir[pd:pd + ns(0.01)] *= raised_cos_in(ns(0.01))
        ir /= np.sqrt(np.sum(ir ** 2))
        irs.append(ir)
    return np.vstack(irs)


def convolve(x, ir, circular=False):
    """Convolves a mono or stereo signal with a stereo impulse response; the result keeps x's
    length (linear: the tail past the end is dropped, so leave room for it)."""
    if x.ndim == 1:
        x = np.vstack((x, x))
    n = x.shape[-1]
    if circular:
        size = n
        irp = np.zeros((2, n))
        m = min(n, ir.shape[-1])
        irp[:, :m] = ir[:, :m]
        return np.fft.irfft(np.fft.rfft(x, size) * np.fft.rfft(irp, size), size)[..., :n]
    size = int(2 ** np.ceil(np.log2(n + ir.shape[-1])))
    return np.fft.irfft(np.fft.rfft(x, size) * np.fft.rfft(ir, size), size)[..., :n]


def with_room(x, ir, wet, circular=False):
    """Dry signal (made stereo) plus wet reverb."""
    dry = np.vstack((x, x)) if x.ndim == 1 else x
    return dry + wet * convolve(dry, ir, circular)


# ---------------------------------------------------------------------------------------------
# Loudness

def a_weighting(f):
    f2 = np.maximum(f, 1e-9) ** 2
    ra = (12194.0 ** 2 * f2 ** 2) / ((f2 + 20.6 ** 2) * np.sqrt((f2 + 107.7 ** 2) * (f2 + 737.9 ** 2))
                                     * (f2 + 12194.0 ** 2))
    return ra * 10 ** (2.0 / 20)


def loudness_db(x, window=0.1, circular=False):
    """Maximum A-weighted RMS (dBFS) over any window of the given length, channels' power summed
    and halved so a centred mono sound measures the same as its mono source; the whole sound when
    shorter than the window, the whole loop for window=None."""
    x = np.atleast_2d(x)
    w = fft_filter(x, a_weighting, circular)
    power = np.sum(w ** 2, axis=0) / x.shape[0]
    m = ns(window) if window else len(power)
    if m >= len(power):
        return db(np.sqrt(np.mean(power)))
    c = np.concatenate(([0.0], np.cumsum(power)))
    return db(np.sqrt(np.max(c[m:] - c[:-m]) / m))


def level(x, target_db, ceiling_db, window=0.1, circular=False):
    """Scales to the loudness target, or lower when the peak would pass the ceiling."""
    gain = 10 ** ((target_db - loudness_db(x, window, circular)) / 20)
    peak = np.max(np.abs(x)) * gain
    ceiling = 10 ** (ceiling_db / 20)
    if peak > ceiling:
        gain *= ceiling / peak
    return x * gain


def soft_limit(x, ceiling_db, circular=False, block=128, reach=8):
    """Peak limiter for the music: a gain that dips smoothly (over about 20 ms each side) wherever
    a block's peak passes the ceiling, so rare coincident attacks are tamed without distortion.
    The gain at each block is an average of minima over a wider span, so it never exceeds what any
    block inside the span needs."""
    ceiling = 10 ** (ceiling_db / 20)
    n = x.shape[-1]
    blocks = -(-n // block)
    padded = np.zeros((x.shape[0], blocks * block))
    padded[:, :n] = x
    if circular and blocks * block > n:
        padded[:, n:] = x[:, :blocks * block - n]
    peaks = np.max(np.abs(padded).reshape(x.shape[0], blocks, block), axis=(0, 2))
    need = np.minimum(1.0, ceiling / np.maximum(peaks, 1e-12))
    mode = "wrap" if circular else "edge"
    ext = np.pad(need, reach, mode=mode)
    mins = np.min(np.lib.stride_tricks.sliding_window_view(ext, 2 * reach + 1), axis=1)
    kernel = raised_cos_in(reach + 1)
    kernel = np.concatenate((kernel, kernel[-2::-1]))[1:-1]
    kernel /= kernel.sum()
    half = len(kernel) // 2
    gain = np.convolve(np.pad(mins, half, mode=mode), kernel, mode="valid")
    centres = np.arange(blocks) * block + block / 2
    per_sample = np.interp(np.arange(n), centres, gain, period=n if circular else None)
    return x * per_sample


def level_effect(x):
    return level(x, EFFECT_LOUDNESS_DB, PEAK_CEILING_DB)


def level_note(x):
    return level(x, EFFECT_LOUDNESS_DB - NOTE_HEADROOM_DB, PEAK_CEILING_DB - NOTE_HEADROOM_DB)


# ---------------------------------------------------------------------------------------------
# Instruments (mono note generators)

def bell(f, n, tau=1.0, brightness=1.0):
    """Glassy chime: harmonic partials whose upper ones die faster, plus a faint inharmonic shimmer."""
    t = np.arange(n) / SR
    partials = ((1.0, 1.0, tau), (2.0, 0.35 * brightness, tau * 0.45), (3.0, 0.12 * brightness, tau * 0.25),
                (4.16, 0.05 * brightness, tau * 0.12))
    out = np.zeros(n)
    for ratio, amp, decay in partials:
        if f * ratio < 16000:
            out += amp * np.sin(phase_of(f * ratio, n)) * np.exp(-t / decay)
    a = ns(0.003)
    out[:a] *= raised_cos_in(a)
    return out


def kalimba(f, dur, vel=1.0, tail=0.9):
    """Plucked tine: warm fundamental, a soft third harmonic and a brief metallic click partial."""
    n = ns(dur + tail)
    t = np.arange(n) / SR
    body = np.sin(phase_of(f, n)) * np.exp(-t / 0.55)
    body += 0.12 * np.sin(phase_of(3 * f, n)) * np.exp(-t / 0.12)
    if 5.4 * f < 16000:
        body += 0.08 * np.sin(phase_of(5.4 * f, n)) * np.exp(-t / 0.025)
    return vel * body * note_env(ns(dur), n, 0.002, 1e9, 1.0)


def epiano(f, dur, vel=1.0, release=0.35):
    """Soft electric piano: FM with a fast-falling index, decaying while held."""
    n = ns(dur + release)
    tone = fm_tone(f, n, 1.1 * vel + 0.2, 0.12, 0.18)
    env = note_env(ns(dur), n, 0.004, 1.4, 0.25)
    return vel * tone * env


def pad(f, dur, vel=1.0, attack=0.6, release=1.0, detune_cents=7.0):
    """Slow warm pad: three detuned triangles; returns stereo (the outer voices spread L/R)."""
    n = ns(dur + release)
    voices = []
    for cents in (-detune_cents, 0.0, detune_cents):
        voices.append(triangle(f * 2 ** (cents / 1200), n, harmonics=9))
    env = note_env(ns(dur), n, attack, 10.0, 1.0)
    left = (voices[0] * 0.8 + voices[1] * 0.6 + voices[2] * 0.2) * env
    right = (voices[0] * 0.2 + voices[1] * 0.6 + voices[2] * 0.8) * env
    return vel * np.vstack((left, right)) / 1.6


def bass(f, dur, vel=1.0, release=0.2):
    n = ns(dur + release)
    # Enough second and third harmonic to be heard on small speakers that cannot play the root.
    tone = harmonic_tone(f, n, [1.0, 0.45, 0.15, 0.05])
    env = note_env(ns(dur), n, 0.01, 0.9, 0.55)
    return vel * tone * env


def soft_kick(vel=1.0):
    n = ns(0.35)
    t = np.arange(n) / SR
    f = 48 + 70 * np.exp(-t / 0.03)
    return vel * np.sin(phase_of(f, n)) * perc_env(n, 0.002, 0.11, release=0.05)


def tick(vel=1.0):
    """A small wooden tick for off-beats: two sine partials, gone in a few tens of ms."""
    n = ns(0.08)
    t = np.arange(n) / SR
    out = np.sin(phase_of(1700.0, n)) * np.exp(-t / 0.012) + 0.5 * np.sin(phase_of(2550.0, n)) * np.exp(-t / 0.008)
    out[:ns(0.001)] *= raised_cos_in(ns(0.001))
    out[-ns(0.01):] *= raised_cos_in(ns(0.01))[::-1]
    return vel * out


# ---------------------------------------------------------------------------------------------
# Effects

def make_button_press(n):
    """A soft rising bubble pop with a little room."""
    body = ns(0.2)
    t = np.arange(body) / SR
    f = 520 + 360 * (1 - np.exp(-t / 0.02))
    x = sine(f, body) * perc_env(body, 0.002, 0.045, release=0.05)
    x += 0.25 * triangle(2 * f, body) * perc_env(body, 0.002, 0.025, release=0.05)
    dry = np.zeros(n)
    dry[:body] = x
    return finish(with_room(dry, reverb_ir(0.55, 0.45, 11), 0.35), fade_out=0.05)


def make_set_piece(n):
    """A very short soft wooden click: a damped mid tone on a small low thump, both ringing through
    most of the 50 ms, so that its loudness comes from its body rather than from a sharp peak."""
    t = np.arange(n) / SR
    f = 1150 + 350 * np.exp(-t / 0.006)
    x = sine(f, n) * perc_env(n, 0.0008, 0.02)
    x += 0.7 * sine(260.0, n) * perc_env(n, 0.0015, 0.025)
    return finish(np.vstack((x, x)), fade_in=0.0005, fade_out=0.012)


def make_hand(n, f_from, f_to, tau):
    """A tiny blip that glides between two pitches (mono)."""
    t = np.arange(n) / SR
    f = f_to + (f_from - f_to) * np.exp(-t / 0.025)
    x = sine(f, n) + 0.15 * sine(2 * f, n)
    x *= perc_env(n, 0.0015, tau)
    return finish(x, fade_in=0.001, fade_out=0.02)


def make_flip(n):
    """A quick upward swish: a gliding triangle chord shaped by a smooth bump, with a whisper of
    soft band-passed air moving up with it."""
    t = np.arange(n) / SR
    shape = np.sin(np.pi * t / t[-1]) ** 2 * np.exp(-t / 0.09)
    glide = 2 ** (2.2 * t / t[-1])
    x = np.zeros(n)
    for base, amp in ((330.0, 1.0), (495.0, 0.6), (660.0, 0.4)):
        x += amp * triangle(base * glide, n, harmonics=7)
    rng = np.random.default_rng(7)
    noise = rng.standard_normal(n + ns(0.1))
    air = np.zeros(n)
    bands = ((900.0, 0.0), (1800.0, 0.5), (3200.0, 1.0))
    for centre, when in bands:
        band = fft_filter(noise, lambda f, c=centre: np.exp(-0.5 * (np.log2(np.maximum(f, 1) / c) / 0.35) ** 2))[:n]
        weight = np.exp(-0.5 * ((t / t[-1] - when) / 0.3) ** 2)
        air += band * weight
    x = x * shape + 0.22 * air * shape * np.std(x) / max(np.std(air), 1e-9)
    stereo = np.vstack((x * (1 - 0.3 * t / t[-1]), x * (0.7 + 0.3 * t / t[-1])))
    return finish(stereo, fade_in=0.003, fade_out=0.02)


def make_return_piece(n):
    """A soft two-note "nope": a gentle square tone, then a lower one that slides down."""
    out = np.zeros(n)
    n1 = ns(0.17)
    out[:n1] += soft_square(midi_hz(69), n1, 2.5) * perc_env(n1, 0.008, 0.25, release=0.04)
    start2 = ns(0.17)
    n2 = ns(0.42)
    t = np.arange(n2) / SR
    f = midi_hz(64) * 2 ** (-(3 / 12) * (1 - np.exp(-t / 0.16)))
    out[start2:start2 + n2] += soft_square(f, n2, 2.5) * perc_env(n2, 0.01, 0.35, release=0.12)
    return finish(with_room(out, reverb_ir(0.6, 0.5, 12), 0.28), fade_out=0.06)


def make_clear_piece(n):
    """A rising shimmer: a soft chord gliding up an octave under a quickening run of pentatonic
    pings. Steady from the first 0.1 s, so being cut off anywhere sounds natural."""
    t = np.arange(n) / SR
    length = t[-1]
    glide = 2 ** (t / length)
    tremolo = 1 - 0.25 * (0.5 + 0.5 * np.sin(2 * np.pi * np.cumsum(5 + 7 * t / length) / SR))
    chord = np.zeros((2, n))
    for m, amp, p in ((60, 0.5, -0.4), (67, 0.45, 0.4), (72, 0.35, -0.2), (76, 0.25, 0.2)):
        chord += pan(amp * triangle(midi_hz(m) * glide, n, harmonics=7), p)
    swell = note_env(n - ns(0.6), n, 0.08, 10.0, 1.0)
    swell *= 0.6 + 0.4 * t / length
    chord *= swell * tremolo
    pings = np.zeros((2, n))
    rng = np.random.default_rng(5)
    scale = [m for m in range(72, 97) if m % 12 in PENTATONIC]
    time, step, k = 0.05, 0.32, 0
    while time < length - 0.5:
        # Two steps up, one back: the run climbs about one scale step every three pings.
        m = scale[min(k // 3 + k % 3, len(scale) - 1)]
        nn = ns(0.6)
        ping = bell(midi_hz(m), nn, tau=0.18, brightness=0.6) * perc_env(nn, 0.002, 10, release=0.1)
        place(pings, ns(time), pan(ping * (0.35 + 0.3 * time / length), rng.uniform(-0.6, 0.6)))
        time += step
        step = max(0.12, step * 0.93)
        k += 1
    x = 0.55 * chord + pings
    x = with_room(x, reverb_ir(1.6, 1.4, 13), 0.3)
    return finish(x, fade_in=0.005, fade_out=0.6)


def make_chime(n, notes, strum, tau, tail_ir, wet, fade_out):
    """Bell chord, strummed upward, spread across the stereo field, in a room."""
    out = np.zeros((2, n))
    for i, m in enumerate(notes):
        start = ns(i * strum)
        nn = n - start
        b = bell(midi_hz(m), nn, tau=tau * (1 - 0.06 * i), brightness=0.9)
        place(out, start, pan(b * (1 - 0.08 * i), -0.5 + i / max(1, len(notes) - 1)))
    return finish(with_room(out, tail_ir, wet), fade_out=fade_out)


def make_clear_piece_finish(n):
    """A bright chime with a long tail: a strummed C major add-9 bell chord over a warm low pair."""
    x = make_chime(n, (72, 76, 79, 84, 86, 88), 0.055, 1.05, reverb_ir(3.0, 2.6, 14), 0.35, 0.5)
    warm = np.zeros((2, n))
    place(warm, 0, pan(0.5 * epiano(midi_hz(60), 2.0, 0.6, 1.5), -0.2))
    place(warm, ns(0.03), pan(0.4 * epiano(midi_hz(67), 2.0, 0.6, 1.5), 0.2))
    return finish(x + warm, fade_out=0.5)


def make_clear_piece_finish_small(n):
    """A short two-note chime."""
    return make_chime(n, (79, 84), 0.07, 0.3, reverb_ir(1.0, 0.8, 15), 0.3, 0.15)


def make_game_over(n):
    """A gentle descending jingle on the pentatonic scale, resting on a low C chord."""
    out = np.zeros((2, n))
    for i, m in enumerate((79, 76, 74, 72)):
        nn = epiano(midi_hz(m), 0.2, 0.9, 0.3) + 0.3 * kalimba(midi_hz(m + 12), 0.2, 0.6, 0.3)[:ns(0.5)]
        place(out, ns(0.04 + 0.21 * i), pan(nn, 0.25 - 0.15 * i))
    chord_at = ns(0.04 + 0.21 * 4 + 0.06)
    for j, m in enumerate((48, 55, 60, 64)):
        nn = epiano(midi_hz(m), 0.8, 0.75, 0.45)
        place(out, chord_at + ns(0.02 * j), pan(nn, -0.3 + 0.2 * j))
    place(out, chord_at, 0.6 * pad(midi_hz(60), 0.6, 0.5, attack=0.15, release=0.5))
    return finish(with_room(out, reverb_ir(1.2, 1.1, 16), 0.28), fade_out=0.2)


# Piece notes: lengths come from the catalogue; the longer a note, the lower it sits, so the short
# ones are bright taps and the long ones ring. The fifteen pitches climb the C major pentatonic
# scale from D4 to C7.
NOTE_LENGTHS = (0.28, 0.38, 0.19, 0.28, 0.17, 0.09, 0.10, 0.08, 0.35, 0.15, 0.17, 0.15, 0.17, 0.11, 0.20)


def piece_note_pitches():
    scale = [m for m in range(62, 97) if m % 12 in PENTATONIC][:len(NOTE_LENGTHS)]
    order = sorted(range(len(NOTE_LENGTHS)), key=lambda i: (-NOTE_LENGTHS[i], i))
    pitches = [0] * len(NOTE_LENGTHS)
    for rank, i in enumerate(order):
        pitches[i] = scale[rank]
    return pitches


def make_piece_note(n, m):
    """A soft marimba-like mallet note: fundamental, a touch of the fourth harmonic and a quick FM
    glint, decaying so that most of its energy is spent before the end."""
    t = np.arange(n) / SR
    f = midi_hz(m)
    length = n / SR
    tau = max(0.02, length / 3.2)
    x = np.sin(phase_of(f, n)) * np.exp(-t / tau)
    if 4 * f < 16000:
        x += 0.18 * np.sin(phase_of(4 * f, n)) * np.exp(-t / (tau * 0.3))
    x += 0.25 * fm_tone(f, n, 0.9, 0.0, 0.012) * np.exp(-t / (tau * 0.5))
    a = ns(0.002)
    x[:a] *= raised_cos_in(a)
    return finish(np.vstack((x, x)), fade_in=0.001, fade_out=min(0.35 * length, 0.06))


# ---------------------------------------------------------------------------------------------
# Music

# Chords as MIDI note lists (a low root for the bass, then a four-note voicing around middle C).
CHORDS = {
    "C": (36, (60, 64, 67, 71)),
    "Am": (45, (57, 60, 64, 67)),
    "F": (41, (57, 60, 64, 65)),
    "G": (43, (59, 62, 67, 69)),
    "Gsus": (43, (60, 62, 67, 69)),
    "Em": (40, (59, 62, 64, 67)),
    "Dm": (38, (57, 60, 62, 65)),
}


# The loop point of the music is a short breath: every note has faded out LOOP_MARGIN seconds
# before the end, the room's echo (rendered circularly, so it carries over the seam) is dipped to
# exact silence over LOOP_DIP seconds at the end and LOOP_RISE at the start. So the waveform runs
# continuously from its last sample into its first, and a player that restarts the track with a
# gap, or starts it cold, clicks no more than one that loops it sample-exactly.
LOOP_MARGIN = 0.05
LOOP_DIP = 0.05
LOOP_RISE = 0.004


class Song:
    """A time line in beats for one music loop; the pickup in the last bar leads into bar 1."""

    def __init__(self, seconds, beats):
        self.n = ns(seconds)
        self.beat = seconds / beats
        self.buf = np.zeros((2, self.n))

    def at(self, beat):
        return int(round(beat * self.beat * SR))

    def add(self, beat, sig, gain=1.0, p=0.0):
        sig = pan(sig, p) if sig.ndim == 1 else sig
        start = self.at(beat)
        room = self.n - ns(LOOP_MARGIN) - start
        if room <= 0:
            return
        if sig.shape[-1] > room:
            # A note still sounding at the loop point is released early, smoothly.
            sig = sig[..., :room].copy()
            fade = min(ns(0.25), room)
            sig[..., room - fade:] *= raised_cos_in(fade)[::-1]
        place(self.buf, start, sig * gain)

    def chord_bar(self, bar, name, pad_gain=0.0, bass_gain=0.0, arp=None, arp_gain=0.0, arp_pan=-0.3,
                  bass_rhythm=((0, 2), (2, 2))):
        root, voicing = CHORDS[name]
        b0 = bar * 4
        if pad_gain:
            for i, m in enumerate(voicing):
                self.add(b0, pad(midi_hz(m), 4 * self.beat, 1.0, attack=0.5, release=0.9), pad_gain * (1 - 0.1 * i))
        if bass_gain:
            for k, (at, dur) in enumerate(bass_rhythm):
                m = root if k % 2 == 0 else root + 7
                self.add(b0 + at, bass(midi_hz(m), dur * self.beat * 0.9), bass_gain)
        if arp:
            notes = list(voicing) + [voicing[0] + 12, voicing[1] + 12]
            step, order = arp
            for k, idx in enumerate(order):
                m = notes[idx]
                self.add(b0 + k * step, epiano(midi_hz(m), step * self.beat * 0.9, 0.55, 0.5),
                         arp_gain * (1.0 if k % 2 == 0 else 0.8), arp_pan)

    def melody(self, bar, notes, voice, gain, p=0.15, transpose=0):
        for at, m, dur in notes:
            self.add(bar * 4 + at, voice(midi_hz(m + transpose), dur * self.beat * 0.95), gain, p)

    def render(self, wet=0.25, t60=1.8, seed=21):
        x = with_room(self.buf, reverb_ir(2.2, t60, seed, predelay=0.02), wet, circular=True)
        x = fft_filter(x, lowpass(10000, 1), circular=True)
        return finish(x, fade_in=LOOP_RISE, fade_out=LOOP_DIP)


E4, G4, A4, C5, D5, E5, G5, A5, C6, D6, E6 = 64, 67, 69, 72, 74, 76, 79, 81, 84, 86, 88

ARP_EIGHTHS = (0.5, (0, 2, 4, 2, 1, 3, 5, 3))
ARP_WIDE = (0.5, (0, 2, 3, 5, 4, 3, 2, 1))
ARP_QUARTERS = (1.0, (0, 2, 4, 3))

TITLE_CHORDS = ("C", "Am", "F", "G", "C", "Em", "F", "Gsus")
TITLE_MELODY = (
    ((0, E5, 1), (1, G5, 1), (2, E5, 1.5), (3.5, D5, 0.5)),
    ((0, C5, 2), (2, A4, 1), (3, C5, 1)),
    ((0, A4, 1), (1, C5, 1), (2, D5, 1), (3, E5, 1)),
    ((0, D5, 3), (3, G4, 1)),
    ((0, E5, 1), (1, G5, 1), (2, A5, 1), (3, G5, 1)),
    ((0, G5, 1.5), (1.5, E5, 0.5), (2, D5, 1), (3, E5, 1)),
    ((0, C5, 1), (1, A4, 1), (2, C5, 1), (3, D5, 1)),
    ((0, D5, 2.5), (2.5, G4, 0.5), (3, A4, 0.5), (3.5, D5, 0.5)),  # leads back into bar 1's E
)


def make_title(n):
    """Eight bars of calm 4/4 at about 94 bpm: pad, bass, an electric-piano arpeggio and a kalimba
    tune whose last beat picks up into the first."""
    song = Song(n / SR, 32)
    for bar, name in enumerate(TITLE_CHORDS):
        song.chord_bar(bar, name, pad_gain=0.10, bass_gain=0.30, arp=ARP_EIGHTHS, arp_gain=0.16,
                       bass_rhythm=((0, 2.5), (2.5, 1.5)))
        song.melody(bar, TITLE_MELODY[bar], kalimba, 0.42)
        if bar % 2 == 1:
            song.melody(bar, ((3.5, TITLE_MELODY[bar][-1][1] + 12, 0.5),), kalimba, 0.1, p=0.6)
    return song.render()


THEME_PROGRESSIONS = {
    "A": ("C", "Am", "F", "G", "C", "Am", "Dm", "G"),
    "B": ("F", "G", "Em", "Am", "F", "G", "C", "C"),
    "C": ("Am", "Em", "F", "C", "Am", "Em", "F", "G"),
}
THEME_MELODY_A = (
    ((0, E5, 1), (1, G5, 1), (2, A5, 1), (3, G5, 1)),
    ((0, E5, 2), (2, C5, 1), (3, D5, 1)),
    ((0, C5, 1), (1, A4, 1), (2, C5, 1.5), (3.5, D5, 0.5)),
    ((0, D5, 3), (3, G4, 1)),
    ((0, E5, 1), (1, G5, 1), (2, A5, 1), (3, C6, 1)),
    ((0, A5, 1.5), (1.5, G5, 0.5), (2, E5, 2)),
    ((0, D5, 1), (1, E5, 1), (2, A5, 1), (3, E5, 1)),
    ((0, D5, 3),),
)
THEME_MELODY_B = (
    ((0, A5, 2), (2, G5, 1), (3, A5, 1)),
    ((0, G5, 2), (2, D5, 1), (3, E5, 1)),
    ((0, G5, 1.5), (1.5, E5, 0.5), (2, D5, 1), (3, E5, 1)),
    ((0, C5, 3), (3, E5, 1)),
    ((0, A5, 1), (1, C6, 1), (2, A5, 1), (3, G5, 1)),
    ((0, G5, 1), (1, A5, 0.5), (1.5, G5, 0.5), (2, D5, 2)),
    ((0, E5, 1), (1, D5, 1), (2, C5, 2)),
    ((0, C5, 2.5), (3, G4, 0.5), (3.5, A4, 0.5)),
)


def make_theme(n):
    """Forty-eight bars of calm 4/4 at about 86 bpm in six eight-bar sections (intro, A, B, A with
    a doubled tune, a light C break, A thinning out); the last bar's G chord resolves into the
    intro's first C when the loop comes round."""
    song = Song(n / SR, 192)
    sections = (
        # progression, melody, melody voice, arpeggio, kick, ticks
        ("A", None, None, ARP_EIGHTHS, False, False),
        ("A", THEME_MELODY_A, "kalimba", ARP_EIGHTHS, True, False),
        ("B", THEME_MELODY_B, "kalimba", ARP_WIDE, True, True),
        ("A", THEME_MELODY_A, "both", ARP_EIGHTHS, True, True),
        ("C", None, None, ARP_QUARTERS, False, False),
        ("A", THEME_MELODY_A, "epiano", ARP_EIGHTHS, True, False),
    )
    rng = np.random.default_rng(3)
    sparkle_scale = [m for m in range(84, 97) if m % 12 in PENTATONIC]
    for s, (prog, tune, voice, arp, kick, ticks) in enumerate(sections):
        for i, name in enumerate(THEME_PROGRESSIONS[prog]):
            bar = s * 8 + i
            last_bars = s == 5 and i >= 6
            song.chord_bar(bar, name, pad_gain=0.10 if s != 4 else 0.13,
                           bass_gain=0.0 if (s == 4 and i < 4) else 0.24,
                           arp=arp, arp_gain=0.15 if s != 4 else 0.12)
            if tune is not None and not (s == 5 and i == 7):
                if voice in ("kalimba", "both"):
                    song.melody(bar, tune[i], kalimba, 0.40)
                if voice == "both":
                    song.melody(bar, tune[i], epiano, 0.16, p=-0.1, transpose=-12)
                if voice == "epiano":
                    song.melody(bar, tune[i], epiano, 0.30, p=0.1)
            if kick and not last_bars:
                for b in (0, 2):
                    song.add(bar * 4 + b, soft_kick(), 0.2)
            if ticks and not last_bars:
                for b in (1.5, 3.5):
                    song.add(bar * 4 + b, tick(), 0.05, p=0.35)
            if s == 4:
                for b in (0, 1.5, 2.5):
                    if rng.random() < 0.6:
                        m = int(rng.choice(sparkle_scale))
                        song.add(bar * 4 + b, kalimba(midi_hz(m), 0.4, 1.0, 0.8), 0.16, p=float(rng.uniform(-0.6, 0.6)))
    return song.render()


# ---------------------------------------------------------------------------------------------
# Catalogue of outputs

def sounds():
    """(file name, length in seconds, channels, maker, kind) for every sound."""
    out = [
        ("button_press.ogg", 0.77, 2, make_button_press, "effect"),
        ("clear_piece.ogg", 4.72, 2, make_clear_piece, "effect"),
        ("clear_piece_finish.ogg", 5.27, 2, make_clear_piece_finish, "effect"),
        ("clear_piece_finish_small.ogg", 1.50, 2, make_clear_piece_finish_small, "effect"),
        ("flip.ogg", 0.15, 2, make_flip, "effect"),
        ("game_over.wav", 2.25, 2, make_game_over, "effect"),
        ("hand_grab.wav", 0.11, 1, lambda n: make_hand(n, 420.0, 640.0, 0.022), "effect"),
        ("hand_release.wav", 0.14, 1, lambda n: make_hand(n, 640.0, 420.0, 0.03), "effect"),
        ("return_piece.ogg", 0.88, 2, make_return_piece, "effect"),
        ("set_piece.ogg", 0.05, 2, make_set_piece, "effect"),
    ]
    for i, (length, m) in enumerate(zip(NOTE_LENGTHS, piece_note_pitches())):
        out.append(("sound_%d.ogg" % i, length, 2, lambda n, m=m: make_piece_note(n, m), "note"))
    out.append(("theme.ogg", 134.0, 2, make_theme, "music"))
    out.append(("title.ogg", 20.4, 2, make_title, "music"))
    return out


# Every effect and note begins with this much exact silence. Vorbis smears a sharp onset a few
# milliseconds backwards; with the lead-in that smear stays a faint swell inside the silence instead
# of a step at the very first decoded sample.
LEAD_IN = 0.002


def render(length, channels, maker, kind):
    n = ns(length)
    if kind == "music":
        x = maker(n)
    else:
        lead = ns(LEAD_IN)
        x = np.atleast_2d(maker(n - lead))
        x = np.concatenate((np.zeros((x.shape[0], lead)), x), axis=1)
    if kind == "music":
        x = level(x, MUSIC_LOUDNESS_DB, 0.0, window=None, circular=True)
        x = soft_limit(x, MUSIC_PEAK_CEILING_DB - 0.3, circular=True)
    elif kind == "note":
        x = level_note(x)
    else:
        x = level_effect(x)
    x = np.atleast_2d(x)
    if channels == 1 and x.shape[0] == 2:
        x = x.mean(axis=0, keepdims=True)
    assert x.shape == (channels, n), (x.shape, channels, n)
    return x


def write_wav(path, x):
    """16-bit PCM, rounded (no dither: the sounds begin and end at exact digital silence)."""
    pcm = np.clip(np.round(x.T * 32767), -32768, 32767).astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(x.shape[0])
        w.setsampwidth(2)
        w.setframerate(SR)
        w.writeframes(pcm.tobytes())


def write_ogg(path, x, quality):
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "in.wav")
        write_wav(src, x)
        subprocess.run(["oggenc", "--quiet", "-q", str(quality), "--serial", str(OGG_SERIAL),
                        "-o", path, src], check=True)


# ---------------------------------------------------------------------------------------------
# Measurements of the written files

def read_wav(path):
    with wave.open(path, "rb") as w:
        data = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2")
        return data.reshape(-1, w.getnchannels()).T / 32768.0


def decode(path):
    """Samples of a written file, decoding OGGs with oggdec."""
    if path.endswith(".wav"):
        return read_wav(path)
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "out.wav")
        subprocess.run(["oggdec", "--quiet", "-o", out, path], check=True)
        return read_wav(out)


def loop_seam(x):
    """How far the loop's wrap from the last sample to the first stands out: the second difference
    across the seam against the 99.9th percentile of second differences inside the loop."""
    d2 = np.abs(np.diff(x, 2, axis=-1))
    seam = np.abs(x[:, 0] - 2 * x[:, -1] + x[:, -2])
    seam = np.maximum(seam, np.abs(x[:, 1] - 2 * x[:, 0] + x[:, -1]))
    return float(np.max(seam)), float(np.percentile(d2, 99.9))


PLACEMENT_NOTES = 14  # the game plays sound_0 to sound_13


def placement_peak(signals):
    """The worst sum the game's mix meets on a placement: a piece note at volume 1.5 and the set
    sound start in the same frame (so their peaks fall where they fall), and the music's loudest
    sample of the same side and sign may land on their loudest."""
    def extremes(x):
        x = np.atleast_2d(x)
        x = np.vstack((x, x)) if x.shape[0] == 1 else x
        return np.concatenate((np.max(x, axis=1), -np.min(x, axis=1)))
    music = np.max([extremes(signals[m]) for m in ("theme.ogg", "title.ogg")], axis=0)
    set_piece = signals["set_piece.ogg"]
    worst = 0.0
    for i in range(PLACEMENT_NOTES):
        note = signals["sound_%d.ogg" % i]
        both = np.zeros((2, max(note.shape[-1], set_piece.shape[-1])))
        place(both, 0, NOTE_PLAY_VOLUME * note)
        place(both, 0, set_piece)
        worst = max(worst, float(np.max(extremes(both) + music)))
    return worst


def report(folder, names):
    print("%-31s %4s %8s %8s %9s %9s %9s  %s" % ("file", "ch", "length", "peak", "loud", "first", "last",
                                                "loop seam / inner p99.9"))
    for name, length, channels, _, kind in sounds():
        if names and os.path.splitext(name)[0] not in names:
            continue
        x = decode(os.path.join(folder, name))
        peak = db(np.max(np.abs(x)))
        if kind == "music":
            loud = loudness_db(x, None, circular=True)
            seam, inner = loop_seam(x)
            extra = "%.4f / %.4f" % (seam, inner)
        else:
            loud = loudness_db(x)
            extra = ""
        note = " (at 1.5: %.1f / %.1f)" % (peak + NOTE_HEADROOM_DB, loud + NOTE_HEADROOM_DB) if kind == "note" else ""
        print("%-31s %4d %8.4f %8.2f %9.2f %9.5f %9.5f  %s%s" % (
            name, x.shape[0], x.shape[1] / SR, peak, loud, np.max(np.abs(x[:, 0])), np.max(np.abs(x[:, -1])),
            extra, note))
    if not names:
        decoded = {name: decode(os.path.join(folder, name)) for name, _, _, _, _ in sounds()}
        print("placement over the music, worst case: %.2f dBFS" % db(placement_peak(decoded)))


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    root = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
    parser.add_argument("--out", default=os.path.join(root, "assets", "audio"))
    parser.add_argument("--only", default="")
    parser.add_argument("--report", action="store_true")
    args = parser.parse_args(argv)
    if not shutil.which("oggenc"):
        sys.exit("gen_sounds.py: oggenc not found (Debian package vorbis-tools)")
    names = [s for s in args.only.split(",") if s]
    os.makedirs(args.out, exist_ok=True)
    rendered = {}
    for name, length, channels, maker, kind in sounds():
        if names and os.path.splitext(name)[0] not in names:
            continue
        x = render(length, channels, maker, kind)
        rendered[name] = x
        path = os.path.join(args.out, name)
        if name.endswith(".wav"):
            write_wav(path, x)
        else:
            write_ogg(path, x, MUSIC_OGG_QUALITY if kind == "music" else OGG_QUALITY)
        print("wrote %s" % os.path.relpath(path))
    if not names:
        peak = placement_peak(rendered)
        if peak > 10 ** (PLACEMENT_CEILING_DB / 20):
            sys.exit("gen_sounds.py: a placement over the music peaks at %.2f dBFS, above %.1f"
                     % (db(peak), PLACEMENT_CEILING_DB))
    if args.report:
        report(args.out, names)


if __name__ == "__main__":
    main()
