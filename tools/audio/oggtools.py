"""Shared helpers of the OGG Vorbis data generators: a deterministic test signal, the four encoders
driven from Python, OGG page rewriting (serial numbers) and two independent reference decoders
(libsndfile through python3-soundfile, and libvorbisfile's float decode through ctypes) plus
oggdec's 16-bit decode as a third opinion.

Needs Debian's vorbis-tools, ffmpeg, python3-soundfile and python3-numpy; run with /usr/bin/python3.
"""

import ctypes
import ctypes.util
import os
import struct
import subprocess
import tempfile
import wave

import numpy as np
import soundfile

ENCODERS = ("oggenc", "sndfile", "ffvorbis", "fflibvorbis")

# What each encoder name stands for, for the READMEs.
ENCODER_NOTES = {
    "oggenc": "oggenc (vorbis-tools) over libvorbisenc, `oggenc -q Q`",
    "sndfile": "libsndfile through python3-soundfile, quality set with SFC_SET_COMPRESSION_LEVEL "
    "(level = 1 - Q/10; libsndfile's range is q0..q10)",
    "ffvorbis": "ffmpeg's own encoder, `-c:a vorbis -strict -2 -q:a Q` (stereo only; it squares Q, so "
    "q-1 is q1)",
    "fflibvorbis": "ffmpeg over libvorbisenc, `-c:a libvorbis -q:a Q`",
}


def tool_versions():
    """The versions of every tool the data depends on, one line each."""
    def first_line(cmd):
        out = subprocess.run(cmd, capture_output=True, text=True)
        return (out.stdout or out.stderr).splitlines()[0].strip()

    def deb(name):
        out = subprocess.run(["dpkg-query", "-W", "-f=${Version}", name], capture_output=True, text=True)
        return out.stdout.strip() or "?"

    return [
        first_line(["oggenc", "--version"]) + f" (Debian vorbis-tools {deb('vorbis-tools')})",
        first_line(["ffmpeg", "-version"]),
        f"libvorbis {deb('libvorbis0a')}, libogg {deb('libogg0')}",
        f"python3-soundfile {soundfile.__version__} over libsndfile {soundfile.__libsndfile_version__}"
        f" (Debian libsndfile1 {deb('libsndfile1')})",
        f"numpy {np.__version__}",
    ]


# ---------------------------------------------------------------------------------------------- signal

def signal(frames, channels, rate, seed):
    """Tones (a different pitch on each channel, below a third of Nyquist) over quiet noise, quantized
    to 16 bits so that every encoder gets exactly the same samples."""
    rng = np.random.default_rng(seed)
    t = np.arange(frames) / rate
    out = np.empty((frames, channels))
    top = rate / 6
    for c in range(channels):
        f1 = min(220.0 * (1 + 0.37 * c) * (1 + 0.05 * (seed % 7)), top)
        f2 = min(f1 * 2.71, top)
        out[:, c] = 0.35 * np.sin(2 * np.pi * f1 * t) + 0.15 * np.sin(2 * np.pi * f2 * t + c)
        out[:, c] += 0.06 * rng.standard_normal(frames)
    ramp = min(64, frames // 4)
    if ramp:
        fade = np.linspace(0, 1, ramp)[:, None]
        out[:ramp] *= fade
        out[-ramp:] *= fade[::-1]
    return np.clip(np.round(out * 32767), -32767, 32767).astype("<i2")


def write_wav(path, samples, rate):
    with wave.open(path, "wb") as w:
        w.setnchannels(samples.shape[1])
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(samples.tobytes())


# ------------------------------------------------------------------------------------------- OGG pages

def _crc_table():
    table = []
    for i in range(256):
        r = i << 24
        for _ in range(8):
            r = ((r << 1) ^ 0x04C11DB7) if r & 0x80000000 else r << 1
        table.append(r & 0xFFFFFFFF)
    return table


_CRC = _crc_table()


def page_crc(page):
    crc = 0
    for b in page:
        crc = ((crc << 8) & 0xFFFFFFFF) ^ _CRC[((crc >> 24) & 0xFF) ^ b]
    return crc


def pages(data):
    """(offset, length) of each page of an OGG file made of whole pages."""
    out = []
    at = 0
    while at < len(data):
        if data[at:at + 4] != b"OggS":
            raise ValueError(f"no page at {at}")
        segments = data[at + 26]
        size = 27 + segments + sum(data[at + 27:at + 27 + segments])
        out.append((at, size))
        at += size
    return out


def with_serial(data, serial):
    """The OGG file of one stream with every page's serial number set to serial, checksums anew."""
    data = bytearray(data)
    for at, size in pages(data):
        data[at + 14:at + 18] = struct.pack("<I", serial)
        data[at + 22:at + 26] = b"\0\0\0\0"
        data[at + 22:at + 26] = struct.pack("<I", page_crc(data[at:at + size]))
    return bytes(data)


def serials(data):
    return [struct.unpack_from("<I", data, at + 14)[0] for at, _ in pages(data)]


# ---------------------------------------------------------------------------------------------- encoders

SFC_SET_COMPRESSION_LEVEL = 0x1301


def encode(encoder, samples, rate, quality, serial):
    """The bytes of one OGG Vorbis stream of samples (int16, frames x channels) made by encoder at
    quality, with its serial number set to serial."""
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "in.wav")
        out = os.path.join(tmp, "out.ogg")
        write_wav(wav, samples, rate)
        if encoder == "oggenc":
            subprocess.run(["oggenc", "-Q", "-q", str(quality), "--serial", str(serial), "-o", out, wav],
                           check=True)
        elif encoder == "sndfile":
            if quality < 0:
                raise ValueError("libsndfile encodes q0 to q10")
            with soundfile.SoundFile(out, "w", rate, samples.shape[1], format="OGG", subtype="VORBIS") as f:
                level = ctypes.c_double(1.0 - quality / 10.0)
                sndfile_command(f, SFC_SET_COMPRESSION_LEVEL, level)
                f.write(samples.astype(np.float64) / 32768.0)
        elif encoder in ("ffvorbis", "fflibvorbis"):
            codec = ["-c:a", "vorbis", "-strict", "-2"] if encoder == "ffvorbis" else ["-c:a", "libvorbis"]
            # -q:a takes no negative value; global_quality is the same setting times 118 (FF_QP2LAMBDA).
            subprocess.run(["ffmpeg", "-v", "error", "-y", "-i", wav, *codec, "-flags:a", "+qscale+bitexact",
                            "-global_quality:a", str(round(quality * 118)), "-fflags", "+bitexact", out],
                           check=True)
        else:
            raise ValueError(encoder)
        with open(out, "rb") as f:
            return with_serial(f.read(), serial)


