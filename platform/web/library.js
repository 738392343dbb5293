// The browser's side of the web backend, linked into the module: the canvas,
// the keyboard and the one button (a press anywhere on the canvas, a game
// controller's A), focus and visibility, the game's sleeps as yields to the
// browser, the screen's words, and the end of the game. The page hands the
// module its canvas as Module.canvas, what Alt+Enter does as
// Module.toggleFullScreen and where the words go as Module.onText.
mergeInto(LibraryManager.library, {
  $UPSWING: {
    // KeyboardEvent.code -> USB usage, the numbering the desktop's set-1 table
    // is keyed by.
    usages: (function () {
      var u = {};
      var letters = 'ABCDEFGHIJKLMNOPQRSTUVWXYZ';
      for (var i = 0; i < 26; i++) u['Key' + letters[i]] = 4 + i;
      for (var d = 1; d <= 9; d++) u['Digit' + d] = 29 + d;
      u.Digit0 = 39;
      for (var f = 1; f <= 12; f++) u['F' + f] = 57 + f;
      for (var n = 1; n <= 9; n++) u['Numpad' + n] = 88 + n;
      var named = {
        Enter: 40, Escape: 41, Backspace: 42, Tab: 43, Space: 44, Minus: 45, Equal: 46,
        BracketLeft: 47, BracketRight: 48, Backslash: 49, IntlHash: 50, Semicolon: 51, Quote: 52,
        Backquote: 53, Comma: 54, Period: 55, Slash: 56, CapsLock: 57, PrintScreen: 70,
        ScrollLock: 71, Pause: 72, Insert: 73, Home: 74, PageUp: 75, Delete: 76, End: 77,
        PageDown: 78, ArrowRight: 79, ArrowLeft: 80, ArrowDown: 81, ArrowUp: 82, NumLock: 83,
        NumpadDivide: 84, NumpadMultiply: 85, NumpadSubtract: 86, NumpadAdd: 87,
        NumpadEnter: 88, Numpad0: 98, NumpadDecimal: 99, IntlBackslash: 100, ContextMenu: 101,
        ControlLeft: 224, ShiftLeft: 225, AltLeft: 226, MetaLeft: 227, ControlRight: 228,
        ShiftRight: 229, AltRight: 230, MetaRight: 231
      };
      for (var k in named) u[k] = named[k];
      return u;
    })(),
    canvas: null,
    context: null,
    picture: null,
    listening: null,  // the AbortController of every listener, while the game runs
    drawn: false,        // rows put on the canvas since the last sleep
    input: false,        // an input event since the last sleep
    onInput: null,       // ends an idle sleep
    onShown: null,       // goes on with a sleep the hidden page held
    hiddenMs: 0,         // the page's hidden time since the game began, shown again
    hiddenSince: null,   // performance.now() when the page was hidden, while it is
    IDLE_WAIT_MS: 100,   // an idle sleep's longest wait
    pads: {},            // a controller's index -> its buttons (PAD_BUTTONS) down at the last look
    padsConnected: false,  // a controller may be there: sleeps look at them
    padsReturning: false,  // the focus came back since the last look: it types nothing
    // The browser reads its controllers about every 16 ms: while one is
    // connected an idle sleep looks that often, since a button sends no event.
    PAD_WAIT_MS: 16,
    // The standard mapping's buttons the game knows, with their set-1 codes:
    // A / Cross is Space, Back / Select is Esc.
    PAD_BUTTONS: [[0, 57], [8, 1]],

    // The game's time in ms, performance.now() less the time the page was
    // hidden: to the game a hidden page is time that never passed.
    now: function () {
      var now = performance.now();
      return now - UPSWING.hiddenMs - (UPSWING.hiddenSince === null ? 0 : now - UPSWING.hiddenSince);
    },

    // Hidden, the page is without the focus and its clock stops; shown
    // again, the clock goes on and so does a sleep that was held.
    onVisibility: function () {
      if (document.hidden) {
        if (UPSWING.hiddenSince === null) UPSWING.hiddenSince = performance.now();
        UPSWING.focus(false);
        return;
      }
      if (UPSWING.hiddenSince !== null) UPSWING.hiddenMs += performance.now() - UPSWING.hiddenSince;
      UPSWING.hiddenSince = null;
      if (document.hasFocus()) UPSWING.focus(true);
      var shown = UPSWING.onShown;
      UPSWING.onShown = null;
      if (shown) shown();
    },

    // Any input event the game may see: it ends an idle sleep, and the sleep
    // after it is not idle.
    inputArrived: function () {
      UPSWING.input = true;
      if (UPSWING.onInput) UPSWING.onInput();
    },

    // The character a key event types, 0 for none: what the desktop's text
    // input would deliver (nothing while Ctrl or the system key is down).
    typed: function (event) {
      if (event.isComposing || event.metaKey || (event.ctrlKey && !event.altKey)) return 0;
      var chars = Array.from(event.key);
      return chars.length === 1 ? chars[0].codePointAt(0) : 0;
    },

    // Keys the browser would otherwise act on (scrolling, focus moves) are
    // kept from it; browser shortcuts (Ctrl, the system key, F-keys) are not.
    keepFromBrowser: function (event) {
      return !event.ctrlKey && !event.metaKey && !/^F\d+$/.test(event.code);
    },

    // A key with no usage here (0) holds nothing but still types its
    // character, as on the desktop. What is held (the keyboard, each pointer
    // a hand of its own) the module decides.
    onKeyDown: function (event) {
      var usage = UPSWING.usages[event.code] || 0;
      if (UPSWING.keepFromBrowser(event)) event.preventDefault();
      var full = _web_key_down(usage, UPSWING.typed(event), event.ctrlKey, event.altKey,
                               event.getModifierState('NumLock'), event.repeat);
      if (full && Module['toggleFullScreen']) Module['toggleFullScreen']();
    },

    onKeyUp: function (event) {
      var usage = UPSWING.usages[event.code] || 0;
      if (UPSWING.keepFromBrowser(event)) event.preventDefault();
      if (usage !== 0) _web_key_up(usage);
    },

    // One button anywhere: a press on the canvas is the Space key, and each
    // press types one space, as a click or a controller's button does on the
    // desktop. A touch or a pen's tip is button 0. The left button's press
    // keeps its default, which moves the focus to the page: in a portal's
    // frame that is how the keys come to the game and stop scrolling the
    // portal (nothing here is selectable or draggable); the other buttons'
    // defaults (the middle one's scrolling, pasting) are kept from the
    // browser.
    onPointerDown: function (event) {
      if (UPSWING.onButton(event)) return;
      if (event.pointerType === 'mouse' && event.button !== 0) event.preventDefault();
      if (event.pointerType === 'mouse') {
        UPSWING.onMouseButtons(event);
      } else if (event.button === 0) {
        UPSWING.pressed(event);
      }
    },

    // The last of a mouse's buttons up, a touch or a pen lifted, or any of
    // them cancelled.
    onPointerUp: function (event) {
      event.preventDefault();
      UPSWING.released(event.pointerId);
    },

    // Of a mouse's buttons only the left one counts, whatever the others do.
    // The browser sends pointerdown for the first button down and pointerup
    // for the last one up; a button going down or up while another is held
    // comes as a pointermove naming that button. Buttons pressed elsewhere
    // and dragged in are no press here.
    onMouseButtons: function (event) {
      if (event.pointerType !== 'mouse') return;
      var left = (event.buttons & 1) !== 0;
      if (left && event.button === 0 && !UPSWING.onButton(event)) {
        UPSWING.pressed(event);
      } else if (!left) {
        UPSWING.released(event.pointerId);
      }
    },

    pressed: function (event) {
      try {
        // Its release comes here wherever it happens.
        event.currentTarget.setPointerCapture(event.pointerId);
      } catch (e) {
        // A pointer already gone: its up comes all the same.
      }
      _web_pointer_down(event.pointerId);
    },

    released: function (pointerId) {
      _web_pointer_up(pointerId);
    },

    // Whether the event is aimed at one of the page's own buttons.
    onButton: function (event) {
      return !!(event.target && event.target.closest && event.target.closest('button'));
    },

    // Without the focus every key reads as released and the controllers'
    // holds are set aside; with it back, a button still down holds its key
    // again and one pressed meanwhile holds it too, neither typing anything.
    focus: function (gained) {
      if (gained) UPSWING.padsReturning = true;
      _web_focus(gained ? 1 : 0);
    },

    onFocus: function (event) {
      UPSWING.focus(event.type === 'focus');
    },

    onPadConnected: function () {
      UPSWING.padsConnected = true;
    },

    onPadGone: function (event) {
      var index = event.gamepad && event.gamepad.index;
      if (!(index in UPSWING.pads)) return;
      delete UPSWING.pads[index];
      _web_pad_gone(index);
    },

    // One look at the controllers of the standard mapping: each button that
    // went down or up since the last look, and the controllers gone (a
    // disconnect the event did not tell). True when anything changed; with
    // none connected, sleeps stop looking until one is.
    readPads: function () {
      var found = [];
      try {
        found = navigator.getGamepads ? navigator.getGamepads() : [];
      } catch (e) {
        // A frame the portal does not allow controllers: there are none.
      }
      var typing = UPSWING.padsReturning ? 0 : 1;
      var changed = false;
      var now = {};
      UPSWING.padsReturning = false;
      for (var i = 0; i < found.length; i++) {
        var pad = found[i];
        if (!pad || !pad.connected || pad.mapping !== 'standard') continue;
        var last = UPSWING.pads[pad.index] || [];
        now[pad.index] = UPSWING.PAD_BUTTONS.map(function (button, b) {
          var down = !!(pad.buttons[button[0]] && pad.buttons[button[0]].pressed);
          if (down !== !!last[b]) {
            _web_pad_button(pad.index, button[1], down ? 1 : 0, typing);
            changed = true;
          }
          return down;
        });
      }
      for (var index in UPSWING.pads) {
        if (index in now) continue;
        _web_pad_gone(Number(index));
        changed = true;
      }
      UPSWING.pads = now;
      UPSWING.padsConnected = Object.keys(now).length > 0;
      return changed;
    }
  },

  upswing_listen__deps: ['$UPSWING'],
  upswing_listen: function () {
    var listening = new AbortController();
    var options = {signal: listening.signal};
    var canvas = Module['canvas'];
    UPSWING.listening = listening;
    UPSWING.drawn = false;
    UPSWING.input = false;
    UPSWING.onInput = null;
    UPSWING.onShown = null;
    UPSWING.hiddenMs = 0;
    UPSWING.hiddenSince = document.hidden ? performance.now() : null;
    window.addEventListener('keydown', UPSWING.onKeyDown, options);
    window.addEventListener('keyup', UPSWING.onKeyUp, options);
    window.addEventListener('blur', UPSWING.onFocus, options);
    window.addEventListener('focus', UPSWING.onFocus, options);
    document.addEventListener('visibilitychange', UPSWING.onVisibility, options);
    UPSWING.focus(document.hasFocus() && !document.hidden);
    // Controllers: the page looks at them in its sleeps while one is there.
    UPSWING.pads = {};
    UPSWING.padsConnected = false;
    window.addEventListener('gamepadconnected', UPSWING.onPadConnected, options);
    window.addEventListener('gamepaddisconnected', UPSWING.onPadGone, options);
    // A button already down (from the last game) holds its key, typing nothing.
    UPSWING.padsReturning = true;
    UPSWING.readPads();
    // The one button is the whole stage the canvas stands on, black margins
    // included (a phone's are wide); the page's own buttons stay buttons.
    var stage = canvas && (canvas.parentElement || canvas);
    if (stage) {
      stage.addEventListener('pointerdown', UPSWING.onPointerDown, options);
      stage.addEventListener('pointermove', UPSWING.onMouseButtons, options);
      stage.addEventListener('pointerup', UPSWING.onPointerUp, options);
      stage.addEventListener('pointercancel', UPSWING.onPointerUp, options);
      stage.addEventListener('contextmenu', function (e) { e.preventDefault(); }, options);
      // A touch the page does not claim starts a possible gesture, and while
      // chromium waits to see which, it holds the page's timers back for up
      // to 100 ms: the game would sleep through a quick tap. Claimed, the
      // touch is ours alone (no scrolling, zoom or mouse emulation either).
      stage.addEventListener('touchstart', function (e) {
        if (!UPSWING.onButton(e)) e.preventDefault();
      }, {signal: listening.signal, passive: false});
    }
    // Heard after the handlers above, so the game finds the event's key
    // already in its state when it wakes.
    ['keydown', 'keyup', 'blur', 'focus', 'gamepadconnected', 'gamepaddisconnected'].forEach(function (type) {
      window.addEventListener(type, UPSWING.inputArrived, options);
    });
    document.addEventListener('visibilitychange', UPSWING.inputArrived, options);
    if (stage) {
      ['pointerdown', 'pointermove', 'pointerup', 'pointercancel'].forEach(function (type) {
        stage.addEventListener(type, UPSWING.inputArrived, options);
      });
    }
  },

  upswing_open_canvas__deps: ['$UPSWING'],
  upswing_open_canvas: function () {
    var canvas = Module['canvas'];
    var context = canvas && canvas.getContext('2d', {alpha: false});
    if (!context) return 0;
    canvas.width = 640;
    canvas.height = 480;
    UPSWING.canvas = canvas;
    UPSWING.context = context;
    UPSWING.picture = null;
    return 1;
  },

  upswing_put_rows__deps: ['$UPSWING'],
  upswing_put_rows: function (rgba, first, count) {
    if (!UPSWING.picture) {
      UPSWING.picture = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, 640 * 480 * 4), 640, 480);
    }
    UPSWING.context.putImageData(UPSWING.picture, 0, 0, 0, first, 640, count);
    UPSWING.drawn = true;
    if (Module['onShown']) Module['onShown'](first, count);
  },

  // The page hears each text row whose characters changed, as a string of
  // 80 (printable ASCII, every other cell a space): Module.onText(row, text).
  upswing_put_text: function (row, cells) {
    if (!Module['onText']) return;
    var text = '';
    for (var i = 0; i < 80; i++) {
      var code = HEAPU8[cells + i];
      text += code >= 32 && code < 127 ? String.fromCharCode(code) : ' ';
    }
    Module['onText'](row, text);
  },

  // Seconds since the epoch, as the page's monotonic clock sees it: its
  // origin is the page's own start in wall-clock time, so every load seeds
  // the random source differently, while the readings within one page never
  // go back (performance.now() alone starts at 0 with every load). The time
  // the page spent hidden is not counted.
  upswing_clock_seconds__deps: ['$UPSWING'],
  upswing_clock_seconds: function () {
    return (performance.timeOrigin + UPSWING.now()) / 1000;
  },

  upswing_hide_pointer__deps: ['$UPSWING'],
  upswing_hide_pointer: function () {
    UPSWING.canvas.style.cursor = 'none';
  },

  // A sleep ends on time, not a little after: a timer set for a millisecond
  // less, then messages to self (each one a turn for the page's events)
  // until the moment is due. Timers alone come late by 0.5 ms or so, which
  // the game's 20 ms frames would add up. The wake-up always comes through a
  // message, never straight from the timer: a timer set from a timer's own
  // callback is held to 4 ms or more once they nest, and every sleep would
  // nest in the last.
  //
  // A short sleep (a key poll) with nothing drawn and no input since the
  // last one is idle: the game is only waiting for a key, which can come
  // only with an input event, so the sleep lasts until the next one, or at
  // most IDLE_WAIT_MS, and the page wakes ten times a second instead of 700.
  // Animation frames would not do for that bound: asking for them keeps the
  // browser making frames, which costs a tenth of a core by itself. It is
  // still the same sleep to the game: at least as long, its clock true time.
  //
  // A hidden page gets a timer about once a second, which would have the
  // game crawl on, its ball lost by the time the player is back: a sleep
  // due while the page is hidden waits until it is shown again, and the
  // clock it is due by stops meanwhile, so the game goes on from where it
  // was, nothing missed.
  upswing_sleep__deps: ['$UPSWING'],
  upswing_sleep: function (ms) {
    var idle = ms < 4 && !UPSWING.drawn && !UPSWING.input;
    UPSWING.drawn = false;
    UPSWING.input = false;
    Asyncify.handleSleep(function (wakeUp) {
      var due = UPSWING.now() + ms;
      var channel = new MessageChannel();
      var timer = 0;
      // Short waits take the timer alone: messaging through a whole
      // millisecond would keep a core busy.
      var later = function (left) {
        timer = setTimeout(function () { channel.port2.postMessage(0); }, left >= 4 ? left - 1 : left);
      };
      channel.port1.onmessage = function () {
        if (document.hidden) {
          UPSWING.onShown = function () { later(due - UPSWING.now()); };
          return;
        }
        if (UPSWING.now() < due) {
          channel.port2.postMessage(0);
          return;
        }
        channel.port1.close();
        clearTimeout(timer);
        UPSWING.onInput = null;
        // The game wakes to the controllers as they are; what changed ends
        // the next sleep's idleness, as a key's event would.
        if (UPSWING.padsConnected && UPSWING.readPads()) UPSWING.input = true;
        if (Module['onSlept']) Module['onSlept'](ms);
        wakeUp();
      };
      var wake = function () {
        UPSWING.onInput = null;
        channel.port2.postMessage(0);
      };
      if (idle) {
        UPSWING.onInput = wake;
        timer = setTimeout(wake, UPSWING.padsConnected ? UPSWING.PAD_WAIT_MS : UPSWING.IDLE_WAIT_MS);
        return;
      }
      later(ms);
    });
  },

  upswing_show_report: function (report) {
    if (Module['showReport']) Module['showReport'](UTF8ToString(report));
  },

  upswing_end__deps: ['$UPSWING'],
  upswing_end: function (status) {
    if (UPSWING.listening) UPSWING.listening.abort();
    UPSWING.listening = null;
    if (Module['ended']) Module['ended'](status);
  }
});
