// A sprite strip: an image whose source is cut into a grid of equal frames, read row by row, showing one
// frame at a time. Named animations (frame lists with a rate, looping or not) play forwards or backwards
// as update advances a fractional frame timer; any frame can also be shown directly. In BUFFER mode the
// frame is a moving clip rectangle over the source bitmap, in HARDWARE mode the tile atlas's region.
#pragma once

#include "engine/graphics/Image.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace quarrow {

class Spritemap;
class TileAtlas;

/// A list of frame numbers shared between its owner and an animation: add rewrites it in place, and
/// playFrames tells a list from an equal copy by identity.
using FrameList = std::shared_ptr<std::vector<int>>;

class Animation : public std::enable_shared_from_this<Animation> {
public:
    /// An animation of frames at frameRate steps per second (0: the engine's assigned frame rate).
    Animation(std::optional<std::string> name, FrameList frames, double frameRate = 0, bool loop = true,
              Spritemap* parent = nullptr);
    virtual ~Animation() = default;

    /// Name under which it is registered; none for one made from a bare frame list.
    std::optional<std::string> name;
    /// Frame numbers in play order.
    FrameList frames;
    /// Steps per second.
    double frameRate = 0;
    /// Length of frames when made: the end of playback.
    int frameCount = 0;
    /// Wraps at the end instead of finishing.
    bool loop = true;

    /// Plays this animation on its parent (by name when it has one); nothing without a parent.
    virtual void play(bool reset = false, bool reverse = false);
    /// Sets the owning sprite strip; returns it.
    virtual Spritemap* set_parent(Spritemap* value) { return _parent = value; }
    /// The owning sprite strip, null for none.
    Spritemap* get_parent() const { return _parent; }
    /// The frame at position index; frame 0 for a position outside the list.
    int frameAt(int index) const;

protected:
    Spritemap* _parent = nullptr; ///< owning sprite strip (not owned)
};

class Spritemap : public Image {
public:
    /// A strip of source cut into frameWidth × frameHeight frames (0: the whole source in that
    /// direction); callback runs at each wrap of a looping animation and when one ends.
    explicit Spritemap(TileType source, int frameWidth = 0, int frameHeight = 0,
                       std::function<void()> callback = nullptr);

    /// Set when the current animation finished or playback was stopped.
    bool complete = true;
    /// Called at every wrap of a looping animation and once when a non-looping one ends.
    std::function<void()> callbackFunc;
    /// Speed factor of every animation.
    double rate = 1;
    /// The current animation plays from its last entry to its first.
    bool reverse = false;

    void update() override;
    void updateBuffer(bool clearBefore = false) override;

    /// Registers an animation; its frame numbers are wrapped into the strip's range in place. Throws
    /// "Cannot have multiple animations with the same name" for a name registered already.
    virtual std::shared_ptr<Animation> add(const std::string& name, FrameList frames, double frameRate = 0,
                                           bool loop = true);
    /// add over a new frame list.
    std::shared_ptr<Animation> add(const std::string& name, std::vector<int> frames, double frameRate = 0,
                                   bool loop = true) {
        return add(name, std::make_shared<std::vector<int>>(std::move(frames)), frameRate, loop);
    }
    /// add over a new frame list.
    std::shared_ptr<Animation> add(const std::string& name, std::initializer_list<int> frames, double frameRate = 0,
                                   bool loop = true) {
        return add(name, std::vector<int>(frames), frameRate, loop);
    }
    /// Plays the registered animation name (unchanged when it is current and reset is not set); stops
    /// and gives null when there is none of that name.
    virtual std::shared_ptr<Animation> play(const std::string& name = "", bool reset = false, bool reverse = false);
    /// Plays an unnamed animation of frames (unchanged when that very list is current and reset is not
    /// set); stops and gives null for an empty list.
    virtual std::shared_ptr<Animation> playFrames(FrameList frames, double frameRate = 0, bool loop = true,
                                                  bool reset = false, bool reverse = false);
    /// playFrames of a new frame list.
    std::shared_ptr<Animation> playFrames(std::vector<int> frames, double frameRate = 0, bool loop = true,
                                          bool reset = false, bool reverse = false) {
        return playFrames(std::make_shared<std::vector<int>>(std::move(frames)), frameRate, loop, reset, reverse);
    }
    /// playFrames of a new frame list.
    std::shared_ptr<Animation> playFrames(std::initializer_list<int> frames, double frameRate = 0, bool loop = true,
                                          bool reset = false, bool reverse = false) {
        return playFrames(std::vector<int>(frames), frameRate, loop, reset, reverse);
    }
    /// Plays anim (unchanged when it is current and reset is not set); throws "No animation supplied"
    /// for null.
    virtual std::shared_ptr<Animation> playAnimation(std::shared_ptr<Animation> anim, bool reset = false,
                                                     bool reverse = false);
    /// Starts the current animation again from its first entry (last when reverse).
    virtual void restart();
    /// Stops playback; with reset the index and frame go back to the start.
    virtual void stop(bool reset = false);
    /// The frame number at column, row (wrapped by truncating remainders).
    virtual int getFrame(int column = 0, int row = 0) const;
    /// Shows the frame at column, row, dropping the current animation.
    virtual void setFrame(int column = 0, int row = 0);
    /// Shows a frame drawn from the engine's seeded generator.
    virtual void randFrame();
    /// Shows the frame at position index (wrapped) of the animation name, without playing it.
    virtual void setAnimFrame(const std::string& name, int index);
    /// The frame shown.
    virtual int get_frame() const { return _frame; }
    /// Shows frame value (wrapped into the strip's range), dropping the current animation; returns it.
    virtual int set_frame(int value);
    /// Position in the current animation; 0 when none is current.
    virtual int get_index() const { return _anim ? _index : 0; }
    /// Moves to a position of the current animation; 0 and no change when none is current.
    virtual int set_index(int value);
    /// Number of frames of the grid.
    virtual int get_frameCount() const { return _frameCount; }
    /// Grid columns.
    virtual int get_columns() const { return _columns; }
    /// Grid rows.
    virtual int get_rows() const { return _rows; }
    /// Name of the current animation; "" when none is current (or it has no name).
    virtual std::string get_currentAnim() const;

    std::optional<double> getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, double value) override;
    /// The names a sprite strip answers to: Image's, plus rate, frame, index and the read-only
    /// frameCount, columns and rows.
    static const PropertyTable<Spritemap>& properties();

protected:
    std::shared_ptr<platform::Rectangle> _rect;                      ///< the frame rectangle (the source rectangle)
    int _width = 0;                                                  ///< width of the whole source
    int _height = 0;                                                 ///< height of the whole source
    int _columns = 0;                                                ///< grid columns
    int _rows = 0;                                                   ///< grid rows
    int _frameCount = 0;                                             ///< columns × rows
    std::unordered_map<std::string, std::shared_ptr<Animation>> _anims; ///< registered animations by name
    std::shared_ptr<Animation> _anim;                                ///< current animation
    int _index = 0;                                                  ///< position in the current animation
    int _frame = 0;                                                  ///< frame shown
    double _timer = 0;                                               ///< frames owed to the current animation
    std::shared_ptr<TileAtlas> _atlas;                               ///< hardware: the frames' atlas

private:
    struct Source;
    Spritemap(Source source, std::function<void()> callback);
    static Source frameSource(const TileType& source, int frameWidth, int frameHeight);
    int shownFrame() const;
};

} // namespace quarrow
