#include "platform/PreparedTexels.h"

#include "platform/TextureScale.h"
#include "platform/WorkerThread.h"

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <unordered_map>

namespace platform {

class PreparedTexels::Job {
public:
    enum class State { QUEUED, RUNNING, DONE, DROPPED };

    Job(std::weak_ptr<const BitmapData> bitmap, std::uint64_t version, TextureSize size, bool shrinks,
        bool whole = false, double level = 1, bool smooth = true)
        : bitmap(std::move(bitmap)), version(version), size(size), shrinks(shrinks), whole(whole),
          level(level), smooth(smooth) {}

    // The worker's side: false when the job was given up before it started.
    bool start() {
        std::lock_guard lock(_lock);
        if (_state != State::QUEUED) return false;
        _state = State::RUNNING;
        return true;
    }
    void end(bool done, std::vector<std::uint32_t> made) {
        {
            std::lock_guard lock(_lock);
            if (_dropAtEnd) done = false;
            if (done) _texels = std::move(made);
            _state = done ? State::DONE : State::DROPPED;
        }
        _ended.notify_all();
    }

    // The users' side. Both give up a job that has not started and wait for one that runs.
    bool settle() {
        std::unique_lock lock(_lock);
        if (_state == State::QUEUED) _state = State::DROPPED;
        _ended.wait(lock, [this] { return _state != State::RUNNING; });
        return _state == State::DONE;
    }
    std::vector<std::uint32_t> takeTexels() {
        std::lock_guard lock(_lock);
        return std::move(_texels);
    }
    // Whether the job ran to its end, never waiting for one under way.
    bool ended() {
        std::lock_guard lock(_lock);
        return _state == State::DONE;
    }
    std::size_t bytes() {
        std::lock_guard lock(_lock);
        return _texels.size() * sizeof(std::uint32_t);
    }
    // Marks a job not started as never to run, without waiting for one that runs.
    void giveUp() {
        std::lock_guard lock(_lock);
        if (_state == State::QUEUED) _state = State::DROPPED;
    }
    // Lets go of what the job made, or of what one under way will make as it ends, never waiting.
    void dropLater() {
        std::vector<std::uint32_t> texels;
        std::lock_guard lock(_lock);
        if (_state == State::RUNNING)
            _dropAtEnd = true;
        else
            _state = State::DROPPED;
        texels.swap(_texels); // freed once the lock is let go of
    }
    void drop() {
        settle();
        std::lock_guard lock(_lock);
        _state = State::DROPPED;
        std::vector<std::uint32_t>().swap(_texels);
    }

    const std::weak_ptr<const BitmapData> bitmap; // only to forget the texels of a picture that died
    const std::uint64_t version;                  // of the picture when the work was asked for
    const TextureSize size;                       // of the texture the texels are made for
    const bool shrinks;                           // whether texels are made and kept at all
    const bool whole;                             // whether the picture's own pixels are kept instead
    const double level;                           // the texture's size over the picture's (textureLevel)
    const bool smooth;                            // whether the picture is drawn smoothed
    std::uint64_t order = 0;                      // when it was asked for, among the others

private:
    std::mutex _lock;
    std::condition_variable _ended;
    State _state = State::QUEUED;
    bool _dropAtEnd = false; // let go of while under way: what it makes goes as it ends
    std::vector<std::uint32_t> _texels;
};

namespace {

struct Store {
    std::mutex lock;
    // Jobs that make texels, by the serial of their picture, until the upload takes them.
    std::unordered_map<std::uint64_t, std::shared_ptr<PreparedTexels::Job>> texels;
    // Jobs that decode whole pictures, by their serial, until the picture takes its pixels.
    std::unordered_map<std::uint64_t, std::shared_ptr<PreparedTexels::Job>> pixels;
    // Every job asked for that someone still holds, for reset.
    std::vector<std::weak_ptr<PreparedTexels::Job>> jobs;
    // Work asked for during a frame that waits for the next one (see preparePixels).
    std::vector<std::function<void()>> deferred;
    std::uint64_t asked = 0;
    // Pictures whose own pixels are their texels, for the renderer to make their textures (makeTextureOf).
    struct Drawn {
        std::weak_ptr<BitmapData> bitmap;
        std::uint64_t version;
        bool smooth;
        std::uint64_t order;
    };
    std::vector<Drawn> drawn;
    std::vector<Drawn> drawnNextFrame; // asked for during a frame, which drew the picture already
    std::uint64_t letGoes = 0;         // letGoUntaken calls so far
    // Last, so that it is the first to go at exit and waits for its job while the rest still lives.
    WorkerThread worker;

