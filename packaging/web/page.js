// The page around the game: starts the module on the canvas, keeps the canvas
// at a whole number of device pixels per game pixel, offers full screen, and
// when the game's main returns shows the end (with the exit status in
// body[data-exit-status]) and starts a fresh module on a key or a tap.
'use strict';
(function () {
  var WIDTH = 640;
  var HEIGHT = 480;
  var stage = document.getElementById('stage');
  var canvas = document.getElementById('screen');
  var endedPanel = document.getElementById('ended');
  var report = document.getElementById('report');
  var fullScreenButton = document.getElementById('full-screen');
  var compiled = null;  // the compiled module, kept for every later game

  // Integer device pixels per pixel while the viewport has room for at least
  // one; below that the browser's smooth scaling down.
  function fit() {
    var ratio = window.devicePixelRatio || 1;
    var width = stage.clientWidth;
    var height = stage.clientHeight;
    var whole = Math.min(Math.floor(width * ratio / WIDTH), Math.floor(height * ratio / HEIGHT));
    var scale = whole >= 1 ? whole / ratio : Math.min(width / WIDTH, height / HEIGHT);
    canvas.style.width = WIDTH * scale + 'px';
    canvas.style.height = HEIGHT * scale + 'px';
    canvas.classList.toggle('smooth', whole < 1);
  }

  function toggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(function () {});
    } else if (stage.requestFullscreen) {
      stage.requestFullscreen().catch(function () {});
    }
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
  // from the game), a tap or the button. A press on the full-screen button
  // (its icon is the usual target) only switches full screen.
  function awaitRestart() {
    var waiting = new AbortController();
    function again(event) {
      if (event.type === 'keydown' && (event.repeat || event.altKey || event.ctrlKey || event.metaKey)) return;
      event.preventDefault();
      waiting.abort();
      start();
    }
    window.addEventListener('keydown', again, {signal: waiting.signal});
    stage.addEventListener('pointerdown', function (event) {
      if (!event.target.closest('#full-screen')) again(event);
    }, {signal: waiting.signal});
  }

  function ended(status) {
    canvas.style.cursor = '';
    endedPanel.hidden = false;
    setState('ended', status);
    awaitRestart();
  }

  function failed(what) {
    console.error('UPSWING: ' + what);
    showReport(String(what));
    setState('failed', 1);
  }

  // One compile for the page's whole life; each game gets a new instance.
  function instantiate(imports, receive) {
    if (!compiled) compiled = WebAssembly.compileStreaming(fetch('upswing.wasm'));
    compiled
      .then(function (module) { return WebAssembly.instantiate(module, imports); })
      .then(function (instance) { receive(instance); })
      .catch(failed);
    return {};
  }

  function start() {
    endedPanel.hidden = true;
    report.hidden = true;
    setState('playing');
    var options = Object.assign({
      canvas: canvas,
      instantiateWasm: instantiate,
      ended: ended,
      showReport: showReport,
      toggleFullScreen: toggleFullScreen,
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

  // A file dropped on the page would open in the game's place: the page
  // takes every drop, and does nothing with it.
  ['dragover', 'drop'].forEach(function (type) {
    window.addEventListener(type, function (event) { event.preventDefault(); });
  });
  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', fit);
  if (document.fullscreenEnabled) {
    fullScreenButton.addEventListener('click', toggleFullScreen);
  } else {
    fullScreenButton.hidden = true;
  }
  fit();
  start();
})();
