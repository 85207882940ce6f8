// Working lists for code that runs every frame (event dispatch, the asset poll): a list is lent for the
// length of one call and taken back with its storage, so that once the lists have grown to their work
// the frame allocates nothing. A call made from inside another (a listener that dispatches again) is
// lent a list of its own. Each thread has its own lists.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace platform {

template <typename T>
class ScratchList {
public:
    /// Borrows an empty list.
    ScratchList() : _list(borrow()) {}
    /// Empties the list (releasing what it holds) and gives it back.
    ~ScratchList() {
        _list.clear();
        --pool().lent;
    }
    ScratchList(const ScratchList&) = delete;
    ScratchList& operator=(const ScratchList&) = delete;

    std::vector<T>& operator*() { return _list; }
    std::vector<T>* operator->() { return &_list; }

private:
    struct Pool {
        std::vector<std::unique_ptr<std::vector<T>>> lists; // by nesting depth; each keeps its address
        std::size_t lent = 0;
    };
    // Never destroyed: a dispatch may still run while the program's statics are destroyed at exit.
    static Pool& pool() {
        thread_local Pool* instance = new Pool;
        return *instance;
    }
    static std::vector<T>& borrow() {
        Pool& p = pool();
        if (p.lent == p.lists.size()) p.lists.push_back(std::make_unique<std::vector<T>>());
        return *p.lists[p.lent++];
    }

    std::vector<T>& _list;
};

} // namespace platform
