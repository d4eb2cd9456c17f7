// Kit-internal hook for tests of the real sound device: renders the mix
// offline through OpenAL Soft's loopback device instead of a sound card.
#pragma once

namespace kit::audio {

// Closes whatever device is open and opens a loopback device rendering
// stereo float frames at the given rate. False when OpenAL lacks loopback.
// Load sounds only after this: buffers of the earlier device are gone.
bool openLoopbackDevice(int rate);
// Mixes the next frames of every sounding voice into out (frames × 2 floats).
void renderLoopback(float* out, int frames);
// Closes the device; the next sound operation opens the default one again.
void closeDevice();
// Whether a device is open (a default or a loopback one).
bool deviceOpen();

}  // namespace kit::audio
