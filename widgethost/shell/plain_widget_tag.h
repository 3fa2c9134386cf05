// The host's plain "widget" tag, serving until the script UI bindings register theirs: a container with the
// bounds of its attributes "x", "y", "width", "height" (the screen when absent), coloured by "color" (hex), whose
// child elements are built in turn (the first focused) and whose attributes "onStart", "onStop", "onPause",
// "onResume", "onMessage", "onKey", "onTouch" name the script functions of its events.
#pragma once

// Registers the tag when no handler serves "widget" yet; 0, or -1 when it could not be registered.
int registerPlainWidgetTag();
