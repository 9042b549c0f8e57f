// The page around the toy: the canvas element at device pixels, the picture
// the front end hands over, and the browser's events passed to it as they
// come. Everything the toy decides happens in the WebAssembly module.
var undarelPage = (function () {
  var canvas = document.getElementById('undarel');
  var context = canvas.getContext('2d', { alpha: false });
  var measured = [1, 1], picture = null, pictureAt = 0, pictureWidth = 0, pictureHeight = 0;
  var ready = false;

  // Device pixels, not CSS pixels: the toy draws at the display's resolution.
  function size() {
    var box = canvas.getBoundingClientRect(), ratio = window.devicePixelRatio || 1;
    measured = [Math.max(1, Math.round(box.width * ratio)), Math.max(1, Math.round(box.height * ratio))];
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

  function error(text) {
    var box = document.getElementById('error');
    box.lastChild.textContent = text;
    box.style.display = 'block';
  }

  function fullscreenElement() { return document.fullscreenElement || document.webkitFullscreenElement; }

  function toggleFullscreen() {
    var root = document.documentElement;
    if (fullscreenElement()) (document.exitFullscreen || document.webkitExitFullscreen).call(document);
    else if (root.requestFullscreen) root.requestFullscreen().catch(function () {});
    else if (root.webkitRequestFullscreen) root.webkitRequestFullscreen();
  }

  function key(down, e) {
    // Esc cannot end a page: it leaves full screen, as in every web player.
    if (e.keyCode === 27) {
      if (!down && fullscreenElement()) toggleFullscreen();
      return;
    }
    // The toy's keys lose their browser meaning, but not the browser's shortcuts.
    if (ready && Module._WebKey(down, e.keyCode, e.altKey ? 1 : 0) && !e.ctrlKey && !e.metaKey) e.preventDefault();
  }
  window.addEventListener('keydown', function (e) { key(1, e); });
  window.addEventListener('keyup', function (e) { key(0, e); });

  // The mouse and one finger: only the primary pointer pushes the strings.
  var lastTap = null;
  function pointer(kind, e) {
    if (!e.isPrimary || !ready) return;
    var box = canvas.getBoundingClientRect(), ratio = canvas.width / (box.width || 1);
    var x = Math.floor((e.clientX - box.left) * ratio), y = Math.floor((e.clientY - box.top) * ratio);
    x = Math.min(Math.max(x, 0), canvas.width - 1);
    y = Math.min(Math.max(y, 0), canvas.height - 1);
    Module._WebPointer(kind, x, y, e.button < 0 ? 0 : e.button);
  }
  canvas.addEventListener('pointerdown', function (e) {
    if (e.isPrimary) canvas.setPointerCapture(e.pointerId);
    pointer(1, e);
    e.preventDefault();
  });
  canvas.addEventListener('pointermove', function (e) { pointer(0, e); });
  canvas.addEventListener('pointerup', function (e) {
    pointer(2, e);
    // A double tap toggles full screen; a pointer-up may ask for it, a pointer-down of a finger may not.
    if (e.pointerType !== 'touch' || !e.isPrimary) return;
    var now = e.timeStamp;
    if (lastTap && now - lastTap.t < 350 && Math.abs(e.clientX - lastTap.x) < 40 && Math.abs(e.clientY - lastTap.y) < 40) {
      lastTap = null;
      toggleFullscreen();
    } else {
      lastTap = { t: now, x: e.clientX, y: e.clientY };
    }
  });
  canvas.addEventListener('pointercancel', function (e) { pointer(2, e); });
  canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });

  // The help button stands for F1, which phones do not have.
  document.getElementById('help').addEventListener('click', function () {
    if (!ready) return;
    Module._WebKey(1, 112, 0);
    Module._WebKey(0, 112, 0);
  });
  var full = document.getElementById('full');
  if (!(document.fullscreenEnabled || document.webkitFullscreenEnabled)) full.style.display = 'none';
  full.addEventListener('click', toggleFullscreen);

  // A new size restarts the toy, once the size has settled.
  var resizeTimer = 0;
  window.addEventListener('resize', function () {
    clearTimeout(resizeTimer);
    resizeTimer = setTimeout(function () {
      var was = measured.slice(), now = size();
      if (ready && (now[0] !== was[0] || now[1] !== was[1])) Module._WebResized();
    }, 200);
  });
  document.addEventListener('visibilitychange', function () {
    if (ready) Module._WebVisible(document.hidden ? 0 : 1);
  });

  Module.onRuntimeInitialized = function () { ready = true; };
  return { size: size, bind: bind, show: show, error: error };
})();
