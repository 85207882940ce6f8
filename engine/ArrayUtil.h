// Small operations on arrays that the engine and the game share: finding an element, stepping to the
// next or previous option, and keeping a sorted list sorted as keys arrive.
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <vector>

namespace quarrow::arrays {

/// First position of value, −1 when absent.
template <typename T> int indexOf(const std::vector<T>& array, const T& value) {
    for (std::size_t i = 0; i < array.size(); ++i)
        if (array[i] == value) return static_cast<int>(i);
    return -1;
}

/// The element after current (wrapping when loop); none for an empty array.
template <typename T> std::optional<T> next(const T& current, const std::vector<T>& options, bool loop = true) {
    if (options.empty()) return std::nullopt;
    int n = static_cast<int>(options.size());
    int i = indexOf(options, current);
    if (loop) return options[(i + 1) % n];
    return options[std::min(i + 1, n - 1)];
}

/// The element before current (wrapping when loop); none for an empty array.
template <typename T> std::optional<T> prev(const T& current, const std::vector<T>& options, bool loop = true) {
    if (options.empty()) return std::nullopt;
    int n = static_cast<int>(options.size());
    int i = indexOf(options, current);
    if (loop) return options[(n + i - 1) % n];
    return options[std::max(i - 1, 0)];
}

/// b when current is a, else a.
template <typename T> T swap(const T& current, const T& a, const T& b) { return current == a ? b : a; }

/// Empties the array.
template <typename T> void clear(std::vector<T>& array) { array.clear(); }

/// Inserts key in the sorted list by binary search; an equal key is not inserted twice.
template <typename T, typename Compare> void insertSortedKey(std::vector<T>& list, const T& key, Compare compare) {
    int lo = 0;
    int hi = static_cast<int>(list.size()) - 1;
    int mid = 0;
    int result = 0;
    while (hi >= lo) {
        mid = lo + (hi - lo) / 2;
        result = compare(list[mid], key);
        if (result > 0) hi = mid - 1;
        else if (result < 0) lo = mid + 1;
        else return;
    }
    std::size_t at = static_cast<std::size_t>(result > 0 ? mid : mid + 1);
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(at, list.size())), key);
}

} // namespace quarrow::arrays
