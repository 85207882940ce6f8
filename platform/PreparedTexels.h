// Pictures made ready for their first upload ahead of time, on a thread of their own, while the program
// has time to spare: decoded from their PNG and, where the stage's renderer makes the texture smaller
// than the picture, shrunk to that size by the renderer's own AreaShrink, so that the upload copies the
// texels and decodes nothing. The texels are kept by the picture's serial and version and the texture's
// size until the upload takes them: they are held no longer than until then. A picture the renderer
// keeps whole has its whole pixels kept as its texels, for the stage's renderer to make its texture
// ahead as well; the same pass over its rows serves a reader of the caller's (the engine learns where
// it shows).
// A picture the main thread will read whole (drawn turned or mirrored by a renderer that resamples it
// from its pixels) can have those decoded the same way, kept until the picture takes them. Work not
// yet started when its picture is needed is given up and its user does that work itself; work under
// way is waited for. The stage's renderer takes texels whose making has ended a few a frame (takeMade)
// and makes their textures before the pictures are first drawn; what no first screen took is let go of
// at the game's word (letGoUntaken).
#pragma once

#include "platform/BitmapData.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace platform {

class PreparedTexels {
public:
    /// The preparation of one picture, shared by the worker that does it and the users of its results.
    class Job;

    PreparedTexels() = delete;

    /// Queues the preparation of bitmap for a draw at most pixelsPerTexel stage pixels per texel with
    /// the smoothing given: its rows go to alsoRead (on the worker, band after band, top to bottom) and,
    /// when the renderer would make the texture smaller, are shrunk to that size and kept for take.
    /// Null, with nothing queued, for a bitmap whose rows only the thread that owns it can read (see
    /// BitmapData::rowSource), and when there is nothing to do (no texels to make and no reader).
    static std::shared_ptr<Job> prepare(const std::shared_ptr<BitmapData>& bitmap, double pixelsPerTexel,
                                        bool smooth, BitmapData::RowReader alsoRead);
    /// True when job ran to its end (waiting for it while it runs), so that what it handed to its reader
    /// may be read; false when it had not started, which it then never will (the caller does the work
    /// itself), or it failed or was dropped.
    static bool settle(Job& job);
    /// For the upload of bitmap as a width × height texture: the texels made for it, taken out of the
    /// store, waiting for their making while it runs. None when none were asked for, their making had
    /// not started (it never will now), or they are for another version or size (they go now).
    static std::optional<std::vector<std::uint32_t>> take(const BitmapData& bitmap, int width, int height);
    /// Asks for the decoding of the whole of bitmap, kept for takePixels: for a picture whose pixels the
    /// main thread will need whole in a later frame (a renderer that draws it turned or mirrored from
    /// its pixels). The work is queued when the next frame starts (startDeferred). Nothing for a bitmap
    /// whose pixels are held or whose rows only the thread that owns it can read.
    static void preparePixels(const std::shared_ptr<BitmapData>& bitmap);
    /// Queues the work asked for to wait for the next frame, and hands the pictures of makeTextureOf
    /// asked for before it to takeMade; the runtime calls it as each frame starts.
    static void startDeferred();
    /// The pixels preparePixels decoded for bitmap as it is now, taken out of the store, waiting for
    /// their decoding while it runs. None when none were asked for, their decoding had not started (it
    /// never will now), or they are of another version (they go now).
    static std::optional<std::vector<std::uint32_t>> takePixels(const BitmapData& bitmap);
    /// Texels made for a picture's texture, taken out of the store for the renderer to make it ahead.
    struct Made {
        std::shared_ptr<BitmapData> bitmap;
        int width = 0; ///< of the texture, whose texels these are
        int height = 0;
        double level = 1;                  ///< the texture's size over the picture's (textureLevel)
        bool smooth = true;                ///< whether the picture is to be drawn smoothed
        std::vector<std::uint32_t> texels; ///< none for a picture whose own pixels are its texels
    };
    /// The texels whose making has ended and the pictures of makeTextureOf, never waiting for any work
    /// under way, in the order asked for and taken out of the store: at most count textures' worth, as
    /// many as fit in bytes, and one at least when any is ready.
    static std::vector<Made> takeMade(std::size_t bytes, std::size_t count);

    /// Asks the stage's renderer to make the texture of bitmap, whose pixels it holds, ahead of its first
    /// draw and at its own size: a picture drawn ahead (a text) that the next scene shows texel by texel
    /// with the smoothing given. takeMade hands it over with no texels: the texture takes the bitmap's
    /// own pixels, from the next frame on (the frame that asks has drawn the picture). A bitmap that dies
    /// or changes first is forgotten.
    static void makeTextureOf(const std::shared_ptr<BitmapData>& bitmap, bool smooth);

    /// Pictures whose texels or pixels the store holds, and the bytes of those held.
    struct Held {
        std::size_t pictures = 0;
        std::size_t bytes = 0;
    };
    static Held held();
    /// Lets go of everything made ahead that nothing has taken: the texels and pixels held, work not
    /// started, and (at the stage renderer's next frame) the textures it made ahead and never drew. The
    /// game calls it once its first screens have shown; a picture drawn later is made as it is drawn.
    /// Work under way is not waited for: what it makes is let go of as it ends.
    static void letGoUntaken();
    /// How many times letGoUntaken was called (the renderer's cue).
    static std::uint64_t letGoes();

    /// Waits until every preparation asked for so far has ended (benchmarks and tests).
    static void waitUntilIdle();
    /// Drops every preparation: queued ones never run, one running is waited for, and kept texels go.
    static void reset();
};

} // namespace platform
