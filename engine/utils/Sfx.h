// Sound effects by type, with per-type and global (QRW::volume, QRW::pan) volume and pan. The global
// setters tell it when the global values change so that every playing sound follows.
#pragma once

namespace quarrow {

class Sfx {
public:
    /// Re-applies to every playing sound its pan (updatePan) or its volume, from the global values.
    static void onGlobalUpdated(bool updatePan);
};

} // namespace quarrow
