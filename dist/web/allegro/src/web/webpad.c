/*         ______   ___    ___
 *        /\  _  \ /\_ \  /\_ \
 *        \ \ \L\ \\//\ \ \//\ \      __     __   _ __   ___
 *         \ \  __ \ \ \ \  \ \ \   /'__`\ /'_ `\/\`'__\/ __`\
 *          \ \ \/\ \ \_\ \_ \_\ \_/\  __//\ \L\ \ \ \//\ \L\ \
 *           \ \_\ \_\/\____\/\____\ \____\ \____ \ \_\\ \____/
 *            \/_/\/_/\/____/\/____/\/____/\/___L\ \/_/ \/___/
 *                                           /\____/
 *                                           \_/__/
 *
 *      Web gamepads, a part of the keyboard driver: the page's gamepads
 *      press keys in the keyboard's set of held keys, as the on-screen
 *      controls do, each pad a holder of its own. The program says what
 *      they press, and may change it with what it shows (web.padKeys): a
 *      button's press taps a key, once however long it is held; the pad's
 *      vertical direction (the d-pad, or the first stick pushed more than
 *      half way) holds a key while it is held, each pad its own by the
 *      order the pads came in. A pad without the standard layout works
 *      through its first two axes and its buttons in their order. The pads
 *      are read once an animation frame, and only while one is connected.
 *
 *      See readme.txt for copyright information.
 */


#include <emscripten.h>

#include "allegro.h"
#include "allegro/internal/aintern.h"
#include "allegro/platform/aintweb.h"

#ifndef ALLEGRO_WEB
   #error something is wrong with the makefile
#endif


/* How far a stick is pushed, of its whole way, to count as a direction. */
#define PAD_PUSHED   0.5


/* web_pad_start:
 *  Keeps the pads found in the order they came (web.pads), each with its
 *  index among the browser's, its place (which gives its bit among the
 *  keys' holders and its paddle), its buttons as last read and the key
 *  its direction holds; a pad that comes takes the first place free, with
 *  its buttons as they are (one held as it comes is no press), and one
 *  that goes lets go of its key. web.padRead reads a pad against its last
 *  reading: a button newly pressed taps its key, the direction holds its
 *  key (web.padHold lets go of the one it held before). web.padFrame reads
 *  every pad and asks for the next frame while one is there.
 */
EM_JS(void, web_pad_start, (double pushed), {
   var web = Module.allegro;
   web.pads = web.pads || [];
   web.padKey = function(pad, code, pressed) {
      var scancode = web.keyCodes[code], by = web.KEY_BY_PAD << pad.slot;
      if (!scancode)
         return;
      if (!pressed)
         return web.keyRelease(scancode, by);
      if (web.onInput)
         web.onInput();
      web.keyPress(scancode, by, web.keyAscii(code), false);
   };
   web.padHold = function(pad, code) {
      if (code === pad.held)
         return;
      web.padKey(pad, pad.held, false);
      web.padKey(pad, code, true);
      pad.held = code;
   };
   web.padRead = function(pad, gamepad) {
      var keys = web.padKeys || {};
      var b = gamepad.buttons, y = gamepad.axes[1] || 0;
      var d_pad = gamepad.mapping === 'standard';
      var up = y < -pushed || (d_pad && b[12] && b[12].pressed);
      var down = y > pushed || (d_pad && b[13] && b[13].pressed);
      for (var i = 0; i < b.length; i++) {
         if (b[i].pressed && !pad.pressed[i] && keys[i]) {
            web.padKey(pad, keys[i], true);
            web.padKey(pad, keys[i], false);
         }
         pad.pressed[i] = b[i].pressed;
      }
      web.padHold(pad, (up != down && (keys[up ? 'up' : 'down'] || [])[pad.slot]) || "");
   };
   web.padFrame = function() {
      var found = navigator.getGamepads();
      web.padLoop = 0;
      web.pads.forEach(function(pad) {
         if (pad && found[pad.index])
            web.padRead(pad, found[pad.index]);
      });
      web.padWake();
   };
   web.padWake = function() {
      if (!web.padLoop && web.keysOn && web.pads.some(Boolean))
         web.padLoop = requestAnimationFrame(web.padFrame);
   };
   web.padCome = function(gamepad) {
      var slot = 0;
      if (web.pads.some(function(pad) { return pad && pad.index === gamepad.index; }))
         return;
      while (web.pads[slot])
         slot++;
      web.pads[slot] = { index: gamepad.index, slot: slot, held: "",
                         pressed: [].map.call(gamepad.buttons, function(b) { return b.pressed; }) };
      web.padWake();
   };
   web.padGo = function(gamepad) {
      web.pads.forEach(function(pad, slot) {
         if (pad && pad.index === gamepad.index) {
            web.padHold(pad, "");
            web.pads[slot] = null;
         }
      });
   };
   if (!web.padListening) {
      window.addEventListener('gamepadconnected', function(e) { web.padCome(e.gamepad); });
      window.addEventListener('gamepaddisconnected', function(e) { web.padGo(e.gamepad); });
      web.padListening = true;
   }
   web.padWake();
});



/* web_pad_stop:
 *  Stops reading the pads and forgets the keys they hold, which the
 *  keyboard then lets go of as it stops.
 */
EM_JS(void, web_pad_stop, (void), {
   var web = Module.allegro;
   cancelAnimationFrame(web.padLoop);
   web.padLoop = 0;
   web.pads.forEach(function(pad) {
      if (pad)
         pad.held = "";
   });
});



/* _web_pad_start:
 *  Has the page's gamepads press keys, once the keyboard's held keys are
 *  kept and the keys listened to.
 */
void _web_pad_start(void)
{
   web_pad_start(PAD_PUSHED);
}



/* _web_pad_stop:
 *  Stops the gamepads, as the keyboard stops.
 */
void _web_pad_stop(void)
{
   web_pad_stop();
}
