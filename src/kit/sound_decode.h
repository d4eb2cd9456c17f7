// Decoding a sound file whole, beneath ofSoundPlayer. Not for game code.
#pragma once

#include <string>

#include "kit/audio_device.h"

namespace kit::audio {

// Reads the whole file as 16-bit frames. False when it is missing, not a
// sound file, empty, or has more channels than a voice can play.
bool decodeSoundFile(const std::string& file, Pcm& pcm);

// Whether the file's decoding may wait for its first play, because it cannot
// fail: in the browser, the sound set's files, which are made, not read.
bool decodeAtFirstPlay(const std::string& file);

// The first frame need not wait for sounds being made. From holdPlays()
// until releaseHeldPlays(), a play() of a file that waits for its first play
// only marks its player as playing; releaseHeldPlays() then makes those files
// and starts them, with their players' volume, loop and speed as they are by
// then. The browser holds them from its window's opening until its first
// frame is on the page.
void holdPlays();
void releaseHeldPlays();

// Whether files that wait for their first play are made off the game's
// thread (the browser's sound worker). A player then asks for its file at
// its first play and counts as playing until soundMade hands it over; the
// sound starts then, as late as it comes.
bool madeElsewhere();
// Asks for the file; soundMade answers with the same ticket, in a later frame.
void askForSound(const std::string& file, int ticket);
// The file asked for with the ticket has arrived, as a buffer made for it; 0
// when it could not be made, and the players waiting for it then play
// nothing. A buffer no player waits for any more is destroyed.
void soundMade(int ticket, BufferId buffer);

// The browser build makes the sound set's files instead of reading them:
// whether the set has a file of this name (under "sounds/"), and the file.
bool soundSetHas(const std::string& name);
bool synthesizeSound(const std::string& name, Pcm& pcm);

}  // namespace kit::audio
