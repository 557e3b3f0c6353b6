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
 *      Internal header file for the web platform: how its drivers meet.
 *
 *      See readme.txt for copyright information.
 */


#ifndef AINTWEB_H
#define AINTWEB_H


/* The page object: Module.allegro, one JavaScript object that the drivers
 * share in the page ("web" in their code), made by the system driver
 * before any other is installed. Its fields, by the driver that keeps
 * them (the others only read them or call them):
 *
 *  System (websys.c):
 *    clock()              the page's clock in msec, still while it is hidden
 *    hiddenSince, hiddenTotal   when it was hidden, and for how long in all
 *    visibilityListener   its visibilitychange listener, hung once
 *    waits                how many times the program has handed control to
 *                         the browser (vsync, rest, a yield)
 *    frames               how many frames the program has drawn, that is
 *                         waited in vsync for (the graphics driver counts)
 *    programWaits()       called by the graphics and timer drivers as the
 *                         program begins to wait
 *    whenSeen(mark, run)  runs run once the program has waited twice since
 *                         waits was mark: what it held at mark it has seen
 *
 *  Graphics (webgfx.c):
 *    canvasContext        the canvas's 2D context
 *    showing              whether the screen is shown at each animation frame
 *    frameWaiter          wakes the program waiting in vsync, or null
 *    framePasses          animation frames still to pass before it is woken
 *    refreshIntervals     the last intervals between animation frames, in
 *                         msec, whose median gives the display's rate
 *
 *  Keyboard (webkey.c):
 *    keyCodes             KeyboardEvent.code to scancode
 *    keysOn               whether the keys reach the program
 *    keysHeld             scancode to { by, mark, repeat }: who holds the
 *                         key (KEY_BY_KEYBOARD, KEY_BY_CONTROL bits, and
 *                         KEY_BY_PAD << n for the pad in place n), the
 *                         waits at its press, its repeat's timer
 *    keySend(), keyPress(), keyRelease(), keyRepeat(), keyTap()
 *                         the held set's work
 *    keyAscii(code)       what a KeyboardEvent.code types, for a control
 *    releaseKeys()        lets go of every key held, keyboard, control or pad
 *    controlKey(code, pressed)   the page's on-screen controls
 *    keyDown(), keyUp()   the page's key events
 *    keyListening         whether those are listened to
 *    escapeSeen, escapePassed, escapeTaken(), fullscreenChange(),
 *    pointerLockChange(), escapeListening
 *                         the Esc that the browser takes for itself
 *
 *  Gamepads (webpad.c, started and stopped with the keyboard):
 *    padKeys              set by the program: what the pads press, as
 *                         { button number: code, up: [code by place],
 *                         down: [code by place] } (codes as KeyboardEvent.code)
 *    pads                 the pads by place, in the order they came, each
 *                         { index, slot, pressed, held }: its index in
 *                         navigator.getGamepads(), its place, its buttons
 *                         at the last reading, the code its direction holds
 *    padKey(), padHold(), padRead(), padFrame(), padWake()
 *                         the reading, once an animation frame
 *    padLoop              that frame's request, or 0 when none is asked
 *    padCome(), padGo(), padListening   the pads that come and go
 *
 *  Mouse (webmouse.c):
 *    canvasPoint(e)       an event's place on the screen, or null
 *    isTouch(e), fromTouch(e), lastTouch   telling fingers from the mouse
 *    mouseOn              whether the mouse and fingers reach the program
 *    mouseConfined        whether the mouse is confined to a smaller range
 *    mouseMove(), mouseDown(), mouseUp(), mouseListening   the mouse
 *    touchDown(), touchMove(), touchUp(), touchLetGo(), touchListening
 *                         the finger that works as the mouse
 *
 *  Sound (websnd.c):
 *    audioContext, audioOutput   the page's sound output, or null
 *    audioPlayer(), audioProcessor()   the player and the audio worklet
 *    audioWorkletOutput(), audioScriptOutput()   the two ways of sounding
 *    audioPush(chunk)     queues a chunk of sound
 *    audioPosted, audioPlayed   frames queued so far, frames played so far
 *    audioWanted          whether the player has asked for sound by input
 *    audioTouchListening  whether touches are listened to
 *    onInput()            called by the keyboard and mouse drivers at each
 *                         input, and at a touch's start and end: the sound
 *                         may start
 *    onVisibility(shown)  called by the system driver as the page is
 *                         hidden or shown again
 *
 * The timer driver keeps nothing there; it reads clock() and calls
 * programWaits().
 */


/* Keyboard: the page's gamepads press keys too, from the keyboard's
 * installation (once its held set is kept) to its removal.
 */
AL_FUNC(void, _web_pad_start, (void));
AL_FUNC(void, _web_pad_stop, (void));


/* Timer: hands the library's timer the time that has passed on the
 * page's clock since the last call, running the callbacks that fell due.
 * Called whenever the program comes back from waiting for the browser.
 */
AL_FUNC(void, _web_timer_catch_up, (void));

/* Graphics: how many refreshes of a display of rate Hz (0: not known) one
 * vsync() waits for, so as to come nearest the library's 70 Hz retrace.
 */
AL_FUNC(int, _refreshes_per_vsync, (int rate));

/* Timer: gives the browser control for at least msec milliseconds (0: for
 * one turn of its event loop), then catches the timer up.
 */
AL_FUNC(void, _web_sleep, (int msec));


#endif
