"""The web page (TABRIVET_WEB_ZIP) played by two stand-in gamepads alone in headless
Chromium: title rows step once a press however long held, a match starts and serves, both
paddles move at once, each by its own pad; a pad that goes while its d-pad is held lets go
of its key within two frames; the pause box opens, resumes and leaves; Back ends the game.
"""
import time
import unittest

import harness
from test_web import CENTRE, PageRun, needs

STAND_INS = r"""
window.__pads = [0, 1].map(function(i) {
  return { index: i, mapping: "standard", axes: [0, 0, 0, 0],
           buttons: Array.from({ length: 17 }, function() { return { pressed: false }; }) };
});
navigator.getGamepads = function() {
  return __pads.map(function(p) { return p.connected ? p : null; });
};
window.__plug = function(i, connected) {
  var e = new Event(connected ? "gamepadconnected" : "gamepaddisconnected");
  e.gamepad = Object.assign(__pads[i], { connected: connected });
  dispatchEvent(e);
};
"""
# What reaches the program, with the frame it was sent in.
LOG_SENT = """var web = Module.allegro, send = web.keySend; window.__sent = [];
web.keySend = function(s, p) { __sent.push([s, p, web.frames]); send.apply(null, arguments); };
"""
A, B, X, Y, LB, RB, BACK, START, UP, DOWN = 0, 1, 2, 3, 4, 5, 8, 9, 12, 13


def paddle_y(img, side):
    return (harness.find_paddle(img, side) or (0, -1))[1]


def press(game, pad, number, hold=0.15, release=True):
    for pressed in (True, False)[:1 + release]:
        game.js("__pads[arguments[0]].buttons[arguments[1]].pressed = arguments[2]",
                pad, number, pressed)
        time.sleep(hold if pressed else 0.4)


@needs("/usr/bin/chromium", "/usr/bin/chromedriver")
class Pads(PageRun, unittest.TestCase):
    def test_two_pads_play_every_screen(self):
        with harness.PageGame(self.folder, name="web-pads", before=[STAND_INS]) as game:
            game.wait_title(60)
            game.js("__plug(0, true); __plug(1, true);" + LOG_SENT)
            line = game.js("return document.getElementById('keys').textContent")
            self.assertIn("Manette", line)   # the key line names the pad's buttons
            for pad, number, row, want in ((0, X, "1", "2 Joueurs"), (1, Y, "2", "Moyen"),
                                           (0, LB, "3", "Oui"), (1, RB, "3", "Non")):
                press(game, pad, number, hold=0.8)   # some fifty frames held: one step
                self.assertEqual(game.menu_value(row), want)
            press(game, 1, A)
            game.wait_text(5, 16, "Joueur 2 : 0", 10)
            press(game, 0, A)
            game.wait_screen(lambda img: harness.find_ball(img) not in (None, CENTRE), 5,
                             "the served ball to leave the centre")
            game.js("__pads[1].axes[1] = -1")
            press(game, 0, DOWN, 0, release=False)
            game.wait_screen(lambda img: paddle_y(img, "left") >= 390 and
                             0 <= paddle_y(img, "right") <= 10, 5,
                             "the left paddle to the bottom, the right one to the top")
            game.js("__pads[1].axes[1] = 0; __pads[0].buttons[13].pressed = false")

            press(game, 0, UP, 0.3, release=False)   # held, then the pad goes
            key_a = game.js("return Module.allegro.keyCodes.KeyA")
            self.assertTrue(game.js("return !!Module.allegro.keysHeld[%d]" % key_a))
            gone_at = game.js("__plug(0, false); return Module.allegro.frames")
            released = harness.wait_until(lambda: [f for s, p, f in game.js("return __sent")
                                                   if s == key_a and not p], 2, 0.05, "A up")
            self.assertLessEqual(released[-1], gone_at + 2, "frames")

            game.js("__pads[0].buttons[12].pressed = false; __plug(0, true)")
            for pad, number, box in ((0, START, True), (1, B, False), (1, START, True)):
                press(game, pad, number)
                game.wait_screen(lambda img: harness.pause_box_shown(img) == box, 10,
                                 "the pause box %s" % ("shown" if box else "gone"))
            press(game, 0, A)
            game.wait_screen(game.is_title, 30, "the title screen")
            press(game, 1, BACK)
            harness.wait_until(lambda: not game.running(), 20, 0.2, "the game to end")


if __name__ == "__main__":
    harness.main()