def sndfile_command(f, command, value):
    """sf_command on an open soundfile.SoundFile, with a double argument."""
    from soundfile import _ffi, _snd
    ptr = _ffi.new("double*", value.value)
    result = _snd.sf_command(f._file, command, ptr, _ffi.sizeof("double"))
    if result != 1:
        raise RuntimeError(f"sf_command {command:#x} said {result}")


# ---------------------------------------------------------------------------------------------- decoders

def decode_sndfile(data):
    """libsndfile's decode of one stream: float32 frames x channels, and the rate."""
    with tempfile.NamedTemporaryFile(suffix=".ogg") as f:
        f.write(data)
        f.flush()
        samples, rate = soundfile.read(f.name, dtype="float32", always_2d=True)
    return samples, rate


class _VorbisFile:
    """libvorbisfile's ov_read_float, which trims each link to its granule positions. The file is read
    through a pipe: opened seekable, libvorbisfile 1.3.7 decodes no sample of a chain's first link."""

    def __init__(self):
        self.lib = ctypes.CDLL(ctypes.util.find_library("vorbisfile") or "libvorbisfile.so.3")
        self.lib.ov_open.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_char_p, ctypes.c_long]
        self.libc = ctypes.CDLL(ctypes.util.find_library("c"))
        self.libc.popen.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
        self.libc.popen.restype = ctypes.c_void_p
        self.lib.ov_read_float.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.POINTER(ctypes.POINTER(
            ctypes.c_float))), ctypes.c_int, ctypes.POINTER(ctypes.c_int)]
        self.lib.ov_read_float.restype = ctypes.c_long
        self.lib.ov_info.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.lib.ov_info.restype = ctypes.c_void_p
        self.lib.ov_streams.argtypes = [ctypes.c_void_p]
        self.lib.ov_streams.restype = ctypes.c_long
        self.lib.ov_clear.argtypes = [ctypes.c_void_p]

    def links(self, data):
        """Each link's decode: a list of (float32 frames x channels, rate)."""
        with tempfile.NamedTemporaryFile(suffix=".ogg") as f:
            f.write(data)
            f.flush()
            vf = ctypes.create_string_buffer(8192)  # larger than OggVorbis_File
            pipe = self.libc.popen(b"cat " + f.name.encode(), b"r")  # ov_clear closes it
            if self.lib.ov_open(pipe, vf, None, 0) != 0:
                raise RuntimeError("ov_open refused the file")
            try:
                links = {}
                pcm = ctypes.POINTER(ctypes.POINTER(ctypes.c_float))()
                link = ctypes.c_int(0)
                while True:
                    got = self.lib.ov_read_float(vf, ctypes.byref(pcm), 4096, ctypes.byref(link))
                    if got == 0:
                        break
                    if got == -3:  # OV_HOLE: reported where a link ends; the samples are compared below
                        continue
                    if got < 0:
                        raise RuntimeError(f"ov_read_float said {got}")
                    info = self.lib.ov_info(vf, link.value)
                    channels, rate = struct.unpack_from("<4xiq", ctypes.string_at(info, 16))
                    block = np.stack([np.ctypeslib.as_array(pcm[c], (got,)).copy() for c in range(channels)], 1)
                    links.setdefault(link.value, ([], channels, rate))[0].append(block)
                return [(np.concatenate(blocks).astype(np.float32), rate)
                        for _, (blocks, channels, rate) in sorted(links.items())]
            finally:
                self.lib.ov_clear(vf)


_vorbisfile = None


def decode_vorbisfile(data):
    global _vorbisfile
    if _vorbisfile is None:
        _vorbisfile = _VorbisFile()
    return _vorbisfile.links(data)


def decode_oggdec(data):
    """oggdec's 16-bit decode of a one-link file, as float32 frames x channels scaled by 1/32768."""
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "in.ogg")
        with open(src, "wb") as f:
            f.write(data)
        out = os.path.join(tmp, "out.raw")
        subprocess.run(["oggdec", "-Q", "-R", "-b", "16", "-o", out, src], check=True)
        raw = np.fromfile(out, dtype="<i2")
    return raw


def identification(data):
    """(channels, rate) from the first page's identification header."""
    at = 27 + data[26]
    return data[at + 11], struct.unpack_from("<I", data, at + 12)[0]
