// Every fault that tests make the platform meet, and every file they make up for it, in one place. Tests
// set a seam here; the part of the platform it changes asks this header, at the one point where it
// would strike, whether it is on; the platform's reset (resetGlobals) clears them all. The program
// itself never sets one, so each question answers "as it is" outside tests.
#pragma once

#include "platform/AtomicFile.h"

#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace platform::seams {

// ---- Set by tests ----

/// Saves: step of every later AtomicFile::write fails with the error number error; nullopt removes it
/// (and any hook set by onAtomicWriteStep).
void failAtomicWrites(std::optional<AtomicWriteStep> step, int error = EIO);
/// Saves: hook runs as each step of every later AtomicFile::write begins, so that a test can stop or
/// kill the writer there; an answer other than 0 makes the step fail with that error number. An empty
/// hook removes it.
void onAtomicWriteStep(std::function<int(AtomicWriteStep)> hook);
/// Save folders: the user database gives the user no home and the temporary folder is temporaryFolder,
/// taken as it is; nullopt restores both lookups.
void noHome(std::optional<std::filesystem::path> temporaryFolder);
/// Threads: the next count starts of a WorkerThread's thread fail, as on a system out of threads.
void failThreadStarts(int count);
/// Textures: the next count uploads of any renderer fail, as on a renderer out of texture memory.
void failUploads(int count);
/// Assets: Assets::getText answers text for id ahead of any library, as if a library held that file.
void registerText(const std::string& id, std::string text);
/// Streamed sounds: hook runs each time a playing's decoder is about to decode frames, on the thread that
/// decodes them; it may hold that thread (a slow file) or throw (a broken one). An empty hook removes it.
void onStreamDecoding(std::function<void()> hook);

/// Removes every seam above, as at program start. Called by the platform's reset.
void clear();

// ---- Asked by the platform ----

/// The error number that step of an atomic write fails with, or 0.
int atomicWriteFault(AtomicWriteStep step);
/// The temporary folder of a system without a home for the user, when noHome set one.
const std::optional<std::filesystem::path>& noHomeTemporaryFolder();
/// Whether this thread start is to fail; counts it off.
bool takeFailedThreadStart();
/// Whether this texture upload is to fail; counts it off.
bool takeFailedUpload();
/// The text registerText gave for id, or null.
const std::string* givenText(const std::string& id);
/// Runs the hook onStreamDecoding set, if any; throws what it throws.
void streamDecodingStep();

} // namespace platform::seams
