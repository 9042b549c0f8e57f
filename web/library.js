// The animation loop's callback runs as the timers' do, through the runtime's
// callUserCallback, so that a fault in a frame reaches the page's error box
// (Module.quit) instead of escaping as an uncaught exception.
mergeInto(LibraryManager.library, {
  emscripten_request_animation_frame_loop__deps: ['$callUserCallback'],
  emscripten_request_animation_frame_loop: function (cb, userData) {
    function tick(timeStamp) {
      var again = 0;
      callUserCallback(function () { again = {{{ makeDynCall('idi', 'cb') }}}(timeStamp, userData); });
      if (again && !ABORT) requestAnimationFrame(tick);
    }
    return requestAnimationFrame(tick);
  },
});
