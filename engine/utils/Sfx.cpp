#include "engine/utils/Sfx.h"

#include "engine/QRW.h"
#include "engine/utils/MathUtil.h"
#include "platform/Assets.h"
#include "platform/Sound.h"
#include "platform/SoundChannel.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace quarrow {

namespace {

// An own or type volume as stored: negative and NaN are silence, and there is no upper limit.
double storedVolume(double value) {
    return std::isnan(value) || value < 0 ? 0 : value;
}

// An own or type pan as stored: within −1…1, NaN is the middle.
double storedPan(double value) {
    return std::isnan(value) ? 0 : math::clamp(value, -1, 1);
}

// Calls apply on every sound of a playing list. Walked by index over the list itself: re-applying a
// volume or pan leaves the list as it is, so no copy is needed, and should a sound leave it meanwhile
// the walk still never reads past its end.
template <typename Apply> void forEachPlaying(const std::vector<Sfx*>& playing, Apply apply) {
    for (std::size_t i = 0; i < playing.size(); ++i)
        apply(*playing[i]);
}

} // namespace

Sfx::Sfx(const std::string& source, CompleteCallback complete) : complete(std::move(complete)) {
    _sound = platform::Assets::getSound(source);
    _sounds[source] = _sound;
}

Sfx::Sfx(std::shared_ptr<platform::Sound> source, CompleteCallback complete) {
    if (!source) throw std::invalid_argument("Invalid source Sound.");
    const std::string& url = source->get_url();
    if (url.empty()) {
        // Without a url there is no key that tells one sound from another: each keeps its own.
        _sound = std::move(source);
    } else {
        auto known = _sounds.find(url);
        if (known != _sounds.end() && known->second) {
            _sound = known->second;
        } else {
            _sound = source;
            _sounds[url] = std::move(source);
        }
    }
    this->complete = std::move(complete);
}

Sfx::~Sfx() {
    stop();
}

void Sfx::startChannel(double startMs) {
    // A loop is one channel that goes back to the start by itself: seamless, and nothing to make again
    // for every pass.
    _channel = _looping ? _sound->playRepeating(startMs, _transform) : _sound->play(startMs, 0, _transform);
    if (_channel) {
        addPlaying();
        _completeListener = _channel->addEventListener(platform::Event::SOUND_COMPLETE,
                                                       [this](platform::Event& event) { onComplete(event); });
    }
}

void Sfx::applyTransform() {
    if (_channel) _channel->set_soundTransform(_transform);
}

void Sfx::play(double volume, double pan, bool loop) {
    if (!_sound) return;
    if (_channel) stop();
    _pan = storedPan(pan);
    _volume = storedVolume(volume);
    _filteredPan = math::clamp(getPan(_type) + _pan, -1, 1);
    _filteredVol = std::max(0.0, getVolume(_type) * _volume);
    _transform.pan = _filteredPan;
    _transform.volume = _filteredVol;
    _looping = loop;
    startChannel(0);
    _position = 0;
}

void Sfx::loop(double volume, double pan) {
    play(volume, pan, true);
}

bool Sfx::stop() {
    if (!_channel) return false;
    removePlaying();
    _position = _channel->get_position();
    _channel->removeEventListener(platform::Event::SOUND_COMPLETE, _completeListener);
    _channel->stop();
    _channel = nullptr;
    return true;
}

void Sfx::resume() {
    // A second channel would play on where nothing can stop it.
    if (_channel || !_sound) return;
    startChannel(_position);
    _position = 0;
}

void Sfx::onComplete(platform::Event&) {
    // A looping sound's channel plays on from the start; any other one is over.
    if (!_looping) stop();
    _position = 0;
    if (complete) complete();
}

void Sfx::addPlaying() {
    _typePlaying[_type].push_back(this);
}

void Sfx::removePlaying() {
    auto it = _typePlaying.find(_type);
    if (it == _typePlaying.end()) return;
    auto& list = it->second;
    auto self = std::find(list.begin(), list.end(), this);
    if (self != list.end()) list.erase(self);
}

double Sfx::set_volume(double value) {
    value = storedVolume(value);
    if (!_channel) return value;
    _volume = value;
    double applied = std::max(0.0, getVolume(_type) * value);
    if (applied == _filteredVol) return value;
    _transform.volume = _filteredVol = applied;
    applyTransform();
    return _volume;
}

double Sfx::set_pan(double value) {
    value = storedPan(value);
    if (!_channel) return value;
    // Stored before the test below, so that a later change of the type's or the global pan starts from
    // this pan even when it did not move the applied pan now.
    _pan = value;
    double applied = math::clamp(getPan(_type) + value, -1, 1);
    if (applied == _filteredPan) return value;
    _transform.pan = _filteredPan = applied;
    applyTransform();
    return _pan;
}

const std::string& Sfx::set_type(const std::string& value) {
    if (value == _type) return _type;
    if (_channel) {
        removePlaying();
        _type = value;
        addPlaying();
        set_pan(get_pan());
        set_volume(get_volume());
    } else {
        _type = value;
    }
    return _type;
}

double Sfx::get_position() const {
    return (_channel ? _channel->get_position() : _position) / 1000.0;
}

double Sfx::get_length() const {
    return _sound ? _sound->get_length() / 1000.0 : 0;
}

double Sfx::getVolume(const std::string& type) {
    auto it = _typeTransforms.find(type);
    return (it == _typeTransforms.end() ? 1.0 : it->second.volume) * QRW::get_volume();
}

double Sfx::getPan(const std::string& type) {
    auto it = _typeTransforms.find(type);
    return (it == _typeTransforms.end() ? 0.0 : it->second.pan) + QRW::get_pan();
}

void Sfx::setVolume(const std::string& type, double volume) {
    _typeTransforms[type].volume = storedVolume(volume);
    auto it = _typePlaying.find(type);
    if (it == _typePlaying.end()) return;
    forEachPlaying(it->second, [](Sfx& sfx) { sfx.set_volume(sfx.get_volume()); });
}

void Sfx::setPan(const std::string& type, double pan) {
    _typeTransforms[type].pan = storedPan(pan);
    auto it = _typePlaying.find(type);
    if (it == _typePlaying.end()) return;
    forEachPlaying(it->second, [](Sfx& sfx) { sfx.set_pan(sfx.get_pan()); });
}

void Sfx::onGlobalUpdated(bool updatePan) {
    for (auto& [type, playing] : _typePlaying) {
        forEachPlaying(playing, [updatePan](Sfx& sfx) {
            if (updatePan) {
                sfx.set_pan(sfx.get_pan());
            } else {
                sfx.set_volume(sfx.get_volume());
            }
        });
    }
}

void Sfx::resetStatics() {
    _sounds.clear();
    _typeTransforms.clear();
}

} // namespace quarrow
