/*
 * Keeps the (kind, key) pairs already reported in one set behind one mutex; firstReport adds a
 * pair and tells whether it was new, and the forget calls remove every pair or those of one kind.
 */
#include "platform/ReportOnce.h"

#include <mutex>
#include <set>
#include <utility>

namespace platform {

namespace {

struct Reports {
    std::mutex lock;
    std::set<std::pair<std::string, std::string>> said;
};

Reports& reports() {
    static Reports instance;
    return instance;
}

} // namespace

bool firstReport(const std::string& kind, const std::string& key) {
    Reports& all = reports();
    std::lock_guard<std::mutex> hold(all.lock);
    return all.said.emplace(kind, key).second;
}

void forgetReports() {
    Reports& all = reports();
    std::lock_guard<std::mutex> hold(all.lock);
    all.said.clear();
}

void forgetReports(const std::string& kind) {
    Reports& all = reports();
    std::lock_guard<std::mutex> hold(all.lock);
    // Pairs sort by kind first, so one kind's pairs lie together from its empty key on.
    auto first = all.said.lower_bound({kind, ""});
    auto end = first;
    while (end != all.said.end() && end->first == kind)
        ++end;
    all.said.erase(first, end);
}

} // namespace platform
