#pragma once
// The desktop audio backend on OpenAL Soft: a pool of sources, one buffer per clip.
// With no audio device the game runs silent after one warning.
#include <memory>

#include "platform/audio/audio.h"

namespace tb::desktop {

std::unique_ptr<audio::Backend> make_openal_backend();  // install with audio::set_backend()
void pause_openal_output(bool paused);  // holds every voice where it is (the game is paused), or lets go

}  // namespace tb::desktop
