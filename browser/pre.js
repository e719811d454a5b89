// Runs inside throwback.js before the game starts.
// - The command line comes from the page's address: each query parameter is an option, so
//   index.html?autoplay&levels=1 runs `throwback --autoplay --levels 1`.
// - Progress lives in /save, an IndexedDB-backed folder: loaded before main, written back soon
//   after the game replaces its file, and when the page is hidden. Module.saveProgress() writes
//   it now and resolves once it is stored.
// - When the game ends (Quit, or the bot is done) the page says so, and the console gets
//   "throwback: exit STATUS".
// - Module.nextFrame() is what every frame of the game waits on; Module.frameStats() reports the
//   CPU time of the frames so far (from the resume to the next wait, in milliseconds).
var SAVE_DIR = '/save';

Module['arguments'] = ['--content', '/content', '--data-dir', SAVE_DIR];
new URLSearchParams(location.search).forEach(function (value, key) {
  Module['arguments'].push('--' + key);
  if (value !== '') Module['arguments'].push(value);
});

Module['preRun'] = [].concat(Module['preRun'] || [], function () {
  FS.mkdir(SAVE_DIR);
  FS.mount(IDBFS, {}, SAVE_DIR);
  addRunDependency('saved progress');
  FS.syncfs(true, function (e) {
    if (e) err('stored progress could not be read: ' + e);
    removeRunDependency('saved progress');
  });
});

var tbSaving = Promise.resolve(true);
var tbSavedStamp = 0;
Module['saveProgress'] = function () {
  // One write at a time; a later call waits for the earlier one.
  tbSaving = tbSaving.then(function () {
    return new Promise(function (resolve) {
      FS.syncfs(false, function (e) {
        if (e) err('progress could not be stored: ' + e);
        resolve(!e);
      });
    });
  });
  return tbSaving;
};
function tbNewestChange() {
  var newest = 0;
  FS.readdir(SAVE_DIR).forEach(function (name) {
    if (name !== '.' && name !== '..') newest = Math.max(newest, FS.stat(SAVE_DIR + '/' + name).mtime.getTime());
  });
  return newest;
}
setInterval(function () {
  if (!Module['calledRun']) return;
  var newest = tbNewestChange();
  if (newest > tbSavedStamp) {
    tbSavedStamp = newest;
    Module['saveProgress']();
  }
}, 500);
document.addEventListener('visibilitychange', function () {
  if (document.visibilityState === 'hidden' && Module['calledRun']) Module['saveProgress']();
});

// main waits for frames (asyncify), and this toolchain's own start does not see it return after
// a wait: start it here instead, and exit with what it returns once its last frame has run.
Module['noInitialRun'] = true;
Module['postRun'] = [].concat(Module['postRun'] || [], function () {
  var args = [thisProgram].concat(Module['arguments']);
  var argv = _malloc(4 * (args.length + 1));
  args.forEach(function (arg, i) { HEAP32[(argv >> 2) + i] = allocateUTF8(arg); });
  HEAP32[(argv >> 2) + args.length] = 0;
  Promise.resolve(ccall('main', 'number', ['number', 'number'], [args.length, argv], { async: true }))
    .then(function (status) {
      try {
        exit(status);
      } catch (e) {
        if (!(e instanceof ExitStatus)) throw e;  // how exit leaves the program
      }
    });
});

Module['onExit'] = function (status) {
  out('throwback: exit ' + status);
  Module['saveProgress']();
  if (Module['ended']) Module['ended'](status);
};

var tbFrameMs = [];
var tbResumed = 0;
Module['nextFrame'] = function () {
  if (tbResumed) tbFrameMs.push(performance.now() - tbResumed);
  return new Promise(function (resolve) {
    requestAnimationFrame(function () {
      tbResumed = performance.now();
      resolve();
    });
  });
};
Module['frameStats'] = function () {
  var sorted = tbFrameMs.slice().sort(function (a, b) { return a - b; });
  var at = function (q) { return sorted.length ? sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))] : 0; };
  var sum = sorted.reduce(function (a, b) { return a + b; }, 0);
  return { frames: sorted.length, mean: sorted.length ? sum / sorted.length : 0, median: at(0.5), p95: at(0.95) };
};
