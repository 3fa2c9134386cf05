// The script class `Audio` (module "js_audio"): a widget plays a sound file of its own package, opened with its
// MIME type, once or endlessly; status changes (1 playing, 2 paused, 3 stopped, 4 ended, -2 error) reach the
// object's `callback` on the main thread.
#ifndef WIDGETHOST_JS_SYS_AUDIO_H
#define WIDGETHOST_JS_SYS_AUDIO_H

// Adds the class initializer that defines `Audio` on every new widget context; 0.
int jsaudio_register(void);

#endif
