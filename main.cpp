// The program's entry: names the application, opens its 320 × 568 window and shows the first picture.
// The exit status is Lib::create's: 0 after a normal close, 1 after an unhandled error in the loop, and
// -1 after a failure before it, which the shell reports as 255 on Linux.
#include "platform/Lib.h"
#include "platform/TestCard.h"

int main() {
    using platform::Lib;
    using platform::WindowFlags;
    Lib::setPackage("Quenbrook", "Main", "com.quenbrook.tessolin", "1.0.0");
    return Lib::create(
        [] {
            auto card = std::make_shared<platform::Sprite>();
            platform::drawTestCard(*card, Lib::stage()->stageWidth(), Lib::stage()->stageHeight());
            Lib::current()->addChild(card);
        },
        320, 568, 60, 0x333333, WindowFlags::ALLOW_SHADERS | WindowFlags::HARDWARE | WindowFlags::VSYNC, "Tessolin");
}
