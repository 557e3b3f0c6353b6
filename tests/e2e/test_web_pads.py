"""The web page played by two gamepads alone, in headless Chromium: stand-in pads of the
standard layout (navigator.getGamepads replaced before the page's scripts, each pad's
coming announced by its event). X and Y step their title rows once a press, however long
held; A starts the match and serves; each pad moves its own paddle, both at once; a pad
that goes while its d-pad is held lets go of its key within two frames; Start opens the
pause box, B resumes, A leaves it for the title; Back on the title ends the game.

The zip is dist/web/build.sh's, named by TABRIVET_WEB_ZIP.
"""
import time
import unittest

import harness
from test_web import CENTRE, PageRun, needs

STAND_INS = r"""
window.__pads = [0, 1].map(function(i) {
  var buttons = [];
  for (var b = 0; b < 17; b++) buttons.push({ pressed: false, touched: false, value: 0 });
  return { index: i, id: "stand-in", connected: false, mapping: "standard", timestamp: 0,
           axes: [0, 0, 0, 0], buttons: buttons };
});
navigator.getGamepads = function() {
  return window.__pads.map(function(p) { return p.connected ? p : null; });
};
window.__plug = function(i, connected) {
  var e = new Event(connected ? "gamepadconnected" : "gamepaddisconnected");
  e.gamepad = window.__pads[i];
  e.gamepad.connected = connected;
  window.dispatchEvent(e);
};
"""
# What the program is sent, with the frame it was sent in.
LOG_SENT = """var web = Module.allegro, send = web.keySend; window.__sent = [];
web.keySend = function(s, p) { __sent.push([s, p, web.frames]); send.apply(this, arguments); };"""
A, B, X, Y, LB, RB, BACK, START, UP, DOWN = 0, 1, 2, 3, 4, 5, 8, 9, 12, 13


def paddle_y(img, side):
    return (harness.find_paddle(img, side) or (0, -1))[1]


class PadPage(harness.PageGame):
    def open_browser(self):
        driver = super().open_browser()
        driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": STAND_INS})
        return driver

    def button(self, pad, number, pressed):
        self.js("__pads[arguments[0]].buttons[arguments[1]].pressed = arguments[2]",
                pad, number, pressed)

    def press(self, pad, number, hold=0.15):
        self.button(pad, number, True)
        time.sleep(hold)
        self.button(pad, number, False)
        time.sleep(0.4)


@needs("/usr/bin/chromium", "/usr/bin/chromedriver")
class Pads(PageRun, unittest.TestCase):
    def test_two_pads_play_every_screen(self):
        with PadPage(self.folder, name="web-pads") as game:
            game.wait_title(60)
            game.js("__plug(0, true); __plug(1, true);" + LOG_SENT)
            self.assertIn("Manette", game.js("return document.getElementById('keys').textContent"))
            for pad, number, row, want in ((0, X, "1", "2 Joueurs"), (1, Y, "2", "Moyen"),
                                           (0, LB, "3", "Oui"), (1, RB, "3", "Non")):
                game.press(pad, number, hold=0.8)   # some fifty frames held: one step
                self.assertEqual(game.menu_value(row), want)
            game.press(1, A)
            game.wait_text(5, 16, "Joueur 2 : 0", 10)
            game.press(0, A)
            game.wait_screen(lambda img: harness.find_ball(img) not in (None, CENTRE), 5,
                             "the served ball to leave the centre")
            game.button(0, DOWN, True)
            game.js("__pads[1].axes[1] = -1")
            game.wait_screen(lambda img: paddle_y(img, "left") >= 390 and
                             0 <= paddle_y(img, "right") <= 10, 5,
                             "the left paddle to the bottom, the right one to the top")
            game.js("__pads[1].axes[1] = 0")
            self.goes_while_held(game)

            game.js("__plug(0, true)")   # back, in the same place
            for pad, number, box in ((0, START, True), (1, B, False), (1, START, True)):
                game.press(pad, number)
                game.wait_screen(lambda img: harness.pause_box_shown(img) == box, 10,
                                 "the pause box %s" % ("shown" if box else "gone"))
            game.press(0, A)
            game.wait_screen(game.is_title, 30, "the title screen")
            game.press(1, BACK)
            harness.wait_until(lambda: not game.running(), 20, 0.2, "the game to end")

    def goes_while_held(self, game):
        """Pad 0 holds its paddle key (A: down, then up) and goes: the key is let go."""
        game.button(0, DOWN, False)
        game.button(0, UP, True)
        key_a = game.js("return Module.allegro.keyCodes.KeyA")
        harness.wait_until(lambda: game.js("return !!Module.allegro.keysHeld[%d]" % key_a),
                           5, 0.05, "pad 0's up to hold A")
        gone_at = game.js("__plug(0, false); return Module.allegro.frames")
        game.button(0, UP, False)
        released = harness.wait_until(lambda: [f for s, p, f in game.js("return __sent")
                                               if s == key_a and not p], 2, 0.05, "A let go")
        self.assertLessEqual(released[-1], gone_at + 2, "frames")
        self.assertFalse(game.js("return !!Module.allegro.keysHeld[%d]" % key_a))


if __name__ == "__main__":
    harness.main()
