/*
 * Keeps every test seam in one static record built on first use. Tests write to it through the
 * setters, the platform reads it through the query functions, and clear puts every field back to
 * empty or zero. The fault counters are atomics so that any thread can count them off. The stream
 * hook sits behind a mutex in a shared pointer, so the decoder thread can run its copy while the
 * main thread replaces it. The texts map and the write hook are plain fields.
 */
#include "platform/TestSeams.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace platform::seams {

namespace {

// All seam state, empty or zero by default, so each query answers "no fault" until a test sets
// something.
struct Seams {
    std::function<int(AtomicWriteStep)> atomicWriteHook;
    std::optional<std::filesystem::path> noHomeTemporaryFolder;
    // Counted off on whichever thread starts a thread or uploads.
    std::atomic<int> failingThreadStarts{0};
    std::atomic<int> failingUploads{0};
    // Main thread only, as Assets is.
    std::unordered_map<std::string, std::string> texts;
    // Set on the main thread, run on the sound decoder's: each run holds its own copy.
    std::mutex streamHookLock;
    std::shared_ptr<const std::function<void()>> streamHook;
};

Seams& seams() {
    // A function-local static is built once, on first call, and its construction is thread-safe.
    static Seams instance;
    return instance;
}

// Counts one off count when it is above 0; whether it was.
bool takeOne(std::atomic<int>& count) {
    // compare_exchange_weak reloads left when it fails, so the loop retries until it takes one or
    // sees 0. Racing threads can never push the count below 0. With a count of 2, two calls return
    // true and the third returns false.
    int left = count.load();
    while (left > 0 && !count.compare_exchange_weak(left, left - 1)) {
    }
    return left > 0;
}

} // namespace

void failAtomicWrites(std::optional<AtomicWriteStep> step, int error) {
    // Clearing through onAtomicWriteStep also removes any custom hook.
    if (!step) return onAtomicWriteStep(nullptr);
    // The lambda captures the step and the error by value, so the hook needs nothing from this
    // call.
    onAtomicWriteStep([failing = *step, error](AtomicWriteStep at) { return at == failing ? error : 0; });
}

void onAtomicWriteStep(std::function<int(AtomicWriteStep)> hook) {
    seams().atomicWriteHook = std::move(hook);
}

void noHome(std::optional<std::filesystem::path> temporaryFolder) {
    seams().noHomeTemporaryFolder = std::move(temporaryFolder);
}

void failThreadStarts(int count) {
    // A count of 0 or less means no start fails, because takeOne only takes from counts above 0.
    seams().failingThreadStarts = count;
}

void failUploads(int count) {
    seams().failingUploads = count;
}

void registerText(const std::string& id, std::string text) {
    seams().texts[id] = std::move(text);
}

void onStreamDecoding(std::function<void()> hook) {
    // An empty function is stored as null, so streamDecodingStep can tell "no hook" from the
    // pointer alone.
    auto held = hook ? std::make_shared<const std::function<void()>>(std::move(hook)) : nullptr;
    // The lock covers only the pointer swap. A run already in progress keeps its own copy of the
    // old hook.
    std::lock_guard lock(seams().streamHookLock);
    seams().streamHook = std::move(held);
}

void clear() {
    onAtomicWriteStep(nullptr);
    onStreamDecoding(nullptr);
    noHome(std::nullopt);
    failThreadStarts(0);
    failUploads(0);
    // texts has no setter that removes entries, so it is emptied here directly.
    seams().texts.clear();
}

int atomicWriteFault(AtomicWriteStep step) {
    // This reads the hook without a lock, which relies on the main-thread-only use stated for this
    // field.
    const auto& hook = seams().atomicWriteHook;
    return hook ? hook(step) : 0;
}

const std::optional<std::filesystem::path>& noHomeTemporaryFolder() {
    return seams().noHomeTemporaryFolder;
}

bool takeFailedThreadStart() {
    return takeOne(seams().failingThreadStarts);
}

bool takeFailedUpload() {
    return takeOne(seams().failingUploads);
}

const std::string* givenText(const std::string& id) {
    const auto& texts = seams().texts;
    auto it = texts.find(id);
    // The pointer aims into the map. It stays usable until clear empties the map, and a later
    // registerText for the same id changes the text it points at.
    return it == texts.end() ? nullptr : &it->second;
}

void streamDecodingStep() {
    std::shared_ptr<const std::function<void()>> hook;
    {
        std::lock_guard lock(seams().streamHookLock);
        hook = seams().streamHook;
    }
    if (hook) (*hook)();
}

} // namespace platform::seams
