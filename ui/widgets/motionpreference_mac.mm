// The macOS source of the reduced-motion preference.

#import <AppKit/AppKit.h>

namespace vt {

bool macReduceMotion()
{
    return NSWorkspace.sharedWorkspace.accessibilityDisplayShouldReduceMotion;
}

} // namespace vt
