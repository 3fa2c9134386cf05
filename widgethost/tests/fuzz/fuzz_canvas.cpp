// Fuzz target: the canvas's drawing natives and size properties with arbitrary integers, the 32-bit limits among
// them. Each input is read as calls: a byte choosing the native or property, then its 32-bit arguments; they run
// as one script on a canvas of a widget started in a program with its main window, as the widget host is, with
// drawImage drawing a small picture held by an XImage. Every call must return promptly (libFuzzer's timeout) and
// write nothing outside the backing image (the sanitizers).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "js_ui_canvas.h"
#include "measuring_window.h"
#include "object_ref.h"
#include "port_bootstrap.h"
#include "t_component.h"
#include "varn_kernel.h"
#include "widget_runtime.h"
#include "windows.h"

namespace {

bool g_ready = false;

void silence(WidgetInstance*, int, const char*) {}

struct Call {
    const char* name;
    int arguments;  // integers, after any fixed leading argument
    const char* lead;  // a fixed first argument, or null
};
const Call kCalls[] = {
    {"drawLine", 6, nullptr},  {"drawRect", 6, nullptr}, {"drawArc", 8, nullptr},
    {"fillRect", 5, nullptr},  {"fillArc", 7, nullptr},  {"drawImage", 8, "pic"},
    {"setBounds", 4, nullptr}, {"width", 1, nullptr},    {"height", 1, nullptr},
    {"clipX", 1, nullptr},     {"clipY", 1, nullptr},    {"clipWidth", 1, nullptr},
    {"clipHeight", 1, nullptr}, {"translateX", 1, nullptr}, {"translateY", 1, nullptr},
};
constexpr int kCallCount = int(sizeof kCalls / sizeof kCalls[0]);
// Sizes are kept small enough that one input does not spend its time making large images.
constexpr int kMaxCalls = 64;

// The next integer of the input: the byte's low bits pick the 32-bit limits, small values or raw words.
int32_t nextInt(const uint8_t*& p, const uint8_t* end) {
    if (p >= end) return 0;
    uint8_t kind = *p++;
    switch (kind & 3) {
        case 0: return kind & 0x80 ? INT32_MIN : INT32_MAX;
        case 1: return int32_t(kind >> 2) - 16;
        default: {
            uint32_t v = 0;
            for (int i = 0; i < 4 && p < end; i++) v |= uint32_t(*p++) << (8 * i);
            return (kind & 3) == 2 ? int32_t(v) : int32_t(v % 600) - 100;
        }
    }
}

// A 4 x 3 picture of 24-bit pixels in BMP form, each pixel another colour, as a script string literal.
std::string pictureLiteral() {
    const int w = 4, h = 3, row = w * 3, size = 54 + row * h;
    auto le = [](std::string& out, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; i++) out += char((v >> (8 * i)) & 0xFF);
    };
    std::string bmp = "BM";
    le(bmp, size, 4);
    le(bmp, 0, 4);
    le(bmp, 54, 4);
    le(bmp, 40, 4);
    le(bmp, w, 4);
    le(bmp, h, 4);
    le(bmp, 1, 2);
    le(bmp, 24, 2);
    le(bmp, 0, 4);
    le(bmp, row * h, 4);
    le(bmp, 2835, 4);
    le(bmp, 2835, 4);
    le(bmp, 0, 4);
    le(bmp, 0, 4);
    for (int i = 0; i < w * h; i++) le(bmp, 0x3F1F0Fu * uint32_t(i + 1), 3);
    std::string literal = "'";
    char escape[8];
    for (unsigned char c : bmp) {
        std::snprintf(escape, sizeof escape, "\\x%02x", c);
        literal += escape;
    }
    return literal + "'";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!g_ready) {
        if (!std::getenv("VARN_HANDSET_ROOT") || !TKNL_coreInit(GetModuleHandleW(nullptr)) ||
            !port_fixture::openMeasuringWindow("canvas")) {
            std::abort();
        }
        char name[] = "canvas";
        char* argv[] = {name};
        if (createMainWindow(1, argv, 0, "CanvasFuzz") != 1) std::abort();
        widget_get_runtime()->onError = silence;
        std::atexit([] { widget_delete_runtime(); });
        g_ready = true;
    }
    // drawImage draws the picture of an XImage; the canvas is made by script, as XImages need the widget object.
    static const std::string kPicture = pictureLiteral();
    std::string script = "widget.createComponent('canvas', 'c'); c.setBounds(0, 0, 64, 48);"
                         "var pic = new XImage(widget); pic.setImage(" + kPicture + ", " + std::to_string(54 + 36) +
                         ");\n";
    const uint8_t* p = data;
    const uint8_t* end = data + size;
    for (int n = 0; n < kMaxCalls && p < end; n++) {
        const Call& call = kCalls[*p++ % kCallCount];
        std::string args = call.lead ? std::string(call.lead) : std::string();
        for (int i = 0; i < call.arguments; i++) {
            int32_t v = nextInt(p, end);
            // Sizes of images stay below a few hundred pixels; positions and thicknesses take any value.
            if (std::strcmp(call.name, "setBounds") == 0 && i >= 2) v = v % 400;
            if (!std::strcmp(call.name, "width") || !std::strcmp(call.name, "height")) v = v % 400;
            if (!args.empty()) args += ", ";
            args += std::to_string(v);
        }
        if (call.arguments == 1)
            script += std::string("c.") + call.name + " = " + args + ";\n";
        else
            script += std::string("c.") + call.name + "(" + args + ");\n";
    }
    static const char kMarkup[] = "<?xml version=\"1.0\"?><widget name=\"widget\"/>";
    WidgetInstance widget("/w/canvas.widget");
    WidgetMarkup m = {0, kMarkup, int(sizeof kMarkup - 1)};
    WidgetScript s = {"main.js", script.data(), int(script.size())};
    if (widget_start_context(widget.context, &m, &s) == 0) {
        widget.state = kWidgetRunning;
        TObjectRef<TComponent> root(widget_get_root_component(&widget));
        widget_stop(&widget);
    }
    return 0;
}
