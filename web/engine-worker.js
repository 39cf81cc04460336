// The engine's worker: loads the WebAssembly engine and passes UCI lines
// between it and the page, one message a line each way. A page that is
// cross-origin isolated gets the engine with threads; any other, the one
// that runs in this worker's thread alone.
'use strict';

const threads = self.crossOriginIsolated === true;
// Absolute, since the engine's threads resolve it from their own scripts.
const dir = new URL(threads ? 'threads/' : 'single/', self.location).href;
const waiting = [];  // lines sent before the engine had started
let started = false;

function feed(line) {
  self.Module.ccall('quelmar_input', null, ['string'], [line + '\n']);
}

self.Module = {
  locateFile: (name) => dir + name,
  mainScriptUrlOrBlob: dir + 'quelmar.js',
  print: (line) => self.postMessage(line),
  printErr: (line) => console.warn(line),
  onRuntimeInitialized: () => {
    started = true;
    waiting.splice(0).forEach(feed);
  },
};

self.onmessage = (event) => {
  if (started) feed(event.data);
  else waiting.push(event.data);
};

importScripts(dir + 'quelmar.js');
