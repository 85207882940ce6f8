/*
 * Keeps the counts in one thread_local record, so each thread increments, reads and resets only
 * its own.
 */
#include "platform/PixelWork.h"

namespace platform {

namespace {
thread_local PixelWork t_work;
} // namespace

PixelWork PixelWork::onThisThread() {
    // Returned by value, so later counts leave an earlier reading unchanged.
    return t_work;
}

void PixelWork::countDecode() {
    ++t_work.decodes;
}

void PixelWork::countShrink() {
    ++t_work.shrinks;
}

void PixelWork::countText() {
    ++t_work.texts;
}

void PixelWork::resetOnThisThread() {
    t_work = PixelWork();
}

} // namespace platform
