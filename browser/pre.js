// Runs inside throwback.js before the game starts.
// - The command line comes from the page's address: each query parameter is an option, so
//   index.html?autoplay&levels=1 runs `throwback --autoplay --levels 1`.
// - Progress lives in /save, a folder kept in IndexedDB: loaded before main; the game's fsync of
//   its file writes the folder back and waits until it is stored (asyncify), as on a disk.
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
