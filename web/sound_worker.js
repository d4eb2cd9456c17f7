// The page's sound worker: makes the sounds of the set the game asks for
// with the same generator as the desktop's files (sound-maker.js), off the
// game's thread, and hands back their samples as the floats the page's
// audio plays. The page gives the samples' memory back once it has copied
// them, for the next sound: new memory is slow to fill, and better filled
// here than on the game's thread. The worker keeps no sound (the page keeps
// the last few it played).
'use strict';

const waiting = [];
const spare = [];  // memory the page gave back, at most kSpare pieces
const kSpare = 4;
let ready = false;

self.Module = {
  onRuntimeInitialized() {
    ready = true;
    for (const request of waiting.splice(0)) answer(request);
  },
};
importScripts('sound-maker.js');

// Room for count floats: the smallest spare piece large enough, or new.
function room(count) {
  let best = -1;
  spare.forEach((buffer, i) => {
    if (buffer.byteLength >= count * 4 && (best < 0 || buffer.byteLength < spare[best].byteLength)) best = i;
  });
  const buffer = best >= 0 ? spare.splice(best, 1)[0] : new ArrayBuffer(count * 4);
  return new Float32Array(buffer, 0, count);
}

function make(name) {
  const bytes = lengthBytesUTF8(name) + 1;
  const namePtr = _malloc(bytes);
  stringToUTF8(name, namePtr, bytes);
  const countPtr = _malloc(4);
  const samplesPtr = _soundgen_make(namePtr, countPtr);
  const count = HEAP32[countPtr >> 2];
  const samples = room(samplesPtr ? count : 0);
  const pcm = HEAP16.subarray(samplesPtr >> 1, (samplesPtr >> 1) + samples.length);
  // As OpenAL reads 16-bit samples.
  for (let i = 0; i < samples.length; i += 1) samples[i] = pcm[i] / 32768;
  _free(samplesPtr);
  _free(countPtr);
  _free(namePtr);
  return samples;
}

function answer({ id, name }) {
  const samples = make(name);
  self.postMessage({ id, name, samples, rate: _soundgen_rate() }, [samples.buffer]);
}

self.onmessage = (event) => {
  if (event.data.reuse) {
    spare.push(event.data.reuse);
    // The largest pieces are the likeliest to fit.
    spare.sort((a, b) => b.byteLength - a.byteLength).splice(kSpare);
  } else if (ready) {
    answer(event.data);
  } else {
    waiting.push(event.data);
  }
};
