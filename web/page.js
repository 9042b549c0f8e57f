// The page around the toy: the canvas element, the picture the front end
// hands over, the browser's events passed to it as they come, the controls
// that stand for the keys on a touch screen, and the error box. Everything the
// toy decides happens in the WebAssembly module.
var undarelPage = (function () {
  var canvas = document.getElementById('undarel');
  var context = canvas.getContext('2d', { alpha: false });
  var query = new URLSearchParams(location.search);
  var measured = [1, 1], picture = null, pictureAt = 0, pictureWidth = 0, pictureHeight = 0;
  var ready = false, stopped = false, outOfMemoryAt = 0;

  // One canvas pixel per CSS pixel by default, the browser enlarging the
  // picture to the screen: strings, brush, intro and help keep the size they
  // have on a 96 DPI desktop, and a frame costs the same on every screen.
  // ?pixels=device draws at the display's own resolution.
  var devicePixels = query.get('pixels') === 'device';
  // The intro's picture (the logo, the address under it, the information
  // line at the bottom) needs this much room. On a smaller page the toy draws
  // the intro on a larger screen of the page's shape and the browser shows it
  // scaled down to the page; play begins at the page's own scale.
  var INTRO_WIDTH = 672, INTRO_HEIGHT = 368;
  var introOver = false, introEnlarged = false;
  function size() {
    var box = canvas.getBoundingClientRect(), ratio = devicePixels ? window.devicePixelRatio || 1 : 1;
    var width = Math.max(1, Math.round(box.width * ratio)), height = Math.max(1, Math.round(box.height * ratio));
    var enlarge = introOver ? 1 : Math.max(1, INTRO_WIDTH / width, INTRO_HEIGHT / height);
    introEnlarged = enlarge > 1;
    measured = [Math.ceil(width * enlarge), Math.ceil(height * enlarge)];
    return measured;
  }

  function bind(at, width, height) {
    pictureAt = at;
    pictureWidth = width;
    pictureHeight = height;
    picture = null;
    canvas.width = measured[0];
    canvas.height = measured[1];
  }

  // The picture is a view of the module's memory; it is made again only when
  // the memory has grown (which replaces the buffer) or the buffer was bound anew.
  function show(left, top, x, y, width, height) {
    if (!picture || picture.data.buffer !== HEAPU8.buffer)
      picture = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pictureAt, pictureWidth * pictureHeight * 4),
                              pictureWidth, pictureHeight);
    context.putImageData(picture, left, top, x, y, width, height);
  }

  // ---- the error box: what happened, and what to do

  function showError(title, text, advice, reload) {
    var box = document.getElementById('error');
    box.children[0].textContent = title;
    box.children[1].textContent = text;
    box.children[2].textContent = advice;
    box.children[3].hidden = !reload;
    box.style.display = 'block';
  }
  document.getElementById('reload').addEventListener('click', function () { location.reload(); });

  // The toy's own run-time error, with its own title and text. Out of memory
  // comes of a page too large for the memory the browser grants: a smaller
  // window starts it again.
  function error(text) {
    stopped = true;
    var outOfMemory = text === 'Out of memory';
    if (outOfMemory) outOfMemoryAt = measured[0] * measured[1];
    showError('Process Runtime Error', text, outOfMemory ?
      'The window is too large for the memory this browser gives the page. Make the window smaller and the toy ' +
      'starts again, or reload the page.' : 'Reload the page to start the toy again.', true);
  }

  function cannotStart(text, reload) {
    stopped = true;
    showError('Undarel cannot start', text, '', reload);
  }

  // An error the module did not report itself (a fault in a frame, an abort):
  // the loop is stopped and the page says so, instead of an uncaught exception.
  function failed(thrown) {
    if (stopped) return;
    stopped = true;
    ABORT = true;
    var what = thrown && thrown.message ? thrown.message : String(thrown);
    showError('Undarel stopped', 'The toy stopped because of an internal error (' + what + ').',
              'Reload the page to start it again.', true);
  }

  // Calls into the module from the page's events.
  function call(f) {
    if (!ready || stopped) return 0;
    try {
      return f.apply(null, Array.prototype.slice.call(arguments, 1));
    } catch (e) {
      failed(e);
      return 0;
    }
  }

  // ---- starting the module, or saying why it cannot start

  // The smallest module with one SIMD instruction (i32.const 0, i8x16.splat).
  var SIMD_PROBE = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0,
                                   10, 8, 1, 6, 0, 65, 0, 253, 15, 11]);
  var missing = typeof WebAssembly !== 'object' ? 'wasm' : !WebAssembly.validate(SIMD_PROBE) ? 'simd' : '';
  // Without WebAssembly the loader below would fail at its first line; a
  // stand-in lets it run to its end, waiting for a module that never comes.
  if (missing === 'wasm') window.WebAssembly = { RuntimeError: Error };

  Module.instantiateWasm = function (imports, receive) {
    if (missing === 'wasm') {
      cannotStart('This browser cannot run WebAssembly, which the toy is made of. Open the page in a current ' +
                  'Chrome, Edge, Firefox or Safari, or turn WebAssembly on in the browser\'s settings if it was turned off.');
      return {};
    }
    if (missing === 'simd') {
      cannotStart('This browser runs WebAssembly but not its SIMD instructions, which the toy draws with. Update ' +
                  'the browser (Chrome or Edge 91, Firefox 89, Safari 16.4 or later) or open the page in another one.');
      return {};
    }
    var started = function (result) {
      try {
        receive(result.instance, result.module);
      } catch (e) {
        failed(e);
      }
    };
    var refused = function (e) {
      cannotStart('The browser refused to start the toy\'s WebAssembly (' + (e && e.message ? e.message : e) + '). ' +
                  'Reload the page; if this comes again, update the browser or open the page in another one.', true);
    };
    // The page is one file: the module's bytes are the data address the runtime holds.
    try {
      WebAssembly.instantiate(tryParseAsDataURI(wasmBinaryFile), imports).then(started, refused);
    } catch (e) {
      refused(e);
    }
    return {};
  };
  // The runtime's exit and its faults come here instead of being thrown on.
  Module.quit = function (status, thrown) {
    if (!(thrown instanceof ExitStatus)) failed(thrown);
  };
  Module.onAbort = function (what) { failed(new Error('abort' + (what ? ': ' + what : ''))); };
  Module.printErr = function () {};

  // ---- keys, pointer, controls

  function fullscreenElement() { return document.fullscreenElement || document.webkitFullscreenElement; }

  function toggleFullscreen() {
    var root = document.documentElement;
    if (fullscreenElement()) (document.exitFullscreen || document.webkitExitFullscreen).call(document);
    else if (root.requestFullscreen) root.requestFullscreen().catch(function () {});
    else if (root.webkitRequestFullscreen) root.webkitRequestFullscreen();
  }

  // The size and force buttons show the choice of the last released key.
  var choices = {};
  Array.prototype.forEach.call(document.querySelectorAll('#panel [data-key]'), function (b) {
    choices[b.dataset.key] = b;
  });
  function released(keyCode) {
    var b = choices[keyCode];
    if (!b || !b.dataset.group) return;
    Array.prototype.forEach.call(document.querySelectorAll('[data-group="' + b.dataset.group + '"]'), function (o) {
      o.setAttribute('aria-pressed', o === b ? 'true' : 'false');
    });
  }

  // Esc cannot end a page: it closes the panel of the colours and brush when
  // it is open (the sheet closes itself), else it leaves full screen, as in
  // every web player.
  var escapeClosed = false;
  function escape(down) {
    if (down) {
      escapeClosed = !panel.hidden;
      if (escapeClosed) {
        if (panel.contains(document.activeElement)) menu.focus();
        openPanel(false);
      }
    } else if (!escapeClosed && fullscreenElement()) {
      toggleFullscreen();
    }
  }

  function key(down, e) {
    if (e.keyCode === 27) {
      escape(down);
      return;
    }
    // Keys typed on the page's buttons are the buttons' (Enter and Space press them).
    if (e.target && e.target.tagName === 'BUTTON' && (e.keyCode === 13 || e.keyCode === 32)) return;
    hideHint();
    // The toy's keys lose their browser meaning, but not the browser's shortcuts.
    if (call(Module._WebKey, down, e.keyCode, e.altKey ? 1 : 0) && !e.ctrlKey && !e.metaKey) e.preventDefault();
    if (!down && !e.altKey) released(e.keyCode);
  }
  window.addEventListener('keydown', function (e) { key(1, e); });
  window.addEventListener('keyup', function (e) { key(0, e); });

  // A button stands for its key: pressed and released through the core's key
  // path when the button is (a click comes on release).
  function press(keyCode) {
    call(Module._WebKey, 1, keyCode, 0);
    call(Module._WebKey, 0, keyCode, 0);
    released(keyCode);
  }
  var panel = document.getElementById('panel'), menu = document.getElementById('menu');
  function openPanel(open) {
    panel.hidden = !open;
    menu.setAttribute('aria-expanded', open ? 'true' : 'false');
  }
  menu.addEventListener('click', function () { openPanel(panel.hidden); });
  // A button pressed by a pointer keeps no focus, so that Enter and Space go on
  // reaching the toy; reached by Tab, a button takes them.
  document.addEventListener('click', function (e) {
    if (e.detail > 0 && e.target.closest && e.target.closest('button')) e.target.closest('button').blur();
  }, true);
  panel.addEventListener('click', function (e) {
    var b = e.target.closest('[data-key]');
    if (b) press(Number(b.dataset.key));
  });

  // On a touch screen the help is a sheet of the touch controls; with a mouse
  // and keys the button stands for F1 and the toy's own panel.
  var sheet = document.getElementById('sheet'), help = document.getElementById('help');
  // A finger's click says so; a click from the keyboard (or of a browser that
  // does not tell) goes by the screen's main pointer.
  function byTouch(e) {
    return e.pointerType ? e.pointerType !== 'mouse' : matchMedia('(pointer: coarse)').matches;
  }
  help.addEventListener('click', function (e) {
    if (byTouch(e)) {
      openSheet();
    } else {
      press(112);
    }
  });
  // While the sheet is open the rest of the page is out of reach (Tab stays
  // in the sheet); closed, it hands the keys back to the toy at once.
  var behind = [canvas, document.getElementById('bar'), panel];
  function openSheet() {
    sheet.hidden = false;
    behind.forEach(function (e) { e.inert = true; });
    document.getElementById('close').focus();
  }
  function closeSheet() {
    sheet.hidden = true;
    behind.forEach(function (e) { e.inert = false; });
    if (document.activeElement && document.activeElement !== document.body) document.activeElement.blur();
  }
  document.getElementById('close').addEventListener('click', closeSheet);
  sheet.addEventListener('keydown', function (e) {
    if (e.keyCode === 27) {
      closeSheet();
      escapeClosed = true;  // its release leaves full screen alone
    }
    if (e.keyCode === 9) {
      var inside = sheet.querySelectorAll('button, [href], [tabindex]:not([tabindex="-1"])');
      var first = inside[0], last = inside[inside.length - 1];
      if (e.shiftKey ? document.activeElement === first || !sheet.contains(document.activeElement)
                     : document.activeElement === last) {
        (e.shiftKey ? last : first).focus();
        e.preventDefault();
      }
    }
    e.stopPropagation();
  });
  sheet.addEventListener('keyup', function (e) { e.stopPropagation(); });

  var full = document.getElementById('full');
  if (!(document.fullscreenEnabled || document.webkitFullscreenEnabled)) full.style.display = 'none';
  full.addEventListener('click', toggleFullscreen);

  // The mouse is one brush, and every finger or pen on the canvas one more of
  // its own (the module keeps them in the order they land).
  function pointer(kind, e) {
    var box = canvas.getBoundingClientRect(), ratio = canvas.width / (box.width || 1);
    var x = Math.floor((e.clientX - box.left) * ratio), y = Math.floor((e.clientY - box.top) * ratio);
    x = Math.min(Math.max(x, 0), canvas.width - 1);
    y = Math.min(Math.max(y, 0), canvas.height - 1);
    if (e.pointerType === 'touch' || e.pointerType === 'pen') call(Module._WebTouch, kind, e.pointerId, x, y);
    else if (e.isPrimary) call(Module._WebPointer, kind, x, y, e.button < 0 ? 0 : e.button);
  }
  canvas.addEventListener('pointerdown', function (e) {
    canvas.setPointerCapture(e.pointerId);
    hideHint();
    openPanel(false);
    pointer(1, e);
    e.preventDefault();
  });
  canvas.addEventListener('pointermove', function (e) { pointer(0, e); });
  canvas.addEventListener('pointerup', function (e) {
    pointer(2, e);
  });
  canvas.addEventListener('pointercancel', function (e) { pointer(2, e); });
  canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });
  // Quick taps are play: a double click or tap on the strings means nothing.
  canvas.addEventListener('dblclick', function (e) { e.preventDefault(); });

  // ---- the hint after the intro: once, until the first press or a few seconds

  var hint = document.getElementById('hint'), hintTimer = 0, hinted = query.has('auto');
  // The intro has just ended: a scaled-down intro gives way to the page's own
  // scale (the toy starts again before its first frame).
  function playing() {
    introOver = true;
    if (introEnlarged) {
      size();
      call(Module._WebResized);
    }
    if (hinted) return;
    hinted = true;
    hint.classList.add('shown');
    hintTimer = setTimeout(hideHint, 4000);
  }
  function hideHint() {
    hinted = true;
    clearTimeout(hintTimer);
    hint.classList.remove('shown');
  }

  // ---- size and visibility

  // A new size restarts the toy, once the size has settled. After running out
  // of memory, a smaller page starts the whole page again.
  var resizeTimer = 0;
  window.addEventListener('resize', function () {
    clearTimeout(resizeTimer);
    resizeTimer = setTimeout(function () {
      var was = measured.slice(), now = size();
      if (outOfMemoryAt && now[0] * now[1] < outOfMemoryAt) location.reload();
      else if (now[0] !== was[0] || now[1] !== was[1]) call(Module._WebResized);
    }, 200);
  });
  document.addEventListener('visibilitychange', function () { call(Module._WebVisible, document.hidden ? 0 : 1); });

  // Served over http(s) the page is an app that installs and works offline;
  // opened from disk it is one file and asks for nothing beside it.
  function link(rel, href) {
    var l = document.createElement('link');
    l.rel = rel;
    l.href = href;
    document.head.appendChild(l);
  }
  if (/^https?:$/.test(location.protocol)) {
    link('manifest', 'manifest.webmanifest');
    link('apple-touch-icon', 'icon-192.png');
    if ('serviceWorker' in navigator) window.addEventListener('load', startWorker);
  }

  // The service worker answers from the network first and says when it has
  // fetched a page other than the one it kept, or when a new worker takes
  // over: a page open then (an installed app above all, which has no reload
  // button) says so in one line.
  function updated() {
    document.getElementById('update').hidden = false;
  }
  document.getElementById('update-reload').addEventListener('click', function () { location.reload(); });
  function startWorker() {
    var workers = navigator.serviceWorker, hadController = !!workers.controller;
    workers.addEventListener('message', function (e) {
      if (e.data === 'updated') updated();
    });
    workers.startMessages();
    workers.addEventListener('controllerchange', function () {
      if (hadController) updated();
      hadController = true;
    });
    workers.register('sw.js', { updateViaCache: 'none' }).then(function (registration) {
      // An app left open looks for a new version whenever it is shown again.
      document.addEventListener('visibilitychange', function () {
        if (document.hidden) return;
        registration.update().catch(function () {});
        if (workers.controller) workers.controller.postMessage('check');
      });
    }).catch(function () {});
  }

  Module.onRuntimeInitialized = function () { ready = true; };
  return { size: size, bind: bind, show: show, error: error, playing: playing };
})();
