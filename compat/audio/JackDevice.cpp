#include "compat/audio/AudioDevice.h"

namespace compat::audio {

#ifndef ZEMRA_HAVE_JACK
std::unique_ptr<Device> OpenJackDevice() { return nullptr; }
#endif

}  // namespace compat::audio