    ~Store() {
        // A program ending while pictures are readied waits for the one under way, not the queue.
        worker.discard();
    }
};

Store& store() {
    static Store instance;
    return instance;
}

// Forgets jobs that ended and the texels of pictures that died. Called with the store's lock held.
void sweep(Store& s) {
    std::erase_if(s.jobs, [](const std::weak_ptr<PreparedTexels::Job>& job) { return job.expired(); });
    std::erase_if(s.texels, [](const auto& entry) { return entry.second->bitmap.expired(); });
    std::erase_if(s.pixels, [](const auto& entry) { return entry.second->bitmap.expired(); });
}

// Takes the job kept for bitmap out of jobs, and its result when it is for the bitmap as it is now.
std::optional<std::vector<std::uint32_t>>
takeKept(std::unordered_map<std::uint64_t, std::shared_ptr<PreparedTexels::Job>>& jobs,
         const BitmapData& bitmap, int width, int height) {
    std::shared_ptr<PreparedTexels::Job> job;
    {
        Store& s = store();
        std::lock_guard lock(s.lock);
        auto found = jobs.find(bitmap.serial());
        if (found == jobs.end()) return std::nullopt;
        job = std::move(found->second);
        jobs.erase(found);
    }
    // Taken out either way: what is made now from the bitmap would never ask for them again.
    if (!job->settle() || job->version != bitmap.version() || job->size.width != width ||
        job->size.height != height)
        return std::nullopt;
    return job->takeTexels();
}

// Keeps job for its picture in jobs, in place of an earlier one (the latest request stands), and queues
// it. Called with the store's lock held.
void keepAndRun(Store& s, std::unordered_map<std::uint64_t, std::shared_ptr<PreparedTexels::Job>>* jobs,
                const BitmapData& bitmap, const std::shared_ptr<PreparedTexels::Job>& job,
                std::function<void()> work, bool nextFrame = false) {
    sweep(s);
    job->order = ++s.asked;
    s.jobs.push_back(job);
    if (jobs) {
        auto& kept = (*jobs)[bitmap.serial()];
        if (kept) kept->drop();
        kept = job;
    }
    if (nextFrame)
        s.deferred.push_back(std::move(work));
    else
        s.worker.post(std::move(work));
}

void run(PreparedTexels::Job& job, const BitmapData::RowSource& rows, const BitmapData::RowReader& alsoRead,
         int width, int height) {
    if (!job.start()) return;
    try {
        std::optional<AreaShrink> shrink;
        if (job.shrinks) shrink.emplace(width, height, job.size.width, job.size.height);
        // Room for all reserved once and committed as the rows come: a file declaring more rows than its
        // data holds costs the rows it holds, and a valid one is never copied to grow.
        std::vector<std::uint32_t> whole;
        if (job.whole) whole.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        rows([&](int firstRow, int rowCount, const std::uint32_t* band) {
            if (alsoRead) alsoRead(firstRow, rowCount, band);
            if (shrink) shrink->addRows(band, rowCount);
            if (job.whole) whole.insert(whole.end(), band, band + static_cast<std::size_t>(width) * rowCount);
        });
        job.end(true, shrink ? shrink->finish() : std::move(whole));
    } catch (...) {
        // A picture that does not decode fails again where it is used, and is reported there.
        job.end(false, {});
    }
}

} // namespace

std::shared_ptr<PreparedTexels::Job> PreparedTexels::prepare(const std::shared_ptr<BitmapData>& bitmap,
                                                             double pixelsPerTexel, bool smooth,
                                                             BitmapData::RowReader alsoRead) {
    BitmapData::RowSource rows = bitmap ? bitmap->rowSource() : nullptr;
    if (!rows) return nullptr;
    const int width = bitmap->width(), height = bitmap->height();
    const TextureSize size = textureSizeFor(width, height, smooth, pixelsPerTexel);
    const bool shrinks = size.width != width || size.height != height;
    // A texture at the picture's own size takes its whole pixels.
    auto job = std::make_shared<Job>(bitmap, bitmap->version(), size, shrinks, !shrinks,
                                     shrinks ? textureLevel(pixelsPerTexel) : 1, smooth);
    Store& s = store();
    std::lock_guard lock(s.lock);
    keepAndRun(s, &s.texels, *bitmap, job,
               [job, rows = std::move(rows), alsoRead = std::move(alsoRead), width, height] {
                   run(*job, rows, alsoRead, width, height);
               });
    return job;
}

void PreparedTexels::preparePixels(const std::shared_ptr<BitmapData>& bitmap) {
    if (!bitmap || !bitmap->pixelsReleased()) return;
    BitmapData::RowSource rows = bitmap->rowSource();
    if (!rows) return;
    const int width = bitmap->width(), height = bitmap->height();
    auto job = std::make_shared<Job>(bitmap, bitmap->version(), TextureSize{width, height}, false, true);
    Store& s = store();
    std::lock_guard lock(s.lock);
    // Asked for while a scene is being built, in its busiest frame: decoding beside that frame would
    // slow it down, and the pixels are needed no sooner than a later one.
    keepAndRun(
        s, &s.pixels, *bitmap, job,
        [job, rows = std::move(rows), width, height] { run(*job, rows, nullptr, width, height); }, true);
}

void PreparedTexels::startDeferred() {
    std::vector<std::function<void()>> work;
    Store& s = store();
    std::lock_guard lock(s.lock);
    s.drawn.insert(s.drawn.end(), s.drawnNextFrame.begin(), s.drawnNextFrame.end());
    s.drawnNextFrame.clear();
    if (s.deferred.empty()) return;
    work.swap(s.deferred);
    for (auto& job : work)
        s.worker.post(std::move(job));
}

std::optional<std::vector<std::uint32_t>> PreparedTexels::takePixels(const BitmapData& bitmap) {
    return takeKept(store().pixels, bitmap, bitmap.width(), bitmap.height());
}

bool PreparedTexels::settle(Job& job) {
    return job.settle();
}

std::optional<std::vector<std::uint32_t>> PreparedTexels::take(const BitmapData& bitmap, int width,
                                                               int height) {
    return takeKept(store().texels, bitmap, width, height);
}

std::vector<PreparedTexels::Made> PreparedTexels::takeMade(std::size_t bytes, std::size_t count) {
    // Both kinds, in the order asked for: a job whose making has ended, or a picture of makeTextureOf.
    struct Ready {
        std::uint64_t order;
        std::shared_ptr<Job> job;
        std::size_t drawn; // index in the store's drawn, for no job
    };
    std::vector<Ready> ready;
    Store& s = store();
    std::lock_guard lock(s.lock);
    for (const auto& [serial, job] : s.texels)
        if (job->ended()) ready.push_back(Ready{job->order, job, 0});
    for (std::size_t i = 0; i < s.drawn.size(); ++i)
        ready.push_back(Ready{s.drawn[i].order, nullptr, i});
    std::sort(ready.begin(), ready.end(), [](const Ready& a, const Ready& b) { return a.order < b.order; });
    std::vector<Made> made;
    std::vector<bool> drawnTaken(s.drawn.size(), false);
    std::size_t taken = 0;
    for (const Ready& next : ready) {
        if (made.size() >= count) break;
        if (next.job) {
            const Job& job = *next.job;
            const std::size_t size = next.job->bytes();
            if (!made.empty() && taken + size > bytes) break;
            auto bitmap = std::const_pointer_cast<BitmapData>(job.bitmap.lock());
            s.texels.erase(bitmap ? bitmap->serial() : 0);
            if (!bitmap || bitmap->version() != job.version) continue;
            taken += size;
            made.push_back(Made{std::move(bitmap), job.size.width, job.size.height, job.level, job.smooth,
                                next.job->takeTexels()});
            continue;
        }
        const Store::Drawn& picture = s.drawn[next.drawn];
        auto bitmap = picture.bitmap.lock();
        const std::size_t size = bitmap ? static_cast<std::size_t>(bitmap->width()) *
                                              static_cast<std::size_t>(bitmap->height()) * 4
                                        : 0;
        if (!made.empty() && taken + size > bytes) break;
        drawnTaken[next.drawn] = true;
        if (!bitmap || bitmap->version() != picture.version || bitmap->pixelsReleased()) continue;
        taken += size;
        const int width = bitmap->width(), height = bitmap->height();
        made.push_back(Made{std::move(bitmap), width, height, 1, picture.smooth, {}});
    }
    std::size_t index = 0;
    std::erase_if(s.drawn, [&](const Store::Drawn&) { return drawnTaken[index++]; });
    sweep(s);
    return made;
}

void PreparedTexels::makeTextureOf(const std::shared_ptr<BitmapData>& bitmap, bool smooth) {
    if (!bitmap || bitmap->width() <= 0 || bitmap->height() <= 0) return;
    Store& s = store();
    std::lock_guard lock(s.lock);
    // Drawing the picture was the work of this frame: its texture is the work of a later one.
    s.drawnNextFrame.push_back(Store::Drawn{bitmap, bitmap->version(), smooth, ++s.asked});
}

PreparedTexels::Held PreparedTexels::held() {
    Held held;
    Store& s = store();
    std::lock_guard lock(s.lock);
    for (const auto* jobs : {&s.texels, &s.pixels})
        for (const auto& [serial, job] : *jobs) {
            ++held.pictures;
            held.bytes += job->bytes();
        }
    return held;
}

void PreparedTexels::letGoUntaken() {
    std::vector<std::shared_ptr<Job>> jobs;
    {
        Store& s = store();
        std::lock_guard lock(s.lock);
        for (auto* kept : {&s.texels, &s.pixels}) {
            for (auto& [serial, job] : *kept)
                jobs.push_back(std::move(job));
            kept->clear();
        }
        s.drawn.clear();
        s.drawnNextFrame.clear();
        ++s.letGoes;
    }
    // A picture's own user may hold its job still (for what its reader found): the texels go all the same.
    for (const auto& job : jobs)
        job->dropLater();
}

std::uint64_t PreparedTexels::letGoes() {
    Store& s = store();
    std::lock_guard lock(s.lock);
    return s.letGoes;
}

void PreparedTexels::waitUntilIdle() {
    startDeferred();
    store().worker.wait();
}

void PreparedTexels::reset() {
    Store& s = store();
    // The queue goes first: dropping the jobs one by one would let the worker start each next one.
    s.worker.discard();
    std::vector<std::shared_ptr<Job>> jobs;
    {
        std::lock_guard lock(s.lock);
        for (const auto& job : s.jobs)
            if (auto alive = job.lock()) jobs.push_back(std::move(alive));
        s.jobs.clear();
        s.texels.clear();
        s.pixels.clear();
        s.deferred.clear();
        s.drawn.clear();
        s.drawnNextFrame.clear();
    }
    for (const auto& job : jobs)
        job->giveUp();
    // Only the job running is left; waiting for it lets the thread go, as at program start.
    s.worker.wait();
    for (const auto& job : jobs)
        job->drop();
}

} // namespace platform
