#pragma once

#include <cstdint>

namespace Steinberg {
namespace Linux {
class IRunLoop;
} // namespace Linux
} // namespace Steinberg

// What IGraphicsX11::OpenEditorView takes as its parent: the host's window and the run loop
// that is to carry the editor's timer and X events (null when the host offers none).
struct X11EmbedParent {
    uint32_t window = 0;
    Steinberg::Linux::IRunLoop* runLoop = nullptr;
};
