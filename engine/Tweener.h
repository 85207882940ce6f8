// Tweens: a Tweener owns a list of tweens and advances them once per engine update, newest first; each
// Tween counts its time (one unit per update with a fixed step, else the frame's elapsed seconds), eases
// its progress and reports "start", "update" and "finish" to its listeners. Entities, scenes and the
// engine-wide tweener are all Tweeners; the concrete tweens that write values live in engine/tweens/.
#pragma once

#include <memory>
#include <vector>

namespace quarrow {

class Tween;

/// An owner of tweens: keeps them in a list, newest at the head, and runs them once per update.
class Tweener {
public:
    Tweener() = default;
    virtual ~Tweener();
    Tweener(const Tweener&) = delete;
    Tweener& operator=(const Tweener&) = delete;

    /// Whether the owner takes part in updates (its tweens and its own update).
    bool active = true;
    /// Whether the owner's tweens are all removed when it leaves its scene or stops being current.
    bool autoClear = false;

    /// The owner's own per-update hook, run after its tweens; empty here.
    virtual void update() {}
    /// Puts t at the head of the list and starts it, or leaves it inactive when start is false.
    /// Throws when t already belongs to a tweener.
    virtual std::shared_ptr<Tween> addTween(std::shared_ptr<Tween> t, bool start = false);
    /// Unlinks t and deactivates it; throws when t does not belong to this tweener.
    virtual std::shared_ptr<Tween> removeTween(Tween& t);
    /// Removes every tween of the list, from the head to the tail.
    virtual void clearTweens();
    /// Advances every active tween of the list once and finishes those that reached their end.
    virtual void updateTweens();
    /// True while the list is not empty.
    virtual bool get_hasTween() const { return _tween != nullptr; }

protected:
    std::shared_ptr<Tween> _tween; ///< head of the list: the newest tween

private:
    // Reused by updateTweens so a steady frame does not allocate; a nested walk uses its own.
    std::vector<std::shared_ptr<Tween>> _walk;
    bool _walking = false;
};

} // namespace quarrow
