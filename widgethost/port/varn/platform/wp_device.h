// The widget port's device services: named device properties, the platform name, starting another platform
// application, opening a page in the operator's portal browser and asking whether a content is installed.
// Main thread only. Every failure is a result code; nothing is shown to the user here.
#pragma once

// The property's text into the buffer: 0; -1 when the platform does not report it; -18 when the buffer is too
// small for "MEDIADEVICES"; -16 (and an empty buffer) for an unknown name. Names are compared exactly.
int wp_get_device_property(const char* name, char* buffer, int size);
const char* wp_get_platform_name(void);
// Not supported by this port: -16, the buffer left alone.
int wp_get_system_value(const char* key, char* buffer, int size);
// Starts the application: its process id, -23 when not installed, -9 without an id, else -1. With quitFlag
// the host ends itself afterwards, whatever the outcome.
int wp_launch_app(int quitFlag, const char* appId, int argc, const char** argv);
// Opens the URL (http or https only) in the portal browser, started with the arguments "URL" and the URL, or
// handed the URL through the shared memory "4627" when it runs: 0; -1 when the browser is not installed or the
// URL is refused; the system's error code when the shell cannot start it. With quitFlag the host then ends.
int wp_launch_portal_browser(int quitFlag, const char* url);
// 1 when the name is a whole entry of the installed contents list, else 0.
int wp_is_content_installed(const char* name);

// Whether the URL may go to the portal browser: http or https, printable ASCII without blank or quote, below
// the hand-over block's size.
bool wp_is_portal_url(const char* url);
// Whether the name is one whole line of a list of lines.
bool wp_list_has_entry(const char* list, const char* name);

// The fixed media list "MEDIADEVICES" gives.
extern const char kWpMediaDevices[];
// The longest "SCREEN_H" reported.
constexpr int kWpMaxScreenHeight = 800;
