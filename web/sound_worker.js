// The page's sound worker: makes the sounds of the set the game asks for
// with the same generator as the desktop's files (sound-maker.js), off the
// game's thread, and hands back their samples. Nothing is kept: the whole
// set would take more than a hundred megabytes.
'use strict';

const waiting = [];
let ready = false;

self.Module = {
  onRuntimeInitialized() {
    ready = true;
    for (const request of waiting.splice(0)) answer(request);
  },
};
importScripts('sound-maker.js');

function make(name) {
  const bytes = lengthBytesUTF8(name) + 1;
  const namePtr = _malloc(bytes);
  stringToUTF8(name, namePtr, bytes);
  const countPtr = _malloc(4);
  const samplesPtr = _soundgen_make(namePtr, countPtr);
  const count = HEAP32[countPtr >> 2];
  const samples = samplesPtr ? HEAP16.slice(samplesPtr >> 1, (samplesPtr >> 1) + count) : new Int16Array(0);
  _free(samplesPtr);
  _free(countPtr);
  _free(namePtr);
  return samples;
}

function answer({ id, name }) {
  const samples = make(name);
  self.postMessage({ id, samples, rate: _soundgen_rate() }, [samples.buffer]);
}

self.onmessage = (event) => {
  if (ready) answer(event.data);
  else waiting.push(event.data);
};
