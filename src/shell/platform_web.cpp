// What the game needs of a web page: little, since the library's web drivers do the work.
// The page names itself and shows the game's icon; the data files sit in the working
// folder of the page's file system; the browser repeats held keys as the player set them;
// a page is closed, never sent a quit signal. Its gamepads press the keys of the screen
// shown.
#include "shell/platform.h"
#include "shell/game.h"

#include <emscripten.h>

// The colour depths whose drawing code the page's program carries: 16 bits for the screen
// and everything drawn, 24 for the data file's pictures as they load, and 8 for the
// library's own mouse pointers, made before the game sets its depth. Without the others
// the program is some 40 KB smaller, which a page pays for on every first visit.
BEGIN_COLOR_DEPTH_LIST
    COLOR_DEPTH_8
    COLOR_DEPTH_16
    COLOR_DEPTH_24
END_COLOR_DEPTH_LIST

void prepare_window(void)
{
}

void enter_game_folder(void)
{
}

void follow_key_repeat_setting(void)
{
}

int set_game_mode(void)
{
    return set_gfx_mode(GFX_AUTODETECT, 640, 480, 0, 0);
}

void note_inherited_signals(void)
{
}

void catch_quit_signals(void)
{
}

void end_by_quit_signal(void)
{
}

// Gives the library's web keyboard what the page's gamepads press on a screen
// (Module.allegro.padKeys): by button, numbered as in the browser's standard layout, the
// key a press taps; up and down, the keys held by the first pad connected and the second,
// which play the left and the right paddle.
EM_JS(void, set_pad_keys, (int which), {
    Module.allegro.padKeys = [{},
        {0: 'Enter', 2: 'Digit1', 3: 'Digit2', 4: 'Digit3', 5: 'Digit3', 8: 'Escape', 9: 'Enter'},
        {0: 'Space', 9: 'Escape', up: ['KeyA', 'ArrowUp'], down: ['KeyZ', 'ArrowDown']},
        {0: 'Enter', 1: 'Escape', 9: 'Escape'}][which];
});

void now_showing(int which)
{
    set_pad_keys(which);
}
