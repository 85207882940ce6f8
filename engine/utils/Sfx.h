// Sound effects by type. An Sfx plays one sound on at most one channel at a time, with its own volume
// and pan, inside a type (a group such as "sfx" or "music") that has a volume and pan of its own; the
// global QRW::volume and QRW::pan come on top. What reaches the platform is the product of the three
// volumes and the clamped sum of the three pans; a change of a type's or the global values is applied
// at once to every playing sound it concerns (the global setters call onGlobalUpdated).
#pragma once

#include "platform/EventDispatcher.h"
#include "platform/SoundTransform.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Sound;
class SoundChannel;
} // namespace platform

namespace quarrow {

class Sfx {
public:
    /// Called after every completed pass of the sound.
    using CompleteCallback = std::function<void()>;

    /// A player of the sound at the asset path source; a path the assets do not know gives a player
    /// that plays nothing.
    explicit Sfx(const std::string& source, CompleteCallback complete = nullptr);
    /// A player of a loaded sound. Throws "Invalid source Sound." for a null sound.
    explicit Sfx(std::shared_ptr<platform::Sound> source, CompleteCallback complete = nullptr);
    /// Stops the sound, so that its channel never calls back into a destroyed player.
    virtual ~Sfx();
    Sfx(const Sfx&) = delete;
    Sfx& operator=(const Sfx&) = delete;

    /// Called each time the sound completes (after every pass of a looping sound too).
    CompleteCallback complete;

    /// Plays the sound from its start with this own volume and pan (stopping it first when playing).
    virtual void play(double volume = 1, double pan = 0, bool loop = false);
    /// play(volume, pan, true).
    virtual void loop(double volume = 1, double pan = 0);
    /// Stops the sound and remembers where; false when it was not playing.
    virtual bool stop();
    /// Plays on from where stop left it, with the last play's looping; nothing when playing already
    /// or without a sound.
    virtual void resume();
    /// The channel's "soundComplete": a looping sound plays on from its start, any other stops; then
    /// calls complete.
    virtual void onComplete(platform::Event& event);
    /// Enters this sound into the playing list of its type.
    virtual void addPlaying();
    /// Removes this sound from the playing list of its type.
    virtual void removePlaying();

    /// The own volume.
    virtual double get_volume() const { return _volume; }
    /// Sets the own volume of a playing sound (negative or NaN gives 0) and applies it; a stopped sound
    /// keeps nothing.
    virtual double set_volume(double value);
    /// The own pan.
    virtual double get_pan() const { return _pan; }
    /// Sets the own pan of a playing sound (limited to −1…1, NaN gives 0) and applies it; a stopped
    /// sound keeps nothing.
    virtual double set_pan(double value);
    /// The type (group) of the sound; "" at first.
    virtual const std::string& get_type() const { return _type; }
    /// Moves the sound to another type; a playing sound takes that type's pan and volume at once.
    virtual const std::string& set_type(const std::string& value);
    /// True while the sound has a channel.
    virtual bool get_playing() const { return _channel != nullptr; }
    /// Seconds into the sound: the channel's position while playing, else where it was stopped.
    virtual double get_position() const;
    /// The sound's length in seconds; 0 without a sound.
    virtual double get_length() const;

    /// The type's volume (1 for a type never set) × QRW::volume.
    static double getVolume(const std::string& type);
    /// The type's pan (0 for a type never set) + QRW::pan.
    static double getPan(const std::string& type);
    /// Sets a type's volume (negative or NaN gives 0; no upper limit) and applies it to its playing sounds.
    static void setVolume(const std::string& type, double volume);
    /// Sets a type's pan (limited to −1…1) and applies it to its playing sounds.
    static void setPan(const std::string& type, double pan);
    /// Applies the global pan (updatePan) or volume to every playing sound; called by QRW's setters.
    static void onGlobalUpdated(bool updatePan);

    /// Forgets the types' volumes and pans and the sound cache, so that tests start afresh.
    static void resetStatics();

protected:
    // The three maps are never destroyed: players held in statics elsewhere may be destroyed after
    // them at exit, and still leave their group then.

    /// Sounds by source key (asset path or sound url).
    static inline std::map<std::string, std::shared_ptr<platform::Sound>>& _sounds =
        *new std::map<std::string, std::shared_ptr<platform::Sound>>();
    /// The playing sounds of each type, in the order they started (not owned).
    static inline std::map<std::string, std::vector<Sfx*>>& _typePlaying =
        *new std::map<std::string, std::vector<Sfx*>>();
    /// Each type's volume and pan; a type without an entry has volume 1 and pan 0.
    static inline std::map<std::string, platform::SoundTransform>& _typeTransforms =
        *new std::map<std::string, platform::SoundTransform>();

    std::string _type;
    double _volume = 1;
    double _pan = 0;
    double _filteredVol = 0;
    double _filteredPan = 0;
    std::shared_ptr<platform::Sound> _sound;
    std::shared_ptr<platform::SoundChannel> _channel;
    platform::SoundTransform _transform;
    double _position = 0; // milliseconds, remembered by stop for resume
    bool _looping = false;

private:
    /// Starts the sound at startMs with _transform and, when a channel comes, listens to it.
    void startChannel(double startMs);
    /// Gives _transform to the playing channel.
    void applyTransform();

    platform::ListenerId _completeListener = 0;
};

} // namespace quarrow
