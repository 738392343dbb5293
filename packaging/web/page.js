// The page around the game: starts the module on the canvas, fits the canvas
// to the screen's safe area (a whole number of device pixels per game pixel
// where that fills the screen well), puts the full-screen button and the
// hints only where they cover no game pixel, keeps the screen awake while a
// game runs, gives a screen reader the screen's words, and when the game's
// main returns shows the end (with the exit status in
// body[data-exit-status]) and starts a fresh module on a key, a tap or its
// button. While the module loads it shows how far it has come; files
// of another build than index.html's (its <script> names the build and the
// module's SHA-256) are not run: the page says so and offers a reload.
'use strict';
(function () {
  var WIDTH = 640;
  var HEIGHT = 480;
  var BUTTON_ROOM = 48;      // the corner button, 40 px, and its 8 px from the edge
  var WELL_FILLED = 0.8;     // of the limiting side: a whole scale below that is too small
  var stage = document.getElementById('stage');
  var canvas = document.getElementById('screen');
  var endedPanel = document.getElementById('ended');
  var againButton = document.getElementById('again');
  var report = document.getElementById('report');
  var cornerButton = document.getElementById('full-screen');
  var hints = document.getElementById('hints');
  var turnHint = document.getElementById('turn-hint');
  var loading = document.getElementById('loading');
  var loadingBar = document.getElementById('loading-bar');
  var loadingCount = document.getElementById('loading-count');
  var misfitPanel = document.getElementById('misfit');
  var build = document.currentScript.dataset;  // build, wasm, wasmSha256, wasmBytes
  var touchScreen = navigator.maxTouchPoints > 0;
  var compiled = null;  // the compiled module, kept for every later game
  var offline = false;  // the offline worker asked for
  var wakeLock = null;  // the screen wake lock, or the promise of one, while a game runs
  var wakeLockRefused = false;  // the browser said no to a visible page

  // The stage's content box: the screen less its safe-area insets.
  function safeArea() {
    var style = getComputedStyle(stage);
    var left = parseFloat(style.paddingLeft) || 0;
    var top = parseFloat(style.paddingTop) || 0;
    return {
      left: left,
      top: top,
      width: stage.clientWidth - left - (parseFloat(style.paddingRight) || 0),
      height: stage.clientHeight - top - (parseFloat(style.paddingBottom) || 0)
    };
  }

  // The picture's size in device pixels: a whole number per game pixel while
  // that fills at least 80 % of the limiting side. Below that, on a screen
  // dense enough (2 device pixels per CSS px or more) that a column one
  // device pixel wider than the next is not seen, it fills that side with
  // nearest-neighbour scaling; with less than a device pixel per game pixel,
  // the browser's smooth scaling down.
  function pictureSize(area, ratio) {
    var exact = Math.min(area.width / WIDTH, area.height / HEIGHT);
    var whole = Math.min(Math.floor(area.width * ratio / WIDTH), Math.floor(area.height * ratio / HEIGHT));
    if (whole >= 1 && (ratio < 2 || whole / ratio >= WELL_FILLED * exact)) {
      return {width: WIDTH * whole, height: HEIGHT * whole, smooth: false};
    }
    var width = Math.floor(WIDTH * exact * ratio);
    var height = Math.floor(HEIGHT * exact * ratio);
    return {width: width, height: height, smooth: width < WIDTH};
  }

  function fit() {
    var ratio = window.devicePixelRatio || 1;
    var area = safeArea();
    var size = pictureSize(area, ratio);
    var width = size.width / ratio;
    var height = size.height / ratio;
    // On whole device pixels, so that no column of the picture is split.
    var left = Math.round((area.left + (area.width - width) / 2) * ratio) / ratio;
    var top = Math.round((area.top + (area.height - height) / 2) * ratio) / ratio;
    canvas.style.width = width + 'px';
    canvas.style.height = height + 'px';
    canvas.style.left = left + 'px';
    canvas.style.top = top + 'px';
    canvas.classList.toggle('smooth', size.smooth);
    var margins = {
      left: left - area.left,
      right: area.left + area.width - (left + width),
      bottom: area.top + area.height - (top + height)
    };
    placeCornerButton(margins);
    placeHints(area, margins, top + height);
  }

  // The corner button stands where a margin holds it whole; where none does,
  // it is not shown (Alt+Enter, and the ended panel's own button, remain).
  function placeCornerButton(margins) {
    var room = margins.right >= BUTTON_ROOM || margins.bottom >= BUTTON_ROOM;
    cornerButton.hidden = !document.fullscreenEnabled || !room ||
                          document.body.dataset.state === 'ended';
  }

  // On a touch screen, a line under the picture (or in the left margin) says
  // that a touch is the Space key, and in portrait that the phone can be
  // turned; shown only where the margin holds them.
  function placeHints(area, margins, pictureBottom) {
    turnHint.hidden = area.height <= area.width;
    hints.hidden = !touchScreen;
    if (hints.hidden) return;
    hints.style.width = Math.max(0, area.width - 2 * BUTTON_ROOM) + 'px';
    if (margins.bottom >= hints.offsetHeight + 16) {
      hints.style.left = area.left + BUTTON_ROOM + 'px';
      hints.style.top = pictureBottom + 8 + 'px';
      return;
    }
    hints.style.width = Math.max(0, margins.left - 16) + 'px';
    if (margins.left >= 120 && hints.offsetHeight <= area.height) {
      hints.style.left = area.left + 8 + 'px';
      hints.style.top = area.top + (area.height - hints.offsetHeight) / 2 + 'px';
    } else {
      hints.hidden = true;
    }
  }

  // A new device-pixel ratio (another monitor, the browser's zoom) at the same
  // CSS size gives no resize: a query on the current ratio hears of it.
  function followPixelRatio() {
    var query = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
    query.addEventListener('change', function changed() {
      query.removeEventListener('change', changed);
      fit();
      followPixelRatio();
    });
  }

  function toggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(function () {});
    } else if (stage.requestFullscreen) {
      stage.requestFullscreen().then(lockLandscape, function () {});
    }
  }

  // A phone in full screen is held sideways where the browser lets a page
  // say so. Leaving full screen lets the lock go by itself (the browser
  // unlocks the orientation as it exits), so nothing here unlocks it.
  function lockLandscape() {
    if (!touchScreen || !screen.orientation || !screen.orientation.lock) return;
    screen.orientation.lock('landscape').catch(function () {});
  }

  // The screen stays on while a game runs on a visible page. The browser
  // lets the lock go when the page is hidden, so it is taken again on return;
  // one granted after the game ended is let go at once.
  function keepAwake() {
    if (!navigator.wakeLock || wakeLock || document.hidden || document.body.dataset.state !== 'playing') return;
    if (!mayKeepAwake()) return;
    var asked = navigator.wakeLock.request('screen').then(function (lock) {
      if (wakeLock !== asked) {
        lock.release().catch(function () {});
        return;
      }
      wakeLock = lock;
      lock.addEventListener('release', function () {
        if (wakeLock === lock) wakeLock = null;
      });
    }, function (error) {
      if (error && error.name === 'NotAllowedError' && !document.hidden) wakeLockRefused = true;
      if (wakeLock === asked) wakeLock = null;
    });
    wakeLock = asked;
  }

  // Whether the page may hold the lock: in a portal's frame only where the
  // portal allows it, and asking where it does not has the browser log a
  // policy violation at every start. A browser that tells nothing of its
  // policy is asked, and its refusal of a visible page stands for the page.
  function mayKeepAwake() {
    var policy = document.permissionsPolicy || document.featurePolicy;
    if (policy && policy.allowsFeature) return policy.allowsFeature('screen-wake-lock');
    return !wakeLockRefused;
  }

  function letSleep() {
    var lock = wakeLock;
    wakeLock = null;
    if (lock && lock.release) lock.release().catch(function () {});
  }

  function showReport(text) {
    report.textContent = text.trim();
    report.hidden = false;
  }

  function setState(state, status) {
    document.body.dataset.state = state;
    if (status === undefined) {
      delete document.body.dataset.exitStatus;
    } else {
      document.body.dataset.exitStatus = String(status);
    }
  }

  // Played again by a fresh key press (not the repeat of a key still held
  // from the game), a tap or the button. Tab and Shift move the focus between
  // the panel's buttons, and Enter or Space on a button is that button's; a
  // press on a button (its icon is the usual target) is the button's alone.
  // A press keeps its default, which gives a portal's frame the focus.
  function awaitRestart() {
    var waiting = new AbortController();
    function again(event) {
      if (event.type === 'keydown') {
        if (event.repeat || event.altKey || event.ctrlKey || event.metaKey) return;
        if (event.key === 'Tab' || event.key === 'Shift') return;
        var onButton = event.target.closest && event.target.closest('button');
        if (onButton && (event.key === 'Enter' || event.key === ' ')) return;
        event.preventDefault();
      }
      start();
    }
    window.addEventListener('keydown', again, {signal: waiting.signal});
    stage.addEventListener('pointerdown', function (event) {
      if (!event.target.closest('button')) again(event);
    }, {signal: waiting.signal});
    return waiting;
  }

  var restart = null;  // the listeners of the ended panel, while it is shown

  function ended(status) {
    canvas.style.cursor = '';
    endedPanel.hidden = false;
    setState('ended', status);
    letSleep();
    fit();
    restart = awaitRestart();
    // Said by a screen reader, and the keyboard's next Tab starts from it.
    againButton.focus();
  }

  function failed(what) {
    loaded();
    if (what instanceof Misfit) {
      misfit(what);
      return;
    }
    console.error('UPSWING: ' + what);
    showReport(String(what));
    setState('failed', 1);
    letSleep();
  }

  // Files of another build than the page's: a reload fetches one whole build.
  function Misfit(why) {
    this.message = why;
  }

  function misfit(why) {
    console.warn('UPSWING: the page\'s files do not match: ' + why.message);
    setState('failed', 1);
    misfitPanel.hidden = false;
    document.getElementById('reload').focus();
    letSleep();
  }

  // How much of the module has arrived, in KB of its size as built (a host
  // that compresses it sends fewer bytes than that; these are its bytes).
  function showProgress(received) {
    var total = Number(build.wasmBytes);
    var kb = function (bytes) { return Math.round(bytes / 1000); };
    loadingBar.setAttribute('aria-valuemax', String(kb(total)));
    loadingBar.setAttribute('aria-valuenow', String(kb(received)));
    loadingBar.firstElementChild.style.width = Math.min(100, 100 * received / total) + '%';
    loadingCount.textContent = kb(received) + ' of ' + kb(total) + ' KB';
  }

  function loaded() {
    loading.hidden = true;
  }

  // The module's bytes, counted as they stream in; `whole` is their SHA-256
  // held against the build's (where the page may hash: a secure context).
  function counted(response) {
    var reader = response.body.getReader();
    var chunks = [];
    var received = 0;
    var done;
    var whole = new Promise(function (resolve) { done = resolve; });
    var body = new ReadableStream({
      pull: function (controller) {
        return reader.read().then(function (step) {
          if (step.done) {
            controller.close();
            done(chunks);
            return;
          }
          chunks.push(step.value);
          received += step.value.length;
          showProgress(received);
          controller.enqueue(step.value);
        });
      },
      cancel: function (reason) { return reader.cancel(reason); }
    });
    return {response: new Response(body, {headers: response.headers}), checked: whole.then(checkModule)};
  }

  function checkModule(chunks) {
    if (!window.crypto || !crypto.subtle) return;
    return new Blob(chunks).arrayBuffer().then(function (bytes) {
      return crypto.subtle.digest('SHA-256', bytes);
    }).then(function (digest) {
      var hex = Array.from(new Uint8Array(digest), function (b) { return (b + 0x100).toString(16).slice(1); }).join('');
      if (hex !== build.wasmSha256) throw new Misfit('upswing.wasm is not of build ' + build.build);
    });
  }

  // The compiled module, streamed where the host names its type; a host that
  // serves it as anything else (octet-stream) gets the bytes compiled whole.
  function compile() {
    showProgress(0);
    return fetch(build.wasm).then(function (response) {
      if (!response.ok) throw new Error('upswing.wasm: HTTP ' + response.status);
      var type = (response.headers.get('content-type') || '').split(';')[0].trim();
      var module = counted(response);
      var compiling = type === 'application/wasm' && WebAssembly.compileStreaming
        ? WebAssembly.compileStreaming(module.response)
        : module.response.arrayBuffer().then(function (bytes) { return WebAssembly.compile(bytes); });
      return Promise.all([compiling, module.checked]);
    }).then(function (both) { return both[0]; });
  }

  // Whether the module takes exactly what the glue (upswing.js) offers it:
  // a glue and a module of two builds differ in what they trade.
  function fits(module, imports) {
    var wanted = WebAssembly.Module.imports(module);
    var offered = Object.keys(imports).reduce(function (n, space) {
      return n + Object.keys(imports[space]).length;
    }, 0);
    return wanted.length === offered && wanted.every(function (item) {
      return imports[item.module] && item.name in imports[item.module];
    });
  }

  // One compile for the page's whole life; each game gets a new instance.
  // The glue reading the instance's exports is where a module of another
  // build shows itself, if the imports let it come that far.
  function instantiate(imports, receive) {
    if (!compiled) compiled = compile();
    compiled
      .then(function (module) {
        if (!fits(module, imports)) throw new Misfit('upswing.js and upswing.wasm are of two builds');
        return WebAssembly.instantiate(module, imports);
      })
      .then(function (instance) {
        try {
          receive(instance);
        } catch (error) {
          if (error instanceof TypeError) throw new Misfit('upswing.js does not know this upswing.wasm: ' + error.message);
          throw error;
        }
      })
      .catch(failed);
    return {};
  }

  // The screen's words, for a screen reader (out of sight): each text row
  // of the game's screen as the module hands it over, the messages (the
  // title's lines, the high score, the retry prompt, the ending) in a live
  // region that announces them as they appear, the status line on the
  // bottom row beside them, read when the reader goes there and never
  // announced (it changes every frame), and a new stage announced once as
  // its status line appears.
  var words = {
    messages: document.getElementById('messages'),
    stageNews: document.getElementById('stage-news'),
    status: document.getElementById('status-line'),
    lines: {}  // text row -> its <p> among the messages
  };
  var STATUS_ROW = 60;

  function showWords(row, text) {
    text = text.replace(/ +/g, ' ').trim();
    if (row === STATUS_ROW) {
      if (text && !words.status.textContent) {
        var stage = /STAGE: (\d+)/.exec(text);
        words.stageNews.textContent = stage ? 'STAGE ' + stage[1] : text;
      }
      if (words.status.textContent !== text) words.status.textContent = text;
      return;
    }
    var line = words.lines[row];
    if (!text) {
      if (line) line.remove();
      delete words.lines[row];
      return;
    }
    if (line) {
      if (line.textContent !== text) line.textContent = text;
      return;
    }
    line = document.createElement('p');
    line.textContent = text;
    line.dataset.row = String(row);
    var after = null;
    for (var r in words.lines) {
      if (Number(r) > row && (!after || Number(r) < Number(after.dataset.row))) after = words.lines[r];
    }
    words.messages.insertBefore(line, after);
    words.lines[row] = line;
  }

  function start() {
    if (restart) restart.abort();
    restart = null;
    endedPanel.hidden = true;
    report.hidden = true;
    setState('playing');
    if (document.activeElement && document.activeElement !== document.body) document.activeElement.blur();
    fit();
    keepAwake();
    var options = Object.assign({
      canvas: canvas,
      instantiateWasm: instantiate,
      ended: ended,
      showReport: showReport,
      onRuntimeInitialized: running,
      toggleFullScreen: toggleFullScreen,
      onText: showWords,
      print: function (text) { console.log(text); },
      // The runtime error report comes as lines ending in \r, around blank ones.
      printErr: function (text) {
        text = text.replace(/\r/g, '');
        if (text) console.error(text);
      },
      onAbort: failed
    }, window.upswingHooks || {});
    createUpswing(options).catch(failed);
  }

  // The game is on the screen: the loading panel goes, and the worker that
  // keeps the site's files comes only now, its copy of them no longer
  // sharing a slow link with the page's own load (on a host that forbids
  // the browser's cache, it fetches them all again).
  function running() {
    loaded();
    workOffline();
  }

  // The site's files, kept by a service worker for play without a network.
  function workOffline() {
    if (offline) return;
    offline = true;
    if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
    // The worker itself is always asked of the host, past the browser's cache.
    navigator.serviceWorker.register('offline.js', {updateViaCache: 'none'}).catch(function () {});
  }

  // A file dropped on the page would open in the game's place: the page
  // takes every drop, and does nothing with it.
  ['dragover', 'drop'].forEach(function (type) {
    window.addEventListener(type, function (event) { event.preventDefault(); });
  });
  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', fit);
  document.addEventListener('visibilitychange', keepAwake);
  followPixelRatio();
  document.querySelectorAll('.full-screen-toggle').forEach(function (button) {
    button.addEventListener('click', toggleFullScreen);
    if (!document.fullscreenEnabled) button.hidden = true;
  });
  document.getElementById('reload').addEventListener('click', function () { location.reload(); });
  againButton.addEventListener('click', function () {
    if (document.body.dataset.state === 'ended') start();
  });
  start();
})();
